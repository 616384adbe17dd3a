#ifndef FUZZPEER_H
#define FUZZPEER_H

// The scripted control of the Pellex fuzz targets: the input read front to
// back, the control's end of a TCP link on loopback, and plausible replies.

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

class FuzzEventDispatcher;

namespace FuzzPeer {

// Reads the input front to back; past the end every read gives 0.
struct Script {
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    bool atEnd() const { return pos >= size; }
    quint8 byte() { return pos < size ? data[pos++] : 0; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, size - std::min(pos, size));
        QByteArray out(reinterpret_cast<const char *>(data + pos), qsizetype(count));
        pos += count;
        return out;
    }
};

// A listening socket on 127.0.0.1 with a free port; traps when it cannot
// make one (the target is of no use then).
int openListener(quint16 *port);

// The control's end of the link: a plain non-blocking socket taken from a
// listener.
class Peer
{
public:
    explicit Peer(int listener) : m_listener(listener) {}
    ~Peer() { hangUp(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Takes a waiting connection (a reconnect replaces the old one) and reads
    // whatever the client sent, split into request frames.
    void pump();
    void send(const QByteArray &bytes);
    static QByteArray frame(quint8 type, const QByteArray &payload);
    QByteArray takeRequest() { return m_requests.isEmpty() ? QByteArray() : m_requests.takeFirst(); }
    QByteArray peekRequest() const { return m_requests.isEmpty() ? QByteArray() : m_requests.first(); }
    // Resets the connection (no TIME_WAIT left behind).
    void hangUp();

private:
    int m_listener;
    int m_fd = -1;
    QByteArray m_input;
    QList<QByteArray> m_requests;
};

// The peer's part of a script step, for the commands the targets share:
//   0 raw     bytes as they are (length byte, bytes)
//   1 reply   one service frame with the bytes as payload, after the oldest
//             request not yet answered (length byte, bytes)
//   2 answer  a plausible reply to the oldest open request
//   5 hangup  the peer closes its end
//   6 hello   the link handshake reply
// False for any other command.
bool peerStep(quint8 command, Peer &peer, Script &script);

// Runs the client's events and the peers' reading in turn until both are
// quiet (bounded).
void settle(FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers);

// After an input, once the client is gone: its deferred deletions run, and a
// timer still registered belongs to an object that outlived its owner (trap).
void checkNothingLeft(FuzzEventDispatcher *dispatcher);

QByteArray be32(quint32 value);

// A well-formed answer, with values drawn from the script, so the client gets
// past the handshake and into every later exchange.
QByteArray plausibleReply(const QByteArray &request, Script &script);

} // namespace FuzzPeer

#endif // FUZZPEER_H
