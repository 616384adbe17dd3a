#ifndef PELLEXTESTSUPPORT_H
#define PELLEXTESTSUPPORT_H

#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidvariable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// Bytes from a hex text such as "01 00 0A ff"; spaces are ignored.
QByteArray hex(const char *text);

// A Pellex TCP connection as the QML layer makes it: it names itself after
// its host and owns its data link, rebuilt when the host or port changes.
class TestPellexConnection : public QZPellexConnection
{
    Q_OBJECT

public:
    explicit TestPellexConnection(QObject *parent = nullptr);
    ~TestPellexConnection() override;

    void setHost(const QString &ip, quint16 port, int connectionTimeout = 1000);
    QString getIp() const { return m_ip; }
    QString getReadableName() const override { return QStringLiteral("%1/Pellex").arg(m_ip); }

private:
    QString m_ip;
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

// Records the text of every QZMessageEvent sent to the application.
class MessageRecorder : public QObject
{
    Q_OBJECT

public:
    MessageRecorder();
    ~MessageRecorder() override;
    QStringList messages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A scripted control for exchanges the simulator cannot produce: it answers
// the handshake and then replies to each request payload with what the
// handler returns (a null array: no reply). raw() writes bytes as they are.
class FakeControl : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<QByteArray(const QByteArray &request)>;

    FakeControl();
    quint16 port() const { return m_server.serverPort(); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void raw(const QByteArray &bytes);
    // Reply payloads wrapped in frames of type 1.
    static QByteArray frame(const QByteArray &payload, quint8 type = 1);

    QList<QByteArray> requests;
    QByteArray handshake;

private:
    void onNewConnection();
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_input;
    bool m_linkUp = false;
    Handler m_handler;
};

// Variables as the document hands them out.
QZSidVariable *makeInteger(const QString &name, quint32 handle, int size = 4, bool isSigned = true,
                           int readLevel = 0, int writeLevel = 0);
QZSidVariable *makeUnsigned(const QString &name, quint32 handle, int size = 4);
QZSidVariable *makeString(const QString &name, quint32 handle, int maxSize = 12);
QZSidVariable *makeFloat(const QString &name, quint32 handle, bool doublePrecision = false);

#endif // PELLEXTESTSUPPORT_H
