#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

// The command codes of a control's application-management (KM) service. The
// host sends four of them; the others are commands of the service that the
// host never uses and keep neutral names.
class KMService : public QObject
{
    Q_OBJECT
public:
    enum Request {
        REQ_None = 0,
        REQ_Command1 = 1,
        REQ_Command2 = 2,
        REQ_GetAppDir = 3,
        REQ_Command4 = 4,
        REQ_Command5 = 5,
        REQ_Command6 = 6,
        REQ_Command7 = 7,
        REQ_Command8 = 8,
        REQ_Command9 = 9,
        REQ_Command10 = 10,
        REQ_Command11 = 11,
        REQ_Command12 = 12,
        REQ_Command13 = 13,
        REQ_Command14 = 14,
        REQ_Command15 = 15,
        REQ_Command16 = 16,
        REQ_Command17 = 17,
        REQ_Terminate = 18,
        REQ_Command19 = 19,
        REQ_Command20 = 20,
        REQ_Command21 = 21,
        REQ_Command22 = 22,
        REQ_Command23 = 23,
        REQ_Command24 = 24,
        REQ_Command25 = 25,
        REQ_Command26 = 26,
        REQ_Command27 = 27,
        REQ_Command28 = 28,
        REQ_Command29 = 29,
        REQ_Command30 = 30,
        REQ_Command31 = 31,
        REQ_Command32 = 32,
        REQ_Command33 = 33,
        REQ_Command34 = 34,
        REQ_GetConnectionResponse = 35,
        REQ_Command36 = 36,
        REQ_Command37 = 37,
        REQ_Command38 = 38,
        REQ_Command39 = 39,
        REQ_Command40 = 40,
        REQ_Command41 = 41,
        REQ_Command42 = 42,
        REQ_Command43 = 43,
        REQ_Command44 = 44,
        REQ_Command45 = 45,
        REQ_Command46 = 46,
        REQ_Command47 = 47,
        REQ_Command48 = 48,
        REQ_Command49 = 49,
        REQ_Command50 = 50,
        REQ_Command51 = 51,
        REQ_Command52 = 52,
        REQ_Command53 = 53,
        REQ_Command54 = 54,
        REQ_Command55 = 55,
        REQ_Command56 = 56,
        REQ_Command57 = 57,
        REQ_Command58 = 58,
        REQ_Command59 = 59,
        REQ_Command60 = 60,
        REQ_Command61 = 61,
        REQ_Command62 = 62,
        REQ_Command63 = 63,
        REQ_Command64 = 64,
        REQ_Command65 = 65,
        REQ_Command66 = 66,
        REQ_Command67 = 67,
        REQ_Command68 = 68,
        REQ_Command69 = 69,
        REQ_Command70 = 70,
        REQ_GetGuiAppDir = 1000,
        REQ_GuiCommand1001 = 1001,
        REQ_GuiCommand1002 = 1002,
        REQ_GuiCommand1003 = 1003,
        REQ_GuiCommand1004 = 1004,
        REQ_GuiCommand1005 = 1005,
        REQ_GuiCommand1006 = 1006,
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
    // rest the reply's arguments.
    static KMServiceResponse parse(const QByteArray &message);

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
