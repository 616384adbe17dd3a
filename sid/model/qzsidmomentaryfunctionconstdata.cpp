/*
 * Fills the record of a momentary function and creates the QZSidMomentaryFunction that works on
 * it.
 */
#include "qzsidmomentaryfunctionconstdata.h"

#include "qzsidmomentaryfunction.h"

QZSidMomentaryFunctionConstData::QZSidMomentaryFunctionConstData() = default;

QZSidMomentaryFunctionConstData::QZSidMomentaryFunctionConstData(const QString &name)
    : QZSidFunctionTypeConstData(name)
{
}

QZSidMomentaryFunctionConstData::QZSidMomentaryFunctionConstData(
    const QString &name, const QExplicitlySharedDataPointer<QZSidVariableConstData> &invokeDataItemData,
    const QVariant &invokeValue, bool valid, float timeoutTime)
    : QZSidFunctionTypeConstData(name, invokeDataItemData, invokeValue, valid)
    , m_timeoutTime(timeoutTime)
{
}

QZSidFunctionType *QZSidMomentaryFunctionConstData::createObject() const
{
    // The new object shares this record instead of copying it, and the shared pointer needs a
    // non-const one. The last reference deletes the record, so it must live on the heap.
    return new QZSidMomentaryFunction(QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData>(
                                          const_cast<QZSidMomentaryFunctionConstData *>(this)),
                                      nullptr);
}

int QZSidMomentaryFunctionConstData::byteSize() const
{
    // With a text item, whose byteSize() is 52, the result is 48 + 52 = 100; without an item it is
    // 48.
    return 48 + (m_invokeDataItemData ? m_invokeDataItemData->byteSize() : 0);
}
