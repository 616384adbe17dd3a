#ifndef QZSIDFLOAT_H
#define QZSIDFLOAT_H

#include "qtzarvelsid_export.h"
#include "qzsidnumber.h"

class QZSidFloatConstData;
class QZSidFloatPrivate;

/*
 * A floating-point control variable. The value is kept as a double whatever
 * the item's wire precision (4-byte single or 8-byte double IEEE 754).
 */
class QTZARVELSID_EXPORT QZSidFloat : public QZSidNumber
{
    Q_OBJECT

public:
    enum Precision : int {
        SinglePrecision = 0,
        DoublePrecision = 1
    };
    Q_ENUM(Precision)

private:
    Q_PROPERTY(qreal initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(qreal minValue READ getMinValue CONSTANT)
    Q_PROPERTY(qreal maxValue READ getMaxValue CONSTANT)
    Q_PROPERTY(bool isMinInclusive READ getIsMinInclusive CONSTANT)
    Q_PROPERTY(bool isMaxInclusive READ getIsMaxInclusive CONSTANT)
    Q_PROPERTY(Precision precision READ getPrecision CONSTANT)
    Q_PROPERTY(uint maximumPercentageChange READ getMaximumPercentageChange CONSTANT)
    Q_PROPERTY(bool isMinSpecified READ getIsMinSpecified CONSTANT)
    Q_PROPERTY(bool isMaxSpecified READ getIsMaxSpecified CONSTANT)
    Q_PROPERTY(qreal value READ getValue WRITE setValue RESET resetValue NOTIFY floatValueChanged)

public:
    explicit QZSidFloat(QObject *parent = nullptr);
    QZSidFloat(const QString &name, QObject *parent = nullptr);

    double getValue() const;
    void setValue(double value);

    double getInitialValue() const;
    double getMinValue() const;
    double getMaxValue() const;
    bool getIsMinInclusive() const;
    bool getIsMaxInclusive() const;
    bool getIsMinSpecified() const;
    bool getIsMaxSpecified() const;
    // The values a write keeps: setValue() brings any other value (but a NaN)
    // to the nearest of them, and stores nothing when the range is empty. An
    // exclusive limit of a single-precision item gives the nearest 4-byte
    // float inside it, so that the value sent is inside too.
    QZSidAllowedRange<double> getAllowedRange() const;
    Precision getPrecision() const;
    uint getMaximumPercentageChange() const;

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    void resetValue() override;
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

Q_SIGNALS:
    void floatValueChanged();
    void floatValueStored(QZSidVariable *variable);
    void floatValueUpdated();

protected:
    QZSidFloat(const QExplicitlySharedDataPointer<QZSidFloatConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    const QZSidFloatConstData *record() const;

private:
    void notifyValueChanged();
    void notifyValueStored();
    void notifyValueUpdated();

    Q_DECLARE_PRIVATE(QZSidFloat)

    friend class QZSidFloatConstData;
    friend struct QZSidValueSteps;
};

#endif // QZSIDFLOAT_H
