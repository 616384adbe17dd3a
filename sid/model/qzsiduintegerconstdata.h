#ifndef QZSIDUINTEGERCONSTDATA_H
#define QZSIDUINTEGERCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"

/*
 * Record of an unsigned integer data item. Public fields, never changed after
 * construction (see QZSidVariableConstData).
 */
class QTZARVELSID_EXPORT QZSidUIntegerConstData : public QZSidVariableConstData
{
public:
    QZSidUIntegerConstData();
    explicit QZSidUIntegerConstData(const QString &name);
    QZSidUIntegerConstData(const QString &name, const QString &unit, const QString &description,
                           quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                           QZSidVariable::AccessType accessType, bool valid,
                           quint32 initialValue, quint32 minValue, quint32 maxValue, qint32 size,
                           bool isMinInclusive, bool isMaxInclusive, bool isSigned,
                           quint32 maximumPercentageChange, bool isMinSpecified, bool isMaxSpecified);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    quint32 m_initialValue = 0;
    quint32 m_minValue = 0;
    quint32 m_maxValue = 4294967295u;
    // Bytes on the wire: 1, 2 or 4.
    qint32 m_size = 4;
    bool m_isMinInclusive : 1;
    bool m_isMaxInclusive : 1;
    bool m_isSigned : 1;
    bool m_isMinSpecified : 1;
    bool m_isMaxSpecified : 1;
    quint32 m_maximumPercentageChange = 0;
};

#endif // QZSIDUINTEGERCONSTDATA_H
