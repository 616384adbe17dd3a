/*
 * Builds the fixed description of a bit-field item and makes variables that share it. A size out
 * of range is settled once, in the constructor.
 */
#include "qzsidbitvectorconstdata.h"

#include "qzsidbitvector.h"

QZSidBitVectorConstData::QZSidBitVectorConstData() = default;

QZSidBitVectorConstData::QZSidBitVectorConstData(const QString &name)
    : QZSidVariableConstData(name)
{
}

QZSidBitVectorConstData::QZSidBitVectorConstData(const QString &name, const QString &unit,
                                                 const QString &description, quint32 pellexHandle,
                                                 int readSecurityLevel, int writeSecurityLevel,
                                                 QZSidVariable::AccessType accessType, bool valid, int size,
                                                 const QByteArray &bitVisibility, const QStringList &bitNames)
    : QZSidVariableConstData(name, unit, description, pellexHandle, readSecurityLevel, writeSecurityLevel,
                             accessType, valid)
    , m_size(size >= 0 && size <= MaxSize ? size : 0)
    , m_bitVisibility(bitVisibility)
    , m_bitNames(bitNames)
{
}

QZSidVariable *QZSidBitVectorConstData::createObject() const
{
    // The new object holds a reference to this record, so the record must be managed by shared
    // pointers. It has no parent, so the caller owns it.
    return new QZSidBitVector(sharedThis<QZSidBitVectorConstData>(), nullptr);
}

int QZSidBitVectorConstData::byteSize() const
{
    // Two visibility bytes with the names "A" and "BC" give 52 + 2 + 8 + 4 + 6 = 72.
    qsizetype size = 52 + m_bitVisibility.size() + 4 * m_bitNames.size();
    for (const QString &name : m_bitNames)
        size += 2 * name.size() + 2;
    return int(size);
}
