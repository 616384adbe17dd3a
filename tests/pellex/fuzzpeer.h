#ifndef FUZZPEER_H
#define FUZZPEER_H

// The scripted control of the Pellex fuzz targets: the input read front to
// back, the control's end of a TCP link on loopback, and plausible replies.

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class FuzzEventDispatcher;
class QZPellexConnection;
class QZPXDataLinkTCP;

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

// The start of a target: dates in UTC, Qt's messages silenced, and an
// application whose timers run on a virtual clock, which is returned.
FuzzEventDispatcher *startApplication(int *argc, char ***argv);

// A client's link to a peer, and the time-outs and bounds of its connection:
// short enough that a script's clock reaches them.
std::unique_ptr<QZPXDataLinkTCP> makeLink(const QString &host, quint16 port);
void configureConnection(QZPellexConnection &connection);

// What a target does with the commands of its script that are its own.
struct Steps {
    // The peer a command byte speaks for.
    std::function<Peer &(quint8 command)> peer;
    // 4 act: the application's action named by the next byte.
    std::function<void(quint8 what, Script &script)> act;
    // 7: the target's own command, reading what it needs from the script.
    std::function<void(quint8 command, Script &script)> own;
    // After each step has settled: traces and checks.
    std::function<void(quint8 command)> after;
};

// Runs the script's steps (bounded) on the shared commands: 3 moves the clock
// on by the next byte x 25 ms, 4 acts, 7 is the target's own, every other one
// is the peer's (peerStep); everything settles after each step.
void runScript(Script &script, FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers, const Steps &steps);

// The end of an input: whatever is left in flight runs into its time-outs,
// then every peer hangs up.
void finish(FuzzEventDispatcher *dispatcher, const QList<Peer *> &peers);

// A well-formed answer, with values drawn from the script, so the client gets
// past the handshake and into every later exchange.
QByteArray plausibleReply(const QByteArray &request, Script &script);

} // namespace FuzzPeer

#endif // FUZZPEER_H
