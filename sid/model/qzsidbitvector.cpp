/*
 * Keeps a vector of bits as packed bytes, bit n in byte n / 8 at position n % 8, and moves it to
 * and from a data stream in reversed byte order. Local writes change the current bytes, announce
 * them as stored and then emit the change signals; when the write finishes, the current and
 * confirmed bytes go together to a shared helper. Values read from the stream land in the same
 * current bytes, except while a write is in progress. Size, names and visibility come from a
 * separate constant record.
 */
#include "qzsidbitvector.h"
#include "qzsidvariable_p.h"
#include "qzsidwire_p.h"

#include "qzsidbitvectorconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidvaluesteps_p.h"

#include <QDataStream>

QZSidBitVector::QZSidBitVector(QObject *parent)
    : QZSidBitVector(QExplicitlySharedDataPointer<QZSidBitVectorConstData>(new QZSidBitVectorConstData()), parent)
{
}

QZSidBitVector::QZSidBitVector(const QString &name, QObject *parent)
    : QZSidBitVector(QExplicitlySharedDataPointer<QZSidBitVectorConstData>(new QZSidBitVectorConstData(name)),
                     parent)
{
}

// A null record is replaced by a default one, so record() can be dereferenced without a test.
QZSidBitVector::QZSidBitVector(const QExplicitlySharedDataPointer<QZSidBitVectorConstData> &data, QObject *parent)
    : QZSidVariable(*new QZSidBitVectorPrivate(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                        data ? data.data() : new QZSidBitVectorConstData())),
                    parent)
{
}

// The size is rounded up to whole bytes: 9 bits give (9 + 7) / 8 = 2. setBitValues() checks
// incoming arrays against the length of confirmedBits.
QZSidBitVectorPrivate::QZSidBitVectorPrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record)
    : QZSidVariablePrivate(record)
    , confirmedBits((static_cast<const QZSidBitVectorConstData *>(data.data())->m_size + 7) / 8, '\0')
{
}

// The cast relies on the constructors having passed in a bit vector record.
const QZSidBitVectorConstData *QZSidBitVector::record() const
{
    return static_cast<const QZSidBitVectorConstData *>(d_func()->data.data());
}

int QZSidBitVector::byteCount() const
{
    return (record()->m_size + 7) / 8;
}

QByteArray QZSidBitVector::getBitValues() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->bits;
}

int QZSidBitVector::getSize() const { return record()->m_size; }
QByteArray QZSidBitVector::getBitVisibility() const { return record()->m_bitVisibility; }
QStringList QZSidBitVector::getBitNames() const { return record()->m_bitNames; }

void QZSidBitVector::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT bitValuesChanged();
}

void QZSidBitVector::notifyValueStored()
{
    QZSidVariablePrivate::get(this)->announceStored();
    Q_EMIT bitValueStored(this);
}

void QZSidBitVector::setBitValues(const QByteArray &bits)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    Q_D(QZSidBitVector);
    // An array of another length is dropped without a store or a signal.
    if (bits.size() != d->confirmedBits.size())
        return;
    if (!refuseLockedWrite()) {
        // Stored and written also when equal: the same value is sent again.
        d->bits = bits;
        notifyValueStored();
    }
    // Emitted after a refused write too, so a display already showing the attempted value can read
    // the kept one again.
    notifyValueChanged();
}

QString QZSidBitVector::getBitName(int n) const
{
    const QZSidBitVectorConstData *r = record();
    // The name list may be shorter than the vector; a bit without a name gives a null string.
    if (n >= 0 && n < r->m_size && n < r->m_bitNames.size())
        return r->m_bitNames.at(n);
    return QString();
}

bool QZSidBitVector::getBitVisibility(int n) const
{
    const QZSidBitVectorConstData *r = record();
    if (n < 0 || n >= r->m_size || qsizetype(n / 8) >= r->m_bitVisibility.size())
        return false;
    // For n = 10 this takes byte 1 and shifts it right by 2.
    return (quint8(r->m_bitVisibility.at(n / 8)) >> (n % 8)) & 1;
}

bool QZSidBitVector::getBitValue(int n) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    const QByteArray &bits = d_func()->bits;
    // While reading is locked, a bit reads as false whatever is stored.
    if (getReadSecurityLock() || n < 0 || n >= record()->m_size || qsizetype(n / 8) >= bits.size())
        return false;
    return (quint8(bits.at(n / 8)) >> (n % 8)) & 1;
}

void QZSidBitVector::setBitValue(int n, bool value)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    if (n < 0 || n >= record()->m_size)
        return;
    if (!refuseLockedWrite()) {
        QByteArray &bits = d_func()->bits;
        const bool current = qsizetype(n / 8) < bits.size() && ((quint8(bits.at(n / 8)) >> (n % 8)) & 1);
        // Unlike setBitValues(), an unchanged bit is not stored again. A bit beyond the current
        // bytes counts as 0, so clearing it does not grow the array.
        if (current != value) {
            // Zero bytes are added up to the full length, so the index used below exists and the
            // other new bits stay 0.
            if (bits.size() < byteCount())
                bits.append(QByteArray(byteCount() - bits.size(), '\0'));
            // For n = 10 the mask is 0x04: setting the bit in 0x81 gives 0x85, and clearing it
            // there gives 0x81 back.
            const char mask = char(1 << (n % 8));
            if (value)
                bits[n / 8] = char(bits.at(n / 8) | mask);
            else
                bits[n / 8] = char(bits.at(n / 8) & ~mask);
            notifyValueStored();
        }
    }
    notifyValueChanged();
}

quint8 QZSidBitVector::getTypeIdentifier() const
{
    // The byte count decides, not the bit count: 12 bits take 2 bytes and have a code, while 20
    // bits take 3 and end in the warning with 0.
    switch (byteCount()) {
    case 1:
    case 2:
    case 4:
        // A bit vector goes on the wire as the unsigned integer of its size.
        return QZSidWire::integerTypeCode(false, byteCount());
    default:
        qCWarning(lcZarvelSid).nospace() << "QZSidBitVector::getTypeIdentifier() - unsupported m_size: "
                                         << record()->m_size;
        return 0;
    }
}

QVariant QZSidBitVector::getValueAsQVariant() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return QVariant(d_func()->bits);
}

void QZSidBitVector::setValueFromQVariant(const QVariant &value)
{
    // A variant that cannot be converted becomes an empty array, which the length check drops
    // unless the vector has no bytes.
    setBitValues(value.toByteArray());
}

void QZSidBitVector::getValueToDataStream(QDataStream &stream) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    // Highest byte index first; a byte past the end of the current bits is 0.
    const QByteArray &bits = d_func()->bits;
    const int count = byteCount();
    // Current bytes 0x34, 0x12 are written as 0x12, 0x34; setValueFromDataStream() reverses them
    // back.
    QByteArray wire(count, '\0');
    for (int i = 0; i < count; ++i)
        wire[count - 1 - i] = i < bits.size() ? bits.at(i) : '\0';
    stream.writeRawData(wire.constData(), count);
}

bool QZSidBitVector::setValueFromDataStream(QDataStream &stream)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    const int count = byteCount();
    if (count <= 0) {
        // A vector of no bits has no known layout on the wire.
        return rejectReadValue(tr("Unsupported value size %1").arg(record()->m_size));
    }
    if (stream.status() != QDataStream::Ok)
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    QByteArray wire(count, '\0');
    if (stream.readRawData(wire.data(), count) != count) {
        // Marks the stream as exhausted, so a later value read from it stops at the status check
        // above.
        stream.setStatus(QDataStream::ReadPastEnd);
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    }
    bool stored = false;
    // During a write the bytes are still taken from the stream, keeping it in step, but they do
    // not overwrite the value being written.
    if (!getWriteInProgress()) {
        QByteArray &bits = d_func()->bits;
        for (int i = 0; i < count; ++i) {
            const char byte = wire.at(count - 1 - i);
            // Only a differing byte marks the value as changed. A byte past the end of the current
            // array counts as different even when it is 0.
            if (i < bits.size() && bits.at(i) == byte)
                continue;
            if (i >= bits.size())
                bits.append(QByteArray(i + 1 - bits.size(), '\0'));
            bits[i] = byte;
            stored = true;
        }
    }
    if (stored)
        notifyValueChanged();
    // Reached for an unchanged or skipped value too: the update signals report that a reply
    // arrived, the change signals above that the bytes differ.
    noteValueReceived();
    Q_EMIT valueUpdated();
    Q_EMIT bitValueUpdated();
    return true;
}

void QZSidBitVector::resetValue()
{
    QByteArray &bits = d_func()->bits;
    // An empty or all-zero vector returns here with neither a store nor a signal.
    if (bits.count('\0') == bits.size())
        return;
    if (!refuseLockedWrite()) {
        bits.fill('\0');
        notifyValueStored();
    }
    notifyValueChanged();
}

QString QZSidBitVector::toFormattedString(const QString &format) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    if (!getValid())
        return QStringLiteral("???");
    // A format without a known marker falls back to binary. The width pads each byte to its
    // longest form: 5 becomes 00000101 in binary, 05 in hexadecimal, and 005 in octal or decimal.
    int base = 2;
    int width = 8;
    if (format.contains(QLatin1String("%b"))) {
        base = 2;
        width = 8;
    } else if (format.contains(QLatin1String("%x"))) {
        base = 16;
        width = 2;
    } else if (format.contains(QLatin1String("%o"))) {
        base = 8;
        width = 3;
    } else if (format.contains(QLatin1String("%d"))) {
        base = 10;
        width = 3;
    }
    const QByteArray &bits = d_func()->bits;
    QStringList parts;
    parts.reserve(bits.size());
    // Byte 0 comes first, so 0x34, 0x12 with %x gives 34.12, the opposite of the stream order.
    for (char byte : bits)
        parts.append(QStringLiteral("%1").arg(uint(quint8(byte)), width, base, QLatin1Char('0')));
    return parts.join(QLatin1Char('.'));
}

QZSidWireLayout QZSidBitVector::getWireLayout() const
{
    const int count = byteCount();
    // Any non-zero byte count has a fixed layout, even one for which getTypeIdentifier() has no
    // code.
    return count > 0 ? QZSidWireLayout::fixed(count) : QZSidWireLayout::unsupported();
}

void QZSidBitVector::writeProgressDone(bool success)
{
    Q_D(QZSidBitVector);
    QZSidValueSteps::finishWrite(this, success, d->confirmedBits, d->bits);
}

void QZSidBitVector::clearValueWithNoStore()
{
    QByteArray &bits = d_func()->bits;
    // Clears just the current bytes: no store is announced, the write lock is not consulted, and
    // confirmedBits keeps its content.
    if (bits.count('\0') != bits.size()) {
        bits.fill('\0');
        notifyValueChanged();
    }
}
