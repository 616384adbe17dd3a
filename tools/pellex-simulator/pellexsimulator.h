#ifndef PELLEXSIMULATOR_H
#define PELLEXSIMULATOR_H

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTcpServer;
class PellexSimSession;

/*
 * PellexSimulator: the control's side of the Pellex protocol over TCP, for tests.
 *
 * It listens on a TCP port, answers the link handshake, and answers every request
 * of the protocol from a table of values it holds. It is written from the wire
 * layouts alone and shares no code with the client library, so that it can catch
 * the client's mistakes. Everything runs on the thread that owns the object.
 *
 * Wire summary (all integers big-endian):
 *  - Frame: type byte (0 link handshake, 1 request/reply), 16-bit payload length,
 *    payload. The client opens with 00 00 04 RR RR SS SS (its receive and send
 *    buffer sizes); the simulator answers with a type-0 frame whose payload is
 *    handshakeReplyPayload() (by default the four size bytes echoed back).
 *  - Request payload: opcode byte, arguments. Reply payload: result byte, then the
 *    reply arguments only when the result is 0.
 *  - Opcodes answered (see Opcode): QuerySupportedFunctions, GetValueHandle,
 *    ReadValue, ReadArray (event list), WriteValue, ReadMultiple, ReadBytes,
 *    GetControlIdentifier, GetApplicationIdentifier, SetSecurityLevel,
 *    AccountSecurityLogin, QueryAccountSecurityLevel. Any other opcode gets 255.
 *  - A request whose arguments are cut short or carry trailing bytes is answered
 *    with MalformedRequestResult (253, a code the client knows no meaning for) and
 *    reported through malformedRequest(). A frame of an unknown type, a request
 *    before the handshake, or a connection message whose payload is not 4 bytes
 *    drops the connection. A repeated connection message is answered again and
 *    sets the session's level back to 0.
 *  - Results besides 0: GetValueHandle 1 unknown name; ReadValue 1 unknown
 *    handle, 254 read-locked; ReadArray 1 unknown list, 2 when the 16-bit field
 *    is not 0 or the count differs from the list's number of events, 254 locked;
 *    WriteValue 1 unknown handle, 5 wrong type code, 6 read-only (only with
 *    setEnforceAccess), 254 write-locked; ReadMultiple per handle 1 or 254 as
 *    ReadValue; ReadBytes 1 not a byte value, 2 offset outside 0..size;
 *    SetSecurityLevel 1 refused; AccountSecurityLogin and
 *    QueryAccountSecurityLevel 1 bad credentials, 2 expired account.
 *
 * Values. Each variable has a handle, a one-byte wire type code and a raw value:
 * the exact bytes a ReadValue reply carries after the result byte (for a string,
 * its Latin-1 bytes and a terminating 0). Value sizes by type code: 0x01 boolean
 * (4 bytes unless the initial value says otherwise), 0x02/0x82 1 byte, 0x03/0x83
 * 2 bytes, 0x04/0x84 4 bytes, 0x20 4 bytes, 0x21 8 bytes, 0x40 8 bytes (seconds,
 * microseconds), 0x50 string up to and including its 0 byte; any other code takes
 * the size of its initial value. A WriteValue must carry the variable's type code
 * (else result 5, "Type mismatch") and exactly one value of its layout; it stores
 * the bytes and emits valueWritten(). Items learnt from a definition's function
 * invoke data items and event command handles accept any integer-family code of
 * the right size, since the client's readers may type them differently.
 *
 * Interface definition. setInterfaceDefinition() gives the bytes served as the
 * value named "__SID" (handle sidHandle(), data type sidDataType(), default 1)
 * through ReadBytes: a length of 0 asks for size and data type, any other length
 * for the bytes from the offset, at most sidChunkSize() per reply (and at most the
 * length when it is positive). The bytes are served as given (the client expects a
 * zlib or gzip stream; zlibCompress() makes one from plain XML).
 * loadDefinitionXml() learns variables, event lists and the application
 * identifier from a plain definition XML with the simulator's own reader.
 *
 * Security. Each client session has its own level, 0 after the handshake. A
 * variable whose read (write) level is above the session's level answers 254.
 * SetSecurityLevel carries the level and a 32-bit password code: starting from 0,
 * for each character code = code * multiplier + (signed 8-bit Latin-1 value of the
 * character), wrapping at 32 bits; an empty password gives 0. The multiplier is a
 * setting, default DefaultAuthenticationMultiplier (31). A level is accepted when
 * the code matches the password set with setLevelPassword(); level 0 without a
 * password set accepts the code 0 (the client's logout); other levels without a
 * password are refused. AccountSecurityLogin checks addAccount() entries (result 1
 * unknown user or wrong password, 2 expired) and on success sets the session's
 * level to the account's; QueryAccountSecurityLevel answers the session's level,
 * or, with credentials, the account's. Passwords are never logged.
 *
 * Event lists. An event list (from an EventStatus item, or addEventList()) has a
 * list handle, a state handle (a signed 32-bit variable the client polls) and the
 * number of events of its definition. setActiveEvents() sets the entries the next
 * ReadArray reply carries (16-bit identifier, then the attribute bytes given) and
 * adds 1 to the state value, so a polling client notices the change.
 *
 * Faults a test can script: reply delay, withholding replies (all, or of one
 * opcode), splitting every frame into single-byte segments, joining frames into
 * one segment, a forced result code per opcode, a forced per-handle status in
 * ReadMultiple/ReadValue, changing the identifiers at any time, dropping all
 * connections now or after N more requests, the "__SID" chunk size and data type,
 * withdrawing ReadMultiple from the supported functions, a silent handshake,
 * duplicated replies (both copies in one segment), stale duplicates (a copy that
 * reaches the client after its next request, see setStaleDuplicates) and late
 * replies of one opcode (held past the client's time-out). maxRequestsInFlight() tells whether a client
 * ever had more than one request unanswered.
 * Joining: a client sends one request at a time, so a reply has no partner frame
 * unless requests were pipelined; a lone frame is written after joinWindow() ms.
 *
 * Typical use in a test (in-process, on a free port):
 *
 *     PellexSimulator sim;
 *     sim.loadDefinitionXml(xml);                      // variables, event lists, application id
 *     sim.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
 *     sim.addVariable("Extra", 0x1234, 0x03, PellexSimulator::encodeInteger(-2, 2));
 *     sim.setLevelPassword(3, "secret");
 *     QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
 *     QSignalSpy written(&sim, &PellexSimulator::valueWritten);
 *     // ... point the client at 127.0.0.1:sim.serverPort() ...
 *
 * The program pellex-simulator wraps it for use by hand or as a child process:
 *     pellex-simulator --port N --sid FILE [--host 127.0.0.1] [--control-id X]
 *         [--application-id Y] [--level-password LEVEL:PASSWORD]...
 *         [--account USER:PASSWORD:LEVEL]... [--chunk-size N] [--no-read-multiple]
 *         [--vary NAME]... [--event LIST:ID[,ID...]]... [--event-time] [--vary-events] [--verbose]
 * and prints one line "Pellex simulator listening on HOST:PORT (...)" on stdout
 * once it listens (with --port 0 the port is a free one).
 */
class PellexSimulator : public QObject
{
    Q_OBJECT

public:
    enum Opcode : quint8 {
        QuerySupportedFunctionsId = 0x01,
        GetValueHandleId = 0x20,
        ReadValueId = 0x23,
        ReadArrayId = 0x24,
        WriteValueId = 0x25,
        ReadMultipleId = 0x28,
        ReadBytesId = 0x2B,
        GetControlIdentifierId = 0x52,
        GetApplicationIdentifierId = 0x54,
        SetSecurityLevelId = 0x60,
        AccountSecurityLoginId = 0x61,
        QueryAccountSecurityLevelId = 0x62,
    };
    Q_ENUM(Opcode)

    static constexpr qint32 DefaultAuthenticationMultiplier = 31;
    static constexpr quint32 DefaultSidHandle = 0x7FFF0001u;
    static constexpr int DefaultSidChunkSize = 1000;
    static constexpr int MaxChunkSize = 65534; // one result byte + chunk fits a frame
    // WriteValue result 2: the value is out of the variable's range (a string
    // longer than its maximum size).
    static constexpr quint8 ValueOutOfRangeResult = 2;
    static constexpr quint8 MalformedRequestResult = 253;
    static constexpr quint8 SecurityLockoutResult = 254;
    static constexpr quint8 UnsupportedResult = 255;

    // One entry of an event-list reply: the identifier and the bytes of the
    // entry's non-constant attribute values, already in wire layout.
    struct ActiveEvent {
        qint16 identifier = 0;
        QByteArray attributeValues;
    };

    explicit PellexSimulator(QObject *parent = nullptr);
    ~PellexSimulator() override;

    // --- Listening -------------------------------------------------------
    // Port 0 picks a free port; serverPort() tells which.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close(); // stops listening and drops every client
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    QString errorString() const;
    int clientCount() const;

    // --- Identifiers (may change at any time; the next reply uses them) ---
    void setControlIdentifier(const QString &identifier);
    QString controlIdentifier() const;
    // An explicit application identifier wins over the one a definition names.
    void setApplicationIdentifier(const QString &identifier);
    QString applicationIdentifier() const;

    // --- Interface definition --------------------------------------------
    // Learns the items of a plain definition XML; returns false with a message
    // in *errorMessage when the XML is malformed (items read so far are kept).
    bool loadDefinitionXml(const QByteArray &xml, QString *errorMessage = nullptr);
    void setInterfaceDefinition(const QByteArray &servedBytes);
    QByteArray interfaceDefinition() const;
    bool hasInterfaceDefinition() const;
    void clearInterfaceDefinition(); // "__SID" becomes unknown
    void setSidHandle(quint32 handle);
    quint32 sidHandle() const;
    void setSidDataType(qint32 dataType);
    qint32 sidDataType() const;
    void setSidChunkSize(int bytes); // clamped to 1..MaxChunkSize
    int sidChunkSize() const;
    // A zlib stream (RFC 1950) of the given bytes, as a control stores its definition.
    static QByteArray zlibCompress(const QByteArray &plain);
    // Inflates a zlib stream (not gzip); empty on failure.
    static QByteArray zlibUncompress(const QByteArray &stream);

    // --- Variables ---------------------------------------------------------
    // False when the handle is 0 or taken, or the initial value does not fit the
    // type code's layout. An empty initial value means zero (an empty string).
    bool addVariable(const QString &name, quint32 handle, quint8 typeCode,
                     const QByteArray &initialValue = QByteArray());
    bool removeVariable(quint32 handle);
    bool hasVariable(quint32 handle) const;
    quint32 handleOf(const QString &name) const; // 0 when unknown
    QString nameOf(quint32 handle) const;
    quint8 typeCodeOf(quint32 handle) const;
    QList<quint32> handles() const;
    // Raw value in wire layout; setValue refuses bytes of the wrong layout.
    QByteArray value(quint32 handle) const;
    bool setValue(quint32 handle, const QByteArray &raw);
    void setVariableSecurity(quint32 handle, int readLevel, int writeLevel);
    // Answer reads of this handle with the given status (ReadValue result and
    // ReadMultiple per-variable status) instead of the value; -1 clears.
    void setReadStatus(quint32 handle, int status);
    // Answer writes of this handle with the given result instead of storing; -1 clears.
    void setWriteResult(quint32 handle, int result);
    // The most bytes a string variable holds, its terminating 0 byte counted
    // (0: no limit; a definition's String gives its MaximumSize, or 12). A
    // longer write is refused with result 2, as a control refuses it. Values
    // set with setValue are not checked: a test may give a control a value
    // its definition does not allow.
    bool setStringMaximumSize(quint32 handle, int bytes);
    int stringMaximumSize(quint32 handle) const;
    // When set, writes to ReadOnly or HiddenRead items answer 6. Off by default.
    void setEnforceAccess(bool enforce);
    // Other named byte values served through ReadBytes (as "__SID" is).
    bool addByteValue(const QString &name, quint32 handle, const QByteArray &bytes, qint32 dataType = 1);

    // --- Security ----------------------------------------------------------
    void setLevelPassword(int level, const QString &password);
    void clearLevelPasswords();
    void addAccount(const QString &user, const QString &password, int level, bool expired = false);
    void setAuthenticationMultiplier(qint32 multiplier);
    qint32 authenticationMultiplier() const;
    static qint32 passwordCode(const QString &password,
                               qint32 multiplier = DefaultAuthenticationMultiplier);
    // Level of the most recently connected client still open; -1 without one.
    int clientSecurityLevel() const;

    // --- Event lists -------------------------------------------------------
    bool addEventList(const QString &name, quint32 listHandle, quint32 stateHandle,
                      int numberOfEvents, int readLevel = 0);
    void setActiveEvents(quint32 listHandle, const QList<ActiveEvent> &events);
    QList<ActiveEvent> activeEvents(quint32 listHandle) const;
    quint32 eventListHandleOf(const QString &name) const; // 0 when unknown
    quint32 eventStateHandleOf(quint32 listHandle) const;

    // --- Faults ------------------------------------------------------------
    void setReplyDelay(int ms);
    int replyDelay() const;
    void setWithholdReplies(bool withhold); // requests are counted, never answered
    void setWithholdOpcode(quint8 opcode, bool withhold);
    void setSplitFrames(bool split);        // every frame byte by byte
    void setJoinFrames(bool join);          // frames written in pairs, see joinWindow
    void setJoinWindow(int ms);             // how long a lone frame waits for a partner (20)
    // Answer requests of this opcode with just this result byte: the next `times`
    // of them, or all of them while times is -1. A result of -1 clears.
    void setResultOverride(quint8 opcode, int result, int times = -1);
    void clearResultOverrides();
    void dropConnections();                 // closes every client now
    // The next n requests are answered; the one after them drops every client
    // unanswered (n = 0: the very next request). -1 turns it off.
    void dropAfterRequests(int n);
    void setReadMultipleSupported(bool supported);
    bool readMultipleSupported() const;
    // The list QuerySupportedFunctions answers (ReadMultiple is removed from it
    // while readMultipleSupported() is false). Opcodes not listed answer 255.
    void setSupportedFunctions(const QList<quint8> &opcodes);
    QList<quint8> supportedFunctions() const;
    // The next `times` replies (-1: every reply) are written twice, back to back
    // in one segment, as a link that repeats a frame would deliver them.
    void setDuplicateReplies(int times);
    // The next `times` replies (-1: every reply) are repeated late: the copy is
    // held until the client's next request has arrived and is then written,
    // split over several segments, ahead of that request's reply. The client
    // cannot tell it from a reply by when it comes, only by its length.
    void setStaleDuplicates(int times);
    // Every reply to a request of this opcode whose arguments begin with this
    // handle (a ReadMultiple batch that starts with it, a ReadValue of it)
    // loses its last `bytes` bytes (the result byte stays), as a control that
    // always cuts one answer short. 0 bytes clears.
    void setCutReplies(quint8 opcode, quint32 firstHandle, int bytes);
    // The next `times` replies of this opcode (-1: all of them) are held for
    // delayMs more before they are written, so that a client with a shorter
    // time-out gives up on them first; replies behind them keep their order.
    // A delay of 0 or less clears.
    void setLateReply(quint8 opcode, int delayMs, int times = 1);
    void setAnswerHandshake(bool answer);   // false: a silent peer
    void setHandshakeReplyPayload(const QByteArray &payload); // null: echo the sizes
    QByteArray handshakeReplyPayload() const;

    // --- Value layouts, for building values and event entries in tests ---
    static QByteArray encodeInteger(qint64 value, int size); // low `size` bytes, big-endian
    static QByteArray encodeFloat(float value);              // 4 bytes IEEE 754
    static QByteArray encodeDouble(double value);            // 8 bytes IEEE 754
    static QByteArray encodeTime(quint32 seconds, quint32 microseconds);
    static QByteArray encodeString(const QString &text);     // Latin-1 bytes and a 0 byte
    // Value size for a type code: -1 for a string, 0 when the code has no fixed size.
    static int valueSizeOf(quint8 typeCode);

    // --- Socket-free use (fuzzing, quick checks) -----------------------------
    // Hands bytes to one in-memory client session, as if that client had sent
    // them, and returns the bytes the simulator answered (whole frames, with no
    // delay, join or split). The session keeps its handshake and level between
    // calls until it is dropped (then the next call starts a new one) or
    // resetMemoryClient() is called. It does not count as a connected client.
    QByteArray feedMemoryClient(const QByteArray &clientBytes);
    bool memoryClientOpen() const;
    void resetMemoryClient();

    // --- Statistics ---------------------------------------------------------
    int requestCount(quint8 opcode) const;
    int totalRequestCount() const;
    // The most requests one client had sent and not yet been answered at once
    // (a reply counts from when it is handed to the socket). A client that
    // keeps to one request at a time never brings it above 1.
    int maxRequestsInFlight() const;
    void resetRequestCounts(); // also resets maxRequestsInFlight()
    // Stale duplicates written so far, and how many of them a client could not
    // tell from the reply it awaited: exactly as long as that reply, or shaped
    // as a reply of open length (an identifier text up to one 0 byte at its
    // end, a function list, an event list, a chunk of bytes); when the awaited
    // request is withheld, every one counts.
    int staleDuplicatesSent() const;
    int sameLengthStaleDuplicates() const;
    // Whether a client connection is open that was sent such an undetectable
    // stale duplicate: from then on that client may take each reply for the
    // next request's, for as long as the lengths agree.
    bool hasMisledClient() const;

Q_SIGNALS:
    void clientConnected();
    void clientDisconnected();
    void handshakeReceived(quint16 receiveBufferSize, quint16 sendBufferSize);
    void requestReceived(quint8 opcode, const QByteArray &arguments);
    void valueWritten(quint32 handle, const QByteArray &value);
    void levelLoginAttempted(int level, bool accepted);
    void accountLoginAttempted(const QString &user, bool accepted);
    void malformedRequest(quint8 opcode, const QString &reason);

private:
    friend class PellexSimSession;

    struct Variable {
        QString name;
        quint32 handle = 0;
        quint8 typeCode = 0;
        int valueSize = 0; // -1: string
        int maxSize = 0;   // a string's most bytes, its 0 byte counted; 0: none
        QByteArray value;
        int readLevel = 0;
        int writeLevel = 0;
        int access = 0; // a PellexSimWire::Access
        bool lenientType = false;
        int readStatus = -1;
        int writeResult = -1;
    };
    struct ByteValue {
        QString name;
        quint32 handle = 0;
        QByteArray bytes;
        qint32 dataType = 1;
    };
    struct EventList {
        QString name;
        quint32 listHandle = 0;
        quint32 stateHandle = 0;
        int numberOfEvents = 0;
        int readLevel = 0;
        QList<ActiveEvent> active;
    };
    struct Account {
        QString user;
        QString password;
        int level = 0;
        bool expired = false;
    };

    // What happens to one reply on its way out (see the fault setters).
    struct ReplyFault {
        int extraDelay = 0;
        bool duplicate = false;
        bool staleDuplicate = false;
    };

    void onNewConnection();
    ReplyFault takeReplyFault(quint8 opcode);
    void noteRequestsInFlight(int count);
    void noteStaleDuplicate(bool sameLength);
    void sessionClosed(PellexSimSession *session);
    // Builds the reply payload of one request; false: withheld (no reply).
    bool answerRequest(PellexSimSession *session, const QByteArray &request, QByteArray *reply);
    bool addVariableRecord(Variable variable);
    void bumpEventState(quint32 stateHandle);
    // A variable's answer to a read: its status byte, then its value on 0.
    QByteArray readEntry(PellexSimSession *session, quint32 handle) const;

    // Request handlers; each returns the reply payload.
    QByteArray replySupportedFunctions() const;
    QByteArray replyGetValueHandle(const QByteArray &args);
    QByteArray replyReadValue(PellexSimSession *session, const QByteArray &args);
    QByteArray replyReadArray(PellexSimSession *session, const QByteArray &args);
    QByteArray replyWriteValue(PellexSimSession *session, const QByteArray &args);
    QByteArray replyReadMultiple(PellexSimSession *session, const QByteArray &args);
    QByteArray replyReadBytes(const QByteArray &args);
    QByteArray replyIdentifier(quint8 opcode, const QString &identifier, const QByteArray &args);
    QByteArray replySetSecurityLevel(PellexSimSession *session, const QByteArray &args);
    QByteArray replyAccountLogin(PellexSimSession *session, const QByteArray &args);
    QByteArray replyQueryAccountLevel(PellexSimSession *session, const QByteArray &args);
    QByteArray malformed(quint8 opcode, const QString &reason);
    const ByteValue *byteValue(quint32 handle) const;

    QTcpServer *m_server = nullptr;
    QList<QPointer<PellexSimSession>> m_sessions;
    std::unique_ptr<PellexSimSession> m_memorySession;

    QString m_controlId = QStringLiteral("PellexSimulator");
    QString m_applicationId;
    QString m_definitionApplicationId;
    bool m_applicationIdSet = false;

    QMap<quint32, Variable> m_variables;
    QMap<quint32, EventList> m_eventLists;
    QList<ByteValue> m_byteValues;
    QByteArray m_sidBytes;
    bool m_hasSid = false;
    quint32 m_sidHandle = DefaultSidHandle;
    qint32 m_sidDataType = 1;
    int m_sidChunkSize = DefaultSidChunkSize;

    QMap<int, QString> m_levelPasswords;
    QList<Account> m_accounts;
    qint32 m_multiplier = DefaultAuthenticationMultiplier;
    bool m_enforceAccess = false;

    int m_replyDelay = 0;
    bool m_withholdAll = false;
    QList<quint8> m_withheldOpcodes;
    bool m_splitFrames = false;
    bool m_joinFrames = false;
    int m_joinWindow = 20;
    QHash<quint8, QPair<int, int>> m_resultOverrides; // result, remaining (-1: always)
    int m_dropCountdown = -1;
    bool m_readMultipleSupported = true;
    QList<quint8> m_supportedFunctions;
    bool m_answerHandshake = true;
    QByteArray m_handshakeReply;

    int m_duplicateReplies = 0;                 // -1: always
    int m_staleDuplicates = 0;                  // -1: always
    quint8 m_cutOpcode = 0;
    quint32 m_cutHandle = 0;
    int m_cutBytes = 0;
    QHash<quint8, QPair<int, int>> m_lateReplies; // delay, remaining (-1: always)

    QHash<quint8, int> m_requestCounts;
    int m_totalRequests = 0;
    int m_maxRequestsInFlight = 0;
    int m_staleDuplicatesSent = 0;
    int m_sameLengthStaleDuplicates = 0;
};

#endif // PELLEXSIMULATOR_H
