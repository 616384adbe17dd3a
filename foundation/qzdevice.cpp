/*
 * Joins a connection to the variables bound to a device and turns the connection's errors into a
 * current error and a bounded log. setConnection() subscribes to the connection; from then on its
 * errors run through onConnectionErrorChanged() into setError(), while state and security level
 * changes go straight to the follower list. Setters check the calling thread first and give up
 * before changing anything, whereas getters only report a wrong thread and still answer.
 */
#include "qzdevice.h"
#include "qzdevice_p.h"
#include "qzdeviceconnection.h"
#include "qzthreadaffinity_p.h"

#include <QEvent>

QZDevice::QZDevice(QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZDevicePrivate>())
{
}

QZDevice::~QZDevice()
{
    // The bound variables keep following the connection, as if each had
    // followed it itself: its next level change locks them, with no device
    // to lend them a level.
    Q_D(QZDevice);
    d->affinity.checkDestroyed(this, Q_FUNC_INFO);
    if (d->followers && d->connection)
        d->followers->handOver(d->connection.data());
}

// Needs both the list and the connection, so it must run after the connection is stored. Calling
// it twice for one connection would notify every follower twice, as Qt cannot recognise equal
// lambdas.
void QZDevicePrivate::passConnectionChanges(QZDevice *device)
{
    if (!followers || !connection)
        return;
    // The lambdas keep this raw pointer, so the list must not be replaced while they are
    // connected. With the device as their context they end with it.
    QZFollowerList *list = followers.get();
    QObject::connect(connection.data(), &QZDeviceConnection::stateChanged, device,
                     [list] { list->notify(QZFollower::StateChanged, 0); });
    QObject::connect(connection.data(), &QZDeviceConnection::securityLevelChanged, device,
                     [list](int from) { list->notify(QZFollower::SecurityLevelChanged, from); });
}

QString QZDevice::getName() const
{
    d_func()->affinity.checkRead(this, Q_FUNC_INFO, &d_func()->readFromAnotherThreadWarned);
    Q_D(const QZDevice);
    return d->name;
}

void QZDevice::setName(const QString &name)
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return;
    Q_D(QZDevice);
    if (name == d->name)
        return;
    d->name = name;
    Q_EMIT nameChanged();
}

QZDeviceConnection *QZDevice::getConnection() const
{
    d_func()->affinity.checkRead(this, Q_FUNC_INFO, &d_func()->readFromAnotherThreadWarned);
    Q_D(const QZDevice);
    return d->connection.data();
}

void QZDevice::setConnection(QZDeviceConnection *connection)
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return;
    Q_D(QZDevice);
    // The connection calls the device's variables from its own thread.
    if (connection && !QZThreadRule::check(connection, Q_FUNC_INFO))
        return;
    // A destroyed connection already reads as null here, so passing null afterwards returns
    // without emitting anything.
    if (connection == d->connection.data())
        return;
    // The wildcards drop every link from the old connection to this device, including the lambdas
    // made by passConnectionChanges().
    if (d->connection)
        QObject::disconnect(d->connection.data(), nullptr, this, nullptr);
    Q_EMIT connectionAboutToChange();
    d->connection = connection;
    // The new connection's present error is not fetched; the device keeps its own until the next
    // errorChanged.
    if (connection)
        connect(connection, &QZDeviceConnection::errorChanged, this,
                &QZDevice::onConnectionErrorChanged);
    d->passConnectionChanges(this);
    Q_EMIT connectionChanged();
}

bool QZDevice::getRelaysVariables() const
{
    d_func()->affinity.checkRead(this, Q_FUNC_INFO, &d_func()->readFromAnotherThreadWarned);
    Q_D(const QZDevice);
    return d->relaysVariables;
}

void QZDevice::setRelaysVariables(bool relays)
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return;
    Q_D(QZDevice);
    d->relaysVariables = relays;
}

QZError QZDevice::getError() const
{
    d_func()->affinity.checkRead(this, Q_FUNC_INFO, &d_func()->readFromAnotherThreadWarned);
    Q_D(const QZDevice);
    return d->error;
}

QList<QZError> QZDevice::getErrorLog() const
{
    d_func()->affinity.checkRead(this, Q_FUNC_INFO, &d_func()->readFromAnotherThreadWarned);
    Q_D(const QZDevice);
    return d->errorLog;
}

void QZDevice::clearErrorLog()
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return;
    Q_D(QZDevice);
    d->errorLog.clear();
    Q_EMIT errorLogChanged();
}

void QZDevice::setError(const QZError &error)
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return;
    Q_D(QZDevice);
    d->error = error;
    if (error.getCode() != QZError::NoError) {
        d->errorLog.append(error);
        // With a limit of 10, the eleventh error pushes out the first, leaving errors 2 to 11.
        while (d->errorLog.size() > MaxErrorLogSize)
            d->errorLog.removeFirst();
        Q_EMIT errorLogChanged();
    }
    Q_EMIT errorChanged();
}

QByteArray *QZDevice::interfaceDefinitionBuffer()
{
    // Later calls return the same array with whatever it holds; nothing is cleared here.
    Q_D(QZDevice);
    if (!d->interfaceDefinition)
        d->interfaceDefinition = std::make_unique<QByteArray>();
    return d->interfaceDefinition.get();
}

bool QZDevice::hasInterfaceDefinitionBuffer() const
{
    Q_D(const QZDevice);
    return bool(d->interfaceDefinition);
}

bool QZDevice::requestInterfaceDefinition()
{
    if (!d_func()->affinity.check(this, Q_FUNC_INFO))
        return false;
    Q_D(QZDevice);
    if (!d->connection)
        return false;
    // The buffer exists from this call on, so hasInterfaceDefinitionBuffer() does not tell whether
    // a download has finished.
    d->connection->requestInterfaceDefinition(interfaceDefinitionBuffer(), this);
    return true;
}

void QZDevice::onConnectionErrorChanged()
{
    Q_D(QZDevice);
    if (!d->connection)
        return;
    // The signal carries no error, so it is read back from the connection. A cleared error also
    // passes through setError(), which emits errorChanged() but adds nothing to the log.
    const QZDeviceConnectionError connectionError = d->connection->getError();
    if (connectionError.getCode() != QZDeviceConnectionError::NoError)
        setError(QZError(connectionError, QStringLiteral("")));
    else
        setError(QZError());
}

bool QZDevice::event(QEvent *event)
{
    // Sent on the old thread just before the object moves: the new thread is
    // learnt at the first call made there.
    if (event->type() == QEvent::ThreadChange)
        d_func()->affinity.threadChanged();
    // The base class must still see the event, since queued slot calls and deleteLater() are
    // handled there.
    return QObject::event(event);
}
