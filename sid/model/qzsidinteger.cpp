#include "qzsidinteger.h"

#include "qzsidintegerconstdata.h"
#include "qzsidvalueformat_p.h"
#include "qzsidvaluesteps_p.h"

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
    const QZSidIntegerConstData *r = record();
    QZSidValueSteps::storeLimited(this, m_value, value, r->m_minValue, r->m_maxValue);
}

quint8 QZSidInteger::getTypeIdentifier() const
{
    return QZSidValueSteps::integerTypeIdentifier(this, record()->m_size, record()->m_isSigned);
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
    QZSidValueSteps::writeInteger(this, stream, record()->m_size, quint32(m_value));
}

bool QZSidInteger::setValueFromDataStream(QDataStream &stream)
{
    return QZSidValueSteps::readInteger(this, stream, record()->m_size, m_value);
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
    return QZSidValueSteps::integerLayout(record()->m_size);
}

void QZSidInteger::writeProgressDone(bool success)
{
    QZSidValueSteps::finishWrite(this, success, m_confirmedValue, m_value);
}

void QZSidInteger::clearValueWithNoStore()
{
    QZSidValueSteps::clearWithNoStore(this, m_value, qint32(0));
}
