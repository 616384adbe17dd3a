#ifndef QZSIDINTEGERKINDCONSTDATA_H
#define QZSIDINTEGERKINDCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"

#include <limits>
#include <type_traits>

/*
 * The one implementation of the two integer records, QZSidIntegerConstData
 * (Value qint32) and QZSidUIntegerConstData (Value quint32): their fields and
 * constructors. The records add the factory of their kind; use them, not this
 * class. Public fields, never changed after construction (see
 * QZSidVariableConstData).
 */
template<typename Value>
class QZSidIntegerKindConstData : public QZSidVariableConstData
{
public:
    QZSidIntegerKindConstData();
    explicit QZSidIntegerKindConstData(const QString &name);
    QZSidIntegerKindConstData(const QString &name, const QString &unit, const QString &description,
                              quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                              QZSidVariable::AccessType accessType, bool valid,
                              Value initialValue, Value minValue, Value maxValue, qint32 size,
                              bool isMinInclusive, bool isMaxInclusive, bool isSigned,
                              quint32 maximumPercentageChange, bool isMinSpecified, bool isMaxSpecified);

    int byteSize() const override;

    Value m_initialValue = 0;
    // The widest range of the type; signed, not INT_MIN: the definitions'
    // lowest value is one above it.
    Value m_minValue = Value(std::numeric_limits<Value>::lowest() + (std::is_signed_v<Value> ? 1 : 0));
    Value m_maxValue = std::numeric_limits<Value>::max();
    // Bytes on the wire: 1, 2 or 4.
    qint32 m_size = 4;
    bool m_isMinInclusive : 1;
    bool m_isMaxInclusive : 1;
    bool m_isSigned : 1;
    bool m_isMinSpecified : 1;
    bool m_isMaxSpecified : 1;
    quint32 m_maximumPercentageChange = 0;
};

extern template class QTZARVELSID_EXPORT QZSidIntegerKindConstData<qint32>;
extern template class QTZARVELSID_EXPORT QZSidIntegerKindConstData<quint32>;

#endif // QZSIDINTEGERKINDCONSTDATA_H
