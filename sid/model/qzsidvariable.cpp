/*
 * Holds the behaviour shared by the variable kinds: polling activity, security locks, open writes,
 * the last error and the device binding. Requests come in through the setters, while changes of
 * the device and its connection come through the follower link and are handed to the matching
 * handler. Both paths work on the one private object, and a change of effective activity is
 * announced to the signal's receivers first and then to a relaying device's connection. Operations
 * on live state check the calling thread before they touch it. Storing, clearing and decoding the
 * value itself is left to virtual methods of the subclass.
 */
#include "qzsidvariable.h"
#include "qzsidvariable_p.h"
#include "qzsidvariablewatcher_p.h"

#include "qzdevice.h"
#include "qzdevice_p.h"
#include "qzdeviceconnection.h"
#include "qzsiderror_p.h"

#include <QEvent>

#include <iterator>

namespace {

// The position in this table is the numeric value of the access type, and both conversions below
// rely on that. A new type has to be inserted here at the index equal to its enum value.
const char *const accessTypeNames[] = {"ReadOnly", "ReadWrite", "DeviceOnlyWrite", "HiddenWrite", "HiddenRead"};

} // namespace

QZSidVariable::QZSidVariable(QObject *parent)
    : QZSidVariable(QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData()), parent)
{
}

QZSidVariable::QZSidVariable(const QString &name, QObject *parent)
    : QZSidVariable(QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData(name)), parent)
{
}

QZSidVariable::QZSidVariable(const QExplicitlySharedDataPointer<QZSidVariableConstData> &data, QObject *parent)
    : QZSidVariable(*new QZSidVariablePrivate(data), parent)
{
}

// The other constructors end here. The private object is built before this object exists, so its
// back pointer can only be set in the body; signals and thread checks go through that pointer.
QZSidVariable::QZSidVariable(QZSidVariablePrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    dd.q_ptr = this;
}

// The valid flag is read from the data member, not from the argument, which may be null. This
// works because data is declared before valid and is therefore initialised first.
QZSidVariablePrivate::QZSidVariablePrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record)
    : data(record ? record : QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData()))
    , valid(data->m_valid)
    , active(false)
    , readSecurityLock(false)
    , writeSecurityLock(false)
    , valueReceived(false)
{
}

QZSidVariablePrivate::~QZSidVariablePrivate() = default;

QZSidVariable::~QZSidVariable()
{
    Q_D(QZSidVariable);
    // It cannot be refused: the object goes, and is told gone to its watcher,
    // whatever the thread (a debug build stops here).
    d->affinity.checkDestroyed(this, Q_FUNC_INFO);
    // An effectively active object announces that it leaves polling before it
    // goes; receivers may only use the base operations now.
    if (d->active) {
        // Taken before the flag is cleared, so a variable that was requested but read-locked or
        // invalid goes without an announcement: it was not being polled.
        const bool wasActive = d->effectiveActive();
        // Cleared before the announcement so that a receiver asking for the activity already gets
        // false.
        d->active = false;
        if (wasActive)
            d->announceActive();
    }
    // No call from the device or its connection may reach the kind's part,
    // which is gone once this body ends.
    d_func()->deviceLink.leave();
    // Nothing may keep the address of an object that is gone.
    QZSidVariableWatcher::announceGone(this);
}

// These getters read only the shared record, which stays the same for the life of the object, so
// they need no thread check, unlike the getters of live state below.
QString QZSidVariable::getName() const { return d_func()->data->m_name; }
QString QZSidVariable::getUnit() const { return d_func()->data->m_unit; }
QString QZSidVariable::getDescription() const { return d_func()->data->m_description; }
quint32 QZSidVariable::getPellexHandle() const { return d_func()->data->m_pellexHandle; }
int QZSidVariable::getReadSecurityLevel() const { return d_func()->data->m_readSecurityLevel; }
int QZSidVariable::getWriteSecurityLevel() const { return d_func()->data->m_writeSecurityLevel; }
QZSidVariable::AccessType QZSidVariable::getAccessType() const { return d_func()->data->m_accessType; }
bool QZSidVariable::getValid() const { return d_func()->data->m_valid; }

QExplicitlySharedDataPointer<QZSidVariableConstData> QZSidVariable::getConstData() const
{
    return d_func()->data;
}

bool QZSidVariable::getActive() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->effectiveActive();
}

void QZSidVariable::setActive(bool active)
{
    Q_D(QZSidVariable);
    if (!d->onOwnThread(Q_FUNC_INFO))
        return;
    if (active == d->active)
        return;
    // The request is kept even when it has no effect yet. With the read lock set, a request for
    // activity leaves the effective state false before and after, so nothing is announced;
    // onSecurityLevelChanged() announces it once the lock opens.
    const bool wasActive = d->effectiveActive();
    d->active = active;
    if (d->effectiveActive() != wasActive)
        d->announceActive();
}

// Gives null when the variable is unbound, when the device does not relay, or when the device has
// no connection, so callers need only one test.
QZDeviceConnection *QZSidVariablePrivate::relayConnection() const
{
    QZDevice *bound = boundDevice();
    return bound && bound->getRelaysVariables() ? bound->getConnection() : nullptr;
}

void QZSidVariablePrivate::announceActive()
{
    Q_Q(QZSidVariable);
    Q_EMIT q->activeChanged(q);
    if (QZDeviceConnection *connection = relayConnection())
        connection->activeChanged(q);
}

void QZSidVariablePrivate::announceStored()
{
    Q_Q(QZSidVariable);
    Q_EMIT q->valueStored(q);
    // An invalid variable still tells its own receivers of the stored value, but the connection is
    // not told.
    if (!valid)
        return;
    if (QZDeviceConnection *connection = relayConnection())
        connection->valueChanged(q);
}

bool QZSidVariable::getReadSecurityLock() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->readSecurityLock;
}

bool QZSidVariable::getWriteSecurityLock() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->writeSecurityLock;
}

bool QZSidVariable::getWriteInProgress() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->writeInProgress != 0;
}

// Writes are counted, so overlapping ones look like a single busy period. Two starts followed by
// two ends take the count through 1, 2, 1, 0; the signal is emitted at the first 1 and at the 0,
// and only the success flag of the last end reaches writeProgressDone().
void QZSidVariable::setWriteInProgress(bool inProgress, bool success)
{
    Q_D(QZSidVariable);
    if (!d->onOwnThread(Q_FUNC_INFO))
        return;
    if (inProgress) {
        ++d->writeInProgress;
        if (d->writeInProgress == 1)
            Q_EMIT writeInProgressChanged();
        return;
    }
    // An answer may arrive after a lost connection has reset the count. It is ignored here;
    // decrementing the unsigned count from 0 would wrap it to 65535 and leave the variable busy.
    if (d->writeInProgress == 0)
        return;
    --d->writeInProgress;
    if (d->writeInProgress == 0) {
        // The value is confirmed or rolled back before the signal, so receivers of the signal see
        // the settled value. The count is already 0 at this point.
        writeProgressDone(success);
        Q_EMIT writeInProgressChanged();
    }
}

bool QZSidVariable::getValueReceived() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->valueReceived;
}

void QZSidVariable::noteValueReceived()
{
    Q_D(QZSidVariable);
    if (d->valueReceived)
        return;
    d->valueReceived = true;
    Q_EMIT valueReceivedChanged();
}

void QZSidVariablePrivate::forgetValueReceived()
{
    if (!valueReceived)
        return;
    valueReceived = false;
    Q_EMIT q_func()->valueReceivedChanged();
}

QZSidError QZSidVariable::getError() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->error;
}

bool QZSidVariable::hasError() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->error.getCode() != QZSidError::NoError;
}

void QZSidVariable::setError(const QZSidError &error)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    d_func()->error = error;
    Q_EMIT errorChanged();
}

void QZSidVariable::clearError(QZSidError::ErrorCode code)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return;
    if (clearMatchingSidError(d_func()->error, code))
        Q_EMIT errorChanged();
}

QZDevice *QZSidVariable::getDevice() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->boundDevice();
}

// Only a security level change uses the second argument; the other changes ignore it.
void QZSidVariablePrivate::followedObjectChanged(Change change, int from)
{
    Q_Q(QZSidVariable);
    switch (change) {
    case ConnectionAboutToChange:
        q->onDeviceConnectionAboutToChange();
        break;
    case ConnectionChanged:
        q->onDeviceConnectionChanged();
        break;
    case StateChanged:
        q->onConnectionStateChanged();
        break;
    case SecurityLevelChanged:
        q->onSecurityLevelChanged(from);
        break;
    }
}

void QZSidVariable::setDevice(QZDevice *device)
{
    Q_D(QZSidVariable);
    if (!d->onOwnThread(Q_FUNC_INFO))
        return;
    // The device, its connection and its variables share one thread: a device
    // on another one would call this object from there.
    if (device && !QZDevicePrivate::get(device)->affinity.check(device, Q_FUNC_INFO))
        return;
    // Binding to the same device again changes nothing: the error and the received flag are kept.
    if (device == d->boundDevice())
        return;
    // The receivers of these still see the old device.
    clearError(QZSidError::NoError);
    d->forgetValueReceived();
    d->deviceLink.follow(device);
    // The value -1 stands for a fresh connection rather than a previous level. Without a
    // connection the locks keep their last state until onDeviceConnectionChanged() finds one.
    if (device && device->getConnection())
        onSecurityLevelChanged(-1);
}

void QZSidVariable::onDeviceConnectionAboutToChange()
{
    // Nothing to leave: the device stops passing on the old connection's
    // changes itself.
}

void QZSidVariable::onDeviceConnectionChanged()
{
    Q_D(QZSidVariable);
    clearError(QZSidError::NoError);
    d->forgetValueReceived();
    QZDevice *bound = d->boundDevice();
    if (bound && bound->getConnection())
        onSecurityLevelChanged(-1);
}

void QZSidVariable::onConnectionStateChanged()
{
    Q_D(QZSidVariable);
    QZDevice *bound = d->boundDevice();
    QZDeviceConnection *connection = bound ? bound->getConnection() : nullptr;
    if (!connection)
        return;
    const QZDeviceConnection::ConnectionState state = connection->getState();
    // Only these two states drop the open writes; in any other state the count stays and answers
    // are still expected.
    if ((state == QZDeviceConnection::Closed || state == QZDeviceConnection::Disconnected)
        && d->writeInProgress != 0) {
        // The answers will never come: forget the writes without confirming or
        // rolling back the value.
        d->writeInProgress = 0;
        Q_EMIT writeInProgressChanged();
    }
}

// Recomputes both locks from the connection's current level and announces just what differs from
// the state saved at the top. The previous level is not used for the comparison, only to recognise
// a new connection by -1.
void QZSidVariable::onSecurityLevelChanged(int from)
{
    Q_D(QZSidVariable);
    const bool oldReadLock = d->readSecurityLock;
    const bool oldWriteLock = d->writeSecurityLock;
    const bool oldActive = d->effectiveActive();

    // Without a connection the level stays at -1, which is below a required level of 0, so even an
    // item that needs level 0 is locked.
    int level = -1;
    QZDevice *bound = d->boundDevice();
    if (!bound) {
        // The device is gone: stop following its connection.
        d->deviceLink.leave();
    } else if (QZDeviceConnection *connection = bound->getConnection()) {
        level = connection->getSecurityLevel();
    }

    if (from == -1)
        clearError(QZSidError::NoError);

    // A level equal to the required one is enough. At level 2, an item needing 3 to write and 2 to
    // read is write-locked but readable.
    d->writeSecurityLock = level < d->data->m_writeSecurityLevel;
    d->readSecurityLock = level < d->data->m_readSecurityLevel;

    // Both locks are already set when the first signal goes out, so receivers do not see one new
    // lock beside one old one.
    if (d->effectiveActive() != oldActive)
        d->announceActive();
    if (d->writeSecurityLock != oldWriteLock)
        Q_EMIT writeSecurityLockChanged();
    if (d->readSecurityLock != oldReadLock) {
        // When the lock closes, the value is emptied and marked as not received before the lock
        // signal, so its receivers can no longer read the hidden value. When it opens, the value
        // stays empty until a new one is taken.
        if (d->readSecurityLock) {
            clearValueWithNoStore();
            d->forgetValueReceived();
        }
        Q_EMIT readSecurityLockChanged();
    }
}

QString QZSidVariable::accessTypeToString(AccessType accessType)
{
    const int index = int(accessType);
    // Unknown is 5, one past the last index of the table, so it falls through to the text below,
    // as do negative and larger values.
    if (index >= 0 && index < int(std::size(accessTypeNames)))
        return QString::fromLatin1(accessTypeNames[index]);
    return QStringLiteral("Unknown");
}

QZSidVariable::AccessType QZSidVariable::stringToAccessType(const QString &text)
{
    return stringToAccessType(QStringView(text));
}

// The match is exact and case-sensitive; empty or unlisted text gives Unknown.
QZSidVariable::AccessType QZSidVariable::stringToAccessType(QStringView text)
{
    for (int i = 0; i < int(std::size(accessTypeNames)); ++i) {
        if (text == QLatin1String(accessTypeNames[i]))
            return AccessType(i);
    }
    return Unknown;
}

QString QZSidVariable::toString() const
{
    Q_D(const QZSidVariable);
    d->checkRead(Q_FUNC_INFO);
    const QZSidVariableConstData *data = d->data.data();
    // The strings are filled in by one call, so a name or description that itself contains a
    // marker such as %2 is not substituted again. The last field is the requested activity, which
    // can be 1 while getActive() returns false.
    return QStringLiteral("QZSidVariable (name: %1 ; description: %2 ; unit: %3 ; handle: %4 ; "
                          "readSecurityLevel: %5 ; writeSecurityLevel: %6 ; accessType: %7 ; valid: %8 ; "
                          "active: %9)")
        .arg(data->m_name, data->m_description, data->m_unit, QString::number(data->m_pellexHandle),
             QString::number(data->m_readSecurityLevel), QString::number(data->m_writeSecurityLevel),
             QString::number(int(data->m_accessType)), QString::number(data->m_valid ? 1 : 0),
             QString::number(d->active ? 1 : 0));
}

void QZSidVariable::writeProgressDone(bool)
{
}

bool QZSidVariable::setValueFromBytes(const char *data, qsizetype size)
{
    if (!d_func()->onOwnThread(Q_FUNC_INFO))
        return false;
    // Wraps the caller's bytes without copying them, so they must stay in place and unchanged
    // until this call returns.
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    QDataStream stream(bytes);
    // Fixed so that decoding does not shift with the default stream version of the Qt library in
    // use.
    stream.setVersion(QDataStream::Qt_6_0);
    return setValueFromDataStream(stream);
}

bool QZSidVariable::rejectReadValue(const QString &reason)
{
    setError(QZSidError(QZSidError::ReadWrongResponse, reason, QString()));
    return false;
}

// Besides answering, this records the lockout error and emits errorChanged() on each refused
// write, so a kind calls it only for a write it would otherwise carry out.
bool QZSidVariable::refuseLockedWrite()
{
    if (!d_func()->writeSecurityLock)
        return false;
    setError(QZSidError(QZSidError::WriteSecurityLockout, QString()));
    return true;
}

int QZSidVariable::getErrorCode() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return int(d_func()->error.getCode());
}

QString QZSidVariable::getErrorMessage() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->error.getMessage();
}

QString QZSidVariable::getErrorSource() const
{
    d_func()->checkRead(Q_FUNC_INFO);
    return d_func()->error.getSource();
}

bool QZSidVariable::event(QEvent *event)
{
    // Sent on the old thread just before the object moves: the new thread is
    // learnt at the first call made there.
    if (event->type() == QEvent::ThreadChange)
        d_func()->affinity.threadChanged();
    return QObject::event(event);
}
