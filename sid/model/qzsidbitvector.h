/*
 * Presents a bit-field variable to Qt's property system. Size, visibility and names are CONSTANT
 * properties, while the bit values can be written and reset and have a change signal. The public
 * constructors make a variable without a given record; the protected one takes a shared record,
 * which QZSidBitVectorConstData can pass because it is a friend.
 */
#ifndef QZSIDBITVECTOR_H
#define QZSIDBITVECTOR_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

#include <QByteArray>
#include <QStringList>

class QZSidBitVectorConstData;
class QZSidBitVectorPrivate;

/*
 * A bit-field control variable of a fixed number of bits. Bit n lives in byte
 * n / 8 under the mask 1 << (n % 8). On the wire the (size + 7) / 8 bytes go
 * from the highest index down to byte 0.
 */
class QTZARVELSID_EXPORT QZSidBitVector : public QZSidVariable
{
    Q_OBJECT

    Q_PROPERTY(int size READ getSize CONSTANT)
    Q_PROPERTY(QByteArray bitVisibility READ getBitVisibility CONSTANT)
    Q_PROPERTY(QStringList bitNames READ getBitNames CONSTANT)
    Q_PROPERTY(QByteArray bitValues READ getBitValues WRITE setBitValues RESET resetValue NOTIFY bitValuesChanged)

public:
    explicit QZSidBitVector(QObject *parent = nullptr);
    QZSidBitVector(const QString &name, QObject *parent = nullptr);

    int getSize() const;
    QByteArray getBitVisibility() const;
    QStringList getBitNames() const;
    QByteArray getBitValues() const;
    void setBitValues(const QByteArray &bits);

    Q_INVOKABLE QString getBitName(int n) const;
    // Overloads the whole-array getter: with an argument it answers for one bit, without one it
    // returns the packed bytes. Bit 10, for example, is in byte 1 under the mask 4.
    Q_INVOKABLE bool getBitVisibility(int n) const;
    Q_INVOKABLE bool getBitValue(int n) const;
    Q_INVOKABLE void setBitValue(int n, bool value);

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    void resetValue() override;
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

Q_SIGNALS:
    void bitValuesChanged();
    void bitValueStored(QZSidVariable *variable);
    void bitValueUpdated();

protected:
    QZSidBitVector(const QExplicitlySharedDataPointer<QZSidBitVectorConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    const QZSidBitVectorConstData *record() const;

private:
    int byteCount() const;
    void notifyValueChanged();
    void notifyValueStored();

    // Generates a d_func() that casts the base class's private pointer to QZSidBitVectorPrivate,
    // so each constructor must give the base a private object of that type.
    Q_DECLARE_PRIVATE(QZSidBitVector)

    friend class QZSidBitVectorConstData;
    friend struct QZSidValueSteps;
};

#endif // QZSIDBITVECTOR_H
