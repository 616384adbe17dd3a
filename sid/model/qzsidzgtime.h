#ifndef QZSIDZGTIME_H
#define QZSIDZGTIME_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

#include <QDateTime>

class QZSidZgTimeConstData;
class QZSidZgTimePrivate;

/*
 * A time control variable: whole seconds since 1970-01-01 00:00:00 and
 * microseconds, as the control's clock gives them (unsigned 32-bit each).
 *
 * getValue() shows the control's clock reading unshifted: the fields of the
 * UTC time are relabelled as local time. setValue() is the exact inverse: the
 * local fields of the time given are taken as the control's clock reading, so
 * a value read and written back arrives unchanged.
 */
class QTZARVELSID_EXPORT QZSidZgTime : public QZSidVariable
{
    Q_OBJECT

public:
    enum TimeType : int {
        UnknownTime = 0,
        DateTime = 1,
        TimeSpan = 2
    };
    Q_ENUM(TimeType)

private:
    Q_PROPERTY(TimeType timeType READ getTimeType CONSTANT)
    Q_PROPERTY(QDateTime value READ getValue WRITE setValue RESET resetValue NOTIFY timeValueChanged)
    Q_PROPERTY(quint32 seconds READ getSeconds WRITE setSeconds NOTIFY timeValueChanged)
    Q_PROPERTY(quint32 useconds READ getUSeconds WRITE setUSeconds NOTIFY timeValueChanged)

public:
    explicit QZSidZgTime(QObject *parent = nullptr);
    QZSidZgTime(const QString &name, QObject *parent = nullptr);

    QDateTime getValue() const;
    // A time outside the control's range (before 1970 or past the 32-bit
    // seconds) or an invalid one is refused with error 7 and changes nothing.
    void setValue(const QDateTime &value);

    quint32 getSeconds() const;
    void setSeconds(quint32 seconds);
    quint32 getUSeconds() const;
    void setUSeconds(quint32 useconds);

    TimeType getTimeType() const;

    static QString timeTypeToString(TimeType timeType);
    static TimeType stringToTimeType(const QString &text);

    // The control's clock reading as shown: UTC fields labelled local time.
    static QDateTime toDateTime(quint32 seconds, quint32 useconds);

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    // Writes 0 seconds and 0 microseconds.
    void resetValue() override;
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

Q_SIGNALS:
    void timeValueChanged();
    void timeValueStored(QZSidVariable *variable);
    void timeValueUpdated();

protected:
    QZSidZgTime(const QExplicitlySharedDataPointer<QZSidZgTimeConstData> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    const QZSidZgTimeConstData *record() const;

private:
    void storePair(quint32 seconds, quint32 useconds, bool compareSecondsOnly);
    void notifyValueChanged();

    Q_DECLARE_PRIVATE(QZSidZgTime)

    friend class QZSidZgTimeConstData;
};

#endif // QZSIDZGTIME_H
