/*
 * Fills the record of a text variable and creates the QZSidString that shares it. A record built
 * by default or from a name alone keeps the field defaults of the class, such as a maximum size of
 * 12.
 */
#include "qzsidstringconstdata.h"

QZSidStringConstData::QZSidStringConstData() = default;

QZSidStringConstData::QZSidStringConstData(const QString &name)
    : QZSidVariableConstData(name)
{
}

QZSidStringConstData::QZSidStringConstData(const QString &name, const QString &unit, const QString &description,
                                           quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                                           QZSidVariable::AccessType accessType, bool valid,
                                           const QString &initialValue, int maxSize,
                                           QZSidString::StringEncoding encoding)
    : QZSidVariableConstData(name, unit, description, pellexHandle, readSecurityLevel, writeSecurityLevel,
                             accessType, valid)
    , m_maxSize(maxSize)
    , m_initialValue(initialValue)
    , m_encoding(encoding)
{
}

QZSidVariable *QZSidStringConstData::createObject() const
{
    // The object has no parent, so the caller must take ownership; it holds a reference to this
    // record.
    return new QZSidString(sharedThis<QZSidStringConstData>(), nullptr);
}

// A fixed figure, whatever the maximum size or the length of the initial text.
int QZSidStringConstData::byteSize() const
{
    return 52;
}
