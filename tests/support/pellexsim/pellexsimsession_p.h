#ifndef PELLEXSIMSESSION_P_H
#define PELLEXSIMSESSION_P_H

#include <QByteArray>
#include <QDeadlineTimer>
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

    // Closes the connection at once; replies still queued are lost.
    void drop(const char *why);
    // In-memory sessions: hands received bytes in and takes the bytes written back.
    void feed(const QByteArray &bytes);
    QByteArray takeOutput();

Q_SIGNALS:
    void closed(PellexSimSession *session);

private:
    struct DelayedFrame {
        QDeadlineTimer due;
        QByteArray bytes;
        bool answer = false; // the reply to a request (not the handshake's)
    };

    void onReadyRead();
    void processInput();
    void onDisconnected();
    bool handleFrame(quint8 type, const QByteArray &payload);
    void queueFrame(quint8 type, const QByteArray &payload, int extraDelay = 0, bool duplicate = false);
    void releaseDelayed();
    void writeJoined(const QByteArray &frame, bool answer);
    void flushJoined();
    void writeOut(const QByteArray &bytes);
    void writeNextSplitByte();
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
    QTimer m_delayTimer;
    QByteArray m_joinHeld;
    QTimer m_joinTimer;
    QByteArray m_splitPending;
    QTimer m_splitTimer;
};

#endif // PELLEXSIMSESSION_P_H
