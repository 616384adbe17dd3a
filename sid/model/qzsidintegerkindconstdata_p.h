/*
 * Builds the record of an integer variable for the value type it is instantiated with. The default
 * constructor goes through the named one with a null name, so both give the same defaults; the
 * full constructor takes each field from its caller.
 */
#ifndef QZSIDINTEGERKINDCONSTDATA_P_H
#define QZSIDINTEGERKINDCONSTDATA_P_H

// Member definitions of QZSidIntegerKindConstData, instantiated once per
// record in the record's own source file.

#include "qzsidintegerkindconstdata.h"

template<typename Value>
QZSidIntegerKindConstData<Value>::QZSidIntegerKindConstData()
    : QZSidIntegerKindConstData(QString())
{
}

// The signedness default follows Value: true for qint32, false for quint32. Both limits start as
// inclusive and not specified.
template<typename Value>
QZSidIntegerKindConstData<Value>::QZSidIntegerKindConstData(const QString &name)
    : QZSidVariableConstData(name)
    , m_isMinInclusive(true)
    , m_isMaxInclusive(true)
    , m_isSigned(std::is_signed_v<Value>)
    , m_isMinSpecified(false)
    , m_isMaxSpecified(false)
{
}

// Here isSigned is the caller's choice and is not checked against Value, so an unsigned Value can
// go with the signed type codes.
template<typename Value>
QZSidIntegerKindConstData<Value>::QZSidIntegerKindConstData(
    const QString &name, const QString &unit, const QString &description, quint32 pellexHandle,
    int readSecurityLevel, int writeSecurityLevel, QZSidVariable::AccessType accessType, bool valid,
    Value initialValue, Value minValue, Value maxValue, qint32 size, bool isMinInclusive, bool isMaxInclusive,
    bool isSigned, quint32 maximumPercentageChange, bool isMinSpecified, bool isMaxSpecified)
    : QZSidVariableConstData(name, unit, description, pellexHandle, readSecurityLevel, writeSecurityLevel,
                             accessType, valid)
    , m_initialValue(initialValue)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_size(size)
    , m_isMinInclusive(isMinInclusive)
    , m_isMaxInclusive(isMaxInclusive)
    , m_isSigned(isSigned)
    , m_isMinSpecified(isMinSpecified)
    , m_isMaxSpecified(isMaxSpecified)
    , m_maximumPercentageChange(maximumPercentageChange)
{
}

// A fixed figure that does not depend on m_size, the value's size on the wire.
template<typename Value>
int QZSidIntegerKindConstData<Value>::byteSize() const
{
    return 64;
}

#endif // QZSIDINTEGERKINDCONSTDATA_P_H
