#ifndef QZSIDINTEGERCONSTDATA_H
#define QZSIDINTEGERCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"

/*
 * Record of a signed integer data item (also the base of the boolean record).
 * Public fields, never changed after construction (see QZSidVariableConstData).
 */
class QTZARVELSID_EXPORT QZSidIntegerConstData : public QZSidVariableConstData
{
public:
    QZSidIntegerConstData();
    explicit QZSidIntegerConstData(const QString &name);
    QZSidIntegerConstData(const QString &name, const QString &unit, const QString &description,
                          quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                          QZSidVariable::AccessType accessType, bool valid,
                          qint32 initialValue, qint32 minValue, qint32 maxValue, qint32 size,
                          bool isMinInclusive, bool isMaxInclusive, bool isSigned,
                          quint32 maximumPercentageChange, bool isMinSpecified, bool isMaxSpecified);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    qint32 m_initialValue = 0;
    // Not INT_MIN: the definitions' lowest value is one above it.
    qint32 m_minValue = -2147483647;
    qint32 m_maxValue = 2147483647;
    // Bytes on the wire: 1, 2 or 4.
    qint32 m_size = 4;
    bool m_isMinInclusive : 1;
    bool m_isMaxInclusive : 1;
    bool m_isSigned : 1;
    bool m_isMinSpecified : 1;
    bool m_isMaxSpecified : 1;
    quint32 m_maximumPercentageChange = 0;
};

#endif // QZSIDINTEGERCONSTDATA_H
