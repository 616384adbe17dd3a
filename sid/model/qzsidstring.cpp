/*
 * Keeps a text value and moves it between the application and the control's data stream. Local
 * writes go through setValue(), which checks size and write lock; values from the control arrive
 * through setValueFromDataStream() and give way to a local write in progress. The private object
 * holds the current and the confirmed text, and writeProgressDone() brings the two together again.
 * Limits and encoding come from the shared record.
 */
#include "qzsidstring.h"
#include "qzsidvariable_p.h"
#include "qzsidwire_p.h"

#include "qzsidstringconstdata.h"
#include "qzsidvaluesteps_p.h"

#include <QDataStream>

#include <iterator>

namespace {

// The position is the StringEncoding value, so the order must match the enum. UNKNOWN (7) lies
// just past the end and has no entry.
const char *const encodingNames[] = {"ASCII",       "UTF-8",        "UTF-16LE",     "UTF-16BE",
                                     "UTF-8 BOM",   "UTF-16LE BOM", "UTF-16BE BOM"};

} // namespace

QZSidString::QZSidString(QObject *parent)
    : QZSidString(QExplicitlySharedDataPointer<QZSidStringConstData>(new QZSidStringConstData()), parent)
{
}

QZSidString::QZSidString(const QString &name, QObject *parent)
    : QZSidString(QExplicitlySharedDataPointer<QZSidStringConstData>(new QZSidStringConstData(name)), parent)
{
}

// A null record is replaced by a default one, so record() can be used without a check.
QZSidString::QZSidString(const QExplicitlySharedDataPointer<QZSidStringConstData> &data, QObject *parent)
    : QZSidVariable(*new QZSidStringPrivate(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                        data ? data.data() : new QZSidStringConstData())),
                    parent)
{
}

const QZSidStringConstData *QZSidString::record() const
{
    return static_cast<const QZSidStringConstData *>(d_func()->data.data());
}

QString QZSidString::getValue() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->value;
}

QString QZSidString::getInitialValue() const { return record()->m_initialValue; }
int QZSidString::getMaxSize() const { return record()->m_maxSize; }
QZSidString::StringEncoding QZSidString::getEncoding() const { return record()->m_encoding; }

QString QZSidString::encodingToString(StringEncoding encoding)
{
    const int index = int(encoding);
    if (index >= 0 && index < int(std::size(encodingNames)))
        return QString::fromLatin1(encodingNames[index]);
    return QStringLiteral("Unknown");
}

// The match is exact and case-sensitive: "UTF-16LE" gives UTF16LE, while "utf-8" gives UNKNOWN.
QZSidString::StringEncoding QZSidString::stringToEncoding(const QString &text)
{
    for (int i = 0; i < int(std::size(encodingNames)); ++i) {
        if (text == QLatin1String(encodingNames[i]))
            return StringEncoding(i);
    }
    return UNKNOWN;
}

void QZSidString::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT stringValueChanged();
}

void QZSidString::setValue(const QString &value)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    Q_D(QZSidString);
    // A null and an empty text count as equal.
    if (value == d->value)
        return;
    // A text the control cannot hold is not cut to size (nobody typed the
    // shorter one): the write is refused and the value stays.
    const int maxSize = record()->m_maxSize;
    // One byte is kept for the terminating 0: a maximum size of 12 accepts 11 characters and
    // refuses 12. A maximum size of 0 or less switches the check off.
    if (maxSize > 0 && value.size() > maxSize - 1) {
        setError(QZSidError(QZSidError::WriteValueFailed,
                            tr("Value exceeds limits: %1 characters, at most %2 fit")
                                .arg(value.size())
                                .arg(maxSize - 1),
                            QString()));
    } else if (!refuseLockedWrite()) {
        // The value is set before the signals go out, so a slot that reads it gets the new text.
        d->value = value;
        QZSidVariablePrivate::get(this)->announceStored();
        Q_EMIT stringValueStored(this);
    }
    // Also reached after a refusal, so that a view showing the refused text returns to the value
    // kept.
    notifyValueChanged();
}

quint8 QZSidString::getTypeIdentifier() const
{
    return QZSidWire::StringCode;
}

QVariant QZSidString::getValueAsQVariant() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return QVariant(d_func()->value);
}

// A variant that cannot be converted to a string gives an empty text, which is then written like
// any other.
void QZSidString::setValueFromQVariant(const QVariant &value)
{
    setValue(value.toString());
}

void QZSidString::getValueToDataStream(QDataStream &stream) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    // Latin-1 (other characters become '?'), cut at the first 0 byte, then
    // one 0 byte. setValue() keeps the value within the maximum size.
    QByteArray bytes = d_func()->value.toLatin1();
    // A reader stops at the first 0 byte and would take what follows for the next value. A text of
    // "ab", 0, "cd" therefore goes out as "ab" and one 0 byte.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    bytes.append('\0');
    stream.writeRawData(bytes.constData(), int(bytes.size()));
}

// Takes bytes up to the 0 byte, but no more than the maximum size. With a maximum of 4, "abc" and
// a 0 byte use four bytes and give "abc"; "abcd" also uses four and gives "abc"; "a" and a 0 byte
// use only two.
bool QZSidString::setValueFromDataStream(QDataStream &stream)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    const int maxSize = record()->m_maxSize;
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    QByteArray bytes;
    bool terminated = false;
    // With no positive maximum size the text is read past up to its 0 byte, so
    // the values after it stay in place, and then dropped.
    while (maxSize <= 0 || bytes.size() < maxSize) {
        char byte = 0;
        if (stream.readRawData(&byte, 1) != 1) {
            // The status stays on the stream, so the next text read from it is rejected at the
            // check above instead of starting in the middle of nothing.
            stream.setStatus(QDataStream::ReadPastEnd);
            return rejectReadValue(tr("Value cut short by the end of the reply"));
        }
        if (byte == 0) {
            terminated = true;
            break;
        }
        bytes.append(byte);
    }
    if (maxSize <= 0)
        return rejectReadValue(tr("Unsupported maximum size %1").arg(maxSize));
    // Without a 0 byte within the maximum size the last byte read is dropped.
    if (!terminated)
        bytes.chop(1);
    const QString value = QString::fromLatin1(bytes);
    Q_D(QZSidString);
    // During a local write the received text is consumed but not stored, and the call still
    // returns true.
    if (value != d->value && !getWriteInProgress()) {
        d->value = value;
        notifyValueChanged();
    }
    noteValueReceived();
    return true;
}

// Resets to an empty text, not to the record's initial value, and as a normal write it is subject
// to the write lock.
void QZSidString::resetValue()
{
    setValue(QString());
}

QString QZSidString::toFormattedString(const QString &) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    if (!getValid())
        return QStringLiteral("???");
    return d_func()->value;
}

QZSidWireLayout QZSidString::getWireLayout() const
{
    const int maxSize = record()->m_maxSize;
    // A negative maximum size is passed on as 0, so the layout gets no negative length.
    return QZSidWireLayout::terminated(maxSize > 0 ? maxSize : 0);
}

// If "A" is confirmed and "B" was written, success makes "B" the confirmed text, while failure
// puts "A" back and announces the change.
void QZSidString::writeProgressDone(bool success)
{
    Q_D(QZSidString);
    QZSidValueSteps::finishWrite(this, success, d->confirmedValue, d->value);
}

// Unlike resetValue(), this skips the write lock and the stored signal; only a real change is
// announced.
void QZSidString::clearValueWithNoStore()
{
    QZSidValueSteps::clearWithNoStore(this, d_func()->value, QString());
}
