/*
 * Presents a shared momentary function record as a QObject. Both public constructors make a new
 * record and hand it to the protected one, which passes it to the base class as its general record
 * type. getTimeoutTime() casts that record back, while stopFunction() acts on the invoke data
 * item.
 */
#include "qzsidmomentaryfunction.h"

#include "qzsidfunctiontype_p.h"
#include "qzsidmomentaryfunctionconstdata.h"
#include "qzsidvariable.h"

QZSidMomentaryFunction::QZSidMomentaryFunction(QObject *parent)
    : QZSidMomentaryFunction(
          QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData>(new QZSidMomentaryFunctionConstData()), parent)
{
}

QZSidMomentaryFunction::QZSidMomentaryFunction(const QString &name, QObject *parent)
    : QZSidMomentaryFunction(
          QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData>(new QZSidMomentaryFunctionConstData(name)),
          parent)
{
}

// A null pointer is replaced by a default record, so getTimeoutTime() has one to read.
QZSidMomentaryFunction::QZSidMomentaryFunction(
    const QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData> &data, QObject *parent)
    : QZSidFunctionType(QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(
                            data ? static_cast<QZSidFunctionTypeConstData *>(data.data())
                                 : new QZSidMomentaryFunctionConstData()),
                        parent)
{
}

float QZSidMomentaryFunction::getTimeoutTime() const
{
    // The downcast below holds because the constructors install only momentary function records.
    const QZSidFunctionTypeConstData *record = QZSidFunctionTypePrivate::get(this)->data.data();
    return static_cast<const QZSidMomentaryFunctionConstData *>(record)->m_timeoutTime;
}

void QZSidMomentaryFunction::stopFunction()
{
    // Without an invoke data item the call does nothing.
    if (QZSidVariable *item = getInvokeDataItem())
        item->setValueFromQVariant(QVariant(0));
}
