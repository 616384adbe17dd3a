/*
 * Fills the shared record of a data item and supplies the two defaults that a kind's record
 * overrides: no object, and an estimate of memory.
 */
#include "qzsidvariableconstdata.h"

#include <algorithm>

QZSidVariableConstData::QZSidVariableConstData() = default;

QZSidVariableConstData::QZSidVariableConstData(const QString &name)
    : m_name(name)
{
}

// Levels 3 for reading and 1 for writing are stored as 3 and 3, so writing never starts out with
// the lower level.
QZSidVariableConstData::QZSidVariableConstData(const QString &name, const QString &unit,
                                               const QString &description, quint32 pellexHandle,
                                               int readSecurityLevel, int writeSecurityLevel,
                                               QZSidVariable::AccessType accessType, bool valid)
    : m_name(name)
    , m_unit(unit)
    , m_description(description)
    , m_pellexHandle(pellexHandle)
    , m_accessType(accessType)
    , m_readSecurityLevel(readSecurityLevel)
    , m_writeSecurityLevel(std::max(readSecurityLevel, writeSecurityLevel))
    , m_valid(valid)
{
}

QZSidVariableConstData::~QZSidVariableConstData() = default;

QZSidVariable *QZSidVariableConstData::createObject() const
{
    return nullptr;
}

int QZSidVariableConstData::byteSize() const
{
    // QString counts UTF-16 units of two bytes, and 46 is added flat: texts of 5, 2 and 13 units
    // give 20 * 2 + 46 = 86.
    return int(m_name.size() + m_unit.size() + m_description.size()) * 2 + 46;
}
