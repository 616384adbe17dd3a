#include "qzsiduinteger.h"

#include "qzsiduintegerconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidvalueformat_p.h"
#include "qzsidwire_p.h"

#include <QDataStream>

QZSidUInteger::QZSidUInteger(QObject *parent)
    : QZSidUInteger(QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData()), parent)
{
}

QZSidUInteger::QZSidUInteger(const QString &name, QObject *parent)
    : QZSidUInteger(QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData(name)), parent)
{
}

QZSidUInteger::QZSidUInteger(const QExplicitlySharedDataPointer<QZSidUIntegerConstData> &data, QObject *parent)
    : QZSidNumber(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                      data ? data.data() : new QZSidUIntegerConstData()),
                  parent)
{
}

const QZSidUIntegerConstData *QZSidUInteger::record() const
{
    return static_cast<const QZSidUIntegerConstData *>(m_data.data());
}

uint QZSidUInteger::getInitialValue() const { return record()->m_initialValue; }
uint QZSidUInteger::getMinValue() const { return record()->m_minValue; }
uint QZSidUInteger::getMaxValue() const { return record()->m_maxValue; }
int QZSidUInteger::getSize() const { return record()->m_size; }
bool QZSidUInteger::getIsMinInclusive() const { return record()->m_isMinInclusive; }
bool QZSidUInteger::getIsMaxInclusive() const { return record()->m_isMaxInclusive; }
bool QZSidUInteger::getIsSigned() const { return record()->m_isSigned; }
uint QZSidUInteger::getMaximumPercentageChange() const { return record()->m_maximumPercentageChange; }
bool QZSidUInteger::getIsMinSpecified() const { return record()->m_isMinSpecified; }
bool QZSidUInteger::getIsMaxSpecified() const { return record()->m_isMaxSpecified; }

void QZSidUInteger::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT uintValueChanged();
}

void QZSidUInteger::setValue(uint value)
{
    if (value == m_value)
        return;
    if (!refuseLockedWrite()) {
        const QZSidUIntegerConstData *r = record();
        const quint32 clamped = value > r->m_maxValue ? r->m_maxValue : (value < r->m_minValue ? r->m_minValue : value);
        if (clamped != m_value) {
            m_value = clamped;
            Q_EMIT valueStored(this);
            Q_EMIT uintValueStored(this);
        }
    }
    notifyValueChanged();
}

quint8 QZSidUInteger::getTypeIdentifier() const
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidUInteger::getTypeIdentifier() - unsupported m_size: " << size;
        return 0;
    }
    return QZSidWire::integerTypeCode(record()->m_isSigned, size);
}

QVariant QZSidUInteger::getValueAsQVariant() const
{
    return QVariant(uint(m_value));
}

void QZSidUInteger::setValueFromQVariant(const QVariant &value)
{
    setValue(value.toUInt());
}

void QZSidUInteger::getValueToDataStream(QDataStream &stream) const
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidUInteger::getValueToDataStream() - unsupported m_size: " << size;
        return;
    }
    QZSidWire::writeInteger(stream, size, quint32(m_value));
}

bool QZSidUInteger::setValueFromDataStream(QDataStream &stream)
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidUInteger::setValueFromDataStream() - unsupported m_size: " << size;
        return rejectReadValue(tr("Unsupported value size %1").arg(size));
    }
    quint32 pattern = 0;
    if (!QZSidWire::readInteger(stream, size, false, &pattern))
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    const quint32 value = pattern;
    if (value != m_value && !getWriteInProgress()) {
        m_value = value;
        notifyValueChanged();
    }
    Q_EMIT valueUpdated();
    Q_EMIT uintValueUpdated();
    return true;
}

void QZSidUInteger::resetValue()
{
    setValue(record()->m_initialValue);
}

QString QZSidUInteger::toFormattedString(const QString &format) const
{
    if (format.isEmpty() || format.contains(QLatin1Char('s')))
        return QString::asprintf("%u", m_value);
    return QZSidValueFormat::formatUnsigned(format, m_value, "%u");
}

QZSidWireLayout QZSidUInteger::getWireLayout() const
{
    const int size = record()->m_size;
    return QZSidWire::isSupportedIntegerSize(size) ? QZSidWireLayout::fixed(size) : QZSidWireLayout::unsupported();
}

void QZSidUInteger::writeProgressDone(bool success)
{
    if (m_confirmedValue == m_value)
        return;
    if (success) {
        m_confirmedValue = m_value;
    } else {
        m_value = m_confirmedValue;
        notifyValueChanged();
    }
}

void QZSidUInteger::clearValueWithNoStore()
{
    if (m_value != 0) {
        m_value = 0;
        notifyValueChanged();
    }
}
