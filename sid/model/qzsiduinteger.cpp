/*
 * Supplies the unsigned integer variable with its constructors and its typed signals. The value
 * handling sits in QZSidIntegerKind, which reports through the three notify overrides here.
 */
#include "qzsiduinteger.h"

#include "qzsiduintegerconstdata.h"
#include "qzsidintegerkind_p.h"

// Generates the template's member code for quint32 in this source file, where the definitions from
// the _p.h header are included.
template class QZSidIntegerKind<quint32, QZSidUIntegerConstData>;

QZSidUInteger::QZSidUInteger(QObject *parent)
    : QZSidUInteger(QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData()), parent)
{
}

QZSidUInteger::QZSidUInteger(const QString &name, QObject *parent)
    : QZSidUInteger(QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData(name)), parent)
{
}

QZSidUInteger::QZSidUInteger(const QExplicitlySharedDataPointer<QZSidUIntegerConstData> &data, QObject *parent)
    : QZSidIntegerKind(data, parent)
{
}

void QZSidUInteger::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT uintValueChanged();
}

// The general announcement goes through the private object, ahead of the typed signal.
void QZSidUInteger::notifyValueStored()
{
    QZSidVariablePrivate::get(this)->announceStored();
    Q_EMIT uintValueStored(this);
}

void QZSidUInteger::notifyValueUpdated()
{
    Q_EMIT valueUpdated();
    Q_EMIT uintValueUpdated();
}
