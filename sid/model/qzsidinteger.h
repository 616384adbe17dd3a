#ifndef QZSIDINTEGER_H
#define QZSIDINTEGER_H

#include "qtzarvelsid_export.h"
#include "qzsidnumber.h"

class QZSidIntegerConstData;

/*
 * A signed 32-bit control variable. Its record says how many bytes (1, 2 or 4)
 * the value takes on the wire and whether the signed or the unsigned type
 * codes apply; a value read from the control is sign-extended.
 */
class QTZARVELSID_EXPORT QZSidInteger : public QZSidNumber
{
    Q_OBJECT

    Q_PROPERTY(int initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(int minValue READ getMinValue CONSTANT)
    Q_PROPERTY(int maxValue READ getMaxValue CONSTANT)
    Q_PROPERTY(int size READ getSize CONSTANT)
    Q_PROPERTY(bool isMinInclusive READ getIsMinInclusive CONSTANT)
    Q_PROPERTY(bool isMaxInclusive READ getIsMaxInclusive CONSTANT)
    Q_PROPERTY(bool isSigned READ getIsSigned CONSTANT)
    Q_PROPERTY(uint maximumPercentageChange READ getMaximumPercentageChange CONSTANT)
    Q_PROPERTY(bool isMinSpecified READ getIsMinSpecified CONSTANT)
    Q_PROPERTY(bool isMaxSpecified READ getIsMaxSpecified CONSTANT)
    Q_PROPERTY(int value READ getValue WRITE setValue RESET resetValue NOTIFY intValueChanged)

public:
    explicit QZSidInteger(QObject *parent = nullptr);
    QZSidInteger(const QString &name, QObject *parent = nullptr);

    int getValue() const { return m_value; }
    void setValue(int value);

    int getInitialValue() const;
    int getMinValue() const;
    int getMaxValue() const;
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
    void intValueChanged();
    void intValueStored(QZSidVariable *variable);
    void intValueUpdated();

protected:
    QZSidInteger(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    // Emit the generic signal and the typed ones, generic receivers first.
    virtual void notifyValueChanged();
    virtual void notifyValueStored();
    void notifyValueUpdated();

    const QZSidIntegerConstData *record() const;

    qint32 m_confirmedValue = 0;
    qint32 m_value = 0;

    friend class QZSidIntegerConstData;
    friend struct QZSidValueSteps;
};

#endif // QZSIDINTEGER_H
