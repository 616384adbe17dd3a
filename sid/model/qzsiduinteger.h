#ifndef QZSIDUINTEGER_H
#define QZSIDUINTEGER_H

#include "qtzarvelsid_export.h"
#include "qzsidnumber.h"

class QZSidUIntegerConstData;

/*
 * An unsigned 32-bit control variable. Its record says how many bytes (1, 2 or
 * 4) the value takes on the wire and whether the signed or the unsigned type
 * codes apply; a value read from the control is zero-extended.
 */
class QTZARVELSID_EXPORT QZSidUInteger : public QZSidNumber
{
    Q_OBJECT

    Q_PROPERTY(uint initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(uint minValue READ getMinValue CONSTANT)
    Q_PROPERTY(uint maxValue READ getMaxValue CONSTANT)
    Q_PROPERTY(int size READ getSize CONSTANT)
    Q_PROPERTY(bool isMinInclusive READ getIsMinInclusive CONSTANT)
    Q_PROPERTY(bool isMaxInclusive READ getIsMaxInclusive CONSTANT)
    Q_PROPERTY(bool isSigned READ getIsSigned CONSTANT)
    Q_PROPERTY(uint maximumPercentageChange READ getMaximumPercentageChange CONSTANT)
    Q_PROPERTY(bool isMinSpecified READ getIsMinSpecified CONSTANT)
    Q_PROPERTY(bool isMaxSpecified READ getIsMaxSpecified CONSTANT)
    Q_PROPERTY(uint value READ getValue WRITE setValue RESET resetValue NOTIFY uintValueChanged)

public:
    explicit QZSidUInteger(QObject *parent = nullptr);
    QZSidUInteger(const QString &name, QObject *parent = nullptr);

    uint getValue() const { return m_value; }
    void setValue(uint value);

    uint getInitialValue() const;
    uint getMinValue() const;
    uint getMaxValue() const;
    int getSize() const;
    bool getIsMinInclusive() const;
    bool getIsMaxInclusive() const;
    bool getIsSigned() const;
    uint getMaximumPercentageChange() const;
    bool getIsMinSpecified() const;
    bool getIsMaxSpecified() const;

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    void resetValue() override;
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

Q_SIGNALS:
    void uintValueChanged();
    void uintValueStored(QZSidVariable *variable);
    void uintValueUpdated();

protected:
    QZSidUInteger(const QExplicitlySharedDataPointer<QZSidUIntegerConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    const QZSidUIntegerConstData *record() const;

    quint32 m_confirmedValue = 0;
    quint32 m_value = 0;

private:
    void notifyValueChanged();
    void notifyValueStored();
    void notifyValueUpdated();

    friend class QZSidUIntegerConstData;
    friend struct QZSidValueSteps;
};

#endif // QZSIDUINTEGER_H
