/*
 * Holds a time as a pair of seconds and microseconds and converts it to and from QDateTime and the
 * eight bytes on the wire. Values set by the program pass through storePair(), which stores the
 * pair and announces it. Values from a reply come in through setValueFromDataStream(), which sends
 * no stored signals and leaves the pair alone while a write is in progress. When a write ends,
 * writeProgressDone() either confirms the pair or brings back the last confirmed one.
 */
#include "qzsidzgtime.h"
#include "qzsidvariable_p.h"
#include "qzsidwire_p.h"

#include "qzsidzgtimeconstdata.h"

#include <QDataStream>
#include <QTimeZone>

QZSidZgTime::QZSidZgTime(QObject *parent)
    : QZSidZgTime(QExplicitlySharedDataPointer<QZSidZgTimeConstData>(new QZSidZgTimeConstData()), parent)
{
}

QZSidZgTime::QZSidZgTime(const QString &name, QObject *parent)
    : QZSidZgTime(QExplicitlySharedDataPointer<QZSidZgTimeConstData>(new QZSidZgTimeConstData(name)), parent)
{
}

// A null record is replaced by a fresh default one, so record() has something to point to.
QZSidZgTime::QZSidZgTime(const QExplicitlySharedDataPointer<QZSidZgTimeConstData> &data, QObject *parent)
    : QZSidVariable(*new QZSidZgTimePrivate(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                        data ? data.data() : new QZSidZgTimeConstData())),
                    parent)
{
}

const QZSidZgTimeConstData *QZSidZgTime::record() const
{
    // The cast holds because the constructors pass a QZSidZgTimeConstData to the private part and
    // nothing else.
    return static_cast<const QZSidZgTimeConstData *>(d_func()->data.data());
}

quint32 QZSidZgTime::getSeconds() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->seconds;
}

quint32 QZSidZgTime::getUSeconds() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->useconds;
}

QZSidZgTime::TimeType QZSidZgTime::getTimeType() const
{
    return record()->m_timeType;
}

QString QZSidZgTime::timeTypeToString(TimeType timeType)
{
    switch (timeType) {
    case DateTime:
        return QStringLiteral("DateTime");
    case TimeSpan:
        return QStringLiteral("TimeSpan");
    default:
        return QStringLiteral("Unknown");
    }
}

// Takes the exact spelling that timeTypeToString() gives, case included: "datetime" is
// UnknownTime.
QZSidZgTime::TimeType QZSidZgTime::stringToTimeType(const QString &text)
{
    if (text == QLatin1String("DateTime"))
        return DateTime;
    if (text == QLatin1String("TimeSpan"))
        return TimeSpan;
    return UnknownTime;
}

QDateTime QZSidZgTime::toDateTime(quint32 seconds, quint32 useconds)
{
    // The control's clock reading, shown unshifted whatever the PC's time
    // zone: the UTC fields are relabelled as local time.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).addMSecs(qint64(useconds / 1000));
    // 3600 seconds and 1999 microseconds show as 01:00:00.001 on 1 January 1970; QDateTime has no
    // room for less than a millisecond, so the other 999 microseconds are dropped.
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

QDateTime QZSidZgTime::getValue() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    Q_D(const QZSidZgTime);
    return toDateTime(d->seconds, d->useconds);
}

void QZSidZgTime::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT timeValueChanged();
}

void QZSidZgTime::storePair(quint32 seconds, quint32 useconds, bool compareSecondsOnly)
{
    Q_D(QZSidZgTime);
    // With compareSecondsOnly a new time within the same second is no change: a pair of 10 and
    // 200000 stays when setValue() brings 10 and 900000.
    if (seconds == d->seconds && (compareSecondsOnly || useconds == d->useconds))
        return;
    if (!refuseLockedWrite()) {
        // Both halves are stored before any signal goes out, so that handlers do not see a new
        // second with old microseconds.
        d->seconds = seconds;
        d->useconds = useconds;
        QZSidVariablePrivate::get(this)->announceStored();
        Q_EMIT timeValueStored(this);
    }
    // Sent after a refused write as well, so that whatever shows the attempted value reads the
    // unchanged pair again.
    notifyValueChanged();
}

void QZSidZgTime::setValue(const QDateTime &value)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    // The inverse of getValue(): the local fields of the time are the
    // control's clock reading, taken as UTC.
    qint64 msecs = -1;
    if (value.isValid()) {
        const QDateTime local = value.toLocalTime();
        msecs = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    }
    // An invalid time arrives here as the -1 set above. The milliseconds themselves are tested for
    // the sign, because -500 / 1000 is 0 and would pass as the first second. The last second
    // accepted is 4294967295.
    if (msecs < 0 || msecs / 1000 > qint64(0xFFFFFFFFu)) {
        // Never wrapped into the 32-bit seconds: refused like a failed write.
        setError(QZSidError(QZSidError::WriteValueFailed,
                            tr("Time outside the range of the control's clock"), QString()));
        notifyValueChanged();
        return;
    }
    const quint32 seconds = quint32(msecs / 1000);
    // 5250 milliseconds become 5 seconds and 250000 microseconds.
    const quint32 useconds = quint32(msecs % 1000) * 1000;
    storePair(seconds, useconds, true);
}

void QZSidZgTime::setSeconds(quint32 seconds)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    Q_D(QZSidZgTime);
    if (seconds == d->seconds)
        return;
    // The microseconds are kept, so only the second moves.
    storePair(seconds, d->useconds, false);
}

void QZSidZgTime::setUSeconds(quint32 useconds)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    Q_D(QZSidZgTime);
    if (useconds == d->useconds)
        return;
    storePair(d->seconds, useconds, false);
}

quint8 QZSidZgTime::getTypeIdentifier() const
{
    return QZSidWire::ZgTimeCode;
}

QVariant QZSidZgTime::getValueAsQVariant() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return QVariant(getValue());
}

void QZSidZgTime::setValueFromQVariant(const QVariant &value)
{
    // A variant that cannot be turned into a time gives an invalid QDateTime, which setValue()
    // refuses with an error.
    setValue(value.toDateTime());
}

void QZSidZgTime::getValueToDataStream(QDataStream &stream) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    Q_D(const QZSidZgTime);
    // Seconds go first, in the order setValueFromDataStream() reads them.
    stream << d->seconds << d->useconds;
}

bool QZSidZgTime::setValueFromDataStream(QDataStream &stream)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    // Read into locals first, so that a reply ending after the seconds leaves the stored pair
    // whole.
    quint32 seconds = 0;
    quint32 useconds = 0;
    stream >> seconds >> useconds;
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    Q_D(QZSidZgTime);
    // During a write the received pair is read but not taken, or the older value would replace the
    // one being written. The arrival is still noted and the updated signals are sent.
    if ((seconds != d->seconds || useconds != d->useconds) && !getWriteInProgress()) {
        d->seconds = seconds;
        d->useconds = useconds;
        notifyValueChanged();
    }
    noteValueReceived();
    Q_EMIT valueUpdated();
    Q_EMIT timeValueUpdated();
    return true;
}

void QZSidZgTime::resetValue()
{
    storePair(0, 0, false);
}

QString QZSidZgTime::toFormattedString(const QString &format) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    // Without this, an invalid item with a pair of zeros would show a date in 1970.
    if (!getValid())
        return QStringLiteral("???");
    return getValue().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss d MMM yyyy") : format);
}

QZSidWireLayout QZSidZgTime::getWireLayout() const
{
    return QZSidWireLayout::fixed(8);
}

void QZSidZgTime::writeProgressDone(bool success)
{
    Q_D(QZSidZgTime);
    // The pair equals the confirmed one, so there is nothing to confirm or undo and no signal to
    // send.
    if (d->confirmedSeconds == d->seconds && d->confirmedUSeconds == d->useconds)
        return;
    if (success) {
        d->confirmedSeconds = d->seconds;
        d->confirmedUSeconds = d->useconds;
    } else {
        // If 100 was confirmed and the write of 200 failed, the seconds go back to 100.
        d->seconds = d->confirmedSeconds;
        d->useconds = d->confirmedUSeconds;
        notifyValueChanged();
    }
}

// Unlike resetValue() this does not go through storePair(), so the change is signalled but not
// announced as a value to store.
void QZSidZgTime::clearValueWithNoStore()
{
    if (getValue() != toDateTime(0, 0)) {
        Q_D(QZSidZgTime);
        d->seconds = 0;
        d->useconds = 0;
        notifyValueChanged();
    }
}
