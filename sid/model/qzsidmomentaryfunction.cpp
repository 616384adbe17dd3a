#include "qzsidmomentaryfunction.h"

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
    return static_cast<const QZSidMomentaryFunctionConstData *>(m_data.data())->m_timeoutTime;
}

void QZSidMomentaryFunction::stopFunction()
{
    if (QZSidVariable *item = getInvokeDataItem())
        item->setValueFromQVariant(QVariant(0));
}
