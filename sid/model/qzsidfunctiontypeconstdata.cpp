/*
 * Fills the record of a control function and reports its size; derived records supply the factory.
 */
#include "qzsidfunctiontypeconstdata.h"

#include "qzsidfunctiontype.h"

QZSidFunctionTypeConstData::QZSidFunctionTypeConstData() = default;

// Leaves the record invalid and without an invoke data item.
QZSidFunctionTypeConstData::QZSidFunctionTypeConstData(const QString &name)
    : m_name(name)
{
}

QZSidFunctionTypeConstData::QZSidFunctionTypeConstData(
    const QString &name, const QExplicitlySharedDataPointer<QZSidVariableConstData> &invokeDataItemData,
    const QVariant &invokeValue, bool valid)
    : m_name(name)
    , m_invokeValue(invokeValue)
    , m_invokeDataItemData(invokeDataItemData)
    , m_valid(valid)
{
}

QZSidFunctionTypeConstData::~QZSidFunctionTypeConstData() = default;

QZSidFunctionType *QZSidFunctionTypeConstData::createObject() const
{
    // Callers must be ready for null from a record of the base type.
    return nullptr;
}

int QZSidFunctionTypeConstData::byteSize() const
{
    // The item's size comes from its own kind: with a float item the sum is 40 + 80 = 120.
    return 40 + (m_invokeDataItemData ? m_invokeDataItemData->byteSize() : 0);
}
