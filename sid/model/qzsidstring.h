#ifndef QZSIDSTRING_H
#define QZSIDSTRING_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

class QZSidStringConstData;
class QZSidStringPrivate;

/*
 * A text control variable. On the wire the value is its Latin-1 bytes and a 0
 * byte; a value read from the control takes at most the record's maximum size
 * in bytes (0 byte included) and keeps at most maximum size - 1 characters.
 * A read never emits valueUpdated(): the kind has no updated signal.
 * setValue() refuses a text longer than maximum size - 1 characters: the value
 * stays, the variable carries error 7 (write value failed) saying so, and the
 * changed signal is emitted, as for a write-locked variable.
 */
class QTZARVELSID_EXPORT QZSidString : public QZSidVariable
{
    Q_OBJECT

public:
    enum StringEncoding : int {
        ASCII = 0,
        UTF8 = 1,
        UTF16LE = 2,
        UTF16BE = 3,
        UTF8BOM = 4,
        UTF16LEBOM = 5,
        UTF16BEBOM = 6,
        UNKNOWN = 7
    };
    Q_ENUM(StringEncoding)

private:
    Q_PROPERTY(QString initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(int maxSize READ getMaxSize CONSTANT)
    Q_PROPERTY(StringEncoding encoding READ getEncoding CONSTANT)
    Q_PROPERTY(QString value READ getValue WRITE setValue RESET resetValue NOTIFY stringValueChanged)

public:
    explicit QZSidString(QObject *parent = nullptr);
    QZSidString(const QString &name, QObject *parent = nullptr);

    QString getValue() const;
    void setValue(const QString &value);

    QString getInitialValue() const;
    int getMaxSize() const;
    StringEncoding getEncoding() const;

    static QString encodingToString(StringEncoding encoding);
    static StringEncoding stringToEncoding(const QString &text);

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    void resetValue() override;
    // The value whatever the format; "???" when not valid.
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

Q_SIGNALS:
    void stringValueChanged();
    void stringValueStored(QZSidVariable *variable);

protected:
    QZSidString(const QExplicitlySharedDataPointer<QZSidStringConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    const QZSidStringConstData *record() const;

private:
    void notifyValueChanged();

    Q_DECLARE_PRIVATE(QZSidString)

    friend class QZSidStringConstData;
    friend struct QZSidValueSteps;
};

#endif // QZSIDSTRING_H
