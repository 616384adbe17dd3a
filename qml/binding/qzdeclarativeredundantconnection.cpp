/*
 * Exposes a redundant group to QML and reports switchovers to the application object. Base class
 * signals are forwarded under the names that the QML properties use, while state and member
 * changes also pass through handlers. These handlers compare the current member with a cached
 * address and port, so ip and port signals are emitted only on a real difference.
 * notifySwitchover() is the common end of both paths and reads the group afresh on each call.
 */
#include "qzdeclarativeredundantconnection.h"

#include "qzdeclarativepellextcpconnection.h"
#include "qzqmllogging_p.h"

#include <qzswitchoverevent.h>

#include <QCoreApplication>

QZDeclarativeRedundantConnection::QZDeclarativeRedundantConnection(QObject *parent)
    : QZRedundantConnection(parent)
{
    // Direct connections run in the order they are made, so currentChanged reaches QML before
    // handleConnectionChanged() emits the port and ip signals and notifies the host.
    connect(this, &QZRedundantConnection::currentConnectionChanged, this,
            &QZDeclarativeRedundantConnection::currentChanged);
    connect(this, &QZDeviceConnection::stateChanged, this, &QZDeclarativeRedundantConnection::handleStateChanged);
    connect(this, &QZDeviceConnection::securityLevelChanged, this, &QZDeclarativeRedundantConnection::levelChanged);
    connect(this, &QZRedundantConnection::currentConnectionChanged, this,
            &QZDeclarativeRedundantConnection::handleConnectionChanged);
    connect(this, &QZRedundantConnection::countUpdated, this, &QZDeclarativeRedundantConnection::countChanged);
    connect(this, &QZRedundantConnection::useAlwaysFirstUpdated, this,
            &QZDeclarativeRedundantConnection::useAlwaysFirstChanged);
    connect(this, &QZRedundantConnection::autoSwitchoverUpdated, this,
            &QZDeclarativeRedundantConnection::autoSwitchoverChanged);
}

QZDeclarativeRedundantConnection::~QZDeclarativeRedundantConnection() = default;

QQmlListProperty<QZDeviceConnection> QZDeclarativeRedundantConnection::getConnections()
{
    // No clear function is given, so QML can add members to the list but not empty it.
    return QQmlListProperty<QZDeviceConnection>(this, nullptr, &appendConnection, &connectionCount,
                                                &connectionAtIndex, nullptr);
}

void QZDeclarativeRedundantConnection::appendConnection(QQmlListProperty<QZDeviceConnection> *list,
                                                        QZDeviceConnection *connection)
{
    static_cast<QZDeclarativeRedundantConnection *>(list->object)->addConnection(connection);
}

qsizetype QZDeclarativeRedundantConnection::connectionCount(QQmlListProperty<QZDeviceConnection> *list)
{
    return static_cast<QZDeclarativeRedundantConnection *>(list->object)->count();
}

QZDeviceConnection *QZDeclarativeRedundantConnection::connectionAtIndex(QQmlListProperty<QZDeviceConnection> *list,
                                                                        qsizetype index)
{
    return static_cast<QZDeclarativeRedundantConnection *>(list->object)->connectionAt(int(index));
}

QString QZDeclarativeRedundantConnection::getIp() const
{
    auto *tcp = qobject_cast<QZDeclarativePellexTcpConnection *>(getCurrentConnection());
    return tcp ? tcp->getIp() : QString();
}

int QZDeclarativeRedundantConnection::getPort() const
{
    auto *tcp = qobject_cast<QZDeclarativePellexTcpConnection *>(getCurrentConnection());
    // -1 stands for no current member or one that is not a PellexTcp; getIp() returns an empty
    // string in the same cases.
    return tcp ? tcp->getPort() : -1;
}

void QZDeclarativeRedundantConnection::notifySwitchover()
{
    auto *current = qobject_cast<QZDeclarativePellexTcpConnection *>(getCurrentConnection());
    if (!current)
        return;
    // Members with addresses A and B give "A;B;", in group order. Members of another type are left
    // out.
    QString pool;
    for (int i = 0; i < count(); ++i) {
        if (auto *member = qobject_cast<QZDeclarativePellexTcpConnection *>(connectionAt(i)))
            pool += member->getIp() + QLatin1Char(';');
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    qCInfo(lcZarvelQml) << "Switchover to" << current->getIp() << "in" << pool;
    QZSwitchoverEvent event(pool, current->getIp());
    // sendEvent() returns after the receivers have run, so the event can live on the stack.
    QCoreApplication::sendEvent(app, &event);
}

void QZDeclarativeRedundantConnection::handleStateChanged()
{
    if (getState() == Connected && !m_notified) {
        // Set before notifying, because delivery is synchronous: a state change caused by a
        // receiver would otherwise send a second first-time notification. The flag is set even if
        // the current member is not a PellexTcp and nothing is sent.
        m_notified = true;
        notifySwitchover();
    }
    Q_EMIT redundantStateChanged();
}

void QZDeclarativeRedundantConnection::handleConnectionChanged()
{
    if (auto *current = qobject_cast<QZDeclarativePellexTcpConnection *>(getCurrentConnection())) {
        // A member can become current more than once; the unique connection keeps its slot from
        // running several times per change. Former members stay connected, which is why
        // handleIpChanged() checks the sender.
        connect(current, &QZDeclarativePellexTcpConnection::ipChanged, this,
                &QZDeclarativeRedundantConnection::handleIpChanged, Qt::UniqueConnection);
        if (current->getPort() != m_cachedPort) {
            m_cachedPort = current->getPort();
            Q_EMIT portChanged();
        }
        if (current->getIp() != m_cachedIp) {
            m_cachedIp = current->getIp();
            Q_EMIT ipChanged();
        }
    }
    // Comes last, so that QML has seen the new port and address before the host is told.
    notifySwitchover();
}

void QZDeclarativeRedundantConnection::handleIpChanged()
{
    auto *current = qobject_cast<QZDeclarativePellexTcpConnection *>(getCurrentConnection());
    // After a switch from A to B, an address change of A still arrives here and is dropped.
    // sender() is null outside a signal delivery, so a direct call does nothing.
    if (!current || sender() != current)
        return;
    if (current->getIp() == m_cachedIp)
        return;
    m_cachedIp = current->getIp();
    Q_EMIT ipChanged();
}
