/*
 * Plays the remote end of a TCP link from fuzz input while the client under test runs on a virtual
 * clock. runScript() turns each command byte into a peer action, a clock step or one of the
 * target's own actions, and settle() then alternates the client's events with the peers' reads.
 * Peer::pump() collects what the client sent as request payloads, which peerStep() takes oldest
 * first and answers through plausibleReply() and Peer::frame(). The application has to be started
 * first, because everything else needs its dispatcher.
 */
#include "fuzzpeer.h"

#include "fuzzdefinition.h"
#include "fuzzeventdispatcher.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FuzzPeer {

namespace {
// Drops whatever still reaches the handler; qFatal() aborts all the same once it returns.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

FuzzEventDispatcher *startApplication(int *argc, char ***argv)
{
    qputenv("TZ", "UTC");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false;*.critical=false");
    qInstallMessageHandler(quiet);
    auto *dispatcher = new FuzzEventDispatcher;
    QCoreApplication::setEventDispatcher(dispatcher);
    // Static, so the application lives until the process exits. It keeps references to argc and
    // argv, which must stay valid that long.
    static QCoreApplication app(*argc, *argv);
    return dispatcher;
}

std::unique_ptr<QZPXDataLinkTCP> makeLink(const QString &host, quint16 port)
{
    return std::make_unique<QZPXDataLinkTCP>(host, port, 128, 128, 3000);
}

// One clock command moves time by up to 255 x 25 = 6375 ms, so a single script byte can pass each
// of these periods: 40 reaches the request time-out, 20 the reconnect interval.
void configureConnection(QZPellexConnection &connection)
{
    connection.setRequestTimeout(1000);
    connection.setReconnectInterval(500);
    connection.setIdentifierPeriod(1500);
    connection.setUpdateRate(100);
    connection.setMaxInterfaceDefinitionSize(4096);
}

void runScript(Script &script, FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers, const Steps &steps)
{
    for (int count = 0; !script.atEnd() && count < 512; ++count) {
        const quint8 command = script.byte();
        // Looked up for every command, also those that use no peer, so steps.peer must give a
        // valid reference for any byte.
        Peer &peer = steps.peer(command);
        // The low three bits choose the action and the full byte goes to the callbacks. Byte 11
        // gives 11 % 8 = 3, and a following 40 moves the clock by 1000 ms.
        switch (command % 8) {
        case 3:
            dispatcher->advance(qint64(script.byte()) * 25);
            break;
        case 4:
            steps.act(script.byte(), script);
            break;
        case 7:
            steps.own(command, script);
            break;
        default:
            peerStep(command % 8, peer, script);
            break;
        }
        settle(dispatcher, peers);
        steps.after(command);
    }
}

void finish(FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers)
{
    // Matches the connection time-out in makeLink() and exceeds the request time-out, so both can
    // expire before the peers reset their links.
    dispatcher->advance(3000);
    for (Peer *peer : peers)
        peer->hangUp();
    settle(dispatcher, peers);
}

int openListener(quint16 *port)
{
    // Non-blocking, because pump() accepts in a loop that ends only when accept4() finds nobody
    // waiting.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so bind() lets the system choose one and getsockname() reads it
    // back.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        __builtin_trap();
    *port = ntohs(address.sin_port);
    return listener;
}

void Peer::pump()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        // Drops the previous connection together with its input and requests, so with several
        // clients waiting the last one accepted stays.
        hangUp();
        m_fd = fd;
    }
    if (m_fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        // Stops on an empty socket, an error and an end of stream alike; the descriptor stays open
        // until hangUp().
        if (n <= 0)
            break;
        m_input.append(buffer, qsizetype(n));
    }
    // Split the client's bytes into frames; requests are type 1.
    while (m_input.size() >= 3) {
        // Big-endian length after the type byte; the casts keep bytes from 0x80 up from turning
        // negative. 01 00 02 54 00 has length 2 and takes five bytes. An incomplete frame waits in
        // m_input for the next pump().
        const int length = (quint8(m_input.at(1)) << 8) | quint8(m_input.at(2));
        if (m_input.size() < 3 + length)
            break;
        if (m_input.at(0) == 1)
            m_requests.append(m_input.mid(3, length));
        m_input.remove(0, 3 + length);
    }
}

// Best effort: bytes that do not fit the socket buffer are dropped instead of blocking, and a
// closed connection raises no SIGPIPE.
void Peer::send(const QByteArray &bytes)
{
    if (m_fd >= 0 && !bytes.isEmpty())
        (void)::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

QByteArray Peer::frame(quint8 type, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(type));
    out.append(char((payload.size() >> 8) & 0xFF));
    out.append(char(payload.size() & 0xFF));
    out.append(payload.left(0xFFFF));
    return out;
}

void Peer::hangUp()
{
    if (m_fd < 0)
        return;
    // A linger time of zero makes close() send a reset and discard unsent data.
    const linger reset{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(m_fd);
    m_fd = -1;
    // Half a frame or an open request of the old connection must not mix with those of the next
    // one.
    m_input.clear();
    m_requests.clear();
}

bool peerStep(quint8 command, Peer &peer, Script &script)
{
    switch (command) {
    case 0:
        peer.send(script.bytes(script.byte()));
        return true;
    case 1: {
        // The request is taken but its content ignored, which keeps later answers paired with
        // later requests. The frame goes out even when no request is open.
        const QByteArray payload = script.bytes(script.byte());
        (void)peer.takeRequest();
        peer.send(Peer::frame(1, payload));
        return true;
    }
    case 2: {
        const QByteArray request = peer.takeRequest();
        peer.send(Peer::frame(1, plausibleReply(request, script)));
        return true;
    }
    case 5:
        peer.hangUp();
        return true;
    case 6:
        peer.send(Peer::frame(0, QByteArray::fromHex("00800080")));
        return true;
    default:
        return false;
    }
}

void settle(FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers)
{
    for (int i = 0; i < 64; ++i) {
        const bool quiet = dispatcher->settle();
        for (Peer *peer : peers)
            peer->pump();
        // The second settle() lets the client react to what pump() did, such as resetting a
        // replaced connection. If either call hits its pass limit, another round follows.
        if (quiet && dispatcher->settle())
            break;
    }
}

void checkNothingLeft(FuzzEventDispatcher *dispatcher)
{
    // Qt holds deferred deletions back for an event loop, so they are sent explicitly; they must
    // run before the count, since deleted objects take their timers with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dispatcher->settle();
    if (dispatcher->timerCount() != 0)
        __builtin_trap();
}

QByteArray be32(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
    return out;
}

QByteArray plausibleReply(const QByteArray &request, Script &script)
{
    // With no request open, the answer is the single zero byte that also starts every other reply.
    if (request.isEmpty())
        return QByteArray(1, '\0');
    const quint8 opcode = quint8(request.at(0));
    QByteArray reply(1, '\0');
    switch (opcode) {
    case 0x52: // control identifier
        reply.append("CTRL-1");
        reply.append('\0');
        break;
    case 0x54: // application identifier
        reply.append(FuzzDefinition::applicationId);
        reply.append('\0');
        break;
    case 0x01: // supported functions
        for (quint8 op : {0x01, 0x20, 0x23, 0x25, 0x28, 0x2B, 0x52, 0x54, 0x60, 0x61, 0x62})
            reply.append(char(op));
        break;
    case 0x20: // value handle
        reply.append(be32(0x77));
        break;
    case 0x2B: { // bytes: an announced size, or a chunk
        // A zero in bytes 9 to 12 asks for the size; anything else, including a request too short
        // to hold the field, gets a chunk. The chunk's length comes from the script and need not
        // match the one requested.
        const QByteArray length = request.mid(9, 4);
        if (length == be32(0)) {
            reply.append(be32(script.byte()));
            reply.append(be32(1)); // data type: a byte array
        } else {
            reply.append(script.bytes(script.byte()));
        }
        break;
    }
    case 0x28: { // a batch: each value as it comes from the script
        // Four bytes per entry after the opcode: a request of 9 bytes gives 2 values, each a zero
        // byte followed by up to 15 script bytes.
        const int count = (request.size() - 1) / 4;
        for (int i = 0; i < count; ++i) {
            reply.append(char(0));
            reply.append(script.bytes(script.byte() % 16));
        }
        break;
    }
    case 0x23:
        reply.append(script.bytes(script.byte() % 16));
        break;
    case 0x62: // account level
        reply.append(char(script.byte() % 8));
        break;
    default:
        break;
    }
    return reply;
}

} // namespace FuzzPeer
