#ifndef QZDECLARATIVEPELLEXTCPCONNECTION_H
#define QZDECLARATIVEPELLEXTCPCONNECTION_H

#include "qtzarvelqml_export.h"

#include <qzpellexconnection.h>

#include <QString>

#include <memory>
#include <QtQml/qqmlregistration.h>

class QZPXDataLinkTCP;

/*
 * QZDeclarativePellexTcpConnection (QML PellexTcp): one Pellex connection over
 * TCP. The protocol engine is the base class; this class names the connection
 * ("<ip>/Pellex") and builds its TCP data link from its properties, rebuilding
 * it (and closing the connection) whenever ip, port, a buffer size or the
 * connection time-out changes. The owner (the Device, a download, a redundant
 * group) opens it again.
 *
 * Addresses in the zero-padded dotted form ("127.000.000.010") are read as
 * octal by the socket layer; the link is always given the plain decimal form
 * ("127.0.0.10"), while `ip` keeps the text it was given.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativePellexTcpConnection : public QZPellexConnection
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PellexTcp)
    Q_PROPERTY(QZDeviceConnection::ConnectionState state READ getState NOTIFY pellexTcpStateChanged)
    Q_PROPERTY(QString ip READ getIp WRITE setIp NOTIFY ipChanged)
    Q_PROPERTY(int port READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(int receiveBufferSize READ getReceiveBufferSize WRITE setReceiveBufferSize)
    Q_PROPERTY(int sendBufferSize READ getSendBufferSize WRITE setSendBufferSize)
    Q_PROPERTY(int updateRate READ getUpdateRate WRITE setUpdateRate)
    Q_PROPERTY(int connectionTimeout READ getConnectionTimeout WRITE setConnectionTimeout)
    Q_PROPERTY(int requestTimeout READ getRequestTimeout WRITE setRequestTimeout)
    Q_PROPERTY(int activeVarCount READ getReadQueueSize)
    Q_PROPERTY(bool readMultiple READ getReadMultiple WRITE setReadMultiple)

public:
    static constexpr int DefaultConnectionTimeout = 1500;

    explicit QZDeclarativePellexTcpConnection(QObject *parent = nullptr);
    ~QZDeclarativePellexTcpConnection() override;

    QString getReadableName() const override;

    QString getIp() const { return m_ip; }
    void setIp(const QString &ip);
    int getPort() const { return m_port; }
    void setPort(int port);
    int getReceiveBufferSize() const { return m_receiveBufferSize; }
    void setReceiveBufferSize(int size);
    int getSendBufferSize() const { return m_sendBufferSize; }
    void setSendBufferSize(int size);
    int getConnectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int milliseconds);

Q_SIGNALS:
    void pellexTcpStateChanged();
    void ipChanged();
    void portChanged();

private Q_SLOTS:
    void ipChangedHandler();

private:
    void rebuildLink();

    QString m_ip;
    int m_port = 0;
    int m_receiveBufferSize = 128;
    int m_sendBufferSize = 128;
    int m_connectionTimeout = DefaultConnectionTimeout;
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

#endif // QZDECLARATIVEPELLEXTCPCONNECTION_H
