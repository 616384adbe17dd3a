/*
 * Declares the record behind time variables: the common item fields plus the time type, which the
 * objects read through their shared pointer instead of copying it.
 */
#ifndef QZSIDZGTIMECONSTDATA_H
#define QZSIDZGTIMECONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"
#include "qzsidzgtime.h"

/*
 * Record of a time data item. Public fields, never changed after construction
 * (see QZSidVariableConstData).
 */
class QTZARVELSID_EXPORT QZSidZgTimeConstData : public QZSidVariableConstData
{
public:
    QZSidZgTimeConstData();
    // Leaves the other fields at their defaults: not valid, read-only and of unknown time type.
    explicit QZSidZgTimeConstData(const QString &name);
    QZSidZgTimeConstData(const QString &name, const QString &unit, const QString &description,
                         quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                         QZSidVariable::AccessType accessType, bool valid,
                         QZSidZgTime::TimeType timeType);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    // Exposed by QZSidZgTime as a CONSTANT property, so bindings would not notice a later change.
    QZSidZgTime::TimeType m_timeType = QZSidZgTime::UnknownTime;
};

#endif // QZSIDZGTIMECONSTDATA_H
