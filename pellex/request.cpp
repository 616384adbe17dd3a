/*
 * Runs one exchange in fixed steps whose details the derived kinds fill in. Writing sends opcode
 * and arguments and starts the timer; the exchange then ends by a reply, an error or a time-out,
 * or silently by cancel(). A reply and an error both pass through interpretResultCode() and then
 * finished(), while a time-out emits requestTimedOut() instead. replyFits() judges a raw payload
 * without decoding it or changing the request.
 */
#include "request.h"

#include <QCoreApplication>
#include <QDataStream>

namespace QZPellexInternal {

Request::Request(int timeout)
    : QObject(nullptr)
    , m_timeout(timeout)
{
    m_timer.setSingleShot(true);
    // A time-out is a promise in milliseconds: a coarse timer may fire up to
    // 5% early and give up on a reply that is still in time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Request::handleTimeout);
}

Request::~Request() = default;

void Request::WriteRequestTo(QDataStream &stream)
{
    stream << quint8(getIdentifier());
    WriteRequestArguments(stream);
    m_timer.start(m_timeout);
}

namespace {

// Counts a request as reading its reply while its handlers run.
struct Reading {
    int &depth;
    explicit Reading(int &d) : depth(d) { ++depth; }
    ~Reading() { --depth; }
};

} // namespace

bool Request::ReadReplyFrom(QDataStream &stream)
{
    // Lives until the function returns, so isReadingReply() still holds while directly connected
    // receivers of finished() run.
    Reading reading(m_readingReply);
    m_timer.stop();
    m_replyTruncated = false;
    quint8 result = 0;
    if (stream.readRawData(reinterpret_cast<char *>(&result), 1) != 1) {
        // An empty reply answers nothing: the request failed.
        m_resultCode = NoResult;
    } else {
        m_resultCode = result;
        if (m_resultCode == SuccessfulResult) {
            ReadReplyArguments(stream);
            // Catches a kind that reads past the end without calling setReplyTruncated() itself.
            if (stream.status() == QDataStream::ReadPastEnd)
                m_replyTruncated = true;
        }
    }
    const bool ok = interpretResultCode();
    Q_EMIT finished(this);
    return ok;
}

void Request::cancel()
{
    m_timer.stop();
}

void Request::expire()
{
    // Stopped first, so the timer cannot report a second time-out for the same sending.
    m_timer.stop();
    handleTimeout();
}

void Request::endWithError(const QZPellexError &cause)
{
    Reading reading(m_readingReply);
    m_timer.stop();
    m_resultCode = NoResult;
    m_replyTruncated = false;
    m_protocolError = cause;
    // With the flag set, applyResultMap() returns false at once and leaves the cause untouched,
    // while the kind still records the failure on its subject. It is lowered before finished(), so
    // that a later reply is judged by its own result.
    m_endedWithError = true;
    interpretResultCode();
    m_endedWithError = false;
    Q_EMIT finished(this);
}

bool Request::replyFits(const QByteArray &payload) const
{
    if (payload.isEmpty() || !judgesReplyLength())
        return true;
    // For a kind with a fixed argument size of 0, the payloads 00 and 01 fit, while 00 05 and 01
    // 00 do not.
    if (quint8(payload.at(0)) != SuccessfulResult)
        return payload.size() == 1;
    return argumentsFit(payload.constData() + 1, payload.size() - 1);
}

bool Request::judgesReplyLength() const
{
    return m_replyArgumentsSize >= 0;
}

bool Request::argumentsFit(const char *, qsizetype size) const
{
    return m_replyArgumentsSize < 0 || size == m_replyArgumentsSize;
}

void Request::handleTimeout()
{
    Q_EMIT requestTimedOut(this);
}

bool Request::interpretResultCode()
{
    return applyResultMap({});
}

void Request::ReadReplyArguments(QDataStream &)
{
}

void Request::WriteRequestArguments(QDataStream &)
{
}

bool Request::applyResultMap(ResultMap map)
{
    if (m_endedWithError)
        return false; // m_protocolError holds the cause
    if (m_resultCode == SuccessfulResult && !m_replyTruncated) {
        m_protocolError = QZPellexError();
        return true;
    }
    if (m_resultCode == SuccessfulResult) {
        m_protocolError = QZPellexError(QZPellexError::ResultNotKnown,
                                        QCoreApplication::translate("Request", "Reply too short"),
                                        QStringLiteral(""));
        return false;
    }
    if (m_resultCode == NoResult) {
        m_protocolError = QZPellexError(QZPellexError::ResultNotKnown,
                                        QCoreApplication::translate("Request", "Empty reply"),
                                        QStringLiteral(""));
        return false;
    }
    QZPellexError::ErrorCode code = QZPellexError::ResultNotKnown;
    // With the map of ReadValue, result 1 gives UnrecognizedHandle, while an unlisted 7 keeps
    // ResultNotKnown.
    for (const auto &entry : map) {
        if (entry.first == m_resultCode) {
            code = entry.second;
            break;
        }
    }
    m_protocolError = QZPellexError(code, QStringLiteral(""));
    return false;
}

} // namespace QZPellexInternal
