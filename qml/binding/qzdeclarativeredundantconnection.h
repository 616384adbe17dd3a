#ifndef QZDECLARATIVEREDUNDANTCONNECTION_H
#define QZDECLARATIVEREDUNDANTCONNECTION_H

#include "qtzarvelqml_export.h"

#include <qzredundantconnection.h>

#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeRedundantConnection (QML RedundantConnection, module 1.1): a
 * redundant group of connections, normally PellexTcp members declared inside
 * it. The group logic is the base class. This class adds the QML interface and
 * the switchover notification: on its first Connected state, and on every
 * change of the current member, it delivers a QZSwitchoverEvent synchronously
 * to the application object with the pool (the address of every PellexTcp
 * member, each followed by ";") and the current member's address, so the host
 * can follow a running application to the control now current. Nothing is sent
 * while the current member is not a PellexTcp.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeRedundantConnection : public QZRedundantConnection
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RedundantConnection)
    QML_ADDED_IN_VERSION(1, 1)
    Q_CLASSINFO("DefaultProperty", "connections")
    Q_PROPERTY(QQmlListProperty<QZDeviceConnection> connections READ getConnections)
    Q_PROPERTY(QZDeviceConnection *currentConnection READ getCurrentConnection NOTIFY currentChanged)
    Q_PROPERTY(int currentConnectionIndex READ getCurrentConnectionIndex WRITE switchTo NOTIFY currentChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QZDeviceConnection::ConnectionState state READ getState NOTIFY redundantStateChanged)
    Q_PROPERTY(int level READ getSecurityLevel NOTIFY levelChanged)
    Q_PROPERTY(QString ip READ getIp NOTIFY ipChanged)
    Q_PROPERTY(int port READ getPort NOTIFY portChanged)
    Q_PROPERTY(bool useAlwaysFirst READ isAlwaysFirst WRITE useAlwaysFirst NOTIFY useAlwaysFirstChanged)
    Q_PROPERTY(bool autoSwitchover READ getAutoSwitchover WRITE setAutoSwitchover NOTIFY autoSwitchoverChanged)

public:
    explicit QZDeclarativeRedundantConnection(QObject *parent = nullptr);
    ~QZDeclarativeRedundantConnection() override;

    QQmlListProperty<QZDeviceConnection> getConnections();
    QString getIp() const;
    int getPort() const;

Q_SIGNALS:
    void currentChanged();
    void redundantStateChanged();
    void levelChanged();
    void ipChanged();
    void portChanged();
    void countChanged();
    void useAlwaysFirstChanged();
    void autoSwitchoverChanged();

private Q_SLOTS:
    void handleConnectionChanged();
    void handleIpChanged();
    void handleStateChanged();

private:
    void notifySwitchover();

    static void appendConnection(QQmlListProperty<QZDeviceConnection> *list, QZDeviceConnection *connection);
    static qsizetype connectionCount(QQmlListProperty<QZDeviceConnection> *list);
    static QZDeviceConnection *connectionAtIndex(QQmlListProperty<QZDeviceConnection> *list, qsizetype index);

    int m_cachedPort = -1;
    QString m_cachedIp;
    bool m_notified = false;
};

#endif // QZDECLARATIVEREDUNDANTCONNECTION_H
