#include "qzsiduinteger.h"

#include "qzsiduintegerconstdata.h"
#include "qzsidvalueformat_p.h"
#include "qzsidvaluesteps_p.h"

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

void QZSidUInteger::notifyValueStored()
{
    Q_EMIT valueStored(this);
    Q_EMIT uintValueStored(this);
}

void QZSidUInteger::notifyValueUpdated()
{
    Q_EMIT valueUpdated();
    Q_EMIT uintValueUpdated();
}

void QZSidUInteger::setValue(uint value)
{
    const QZSidUIntegerConstData *r = record();
    QZSidValueSteps::storeLimited(this, m_value, value, r->m_minValue, r->m_maxValue);
}

quint8 QZSidUInteger::getTypeIdentifier() const
{
    return QZSidValueSteps::integerTypeIdentifier(this, record()->m_size, record()->m_isSigned);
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
    QZSidValueSteps::writeInteger(this, stream, record()->m_size, quint32(m_value));
}

bool QZSidUInteger::setValueFromDataStream(QDataStream &stream)
{
    return QZSidValueSteps::readInteger(this, stream, record()->m_size, m_value);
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
    return QZSidValueSteps::integerLayout(record()->m_size);
}

void QZSidUInteger::writeProgressDone(bool success)
{
    QZSidValueSteps::finishWrite(this, success, m_confirmedValue, m_value);
}

void QZSidUInteger::clearValueWithNoStore()
{
    QZSidValueSteps::clearWithNoStore(this, m_value, quint32(0));
}
