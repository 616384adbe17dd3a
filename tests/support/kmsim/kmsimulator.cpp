/*
 * Plays the answering side of a request and reply protocol over TCP, with faults on demand. Bytes
 * from each socket collect in that socket's own buffer until a NUL completes a request, which is
 * logged, announced by a signal and then answered. replyFor() builds the correct reply from the
 * public settings at that moment, and answer() sends, alters, delays or drops it according to the
 * fault set for the code.
 */
#include "kmsimulator.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

KmSimulator::KmSimulator(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &KmSimulator::onNewConnection);
}

// Sockets delete themselves after a disconnect, so entries in m_sockets may be null by now.
KmSimulator::~KmSimulator()
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

bool KmSimulator::listen(const QString &address, quint16 port)
{
    return m_server.listen(QHostAddress(address), port);
}

int KmSimulator::openConnections() const
{
    int open = 0;
    for (const QPointer<QTcpSocket> &socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void KmSimulator::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        ++m_connections;
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Buffers are keyed by address; without this a later socket at the same address could
        // inherit leftover bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

// A read may hold several requests or part of one. After "3", NUL, "10", request 3 is answered and
// "10" waits; "00", NUL then completes 1000. Text that is no number counts as -1 and gets error
// 99.
void KmSimulator::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    for (;;) {
        const int end = buffer.indexOf('\0');
        if (end < 0)
            return;
        const QByteArray text = buffer.left(end);
        buffer.remove(0, end + 1);
        bool ok = false;
        const int command = text.toInt(&ok);
        m_requests.append(ok ? command : -1);
        Q_EMIT requestReceived(ok ? command : -1);
        answer(socket, ok ? command : -1);
        // The CloseConnection fault ends the socket inside answer(), and requests still buffered
        // are dropped.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

QByteArray KmSimulator::replyFor(int command) const
{
    QList<QByteArray> fields{QByteArray::number(command), "0"};
    switch (command) {
    case 3:
        fields << controlAppDir.toUtf8();
        break;
    case 1000:
        fields << guiAppDir.toUtf8();
        break;
    case 35:
        fields << QStringLiteral("%1:%2:%3:1:00-11-22-33-44-55")
                      .arg(QStringLiteral("CONN"), name, ip)
                      .toUtf8();
        break;
    case 18:
        break;
    default:
        fields[1] = "99"; // unknown request
        break;
    }
    QByteArray reply;
    for (const QByteArray &field : fields)
        reply += field + '\0';
    return reply;
}

void KmSimulator::answer(QTcpSocket *socket, int command)
{
    const Fault fault = m_faults.value(command, NoFault);
    QByteArray reply = replyFor(command);
    switch (fault) {
    case WithholdReply:
        return;
    case CloseConnection:
        socket->abort();
        socket->deleteLater();
        return;
    case ErrorCode:
        reply = QByteArray::number(command) + '\0' + QByteArray::number(faultErrorCode) + '\0';
        break;
    case ShortReply:
        reply = QByteArray::number(command) + '\0' + "0" + '\0';
        break;
    case Garbage:
        // The explicit length takes in the literal's closing NUL, so a reader waiting for a
        // terminator does get one.
        reply = QByteArray("\xff\xfe garbage \x01", 13);
        break;
    case WrongCode:
        // Request 3 borrows the reply to 1000 and the others borrow that to 3, so the echoed code
        // never matches.
        reply = replyFor(command == 3 ? 1000 : 3);
        break;
    case NoTerminator:
        reply.chop(1);
        break;
    case StaleReplyFirst:
        reply.prepend(replyFor(command == 3 ? 1000 : 3));
        break;
    case SplitReply: {
        // Cut the reply inside its last field and before the field
        // separators, each piece its own segment.
        const QList<int> cuts{2, int(reply.size()) - 4};
        // For request 3 with the default folder the reply has 15 bytes and the cuts are 2 and 11:
        // pieces of 2, 9 and 4 bytes leave after 0, 30 and 60 ms.
        int from = 0;
        int delay = 0;
        QPointer<QTcpSocket> guard(socket);
        for (int cut : cuts) {
            // Short replies can make the second cut useless: the 5 bytes for request 18 give cuts
            // 2 and 1, and the 1 is skipped.
            if (cut <= from || cut >= reply.size())
                continue;
            const QByteArray piece = reply.mid(from, cut - from);
            QTimer::singleShot(delay, this, [guard, piece] {
                if (guard) {
                    guard->write(piece);
                    guard->flush();
                }
            });
            from = cut;
            delay += splitDelayMs;
        }
        const QByteArray rest = reply.mid(from);
        QTimer::singleShot(delay, this, [guard, rest] {
            if (guard) {
                guard->write(rest);
                guard->flush();
            }
        });
        return;
    }
    case NoFault:
        break;
    }
    socket->write(reply);
    socket->flush();
}
