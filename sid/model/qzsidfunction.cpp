/*
 * Forwards construction to QZSidFunctionType, which holds the state and does the work.
 */
#include "qzsidfunction.h"

#include "qzsidfunctionconstdata.h"

QZSidFunction::QZSidFunction(QObject *parent)
    : QZSidFunctionType(parent)
{
}

QZSidFunction::QZSidFunction(const QString &name, QObject *parent)
    : QZSidFunctionType(name, parent)
{
}

// Wraps the same record under its base type; the count sits in the record, so both pointers share
// it.
QZSidFunction::QZSidFunction(const QExplicitlySharedDataPointer<QZSidFunctionConstData> &data, QObject *parent)
    : QZSidFunctionType(QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(data.data()), parent)
{
}
