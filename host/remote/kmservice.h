#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

// The command codes of a control's application-management (KM) service that
// the host uses: the four it sends, and 0 for "no request".
class KMService : public QObject
{
    Q_OBJECT
public:
    enum Request {
        REQ_None = 0,
        REQ_GetAppDir = 3,
        REQ_Terminate = 18,
        REQ_GetConnectionResponse = 35,
        REQ_GetGuiAppDir = 1000,
    };
    Q_ENUM(Request)
};

// One request: its code and the bytes sent, the code in decimal digits and
// one NUL byte. A default request has code 0 ("no request").
class KMServiceRequest
{
public:
    KMServiceRequest() : KMServiceRequest(KMService::REQ_None) {}
    explicit KMServiceRequest(int command);

    int command = KMService::REQ_None;
    QByteArray payload;

    // The four requests the host sends, built once.
    static const KMServiceRequest &getConnectionResponse();
    static const KMServiceRequest &terminate();
    static const KMServiceRequest &getGuiAppDir();
    static const KMServiceRequest &getAppDir();
};

// One reply: the echoed code, the parsed fields and the error code (0 success,
// -1 missing: a time-out, -2 malformed: a reply too short or unreadable for its
// request; errorString() then says what is wrong).
class KMServiceResponse
{
public:
    enum { Missing = -1, Malformed = -2 };

    int command = 0;
    QMap<QString, QString> data;
    int errorCode = Missing;
    QString errorString;

    bool isSuccess() const { return errorCode == 0; }

    // Reads one whole reply: fields separated by NUL bytes (a final NUL ends
    // the last field), field 0 the echoed code, field 1 the error code, the
    // rest the reply's arguments. requestSent, when given, is the code of the
    // request the reply answers; a malformed reply's errorString names it.
    static KMServiceResponse parse(const QByteArray &message, int requestSent = KMService::REQ_None);

    // True when message holds everything a reply of its code carries and ends
    // with the NUL that closes its last field: nothing more can follow.
    static bool isComplete(const QByteArray &message);

    static QList<QByteArray> fields(const QByteArray &message);
};

// The replies in the byte stream of one KM connection. The wire has no length
// or end mark: a reply ends with the NUL after the last field its code needs
// (KMServiceResponse::isComplete), so bytes that arrive in pieces are kept until
// a reply is whole, and one read that holds several replies gives each one.
// Bytes that never make a whole reply are taken as they stand once the peer
// has gone quiet (takePending), or once they pass maxPending.
class KMReplyReader
{
public:
    static constexpr int maxPending = 64 * 1024;

    // Adds bytes read from the stream; returns the replies now whole, in order.
    QList<QByteArray> append(const QByteArray &bytes);
    // What is left of an unfinished reply; the reader is empty afterwards.
    QByteArray takePending();
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear() { m_pending.clear(); }

    // The length of the first whole reply at the start of bytes; 0 when none.
    static int firstReplyLength(const QByteArray &bytes);

private:
    QByteArray m_pending;
};

Q_DECLARE_METATYPE(KMServiceRequest)
Q_DECLARE_METATYPE(KMServiceResponse)
