/*
 * Gives an integer variable a boolean face. Storage stays in QZSidInteger, and the overrides
 * convert at the edges and add the boolean signals.
 */
#include "qzsidbool.h"
#include "qzsidvariable_p.h"
#include "qzsidwire_p.h"

#include "qzsidboolconstdata.h"

QZSidBool::QZSidBool(QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData()), parent)
{
}

QZSidBool::QZSidBool(const QString &name, QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData(name)), parent)
{
}

QZSidBool::QZSidBool(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent)
    : QZSidInteger(data, parent)
{
}

void QZSidBool::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT boolValueChanged();
    Q_EMIT intValueChanged();
}

void QZSidBool::notifyValueStored()
{
    QZSidVariablePrivate::get(this)->announceStored();
    Q_EMIT boolValueStored(this);
    Q_EMIT intValueStored(this);
}

bool QZSidBool::getValue() const
{
    // The base call must be qualified, because this class hides the integer getter. A stored 2
    // reads as true.
    return QZSidInteger::getValue() != 0;
}

void QZSidBool::setValue(bool value)
{
    // Writing true passes on 1 whatever other nonzero number was held before.
    QZSidInteger::setValue(value ? 1 : 0);
}

quint8 QZSidBool::getTypeIdentifier() const
{
    return QZSidWire::BooleanCode;
}

QVariant QZSidBool::getValueAsQVariant() const
{
    return QVariant(getValue());
}

void QZSidBool::setValueFromQVariant(const QVariant &value)
{
    // By QVariant's rules, the strings "false" and "0" and the empty string become false, and
    // other text becomes true.
    setValue(value.toBool());
}

QString QZSidBool::toFormattedString(const QString &) const
{
    return getValue() ? QStringLiteral("True") : QStringLiteral("False");
}
