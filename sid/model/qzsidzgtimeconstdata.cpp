/*
 * Builds the record of a time item, which adds the time type to the common fields, and makes
 * variable objects that share it.
 */
#include "qzsidzgtimeconstdata.h"

QZSidZgTimeConstData::QZSidZgTimeConstData() = default;

QZSidZgTimeConstData::QZSidZgTimeConstData(const QString &name)
    : QZSidVariableConstData(name)
{
}

QZSidZgTimeConstData::QZSidZgTimeConstData(const QString &name, const QString &unit, const QString &description,
                                           quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                                           QZSidVariable::AccessType accessType, bool valid,
                                           QZSidZgTime::TimeType timeType)
    : QZSidVariableConstData(name, unit, description, pellexHandle, readSecurityLevel, writeSecurityLevel,
                             accessType, valid)
    , m_timeType(timeType)
{
}

QZSidVariable *QZSidZgTimeConstData::createObject() const
{
    // The object takes its own reference, which keeps the record alive; having no parent, it
    // belongs to the caller.
    return new QZSidZgTime(sharedThis<QZSidZgTimeConstData>(), nullptr);
}

int QZSidZgTimeConstData::byteSize() const
{
    // A flat figure that, unlike the base estimate, does not grow with the texts.
    return 44;
}
