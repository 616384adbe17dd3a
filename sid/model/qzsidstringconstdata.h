#ifndef QZSIDSTRINGCONSTDATA_H
#define QZSIDSTRINGCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidstring.h"
#include "qzsidvariableconstdata.h"

/*
 * Record of a text data item. Public fields, never changed after construction
 * (see QZSidVariableConstData).
 */
class QTZARVELSID_EXPORT QZSidStringConstData : public QZSidVariableConstData
{
public:
    QZSidStringConstData();
    explicit QZSidStringConstData(const QString &name);
    QZSidStringConstData(const QString &name, const QString &unit, const QString &description,
                         quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                         QZSidVariable::AccessType accessType, bool valid,
                         const QString &initialValue, int maxSize, QZSidString::StringEncoding encoding);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    // Most bytes a value read from the control takes, the terminating 0 byte
    // included; writes do not check it.
    int m_maxSize = 12;
    QString m_initialValue = QStringLiteral("");
    QZSidString::StringEncoding m_encoding = QZSidString::ASCII;
};

#endif // QZSIDSTRINGCONSTDATA_H
