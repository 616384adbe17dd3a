/*
 * Declares the record type behind QZSidFloat: limits, precision and flags as plain fields, plus
 * the factory that turns a record into a variable.
 */
#ifndef QZSIDFLOATCONSTDATA_H
#define QZSIDFLOATCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidfloat.h"
#include "qzsidvariableconstdata.h"

/*
 * Record of a floating-point data item. Public fields, never changed after
 * construction (see QZSidVariableConstData).
 */
class QTZARVELSID_EXPORT QZSidFloatConstData : public QZSidVariableConstData
{
public:
    QZSidFloatConstData();
    explicit QZSidFloatConstData(const QString &name);
    QZSidFloatConstData(const QString &name, const QString &unit, const QString &description,
                        quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                        QZSidVariable::AccessType accessType, bool valid,
                        double initialValue, double minValue, double maxValue,
                        bool isMinInclusive, bool isMaxInclusive, QZSidFloat::Precision precision,
                        quint32 maximumPercentageChange, bool isMinSpecified, bool isMaxSpecified);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    double m_initialValue = 0.0;
    // The lowest and highest finite doubles, so a record built from a name alone limits no finite
    // value.
    double m_minValue = -1.7976931348623157e+308;
    double m_maxValue = 1.7976931348623157e+308;
    // These bit-fields have no initializer, unlike the fields around them; a new constructor must
    // set them or they hold indeterminate values.
    bool m_isMinInclusive : 1;
    bool m_isMaxInclusive : 1;
    bool m_isMinSpecified : 1;
    bool m_isMaxSpecified : 1;
    quint32 m_maximumPercentageChange = 0;
    // Applies to records built from a name alone; the full constructor overrides it.
    QZSidFloat::Precision m_precision = QZSidFloat::SinglePrecision;
};

#endif // QZSIDFLOATCONSTDATA_H
