#include "qzsidinteger.h"

#include "qzsidintegerconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidvalueformat_p.h"
#include "qzsidwire_p.h"

#include <QDataStream>

QZSidInteger::QZSidInteger(QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData()), parent)
{
}

QZSidInteger::QZSidInteger(const QString &name, QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData(name)), parent)
{
}

QZSidInteger::QZSidInteger(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent)
    : QZSidNumber(QExplicitlySharedDataPointer<QZSidVariableConstData>(
                      data ? data.data() : new QZSidIntegerConstData()),
                  parent)
{
}

const QZSidIntegerConstData *QZSidInteger::record() const
{
    return static_cast<const QZSidIntegerConstData *>(m_data.data());
}

int QZSidInteger::getInitialValue() const { return record()->m_initialValue; }
int QZSidInteger::getMinValue() const { return record()->m_minValue; }
int QZSidInteger::getMaxValue() const { return record()->m_maxValue; }
int QZSidInteger::getSize() const { return record()->m_size; }
bool QZSidInteger::getIsMinInclusive() const { return record()->m_isMinInclusive; }
bool QZSidInteger::getIsMaxInclusive() const { return record()->m_isMaxInclusive; }
bool QZSidInteger::getIsSigned() const { return record()->m_isSigned; }
uint QZSidInteger::getMaximumPercentageChange() const { return record()->m_maximumPercentageChange; }
bool QZSidInteger::getIsMinSpecified() const { return record()->m_isMinSpecified; }
bool QZSidInteger::getIsMaxSpecified() const { return record()->m_isMaxSpecified; }

void QZSidInteger::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT intValueChanged();
}

void QZSidInteger::notifyValueStored()
{
    Q_EMIT valueStored(this);
    Q_EMIT intValueStored(this);
}

void QZSidInteger::notifyValueUpdated()
{
    Q_EMIT valueUpdated();
    Q_EMIT intValueUpdated();
}

void QZSidInteger::setValue(int value)
{
    if (value == m_value)
        return;
    if (!refuseLockedWrite()) {
        const QZSidIntegerConstData *r = record();
        const qint32 clamped = value > r->m_maxValue ? r->m_maxValue : (value < r->m_minValue ? r->m_minValue : value);
        if (clamped != m_value) {
            m_value = clamped;
            notifyValueStored();
        }
    }
    notifyValueChanged();
}

quint8 QZSidInteger::getTypeIdentifier() const
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidInteger::getTypeIdentifier() - unsupported m_size: " << size;
        return 0;
    }
    return QZSidWire::integerTypeCode(record()->m_isSigned, size);
}

QVariant QZSidInteger::getValueAsQVariant() const
{
    return QVariant(int(m_value));
}

void QZSidInteger::setValueFromQVariant(const QVariant &value)
{
    setValue(value.toInt());
}

void QZSidInteger::getValueToDataStream(QDataStream &stream) const
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidInteger::getValueToDataStream() - unsupported m_size: " << size;
        return;
    }
    QZSidWire::writeInteger(stream, size, quint32(m_value));
}

bool QZSidInteger::setValueFromDataStream(QDataStream &stream)
{
    const int size = record()->m_size;
    if (!QZSidWire::isSupportedIntegerSize(size)) {
        qCWarning(lcZarvelSid).nospace() << "QZSidInteger::setValueFromDataStream() - unsupported m_size: " << size;
        return rejectReadValue(tr("Unsupported value size %1").arg(size));
    }
    quint32 pattern = 0;
    if (!QZSidWire::readInteger(stream, size, true, &pattern))
        return rejectReadValue(tr("Value cut short by the end of the reply"));
    const qint32 value = qint32(pattern);
    if (value != m_value && !getWriteInProgress()) {
        m_value = value;
        notifyValueChanged();
    }
    notifyValueUpdated();
    return true;
}

void QZSidInteger::resetValue()
{
    setValue(record()->m_initialValue);
}

QString QZSidInteger::toFormattedString(const QString &format) const
{
    if (format.isEmpty() || format.contains(QLatin1Char('s')))
        return QString::asprintf("%d", m_value);
    return QZSidValueFormat::formatInteger(format, m_value, "%d");
}

QZSidWireLayout QZSidInteger::getWireLayout() const
{
    const int size = record()->m_size;
    return QZSidWire::isSupportedIntegerSize(size) ? QZSidWireLayout::fixed(size) : QZSidWireLayout::unsupported();
}

void QZSidInteger::writeProgressDone(bool success)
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

void QZSidInteger::clearValueWithNoStore()
{
    if (m_value != 0) {
        m_value = 0;
        notifyValueChanged();
    }
}
