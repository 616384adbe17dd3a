/*
 * Holds a floating-point value as a double and converts it to and from the 4-byte or 8-byte form
 * that the record's precision selects. Local changes go through setValue(), which hands the value
 * and the allowed range to QZSidValueSteps. Values from the control are decoded in
 * setValueFromDataStream(), compared with the current one and passed on with a changed flag. Both
 * setters first check the calling thread and do nothing more when that check fails.
 */
#include "qzsidfloat.h"
#include "qzsidvariable_p.h"
#include "qzsidwire_p.h"

#include "qzsidfloatconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidvalueformat_p.h"
#include "qzsidvaluesteps_p.h"

#include <QDataStream>

#include <cmath>
#include <limits>

namespace {

// double -> float as IEEE 754 rounds it, without the undefined behaviour of a
// cast outside float's range: beyond the largest float by half a unit in the
// last place or more gives infinity.
float narrowToFloat(double value)
{
    constexpr double maxFloat = double(std::numeric_limits<float>::max());
    // This is the midpoint between the largest float and 2^128. Round-to-even sends a tie to
    // infinity, hence the >= below.
    constexpr double overflowThreshold = 3.4028235677973366e+38; // maxFloat + 2^103
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) > maxFloat) {
        // 3.4028235e38 lies above the largest float but below the threshold and gives the largest
        // float; -1e39 gives minus infinity.
        const float sign = value < 0 ? -1.0f : 1.0f;
        return std::fabs(value) >= overflowThreshold ? sign * std::numeric_limits<float>::infinity()
                                                     : sign * std::numeric_limits<float>::max();
    }
    return float(value);
}

// One IEEE 754 value of the given precision; false when the data ended first.
template <typename T>
bool readIeee(QDataStream &stream, QDataStream::FloatingPointPrecision precision, T *value)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    // The stream's precision governs its float operators as well as its double ones, and the
    // default is double. Without this line a float would be read from 8 bytes instead of 4. The
    // setting stays on the stream afterwards.
    stream.setFloatingPointPrecision(precision);
    stream >> *value;
    return stream.status() == QDataStream::Ok;
}

} // namespace

QZSidFloat::QZSidFloat(QObject *parent)
    : QZSidFloat(QExplicitlySharedDataPointer<QZSidFloatConstData>(new QZSidFloatConstData()), parent)
{
}

QZSidFloat::QZSidFloat(const QString &name, QObject *parent)
    : QZSidFloat(QExplicitlySharedDataPointer<QZSidFloatConstData>(new QZSidFloatConstData(name)), parent)
{
}

// A null record is replaced by a default one, because record() is dereferenced without a test.
// Rewrapping the raw pointer as the base type is possible because the count lives in the record.
QZSidFloat::QZSidFloat(const QExplicitlySharedDataPointer<QZSidFloatConstData> &data, QObject *parent)
    : QZSidNumber(*new QZSidFloatPrivate(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                      data ? data.data() : new QZSidFloatConstData())),
                  parent)
{
}

// The cast is unchecked and relies on the constructor above having stored a QZSidFloatConstData.
const QZSidFloatConstData *QZSidFloat::record() const
{
    return static_cast<const QZSidFloatConstData *>(d_func()->data.data());
}

double QZSidFloat::getValue() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->value;
}

double QZSidFloat::getInitialValue() const { return record()->m_initialValue; }
double QZSidFloat::getMinValue() const { return record()->m_minValue; }
double QZSidFloat::getMaxValue() const { return record()->m_maxValue; }
bool QZSidFloat::getIsMinInclusive() const { return record()->m_isMinInclusive; }
bool QZSidFloat::getIsMaxInclusive() const { return record()->m_isMaxInclusive; }
bool QZSidFloat::getIsMinSpecified() const { return record()->m_isMinSpecified; }
bool QZSidFloat::getIsMaxSpecified() const { return record()->m_isMaxSpecified; }
QZSidFloat::Precision QZSidFloat::getPrecision() const { return record()->m_precision; }
uint QZSidFloat::getMaximumPercentageChange() const { return record()->m_maximumPercentageChange; }

void QZSidFloat::notifyValueChanged()
{
    // Directly connected listeners of the general signal run before those of floatValueChanged(),
    // the one the value property names as its notifier.
    Q_EMIT valueChanged();
    Q_EMIT floatValueChanged();
}

void QZSidFloat::notifyValueStored()
{
    QZSidVariablePrivate::get(this)->announceStored();
    Q_EMIT floatValueStored(this);
}

void QZSidFloat::notifyValueUpdated()
{
    Q_EMIT valueUpdated();
    Q_EMIT floatValueUpdated();
}

QZSidAllowedRange<double> QZSidFloat::getAllowedRange() const
{
    // The limits are used whether or not the record marks them as specified, so they must be
    // usable in both cases. An exclusive maximum of 10 in single precision allows values up to
    // about 9.999999, the next float below.
    const QZSidFloatConstData *r = record();
    return QZSidValueSteps::floatAllowedRange(r->m_minValue, r->m_isMinInclusive, r->m_maxValue,
                                              r->m_isMaxInclusive, r->m_precision == SinglePrecision);
}

void QZSidFloat::setValue(double value)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    QZSidValueSteps::storeLimited(this, d_func()->value, value, getAllowedRange());
}

quint8 QZSidFloat::getTypeIdentifier() const
{
    switch (record()->m_precision) {
    case SinglePrecision:
        return QZSidWire::Float32Code;
    case DoublePrecision:
        return QZSidWire::Float64Code;
    }
    qCWarning(lcZarvelSid).nospace() << "QZSidFloat::getTypeIdentifier() - unsupported precision: "
                                     << int(record()->m_precision);
    return 0;
}

QVariant QZSidFloat::getValueAsQVariant() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return QVariant(d_func()->value);
}

void QZSidFloat::setValueFromQVariant(const QVariant &value)
{
    // A variant that cannot be converted gives 0.0, which is then set like any other number.
    setValue(value.toDouble());
}

void QZSidFloat::getValueToDataStream(QDataStream &stream) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    const double value = d_func()->value;
    switch (record()->m_precision) {
    case SinglePrecision:
        stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
        stream << narrowToFloat(value);
        return;
    case DoublePrecision:
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        stream << value;
        return;
    }
    qCWarning(lcZarvelSid).nospace() << "QZSidFloat::getValueToDataStream - unsupported precision: "
                                     << int(record()->m_precision);
}

bool QZSidFloat::setValueFromDataStream(QDataStream &stream)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    Q_D(QZSidFloat);
    double received = 0.0;
    bool same = false;
    switch (record()->m_precision) {
    case SinglePrecision: {
        float f = 0.0f;
        if (!readIeee(stream, QDataStream::SinglePrecision, &f))
            return rejectReadValue(tr("Value cut short by the end of the reply"));
        // The 4 bytes are compared exactly with the current value as it would
        // travel, so every change the control can send is shown, while a value
        // set locally (kept as a double) is not replaced by its own narrowed
        // echo. A NaN never compares equal.
        same = f == narrowToFloat(d->value);
        // Widening is exact. After 0.1 was set locally, its echo arrives as about 0.100000001;
        // same is true because 0.1 narrows to that same float.
        received = double(f);
        break;
    }
    case DoublePrecision: {
        double v = 0.0;
        if (!readIeee(stream, QDataStream::DoublePrecision, &v))
            return rejectReadValue(tr("Value cut short by the end of the reply"));
        // The added 1.0 makes the relative comparison usable around zero: 0.0 and 1e-13 count as
        // the same, 0.0 and 1e-11 do not. The exact test comes first because equal infinities fail
        // the fuzzy one, their difference being NaN.
        same = v == d->value || qFuzzyCompare(v + 1.0, d->value + 1.0);
        received = v;
        break;
    }
    default:
        qCWarning(lcZarvelSid).nospace() << "QZSidFloat::setValueFromDataStream - unsupported precision: "
                                         << int(record()->m_precision);
        return rejectReadValue(tr("Unsupported value precision %1").arg(int(record()->m_precision)));
    }
    return QZSidValueSteps::takeReadValue(this, d->value, received, !same);
}

void QZSidFloat::resetValue()
{
    // Going through setValue() applies the thread check and the limits to the initial value too.
    setValue(record()->m_initialValue);
}

QString QZSidFloat::toFormattedString(const QString &format) const
{
    d_func()->checkRead(Q_FUNC_INFO);
    const double value = d_func()->value;
    // An 's' anywhere in the format, even in the text around the number, selects three decimals:
    // 2.5 with "%s" gives "2.500".
    if (format.isEmpty() || format.contains(QLatin1Char('s')))
        return QString::asprintf("%.3f", value);
    return QZSidValueFormat::formatFloat(format, value, "%.3f");
}

QZSidWireLayout QZSidFloat::getWireLayout() const
{
    // These sizes must match the bytes that getValueToDataStream() writes and
    // setValueFromDataStream() reads.
    switch (record()->m_precision) {
    case SinglePrecision:
        return QZSidWireLayout::fixed(4);
    case DoublePrecision:
        return QZSidWireLayout::fixed(8);
    }
    return QZSidWireLayout::unsupported();
}

void QZSidFloat::writeProgressDone(bool success)
{
    Q_D(QZSidFloat);
    QZSidValueSteps::finishWrite(this, success, d->confirmedValue, d->value);
}

void QZSidFloat::clearValueWithNoStore()
{
    // Clears to 0.0 rather than to the initial value, and passes no allowed range, unlike
    // setValue().
    QZSidValueSteps::clearWithNoStore(this, d_func()->value, 0.0);
}
