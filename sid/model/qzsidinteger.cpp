/*
 * Supplies the signed 32-bit kind: the shared template does the value work and calls the notify
 * methods here, which add the typed signals.
 */
#include "qzsidinteger.h"

#include "qzsidintegerconstdata.h"
#include "qzsidintegerkind_p.h"

// Emits the template's code that the header declares extern; without this line users of the class
// would fail to link.
template class QZSidIntegerKind<qint32, QZSidIntegerConstData>;

QZSidInteger::QZSidInteger(QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData()), parent)
{
}

QZSidInteger::QZSidInteger(const QString &name, QObject *parent)
    : QZSidInteger(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData(name)), parent)
{
}

QZSidInteger::QZSidInteger(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent)
    : QZSidIntegerKind(data, parent)
{
}

void QZSidInteger::notifyValueChanged()
{
    Q_EMIT valueChanged();
    Q_EMIT intValueChanged();
}

void QZSidInteger::notifyValueStored()
{
    // The generic signal goes through the private object, not a direct emit.
    QZSidVariablePrivate::get(this)->announceStored();
    Q_EMIT intValueStored(this);
}

void QZSidInteger::notifyValueUpdated()
{
    Q_EMIT valueUpdated();
    Q_EMIT intValueUpdated();
}
