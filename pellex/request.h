#ifndef REQUEST_H
#define REQUEST_H

// Internal to the protocol library, in its own namespace: not installed.

#include "qtzarvelpellex_export.h"
#include "qzpellexerror.h"

#include <QObject>
#include <QTimer>

#include <initializer_list>
#include <utility>

class QDataStream;
class QZSidVariable;

namespace QZPellexInternal {

/*
 * One exchange with the control: a request and its reply.
 *
 * Request payload: opcode byte, then the kind's arguments.
 * Reply payload:   result byte (0 success, 254 security lockout, 255
 *                  unsupported, others per kind), then the reply arguments,
 *                  present and read only when the result is 0.
 *
 * The timer runs from serialisation until the reply is decoded; when it
 * expires the kind records the time-out on its subject and requestTimedOut()
 * is emitted. An empty reply counts as a failed reply. Nothing of the request
 * is touched after finished() or requestTimedOut(): a receiver may discard it
 * (with deleteLater, never delete, since it is still emitting).
 */
class QTZARVELPELLEX_TESTS_EXPORT Request : public QObject
{
    Q_OBJECT

public:
    static constexpr int NoResult = -1;
    static constexpr int SuccessfulResult = 0;
    static constexpr int SecurityLockoutResult = 254;
    static constexpr int UnsupportedResult = 255;

    static constexpr quint8 QuerySupportedFunctionsId = 0x01;
    static constexpr quint8 GetValueHandleId = 0x20;
    static constexpr quint8 ReadValueId = 0x23;
    static constexpr quint8 ReadArrayId = 0x24;
    static constexpr quint8 WriteValueId = 0x25;
    static constexpr quint8 ReadMultipleId = 0x28;
    static constexpr quint8 ReadBytesId = 0x2B;
    static constexpr quint8 GetControlIdentifierId = 0x52;
    static constexpr quint8 GetApplicationIdentifierId = 0x54;
    static constexpr quint8 SetSecurityLevelId = 0x60;
    static constexpr quint8 AccountSecurityLoginId = 0x61;
    static constexpr quint8 QueryAccountSecurityLevelId = 0x62;

    // Whether the control offers an opcode.
    enum RequestSupport { NotSupported = 0, Supported = 1, Undetermined = 2 };

    explicit Request(int timeout);
    ~Request() override;

    // Serialises opcode and arguments and starts the timer.
    void WriteRequestTo(QDataStream &stream);
    // Decodes a reply; true when the kind judged the result a success.
    bool ReadReplyFrom(QDataStream &stream);

    virtual quint8 getIdentifier() const = 0;

    int getResultCode() const { return m_resultCode; }
    bool getDidSucceed() const { return m_resultCode == SuccessfulResult; }
    bool getIsSupported() const { return m_resultCode != UnsupportedResult; }
    bool getIsSecurityLockout() const { return m_resultCode == SecurityLockoutResult; }
    QZPellexError getProtocolError() const { return m_protocolError; }
    int getTimeout() const { return m_timeout; }
    // True while ReadReplyFrom() runs (its handlers included), however deeply
    // nested: the request must not be reused before it has returned.
    bool isReadingReply() const { return m_readingReply > 0; }

    // Forgets a variable that goes (or leaves its connection's polling) while
    // the request refers to it; its value is then read past.
    virtual void forgetVariable(QZSidVariable *variable) { Q_UNUSED(variable); }

    // Stops the timer for good: the request will neither time out nor be sent.
    void cancel();
    // Ends the request as its time-out would, at once: the kind records the
    // time-out on its subject and requestTimedOut() is emitted.
    void expire();
    // Ends the request as failed with the given cause and no reply to read
    // (it could not be sent, or its reply cannot be placed): the kind records
    // the failure on its subject as for a failing result, a write ends not
    // confirmed, and finished() is emitted.
    void endWithError(const QZPellexError &cause);

    // Whether a reply payload can be this request's reply, judged by its
    // length. The protocol carries no request tag, so a frame repeated or
    // answering an earlier request is recognised only when its length cannot
    // be that of this request's reply; one of the same length passes. An
    // empty payload passes (it answers nothing and fails as such), and so
    // does any payload of a kind whose reply length is open.
    bool replyFits(const QByteArray &payload) const;
    // Whether a payload has the very length this request's reply must have:
    // false for a kind whose reply length is open, which any payload fits.
    bool replyLengthMatches(const QByteArray &payload) const
    {
        return !payload.isEmpty() && judgesReplyLength() && replyFits(payload);
    }

Q_SIGNALS:
    void finished(Request *request);
    void requestTimedOut(Request *request);

protected Q_SLOTS:
    virtual void handleTimeout();

protected:
    virtual bool interpretResultCode();
    virtual void ReadReplyArguments(QDataStream &stream);
    virtual void WriteRequestArguments(QDataStream &stream);

    // How a kind judges the length of its replies (see replyFits()). A kind
    // that judges expects nothing after a failing result byte, and
    // argumentsFit() tells whether the bytes after a result of 0 are exactly
    // one reply's arguments. By default a kind judges when it was given a
    // fixed size with setReplyArgumentsSize().
    virtual bool judgesReplyLength() const;
    virtual bool argumentsFit(const char *data, qsizetype size) const;
    void setReplyArgumentsSize(int bytes) { m_replyArgumentsSize = bytes; }

    using ResultMap = std::initializer_list<std::pair<int, QZPellexError::ErrorCode>>;
    // Sets m_protocolError from the result code: 0 (with a complete reply)
    // is success, a listed result maps to its code, anything else (an empty
    // reply included) to "Request result not known". Returns the success.
    bool applyResultMap(ResultMap map);
    // Marks the reply arguments as cut short: the request then fails.
    void setReplyTruncated() { m_replyTruncated = true; }
    bool isReplyTruncated() const { return m_replyTruncated; }

    int m_resultCode = NoResult;
    int m_timeout;
    QTimer m_timer;
    QZPellexError m_protocolError;

private:
    bool m_replyTruncated = false;
    // Set while endWithError() has the kind record its failure.
    bool m_endedWithError = false;
    int m_readingReply = 0;
    int m_replyArgumentsSize = -1; // -1: open
};

} // namespace QZPellexInternal

#endif // REQUEST_H
