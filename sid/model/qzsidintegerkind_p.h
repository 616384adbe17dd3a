/*
 * Implements the integer variables once for signed and unsigned values. The record supplies size,
 * limits and signedness, the private object holds the current and confirmed values, and
 * QZSidValueSteps carries out the storing, reading and writing. Writes from code pass through
 * setValue(), which applies the allowed range; data from the wire takes the readInteger() path
 * instead. Methods that change the value from outside first check the calling thread.
 */
#ifndef QZSIDINTEGERKIND_P_H
#define QZSIDINTEGERKIND_P_H

// The state of an integer kind and the member definitions of
// QZSidIntegerKind, instantiated once per kind in the kind's own source file.

#include "qzsidintegerkind.h"
#include "qzsidvalueformat_p.h"
#include "qzsidvaluesteps_p.h"
#include "qzsidvariable_p.h"

#include <QDataStream>

#include <type_traits>

template<typename Value>
class QZSidIntegerKindPrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    // Kept beside the current value and handed to finishWrite() with it when a write ends.
    Value confirmedValue = 0;
    Value value = 0;
};

// A null record is replaced by a default one, so record() has something to point to. The private
// object must be of this exact template type, because d_func() casts to it without a check.
template<typename Value, typename Record>
QZSidIntegerKind<Value, Record>::QZSidIntegerKind(const QExplicitlySharedDataPointer<Record> &data,
                                                  QObject *parent)
    : QZSidNumber(*new QZSidIntegerKindPrivate<Value>(
                      QExplicitlySharedDataPointer<QZSidVariableConstData>(data ? data.data() : new Record())),
                  parent)
{
}

template<typename Value, typename Record>
const Record *QZSidIntegerKind<Value, Record>::record() const
{
    // An unchecked cast that relies on the constructor having stored a Record.
    return static_cast<const Record *>(d_func()->data.data());
}

template<typename Value, typename Record>
Value QZSidIntegerKind<Value, Record>::getValue() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->value;
}

template<typename Value, typename Record>
const char *QZSidIntegerKind<Value, Record>::kindName()
{
    // Signedness is enough to tell the kinds apart, as there is one of each.
    return std::is_signed_v<Value> ? "QZSidInteger" : "QZSidUInteger";
}

template<typename Value, typename Record>
Value QZSidIntegerKind<Value, Record>::getInitialValue() const { return record()->m_initialValue; }
template<typename Value, typename Record>
Value QZSidIntegerKind<Value, Record>::getMinValue() const { return record()->m_minValue; }
template<typename Value, typename Record>
Value QZSidIntegerKind<Value, Record>::getMaxValue() const { return record()->m_maxValue; }
template<typename Value, typename Record>
int QZSidIntegerKind<Value, Record>::getSize() const { return record()->m_size; }
template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::getIsMinInclusive() const { return record()->m_isMinInclusive; }
template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::getIsMaxInclusive() const { return record()->m_isMaxInclusive; }
template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::getIsSigned() const { return record()->m_isSigned; }
template<typename Value, typename Record>
uint QZSidIntegerKind<Value, Record>::getMaximumPercentageChange() const
{
    return record()->m_maximumPercentageChange;
}
template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::getIsMinSpecified() const { return record()->m_isMinSpecified; }
template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::getIsMaxSpecified() const { return record()->m_isMaxSpecified; }

template<typename Value, typename Record>
QZSidAllowedRange<Value> QZSidIntegerKind<Value, Record>::getAllowedRange() const
{
    const Record *r = record();
    return QZSidValueSteps::integerAllowedRange(Value(r->m_minValue), bool(r->m_isMinInclusive),
                                                Value(r->m_maxValue), bool(r->m_isMaxInclusive));
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::setValue(Value value)
{
    // On a failed thread check the value is dropped without a result to the caller.
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    // With an inclusive range of 0 to 100, a write of 150 is stored as 100.
    QZSidValueSteps::storeLimited(this, d_func()->value, value, getAllowedRange());
}

template<typename Value, typename Record>
quint8 QZSidIntegerKind<Value, Record>::getTypeIdentifier() const
{
    // Signedness comes from the record, not from Value, so a qint32 variable can carry an unsigned
    // type code.
    return QZSidValueSteps::integerTypeIdentifier(this, record()->m_size, record()->m_isSigned);
}

template<typename Value, typename Record>
QVariant QZSidIntegerKind<Value, Record>::getValueAsQVariant() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    // The variant holds int or uint to match the kind; a uint above 2147483647 would not fit in an
    // int.
    if constexpr (std::is_signed_v<Value>)
        return QVariant(int(d_func()->value));
    else
        return QVariant(uint(d_func()->value));
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::setValueFromQVariant(const QVariant &value)
{
    // A variant that cannot be converted gives 0, which is then limited like any other value: the
    // text "abc" with an inclusive range of 5 to 10 stores 5.
    if constexpr (std::is_signed_v<Value>)
        setValue(value.toInt());
    else
        setValue(value.toUInt());
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::getValueToDataStream(QDataStream &stream) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    // The cast keeps the bit pattern of a negative value: -2 becomes 0xFFFFFFFE, whose low byte
    // 0xFE is -2 in one byte.
    QZSidValueSteps::writeInteger(this, stream, record()->m_size, quint32(d_func()->value));
}

template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::setValueFromDataStream(QDataStream &stream)
{
    // Returns before the stream is touched, so its read position does not move.
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    return QZSidValueSteps::readInteger(this, stream, record()->m_size, d_func()->value);
}

template<typename Value, typename Record>
bool QZSidIntegerKind<Value, Record>::setValueFromBytes(const char *data, qsizetype size)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    // Two sizes are passed: the bytes the caller has, and the bytes the record says the value
    // takes.
    return QZSidValueSteps::readInteger(this, data, size, record()->m_size, d_func()->value);
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::resetValue()
{
    // Goes through setValue(), so the thread check and the limits apply here too: an initial value
    // of 0 with an inclusive minimum of 5 stores 5.
    setValue(record()->m_initialValue);
}

template<typename Value, typename Record>
QString QZSidIntegerKind<Value, Record>::toFormattedString(const QString &format) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    const Value value = d_func()->value;
    // The letter s anywhere in the format selects plain output, because a %s conversion would
    // treat the integer as the address of a string.
    const bool plain = format.isEmpty() || format.contains(QLatin1Char('s'));
    if constexpr (std::is_signed_v<Value>) {
        if (plain)
            return QString::asprintf("%d", value);
        return QZSidValueFormat::formatInteger(format, value, "%d");
    } else {
        // The conversion must match the signedness: 4294967295 printed with %d would come out as
        // -1.
        if (plain)
            return QString::asprintf("%u", value);
        return QZSidValueFormat::formatUnsigned(format, value, "%u");
    }
}

template<typename Value, typename Record>
QZSidWireLayout QZSidIntegerKind<Value, Record>::getWireLayout() const
{
    // The layout depends on the size alone; signedness plays no part.
    return QZSidValueSteps::integerLayout(record()->m_size);
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::writeProgressDone(bool success)
{
    auto *const d = d_func();
    QZSidValueSteps::finishWrite(this, success, d->confirmedValue, d->value);
}

template<typename Value, typename Record>
void QZSidIntegerKind<Value, Record>::clearValueWithNoStore()
{
    // Clears to zero, not to the record's initial value, and passes no range, unlike resetValue().
    QZSidValueSteps::clearWithNoStore(this, d_func()->value, Value(0));
}

#endif // QZSIDINTEGERKIND_P_H
