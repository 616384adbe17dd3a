/*
 * Runs one client connection, either over a socket or in memory through feed and takeOutput.
 * Incoming bytes collect in m_input until processInput can cut out whole frames; handleFrame
 * requires a handshake first and then has the simulator answer each request. Socket replies pass
 * through up to three stages, the delay queue, the joining of two frames and the splitting into
 * segments, and each stage keeps the order of the replies. In-memory replies skip these stages and
 * go straight to m_output. Once m_closed is set, nothing more is read or written.
 */
#include "pellexsimsession_p.h"

#include "pellexsimlogging_p.h"
#include "pellexsimulator.h"

#include <QTcpSocket>
#include <QtEndian>

#include <utility>

namespace {

// One type byte followed by a big-endian 16-bit payload length, as frameBytes writes it.
constexpr int HeaderSize = 3;
constexpr quint8 HandshakeFrame = 0;
constexpr quint8 ServiceFrame = 1;
constexpr int HandshakePayloadSize = 4;
constexpr int SplitByteInterval = 1; // ms between single-byte segments
constexpr int StaleCopyPieces = 3;

} // namespace

// With a socket the session is a child of the simulator and deletes itself after closing. Without
// one it has no parent and does not delete itself, so whoever created it has to.
PellexSimSession::PellexSimSession(QTcpSocket *socket, PellexSimulator *simulator)
    : QObject(socket ? simulator : nullptr)
    , m_socket(socket)
    , m_inMemory(socket == nullptr)
    , m_simulator(simulator)
{
    m_joinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, &PellexSimSession::flushJoined);
    m_splitTimer.setInterval(SplitByteInterval);
    connect(&m_splitTimer, &QTimer::timeout, this, &PellexSimSession::writeNextSegment);
    if (!socket)
        return;
    socket->setParent(this);
    // Without Nagle every write leaves as its own segment, which the split and
    // join faults rely on.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &PellexSimSession::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &PellexSimSession::onDisconnected);
}

PellexSimSession::~PellexSimSession() = default;

void PellexSimSession::drop(const char *why)
{
    if (m_closed)
        return;
    qCInfo(lcPellexSim) << "dropping client:" << why;
    // Everything still waiting is discarded before the abort, so no reply goes out after a drop.
    // Delay timers already running find no entry for their serial and do nothing.
    m_delayed.clear();
    m_joinHeld.clear();
    m_segments.clear();
    m_staleCopy.clear();
    m_joinTimer.stop();
    m_splitTimer.stop();
    if (m_socket)
        m_socket->abort();
    finish();
}

void PellexSimSession::onDisconnected()
{
    finish();
}

void PellexSimSession::finish()
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that drops the session again gets no further and closed is
    // emitted once.
    m_closed = true;
    Q_EMIT closed(this);
    if (!m_inMemory)
        deleteLater();
}

void PellexSimSession::onReadyRead()
{
    if (m_closed || !m_socket)
        return;
    m_input.append(m_socket->readAll());
    processInput();
}

void PellexSimSession::feed(const QByteArray &bytes)
{
    if (m_closed)
        return;
    m_input.append(bytes);
    processInput();
}

QByteArray PellexSimSession::takeOutput()
{
    const QByteArray out = m_output;
    m_output.clear();
    return out;
}

void PellexSimSession::processInput()
{
    // Whole frames are handled as they complete; what is left is always less than
    // one frame (at most 3 + 65535 bytes), so a flooding peer cannot grow it.
    int position = 0;
    // After a 7-byte handshake and 5 bytes of an 8-byte request, the handshake is handled and the
    // 5 bytes wait for more input. Handled bytes are removed once, after the loop.
    while (!m_closed && m_input.size() - position >= HeaderSize) {
        const quint8 type = quint8(m_input.at(position));
        const int length = qFromBigEndian<quint16>(m_input.constData() + position + 1);
        if (m_input.size() - position < HeaderSize + length)
            break;
        const QByteArray payload = m_input.mid(position + HeaderSize, length);
        position += HeaderSize + length;
        if (!handleFrame(type, payload))
            return;
    }
    if (!m_closed)
        m_input.remove(0, position);
}

bool PellexSimSession::handleFrame(quint8 type, const QByteArray &payload)
{
    if (type == HandshakeFrame) {
        if (payload.size() != HandshakePayloadSize) {
            drop("connection message of the wrong size");
            return false;
        }
        const quint16 receiveSize = qFromBigEndian<quint16>(payload.constData());
        const quint16 sendSize = qFromBigEndian<quint16>(payload.constData() + 2);
        m_handshakeDone = true;
        // A handshake may be repeated on the same connection, and each one takes the session back
        // to level 0.
        m_securityLevel = 0;
        Q_EMIT m_simulator->handshakeReceived(receiveSize, sendSize);
        if (m_closed)
            return false;
        // A null m_handshakeReply echoes the client's own payload, while an empty but non-null one
        // is sent as a frame without payload.
        if (m_simulator->m_answerHandshake) {
            const QByteArray reply = m_simulator->m_handshakeReply.isNull()
                    ? payload : m_simulator->m_handshakeReply;
            queueFrame(HandshakeFrame, reply);
        }
        return !m_closed;
    }
    if (type != ServiceFrame) {
        drop("frame of an unknown type");
        return false;
    }
    if (!m_handshakeDone) {
        drop("request before the connection message");
        return false;
    }
    // Counts requests not yet answered and goes down when the reply is written or held for
    // joining. A withheld request stays counted, since no reply follows it.
    ++m_unanswered;
    m_simulator->noteRequestsInFlight(m_unanswered);
    QByteArray reply;
    const bool answer = m_simulator->answerRequest(this, payload, &reply);
    if (m_closed)
        return false;
    // The repeat of the previous reply goes out now, after this request came
    // and ahead of its reply.
    writeStaleCopy(payload, answer ? &reply : nullptr);
    if (answer) {
        const quint8 opcode = payload.isEmpty() ? 0 : quint8(payload.at(0));
        // Asked for only when there is a reply, so a withheld request does not use up a fault
        // meant for an answered one. The stale copy is stored after queueFrame and therefore waits
        // for the next request.
        const PellexSimulator::ReplyFault fault = m_simulator->takeReplyFault(opcode);
        queueFrame(ServiceFrame, reply, fault.extraDelay, fault.duplicate);
        if (fault.staleDuplicate)
            m_staleCopy = frameBytes(ServiceFrame, reply);
    }
    return !m_closed;
}

QByteArray PellexSimSession::frameBytes(quint8 type, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(HeaderSize + payload.size());
    frame.append(char(type));
    const quint16 length = quint16(payload.size());
    frame.append(char(length >> 8));
    frame.append(char(length & 0xFF));
    frame.append(payload);
    return frame;
}

bool PellexSimSession::couldPassFor(const QByteArray &stale, const QByteArray &request, const QByteArray *reply)
{
    // Without a reply to compare with, the client waits for one of any length.
    if (!reply || stale.size() == reply->size())
        return true;
    const quint8 opcode = request.isEmpty() ? 0 : quint8(request.at(0));
    switch (opcode) {
    case PellexSimulator::GetControlIdentifierId:
    // The search starts at 1 because byte 0 is the status and may itself be 0. The payload 00 41
    // 42 00 could be an identifier; 00 05 00 00 00 could not, as its first 0 lies before the end.
    case PellexSimulator::GetApplicationIdentifierId: {
        // Any text up to one 0 byte at its end, or a bare result.
        const int end = stale.indexOf('\0', 1);
        return stale.size() == 1 || (stale.at(0) == 0 && (end < 0 || end == stale.size() - 1));
    }
    case PellexSimulator::QuerySupportedFunctionsId:
    case PellexSimulator::ReadArrayId:
        return true; // replies of any length
    case PellexSimulator::ReadBytesId:
        // Chunks have any length; a size query's reply has one.
        return request.size() != 13 || qFromBigEndian<qint32>(request.constData() + 9) != 0;
    default:
        return false;
    }
}

void PellexSimSession::writeStaleCopy(const QByteArray &request, const QByteArray *reply)
{
    if (m_staleCopy.isEmpty())
        return;
    // Taken out of the member first, so the copy is sent once.
    const QByteArray copy = std::exchange(m_staleCopy, QByteArray());
    const bool passes = couldPassFor(copy.mid(HeaderSize), request, reply);
    if (passes)
        m_misled = true;
    m_simulator->noteStaleDuplicate(passes);
    if (m_inMemory) {
        m_output.append(copy);
        return;
    }
    // A frame held for joining is older than this copy and has to go out before it.
    flushJoined();
    writeSegments(copy, StaleCopyPieces);
}

void PellexSimSession::queueFrame(quint8 type, const QByteArray &payload, int extraDelay, bool duplicate)
{
    QByteArray frame = frameBytes(type, payload);
    // A repeated frame travels in the same write, so both copies reach the
    // client in one segment.
    if (duplicate)
        frame.append(QByteArray(frame));
    const bool answer = type == ServiceFrame;

    if (m_inMemory) {
        if (answer)
            --m_unanswered;
        m_output.append(frame);
        return;
    }
    const int delay = m_simulator->m_replyDelay + qMax(0, extraDelay);
    // With no delay a frame may be written directly only if nothing is queued. If A waits 100 ms
    // and B has no delay, B is queued as well and leaves right after A.
    if (delay <= 0 && m_delayed.empty()) {
        writeJoined(frame, answer);
        return;
    }
    // Replies keep their order even when the delay changes between them.
    const quint64 serial = ++m_delaySerial;
    m_delayed.push_back({serial, false, frame, answer});
    QTimer::singleShot(qMax(0, delay), Qt::PreciseTimer, this, [this, serial]() { markDue(serial); });
}

void PellexSimSession::markDue(quint64 serial)
{
    for (DelayedFrame &frame : m_delayed) {
        if (frame.serial == serial) {
            frame.due = true;
            break;
        }
    }
    releaseDelayed();
}

void PellexSimSession::releaseDelayed()
{
    // Only the front may leave, so a later frame that is due waits for the ones ahead of it.
    // Writing can close the session, hence the check on each round.
    while (!m_closed && !m_delayed.empty() && m_delayed.front().due) {
        const DelayedFrame frame = m_delayed.front();
        m_delayed.pop_front();
        writeJoined(frame.bytes, frame.answer);
    }
}

void PellexSimSession::writeJoined(const QByteArray &frame, bool answer)
{
    if (answer)
        --m_unanswered;
    if (!m_simulator->m_joinFrames) {
        // A frame held while joining was still on goes first, so that switching it off does not
        // reorder replies.
        if (!m_joinHeld.isEmpty())
            flushJoined();
        writeOut(frame);
        return;
    }
    // Frames leave in pairs: the first waits for a second, and the timer sends it alone if none
    // comes within the window. Of three quick replies, two go together and the third starts a new
    // wait.
    if (m_joinHeld.isEmpty()) {
        m_joinHeld = frame;
        m_joinTimer.start(qMax(0, m_simulator->m_joinWindow));
        return;
    }
    m_joinHeld.append(frame);
    flushJoined();
}

void PellexSimSession::flushJoined()
{
    m_joinTimer.stop();
    if (m_joinHeld.isEmpty())
        return;
    const QByteArray bytes = m_joinHeld;
    m_joinHeld.clear();
    writeOut(bytes);
}

void PellexSimSession::writeOut(const QByteArray &bytes)
{
    if (m_closed || !m_socket)
        return;
    if (m_simulator->m_splitFrames) {
        // As many pieces as bytes, so each segment holds a single byte.
        writeSegments(bytes, int(bytes.size()));
        return;
    }
    if (!m_segments.empty()) {
        writeSegments(bytes, 1); // keeps its place behind the pending segments
        return;
    }
    m_socket->write(bytes);
    m_socket->flush();
}

void PellexSimSession::writeSegments(const QByteArray &bytes, int pieces)
{
    if (m_closed || !m_socket || bytes.isEmpty())
        return;
    // Rounded up, so there are never more pieces than asked for, though there may be fewer: 10
    // bytes in 3 pieces give 4, 4 and 2, but 4 bytes give 2 and 2.
    const qsizetype step = qMax<qsizetype>(1, (bytes.size() + pieces - 1) / qMax(1, pieces));
    for (qsizetype at = 0; at < bytes.size(); at += step)
        m_segments.push_back(bytes.mid(at, step));
    // An active timer means earlier segments are still pending, and the new ones just follow them.
    // Otherwise the first goes out at once and the timer sends the rest, one per tick.
    if (!m_splitTimer.isActive()) {
        writeNextSegment();
        if (!m_segments.empty())
            m_splitTimer.start();
    }
}

void PellexSimSession::writeNextSegment()
{
    if (m_closed || !m_socket || m_segments.empty()) {
        m_splitTimer.stop();
        return;
    }
    const QByteArray segment = m_segments.front();
    m_segments.pop_front();
    m_socket->write(segment);
    // Flushed each time so that the segment does not sit in the socket's buffer and merge with the
    // next one.
    m_socket->flush();
    if (m_segments.empty())
        m_splitTimer.stop();
}
