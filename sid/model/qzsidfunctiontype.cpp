/*
 * Runs a control function through one variable, the invoke data item, which the constructor makes
 * from the record and the object owns. startFunction() writes the invoke value to that item; the
 * item's value changes then come back through a signal and set the running state. Levels, handle
 * and locks are read from the item at each call. Without an item the function cannot start and
 * reports itself as locked and invalid.
 */
#include "qzsidfunctiontype.h"
#include "qzsidfunctiontype_p.h"

#include "qzsidvariableconstdata.h"

// The empty record names no invoke data item, so an object built this way cannot be started.
QZSidFunctionType::QZSidFunctionType(QObject *parent)
    : QZSidFunctionType(QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData()),
                        parent)
{
}

QZSidFunctionType::QZSidFunctionType(const QString &name, QObject *parent)
    : QZSidFunctionType(
          QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData(name)), parent)
{
}

QZSidFunctionType::QZSidFunctionType(const QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> &data,
                                     QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidFunctionTypePrivate>(data))
{
    Q_D(QZSidFunctionType);
    // The item is made without a parent; the unique pointer is its owner.
    if (d->data->m_invokeDataItemData)
        d->invokeDataItem.reset(d->data->m_invokeDataItemData->createObject());
    if (QZSidVariable *item = d->invokeDataItem.get()) {
        // The captured pointer cannot dangle, since the connection ends when the item is
        // destroyed. The running state stays false until the first value change arrives, as the
        // item is not read here.
        connect(item, &QZSidVariable::valueChanged, this, [this, item] { onInvokeDataItemValueChanged(item); });
        connect(item, &QZSidVariable::readSecurityLockChanged, this,
                &QZSidFunctionType::functionReadSecurityLockChanged);
        connect(item, &QZSidVariable::writeSecurityLockChanged, this,
                &QZSidFunctionType::functionWriteSecurityLockChanged);
    }
}

QZSidFunctionTypePrivate::QZSidFunctionTypePrivate(
    const QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> &record)
    : data(record ? record : QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData()))
    , active(false)
    , isRunning(false)
{
}

QZSidFunctionType::~QZSidFunctionType()
{
    // The item goes first (it may announce that it leaves polling), then the
    // record.
    d_func()->invokeDataItem.reset();
}

QString QZSidFunctionType::getName() const { return d_func()->data->m_name; }
QVariant QZSidFunctionType::getInvokeValue() const { return d_func()->data->m_invokeValue; }
QZSidVariable *QZSidFunctionType::getInvokeDataItem() const { return d_func()->invokeDataItem.get(); }

int QZSidFunctionType::getReadSecurityLevel() const
{
    const QZSidVariable *item = getInvokeDataItem();
    return item ? item->getReadSecurityLevel() : 0;
}

int QZSidFunctionType::getWriteSecurityLevel() const
{
    const QZSidVariable *item = getInvokeDataItem();
    return item ? item->getWriteSecurityLevel() : 0;
}

uint QZSidFunctionType::getPellexHandle() const
{
    const QZSidVariable *item = getInvokeDataItem();
    return item ? item->getPellexHandle() : 0;
}

bool QZSidFunctionType::getValid() const
{
    // Both the function's record and the item must be valid.
    const QZSidVariable *item = getInvokeDataItem();
    return item && d_func()->data->m_valid && item->getValid();
}

bool QZSidFunctionType::getActive() const
{
    Q_D(const QZSidFunctionType);
    const QZSidVariable *item = d->invokeDataItem.get();
    // The stored flag alone is not enough: with an invalid record or an inactive item this stays
    // false even after setActive(true).
    return item && d->active && d->data->m_valid && item->getActive();
}

void QZSidFunctionType::setActive(bool active)
{
    Q_D(QZSidFunctionType);
    if (active == d->active)
        return;
    // Flag and item are updated before the signal, so a receiver that calls getActive() sees the
    // new state.
    d->active = active;
    if (d->invokeDataItem)
        d->invokeDataItem->setActive(active);
    Q_EMIT activeChanged(this);
}

bool QZSidFunctionType::getReadSecurityLock() const
{
    const QZSidVariable *item = getInvokeDataItem();
    return item ? item->getReadSecurityLock() : true;
}

bool QZSidFunctionType::getWriteSecurityLock() const
{
    const QZSidVariable *item = getInvokeDataItem();
    return item ? item->getWriteSecurityLock() : true;
}

bool QZSidFunctionType::getIsRunning() const { return d_func()->isRunning; }
QZSidError QZSidFunctionType::getError() const { return d_func()->error; }

bool QZSidFunctionType::startFunction()
{
    Q_D(QZSidFunctionType);
    QZSidVariable *item = d->invokeDataItem.get();
    if (!item || d->isRunning)
        return false;
    // Read before the write, because the write may run signal handlers that change the item's
    // state. The result tells whether the item was unlocked at that moment, not that the function
    // has begun to run.
    const bool locked = item->getWriteSecurityLock();
    // A locked item refuses the value itself and carries error 10.
    item->setValueFromQVariant(d->data->m_invokeValue);
    return !locked;
}

QString QZSidFunctionType::toString() const
{
    return QStringLiteral("QZSidFunctionType (name: %1)").arg(d_func()->data->m_name);
}

void QZSidFunctionType::onInvokeDataItemValueChanged(QZSidVariable *item)
{
    Q_D(QZSidFunctionType);
    if (!item)
        return;
    // A number counts as true when it is not zero. Item values 0, 1, 2, 0 give false, true, true,
    // false, so isRunningChanged() is emitted twice, not three times.
    const bool running = item->getValueAsQVariant().toBool();
    if (running != d->isRunning) {
        // Stored before the signal so that receivers read the new state.
        d->isRunning = running;
        Q_EMIT isRunningChanged();
    }
}

quint16 QZSidFunctionType::getErrorCode() const { return quint16(d_func()->error.getCode()); }
QString QZSidFunctionType::getErrorMessage() const { return d_func()->error.getMessage(); }
QString QZSidFunctionType::getErrorSource() const { return d_func()->error.getSource(); }
