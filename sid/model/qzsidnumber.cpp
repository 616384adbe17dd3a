/*
 * Forwards each constructor to QZSidVariable, so a numeric kind can hand its own record or private
 * object through this class.
 */
#include "qzsidnumber.h"

QZSidNumber::QZSidNumber(QObject *parent)
    : QZSidVariable(parent)
{
}

QZSidNumber::QZSidNumber(const QString &name, QObject *parent)
    : QZSidVariable(name, parent)
{
}

QZSidNumber::QZSidNumber(const QExplicitlySharedDataPointer<QZSidVariableConstData> &data, QObject *parent)
    : QZSidVariable(data, parent)
{
}

QZSidNumber::QZSidNumber(QZSidVariablePrivate &dd, QObject *parent)
    : QZSidVariable(dd, parent)
{
}
