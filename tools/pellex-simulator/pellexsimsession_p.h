#ifndef PELLEXSIMSESSION_P_H
#define PELLEXSIMSESSION_P_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QTcpSocket;
class PellexSimulator;

// One client of the simulator: reassembles the frames it sends, hands each
// request to the simulator and writes the replies back through the scripted
// faults (delay, joined frames, single-byte segments).
class PellexSimSession : public QObject
{
    Q_OBJECT

public:
    // Without a socket the session runs in memory: replies are collected at once
    // (no delay, join or split) and taken with takeOutput().
    PellexSimSession(QTcpSocket *socket, PellexSimulator *simulator);
    ~PellexSimSession() override;

    int securityLevel() const { return m_securityLevel; }
    void setSecurityLevel(int level) { m_securityLevel = level; }
    bool isClosed() const { return m_closed; }
    // Sent a stale duplicate the client could take for the reply it awaited.
    bool misled() const { return m_misled; }

    // Closes the connection at once; replies still queued are lost.
    void drop(const char *why);
    // In-memory sessions: hands received bytes in and takes the bytes written back.
    void feed(const QByteArray &bytes);
    QByteArray takeOutput();

Q_SIGNALS:
    void closed(PellexSimSession *session);

private:
    // A reply held back; written once it is due and every frame ahead of it
    // has been written. Each waits on a timer of its own (no wall clock), so
    // a test on a virtual clock delays it alike.
    struct DelayedFrame {
        quint64 serial = 0;
        bool due = false;
        QByteArray bytes;
        bool answer = false; // the reply to a request (not the handshake's)
    };

    void onReadyRead();
    void processInput();
    void onDisconnected();
    bool handleFrame(quint8 type, const QByteArray &payload);
    static QByteArray frameBytes(quint8 type, const QByteArray &payload);
    void queueFrame(quint8 type, const QByteArray &payload, int extraDelay = 0, bool duplicate = false);
    // Writes the held repeat of the previous reply ahead of this request's
    // reply (none when it is withheld).
    void writeStaleCopy(const QByteArray &request, const QByteArray *reply);
    // Whether a client that sent request could take stale for its reply by
    // length and layout: as long as the reply, or any reply of open length.
    static bool couldPassFor(const QByteArray &stale, const QByteArray &request, const QByteArray *reply);
    void markDue(quint64 serial);
    void releaseDelayed();
    void writeJoined(const QByteArray &frame, bool answer);
    void flushJoined();
    void writeOut(const QByteArray &bytes);
    // Writes bytes as the given pieces, one segment per timer tick, after any
    // segments still pending.
    void writeSegments(const QByteArray &bytes, int pieces);
    void writeNextSegment();
    void finish();

    QPointer<QTcpSocket> m_socket;
    const bool m_inMemory;
    QByteArray m_output;
    PellexSimulator *m_simulator;
    QByteArray m_input;
    bool m_handshakeDone = false;
    bool m_closed = false;
    int m_securityLevel = 0;
    // Requests received whose reply has not been handed to the socket yet.
    int m_unanswered = 0;

    std::deque<DelayedFrame> m_delayed;
    quint64 m_delaySerial = 0;
    QByteArray m_joinHeld;
    QTimer m_joinTimer;
    std::deque<QByteArray> m_segments;
    QTimer m_splitTimer;
    // A reply to repeat once the client's next request has come.
    QByteArray m_staleCopy;
    bool m_misled = false;
};

#endif // PELLEXSIMSESSION_P_H
