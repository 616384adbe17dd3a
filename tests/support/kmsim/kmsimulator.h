#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// The control's side of the KM service, for tests: answers the directory,
// connection and Terminate requests from its own settings and can misbehave
// on request. It knows the wire format only (one request = decimal code and a
// NUL; one reply = NUL-terminated fields: code, error code, arguments) and
// shares no code with the host.
class KmSimulator : public QObject
{
    Q_OBJECT
public:
    enum Fault {
        NoFault,
        SplitReply,     // the reply goes out in pieces, split inside fields
        WithholdReply,  // no reply at all
        ErrorCode,      // the reply carries faultErrorCode and no arguments
        CloseConnection,// the connection is closed instead of answering
        ShortReply,     // only the echoed code and the error code
        Garbage,        // bytes that are no reply
        WrongCode,      // the reply echoes another request's code
        NoTerminator,   // the last field is not closed by a NUL
        StaleReplyFirst,// a late reply to another request goes out with the reply, in one write
    };
    Q_ENUM(Fault)

    explicit KmSimulator(QObject *parent = nullptr);
    ~KmSimulator() override;

    bool listen(const QString &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    QString name = QStringLiteral("ctrl1");
    QString controlAppDir = QStringLiteral("/DSK0A/App");
    QString guiAppDir = QStringLiteral("/DSK0A/Zarvel/GUI");
    QString ip = QStringLiteral("127.0.0.1");
    int splitDelayMs = 30;
    int faultErrorCode = 7;

    // Faults for one request code; every request of that code meets it.
    void setFault(int command, Fault fault) { m_faults.insert(command, fault); }
    void clearFaults() { m_faults.clear(); }

    // What arrived: request codes in order, and connections accepted.
    QList<int> requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    int openConnections() const;
    void resetLog()
    {
        m_requests.clear();
        m_connections = 0;
    }

    QByteArray replyFor(int command) const;

Q_SIGNALS:
    void requestReceived(int command);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, int command);

    QTcpServer m_server;
    QHash<int, Fault> m_faults;
    QList<int> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};
