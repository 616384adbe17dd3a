#include "qzsidzgtime.h"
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

QZSidZgTime::QZSidZgTime(const QExplicitlySharedDataPointer<QZSidZgTimeConstData> &data, QObject *parent)
    : QZSidVariable(QExplicitlySharedDataPointer<QZSidVariableConstData>(data ? data.data() : new QZSidZgTimeConstData()),
                    parent)
{
}

const QZSidZgTimeConstData *QZSidZgTime::record() const
{
    return static_cast<const QZSidZgTimeConstData *>(m_data.data());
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
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

QDateTime QZSidZgTime::getValue() const
{
    return toDateTime(m_seconds, m_useconds);
}

void QZSidZgTime::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT timeValueChanged();
}

void QZSidZgTime::storePair(quint32 seconds, quint32 useconds, bool compareSecondsOnly)
{
    if (seconds == m_seconds && (compareSecondsOnly || useconds == m_useconds))
        return;
    if (!refuseLockedWrite()) {
        m_seconds = seconds;
        m_useconds = useconds;
        Q_EMIT valueStored(this);
        Q_EMIT timeValueStored(this);
    }
    notifyValueChanged();
}

void QZSidZgTime::setValue(const QDateTime &value)
{
    // The inverse of getValue(): the local fields of the time are the
    // control's clock reading, taken as UTC.
    qint64 msecs = -1;
    if (value.isValid()) {
        const QDateTime local = value.toLocalTime();
        msecs = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    }
    if (msecs < 0 || msecs / 1000 > qint64(0xFFFFFFFFu)) {
        // Never wrapped into the 32-bit seconds: refused like a failed write.
        setError(QZSidError(QZSidError::WriteValueFailed,
                            tr("Time outside the range of the control's clock"), QString()));
        notifyValueChanged();
        return;
    }
    const quint32 seconds = quint32(msecs / 1000);
    const quint32 useconds = quint32(msecs % 1000) * 1000;
    storePair(seconds, useconds, true);
}

void QZSidZgTime::setSeconds(quint32 seconds)
{
    if (seconds == m_seconds)
        return;
    storePair(seconds, m_useconds, false);
}

void QZSidZgTime::setUSeconds(quint32 useconds)
{
    if (useconds == m_useconds)
        return;
    storePair(m_seconds, useconds, false);
}

quint8 QZSidZgTime::getTypeIdentifier() const
{
    return QZSidWire::ZgTimeCode;
}

QVariant QZSidZgTime::getValueAsQVariant() const
{
    return QVariant(getValue());
}

void QZSidZgTime::setValueFromQVariant(const QVariant &value)
{
    setValue(value.toDateTime());
}

void QZSidZgTime::getValueToDataStream(QDataStream &stream) const
{
    stream << m_seconds << m_useconds;
}

bool QZSidZgTime::setValueFromDataStream(QDataStream &stream)
{
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    quint32 seconds = 0;
    quint32 useconds = 0;
    stream >> seconds >> useconds;
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    if ((seconds != m_seconds || useconds != m_useconds) && !getWriteInProgress()) {
        m_seconds = seconds;
        m_useconds = useconds;
        notifyValueChanged();
    }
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
    if (m_confirmedSeconds == m_seconds && m_confirmedUSeconds == m_useconds)
        return;
    if (success) {
        m_confirmedSeconds = m_seconds;
        m_confirmedUSeconds = m_useconds;
    } else {
        m_seconds = m_confirmedSeconds;
        m_useconds = m_confirmedUSeconds;
        notifyValueChanged();
    }
}

void QZSidZgTime::clearValueWithNoStore()
{
    if (getValue() != toDateTime(0, 0)) {
        m_seconds = 0;
        m_useconds = 0;
        notifyValueChanged();
    }
}
