#ifndef QZSIDBOOL_H
#define QZSIDBOOL_H

#include "qtzarvelsid_export.h"
#include "qzsidinteger.h"

class QZSidBoolConstData;

/*
 * A boolean control variable: an integer whose value is read and written as
 * true (not 0) or false. Its changes emit intValueChanged, valueChanged and
 * boolValueChanged; the generic receivers run first, then the boolean ones,
 * then the integer ones.
 */
class QTZARVELSID_EXPORT QZSidBool : public QZSidInteger
{
    Q_OBJECT

    Q_PROPERTY(bool value READ getValue WRITE setValue RESET resetValue NOTIFY boolValueChanged)

public:
    explicit QZSidBool(QObject *parent = nullptr);
    QZSidBool(const QString &name, QObject *parent = nullptr);

    bool getValue() const;
    void setValue(bool value);

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    // "True" or "False"; the format is not used.
    QString toFormattedString(const QString &format = QString()) const override;

Q_SIGNALS:
    void boolValueChanged();
    void boolValueStored(QZSidVariable *variable);

protected:
    QZSidBool(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent);

    void notifyValueChanged() override;
    void notifyValueStored() override;

    friend class QZSidBoolConstData;
};

#endif // QZSIDBOOL_H
