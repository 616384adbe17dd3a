#include "qzsiduintegerconstdata.h"

#include "qzsiduinteger.h"

QZSidUIntegerConstData::QZSidUIntegerConstData()
    : QZSidUIntegerConstData(QString())
{
}

QZSidUIntegerConstData::QZSidUIntegerConstData(const QString &name)
    : QZSidVariableConstData(name)
    , m_isMinInclusive(true)
    , m_isMaxInclusive(true)
    , m_isSigned(false)
    , m_isMinSpecified(false)
    , m_isMaxSpecified(false)
{
}

QZSidUIntegerConstData::QZSidUIntegerConstData(const QString &name, const QString &unit,
                                               const QString &description, quint32 pellexHandle,
                                               int readSecurityLevel, int writeSecurityLevel,
                                               QZSidVariable::AccessType accessType, bool valid,
                                               quint32 initialValue, quint32 minValue, quint32 maxValue,
                                               qint32 size, bool isMinInclusive, bool isMaxInclusive,
                                               bool isSigned, quint32 maximumPercentageChange,
                                               bool isMinSpecified, bool isMaxSpecified)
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

QZSidVariable *QZSidUIntegerConstData::createObject() const
{
    return new QZSidUInteger(sharedThis<QZSidUIntegerConstData>(), nullptr);
}

int QZSidUIntegerConstData::byteSize() const
{
    return 64;
}
