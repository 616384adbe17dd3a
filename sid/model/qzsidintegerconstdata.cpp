#include "qzsidintegerconstdata.h"

#include "qzsidinteger.h"

QZSidIntegerConstData::QZSidIntegerConstData()
    : QZSidIntegerConstData(QString())
{
}

QZSidIntegerConstData::QZSidIntegerConstData(const QString &name)
    : QZSidVariableConstData(name)
    , m_isMinInclusive(true)
    , m_isMaxInclusive(true)
    , m_isSigned(true)
    , m_isMinSpecified(false)
    , m_isMaxSpecified(false)
{
}

QZSidIntegerConstData::QZSidIntegerConstData(const QString &name, const QString &unit, const QString &description,
                                             quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                                             QZSidVariable::AccessType accessType, bool valid,
                                             qint32 initialValue, qint32 minValue, qint32 maxValue, qint32 size,
                                             bool isMinInclusive, bool isMaxInclusive, bool isSigned,
                                             quint32 maximumPercentageChange, bool isMinSpecified,
                                             bool isMaxSpecified)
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

QZSidVariable *QZSidIntegerConstData::createObject() const
{
    return new QZSidInteger(sharedThis<QZSidIntegerConstData>(), nullptr);
}

int QZSidIntegerConstData::byteSize() const
{
    return 64;
}
