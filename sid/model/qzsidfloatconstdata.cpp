/*
 * Builds the record that describes a floating-point data item, and makes a variable from it.
 * Limits and flags are taken as given, with no check that the minimum lies below the maximum. A
 * variable made by createObject() shares the record instead of copying it.
 */
#include "qzsidfloatconstdata.h"

QZSidFloatConstData::QZSidFloatConstData()
    : QZSidFloatConstData(QString())
{
}

// The flags are bit-fields without a default in the class, so they must be set here; the other
// float fields keep their class defaults.
QZSidFloatConstData::QZSidFloatConstData(const QString &name)
    : QZSidVariableConstData(name)
    , m_isMinInclusive(true)
    , m_isMaxInclusive(true)
    , m_isMinSpecified(false)
    , m_isMaxSpecified(false)
{
}

QZSidFloatConstData::QZSidFloatConstData(const QString &name, const QString &unit, const QString &description,
                                         quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                                         QZSidVariable::AccessType accessType, bool valid, double initialValue,
                                         double minValue, double maxValue, bool isMinInclusive,
                                         bool isMaxInclusive, QZSidFloat::Precision precision,
                                         quint32 maximumPercentageChange, bool isMinSpecified,
                                         bool isMaxSpecified)
    : QZSidVariableConstData(name, unit, description, pellexHandle, readSecurityLevel, writeSecurityLevel,
                             accessType, valid)
    , m_initialValue(initialValue)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_isMinInclusive(isMinInclusive)
    , m_isMaxInclusive(isMaxInclusive)
    , m_isMinSpecified(isMinSpecified)
    , m_isMaxSpecified(isMaxSpecified)
    , m_maximumPercentageChange(maximumPercentageChange)
    , m_precision(precision)
{
}

QZSidVariable *QZSidFloatConstData::createObject() const
{
    // The object has no parent, so whoever calls the factory owns it.
    return new QZSidFloat(sharedThis<QZSidFloatConstData>(), nullptr);
}

int QZSidFloatConstData::byteSize() const
{
    // A fixed figure: the lengths of the name, unit and description do not change it.
    return 80;
}
