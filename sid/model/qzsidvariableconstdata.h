#ifndef QZSIDVARIABLECONSTDATA_H
#define QZSIDVARIABLECONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

#include <QSharedData>
#include <QString>

/*
 * The immutable record of one data item of an interface definition, shared
 * through QExplicitlySharedDataPointer by every variable object made from it.
 *
 * Records are built by the interface-definition readers with their full
 * constructors and never changed afterwards. Their fields are public, const
 * by convention: read them, do not assign them.
 *
 * Each kind's record derives from this one, takes these eight constructor
 * arguments first and makes its own object with createObject().
 */
class QTZARVELSID_EXPORT QZSidVariableConstData : public QSharedData
{
public:
    QZSidVariableConstData();
    explicit QZSidVariableConstData(const QString &name);
    // The write level stored is the larger of the two levels given.
    QZSidVariableConstData(const QString &name, const QString &unit, const QString &description,
                           quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                           QZSidVariable::AccessType accessType, bool valid);
    virtual ~QZSidVariableConstData();

    // A new object of this record's kind, without parent, sharing this record.
    // The base record makes none (null).
    virtual QZSidVariable *createObject() const;
    // Estimate of the record's memory in bytes.
    virtual int byteSize() const;

    QString m_name;
    QString m_unit;
    QString m_description;
    quint32 m_pellexHandle = 0;
    QZSidVariable::AccessType m_accessType = QZSidVariable::ReadOnly;
    int m_readSecurityLevel = 0;
    int m_writeSecurityLevel = 0;
    bool m_valid = false;

protected:
    // Hands out a shared pointer to this record (one more reference).
    template<typename T>
    QExplicitlySharedDataPointer<T> sharedThis() const
    {
        return QExplicitlySharedDataPointer<T>(const_cast<T *>(static_cast<const T *>(this)));
    }
};

#endif // QZSIDVARIABLECONSTDATA_H
