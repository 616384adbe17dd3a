/*
 * Answers one client request at a time: the first byte selects a handler, the rest are its
 * arguments, and the reply begins with a result byte that is 0 on success. answerRequest counts
 * and announces the request, applies the configured faults (drop, withhold, forced result) and
 * then dispatches. Handlers take their arguments apart with ArgumentReader and turn short or
 * left-over input into a malformed result. Variables, event lists, passwords and accounts belong
 * to the simulator and are shared by its sessions, while the security level the handlers compare
 * against belongs to the session.
 */
#include "pellexsimulator.h"

#include "pellexsimlogging_p.h"
#include "pellexsimsession_p.h"
#include "pellexsimwire.h"

#include <QtEndian>

// Answering requests: each request payload is checked against its layout
// and answered from the simulator's state (pellexsimulator.cpp).

namespace {

// The frame header has a 16-bit length, so a longer reply cannot be framed: 65536 bytes would be
// announced as 0. answerRequest enforces this limit before the session builds the frame.
constexpr int MaxFramePayload = 0xFFFF;

// Bounds-checked big-endian reading of request arguments.
class ArgumentReader
{
public:
    // Keeps a reference, not a copy, so the array has to outlive the reader. The fixed-size reads
    // check the remaining length first and leave position and output untouched on failure, which
    // lets callers chain them with && and stop at the first short field.
    explicit ArgumentReader(const QByteArray &data) : m_data(data) {}

    bool u8(quint8 *value)
    {
        if (remaining() < 1)
            return false;
        *value = quint8(m_data.at(m_pos++));
        return true;
    }
    bool u16(quint16 *value)
    {
        if (remaining() < 2)
            return false;
        *value = qFromBigEndian<quint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *value)
    {
        if (remaining() < 4)
            return false;
        *value = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // Reinterprets the 32 bits as two's complement, so FF FF FF FF reads as -1. replyReadBytes
    // relies on this to tell a negative length from a byte count.
    bool i32(qint32 *value)
    {
        quint32 raw = 0;
        if (!u32(&raw))
            return false;
        *value = qint32(raw);
        return true;
    }
    // Bytes up to a 0 byte, which is consumed; false without one.
    bool zeroTerminated(QByteArray *value)
    {
        const int end = m_data.indexOf('\0', m_pos);
        if (end < 0)
            return false;
        *value = m_data.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // A 32-bit length (0xFFFFFFFF: empty) followed by that many bytes.
    bool lengthPrefixed(QByteArray *value)
    {
        quint32 length = 0;
        if (!u32(&length))
            return false;
        // Has to be tested before the bounds check, which would otherwise reject the marker as a
        // length far beyond the remaining bytes.
        if (length == 0xFFFFFFFFu) {
            value->clear();
            return true;
        }
        // Compared as unsigned, before any cast: once length is known to fit in the remaining
        // bytes, the int conversions below cannot turn negative. On failure the four length bytes
        // stay consumed, so the caller has to give up on the whole request.
        if (length > quint32(remaining()))
            return false;
        *value = m_data.mid(m_pos, int(length));
        m_pos += int(length);
        return true;
    }
    // Takes whatever is left, possibly nothing, and leaves the reader at its end. The caller has
    // to judge the size, as replyWriteValue does once it knows the variable.
    QByteArray rest()
    {
        const QByteArray r = m_data.mid(m_pos);
        m_pos = m_data.size();
        return r;
    }
    int remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return remaining() == 0; }

private:
    const QByteArray &m_data;
    int m_pos = 0;
};

void appendU32(QByteArray *out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out->append(bytes, 4);
}

QByteArray result(quint8 code)
{
    return QByteArray(1, char(code));
}

// The type codes that may stand in for one another when a variable has lenientType set;
// replyWriteValue asks this of both the sent and the declared code.
bool isIntegerFamily(quint8 typeCode)
{
    switch (typeCode) {
    case PellexSimWire::Boolean:
    case PellexSimWire::Unsigned8: case PellexSimWire::Signed16: case PellexSimWire::Signed32:
    case PellexSimWire::Signed8: case PellexSimWire::Unsigned16: case PellexSimWire::Unsigned32:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- Requests ---------------------------------------------------------------

QByteArray PellexSimulator::malformed(quint8 opcode, const QString &reason)
{
    qCWarning(lcPellexSim).noquote() << QStringLiteral("malformed request 0x%1: %2")
                                        .arg(opcode, 2, 16, QLatin1Char('0')).arg(reason);
    Q_EMIT malformedRequest(opcode, reason);
    // The one-byte result is itself the reply, so a handler can return this call directly after a
    // failed parse.
    return result(MalformedRequestResult);
}

// Returns true when *reply is to be sent, false when the client gets no answer because the request
// is withheld or the session has closed. An empty request has no opcode, so it is answered as
// malformed before the counters and fault settings are touched.
bool PellexSimulator::answerRequest(PellexSimSession *session, const QByteArray &request, QByteArray *reply)
{
    if (request.isEmpty()) {
        *reply = malformed(0, QStringLiteral("empty request"));
        return true;
    }
    const quint8 opcode = quint8(request.at(0));
    const QByteArray args = request.mid(1);
    m_requestCounts[opcode] += 1;
    ++m_totalRequests;
    Q_EMIT requestReceived(opcode, args);
    // A slot connected to requestReceived may have closed this session; nothing more may be
    // answered then, and the countdown below stays unspent.
    if (session->isClosed())
        return false;

    // The countdown holds how many requests still get through before the drop; a negative value
    // means it is off. With 2, the first two requests lower it to 1 and 0, and the third drops the
    // connections and resets it to -1.
    if (m_dropCountdown == 0) {
        m_dropCountdown = -1;
        dropConnections();
        return false;
    }
    if (m_dropCountdown > 0)
        --m_dropCountdown;
    // Withheld requests have already been counted, announced and charged to the drop countdown,
    // but they do not use up a forced result.
    if (m_withholdAll || m_withheldOpcodes.contains(opcode))
        return false;

    // A forced result comes before the support check and the argument checks, so even a badly
    // formed request gets it.
    const auto override = m_resultOverrides.find(opcode);
    if (override != m_resultOverrides.end()) {
        *reply = result(quint8(override->first));
        // A positive second is the number of uses left, and the entry goes away with its last use.
        // Zero or less is not counted down, so such an override stays in force.
        if (override->second > 0 && --override->second == 0)
            m_resultOverrides.erase(override);
        return true;
    }
    // The query for supported functions is exempt, so a client can still ask what is available
    // when the list itself leaves that opcode out.
    if (opcode != QuerySupportedFunctionsId && !supportedFunctions().contains(opcode)) {
        *reply = result(UnsupportedResult);
        return true;
    }

    switch (opcode) {
    case QuerySupportedFunctionsId:
        *reply = args.isEmpty() ? replySupportedFunctions()
                                : malformed(opcode, QStringLiteral("unexpected arguments"));
        break;
    case GetValueHandleId: *reply = replyGetValueHandle(args); break;
    case ReadValueId: *reply = replyReadValue(session, args); break;
    case ReadArrayId: *reply = replyReadArray(session, args); break;
    case WriteValueId: *reply = replyWriteValue(session, args); break;
    case ReadMultipleId: *reply = replyReadMultiple(session, args); break;
    case ReadBytesId: *reply = replyReadBytes(args); break;
    case GetControlIdentifierId: *reply = replyIdentifier(opcode, m_controlId, args); break;
    case GetApplicationIdentifierId: *reply = replyIdentifier(opcode, applicationIdentifier(), args); break;
    case SetSecurityLevelId: *reply = replySetSecurityLevel(session, args); break;
    case AccountSecurityLoginId: *reply = replyAccountLogin(session, args); break;
    case QueryAccountSecurityLevelId: *reply = replyQueryAccountLevel(session, args); break;
    default: *reply = result(UnsupportedResult); break;
    }
    if (reply->size() > MaxFramePayload) {
        *reply = malformed(opcode, QStringLiteral("reply would not fit one frame"));
    }
    // Shortens replies to requests whose opcode and leading 4-byte handle match the configured
    // ones. At least the result byte survives: cutting 10 bytes from a 5-byte reply removes 4.
    if (m_cutBytes > 0 && opcode == m_cutOpcode && args.size() >= 4
        && qFromBigEndian<quint32>(args.constData()) == m_cutHandle)
        reply->chop(qMin<qsizetype>(m_cutBytes, reply->size() - 1));
    // Checked again because the handlers emit signals too, and a slot may have closed the session
    // in the meantime.
    return !session->isClosed();
}

QByteArray PellexSimulator::replySupportedFunctions() const
{
    QByteArray out = result(0);
    const QList<quint8> list = supportedFunctions();
    for (quint8 opcode : list)
        out.append(char(opcode));
    return out;
}

// Looks a name up in a fixed order: the reserved "__SID" if the simulator has one, then the
// variables and lists known to handleOf, then the byte values. Handle 0 means not found
// throughout, and ends in the bare result 1; a hit gives five bytes, the result and the handle.
QByteArray PellexSimulator::replyGetValueHandle(const QByteArray &args)
{
    ArgumentReader reader(args);
    QByteArray name;
    if (!reader.zeroTerminated(&name) || !reader.atEnd())
        return malformed(GetValueHandleId, QStringLiteral("name must be followed by exactly one 0 byte"));
    const QString text = QString::fromLatin1(name);
    quint32 handle = 0;
    if (m_hasSid && text == QLatin1String("__SID"))
        handle = m_sidHandle;
    if (handle == 0)
        handle = handleOf(text);
    if (handle == 0) {
        for (const ByteValue &value : m_byteValues) {
            // An empty request name must not match a byte value that was registered without a
            // name.
            if (!text.isEmpty() && value.name == text) {
                handle = value.handle;
                break;
            }
        }
    }
    if (handle == 0)
        return result(1);
    QByteArray out = result(0);
    appendU32(&out, handle);
    return out;
}

// One variable's answer to a read, alone or in a batch: its status byte, then
// its value when the status is 0.
QByteArray PellexSimulator::readEntry(PellexSimSession *session, quint32 handle) const
{
    const auto it = m_variables.constFind(handle);
    if (it == m_variables.constEnd())
        return result(1);
    // A configured status of 0 or more replaces the normal answer and is tested before the
    // security level, so it shows even to a session that would be locked out.
    if (it->readStatus >= 0)
        return result(quint8(it->readStatus));
    if (it->readLevel > session->securityLevel())
        return result(SecurityLockoutResult);
    return result(0) + it->value;
}

QByteArray PellexSimulator::replyReadValue(PellexSimSession *session, const QByteArray &args)
{
    ArgumentReader reader(args);
    quint32 handle = 0;
    if (!reader.u32(&handle) || !reader.atEnd())
        return malformed(ReadValueId, QStringLiteral("expected a 4-byte handle"));
    return readEntry(session, handle);
}

QByteArray PellexSimulator::replyReadMultiple(PellexSimSession *session, const QByteArray &args)
{
    // Checked up front because the loop below ends on any short read and would silently ignore one
    // to three stray bytes.
    if (args.size() % 4 != 0)
        return malformed(ReadMultipleId, QStringLiteral("handle list is not a multiple of 4 bytes"));
    ArgumentReader reader(args);
    // The leading 0 covers the batch as a whole; each entry then has its own status. A 4-byte
    // variable followed by an unknown handle gives 1 + (1 + 4) + 1 = 7 bytes. Entries carry no
    // length, so the client needs to know each variable's size to find the next one.
    QByteArray out = result(0);
    quint32 handle = 0;
    while (reader.u32(&handle))
        out.append(readEntry(session, handle));
    return out;
}

QByteArray PellexSimulator::replyReadArray(PellexSimSession *session, const QByteArray &args)
{
    ArgumentReader reader(args);
    quint32 listHandle = 0;
    quint16 reserved = 0;
    qint32 count = 0;
    if (!reader.u32(&listHandle) || !reader.u16(&reserved) || !reader.i32(&count) || !reader.atEnd())
        return malformed(ReadArrayId, QStringLiteral("expected handle, 16-bit field and count (10 bytes)"));
    const auto it = m_eventLists.constFind(listHandle);
    if (it == m_eventLists.constEnd())
        return result(1);
    // The count has to equal the number of events the list defines, not the number currently
    // active. A negative numberOfEvents turns that comparison off.
    if (reserved != 0 || (it->numberOfEvents >= 0 && count != it->numberOfEvents))
        return result(2);
    if (it->readLevel > session->securityLevel())
        return result(SecurityLockoutResult);
    QByteArray out = result(0);
    // Only active events are sent, each as a big-endian 16-bit identifier directly followed by its
    // attribute bytes, with no count in front. With nothing active the reply is the single result
    // byte.
    for (const ActiveEvent &event : it->active) {
        out.append(char(quint16(event.identifier) >> 8));
        out.append(char(quint16(event.identifier) & 0xFF));
        out.append(event.attributeValues);
    }
    return out;
}

// The order of the checks decides which result a client sees when several apply: unknown handle,
// forced result, security level, access, type, then size. The stored value changes only after all
// of them have passed.
QByteArray PellexSimulator::replyWriteValue(PellexSimSession *session, const QByteArray &args)
{
    ArgumentReader reader(args);
    quint32 handle = 0;
    quint8 typeCode = 0;
    if (!reader.u32(&handle) || !reader.u8(&typeCode))
        return malformed(WriteValueId, QStringLiteral("expected handle and type code"));
    const QByteArray value = reader.rest();
    const auto it = m_variables.find(handle);
    if (it == m_variables.end())
        return result(1);
    if (it->writeResult >= 0)
        return result(quint8(it->writeResult));
    if (it->writeLevel > session->securityLevel())
        return result(SecurityLockoutResult);
    if (m_enforceAccess && (it->access == PellexSimWire::ReadOnly || it->access == PellexSimWire::HiddenRead))
        return result(6);
    const bool sameCode = typeCode == it->typeCode;
    // A lenient variable takes another integer code of the same size, for example Unsigned16 where
    // Signed16 is declared, and the Boolean code whatever the declared size. The value must still
    // have the variable's own size, which is checked below.
    const bool compatible = it->lenientType && isIntegerFamily(typeCode) && isIntegerFamily(it->typeCode)
            && (valueSizeOf(typeCode) == it->valueSize || typeCode == PellexSimWire::Boolean);
    if (!sameCode && !compatible)
        return result(5);
    // A negative valueSize marks a string, whose length varies. maxSize counts the terminating 0
    // byte, so a maximum of 12 leaves room for 11 bytes of text.
    if (it->valueSize < 0) {
        if (value.indexOf('\0') != value.size() - 1)
            return malformed(WriteValueId, QStringLiteral("string value must end with its only 0 byte"));
        // A control keeps no more than the variable holds: a longer text is
        // out of range, never stored (its readers would read it cut, and the
        // rest as the next value).
        if (it->maxSize > 0 && value.size() > it->maxSize) {
            qCInfo(lcPellexSim) << "write refused, handle" << handle << "string of" << value.size()
                                << "bytes where at most" << it->maxSize << "fit";
            return result(ValueOutOfRangeResult);
        }
    } else if (value.size() != it->valueSize) {
        return malformed(WriteValueId, QStringLiteral("value of %1 bytes where %2 are expected")
                                       .arg(value.size()).arg(it->valueSize));
    }
    it->value = value;
    qCInfo(lcPellexSim) << "value written, handle" << handle;
    // Emitted after the value is stored, so a slot that reads the variable finds the new one. The
    // iterator is not used past this point, so a slot may also change m_variables.
    Q_EMIT valueWritten(handle, value);
    return result(0);
}

QByteArray PellexSimulator::replyReadBytes(const QByteArray &args)
{
    ArgumentReader reader(args);
    quint32 handle = 0;
    qint32 offset = 0;
    qint32 length = 0;
    if (!reader.u32(&handle) || !reader.i32(&offset) || !reader.i32(&length) || !reader.atEnd())
        return malformed(ReadBytesId, QStringLiteral("expected handle, offset and length (12 bytes)"));
    QByteArray bytes;
    qint32 dataType = 0;
    if (m_hasSid && handle == m_sidHandle) {
        bytes = m_sidBytes;
        dataType = m_sidDataType;
    } else if (const ByteValue *value = byteValue(handle)) {
        bytes = value->bytes;
        dataType = value->dataType;
    } else {
        return result(1);
    }
    QByteArray out = result(0);
    // Length 0 asks for the size instead of content: the reply is the result, the total size and
    // the data type, 9 bytes in all, and the offset is ignored.
    if (length == 0) {
        appendU32(&out, quint32(bytes.size()));
        appendU32(&out, quint32(dataType));
        return out;
    }
    // An offset equal to the size is valid and yields an empty chunk, so a client reading until
    // nothing comes back ends on result 0.
    if (offset < 0 || offset > bytes.size())
        return result(2);
    // A reply holds at most m_sidChunkSize bytes, for the other byte values as well. With 1000
    // bytes and a chunk size of 400, offset 800 gives 200 bytes; a positive length can shorten
    // that further, while a negative one asks for as much as fits.
    int count = qMin(bytes.size() - offset, m_sidChunkSize);
    if (length > 0)
        count = qMin(count, length);
    out.append(bytes.constData() + offset, count);
    return out;
}

QByteArray PellexSimulator::replyIdentifier(quint8 opcode, const QString &identifier, const QByteArray &args)
{
    if (!args.isEmpty())
        return malformed(opcode, QStringLiteral("identifier requests take no arguments"));
    return result(0) + encodeString(identifier);
}

QByteArray PellexSimulator::replySetSecurityLevel(PellexSimSession *session, const QByteArray &args)
{
    ArgumentReader reader(args);
    quint8 level = 0;
    qint32 code = 0;
    if (!reader.u8(&level) || !reader.i32(&code) || !reader.atEnd())
        return malformed(SetSecurityLevelId, QStringLiteral("expected level byte and 4-byte password code"));
    bool accepted = false;
    const auto it = m_levelPasswords.constFind(level);
    // A level with a stored password is compared by its computed code, which also depends on
    // m_multiplier. Without a stored password only level 0 with code 0 is accepted, which lets a
    // client step back down. A refused attempt leaves the session's current level alone.
    if (it != m_levelPasswords.constEnd())
        accepted = code == passwordCode(*it, m_multiplier);
    else
        accepted = level == 0 && code == 0;
    if (accepted)
        session->setSecurityLevel(level);
    qCInfo(lcPellexSim) << "level login" << level << (accepted ? "accepted" : "refused");
    Q_EMIT levelLoginAttempted(level, accepted);
    return result(accepted ? 0 : 1);
}

QByteArray PellexSimulator::replyAccountLogin(PellexSimSession *session, const QByteArray &args)
{
    ArgumentReader reader(args);
    QByteArray user;
    QByteArray password;
    if (!reader.zeroTerminated(&user) || !reader.zeroTerminated(&password) || !reader.atEnd())
        return malformed(AccountSecurityLoginId, QStringLiteral("expected user and password, each ending in a 0 byte"));
    const QString userText = QString::fromUtf8(user);
    const QString passwordText = QString::fromUtf8(password);
    quint8 code = 1;
    for (const Account &account : std::as_const(m_accounts)) {
        if (account.user == userText && account.password == passwordText) {
            // Expiry is reported as 2 only when user and password both match; any other failure is
            // 1, without telling which of the two was wrong. The session level changes on code 0
            // alone, and the search ends at the first match.
            code = account.expired ? 2 : 0;
            if (code == 0)
                session->setSecurityLevel(account.level);
            break;
        }
    }
    qCInfo(lcPellexSim).noquote() << "account login" << userText << (code == 0 ? "accepted" : "refused");
    Q_EMIT accountLoginAttempted(userText, code == 0);
    return result(code);
}

QByteArray PellexSimulator::replyQueryAccountLevel(PellexSimSession *session, const QByteArray &args)
{
    // Without arguments the answer is the session's own level. With credentials it is the level
    // that account would get, and the session itself is not changed.
    int level = session->securityLevel();
    if (!args.isEmpty()) {
        ArgumentReader reader(args);
        QByteArray user;
        QByteArray password;
        // The password field may be left out entirely; it then counts as empty and matches an
        // account whose password is empty.
        if (!reader.lengthPrefixed(&user) || (!reader.atEnd() && !reader.lengthPrefixed(&password))
            || !reader.atEnd())
            return malformed(QueryAccountSecurityLevelId, QStringLiteral("bad credential fields"));
        const QString userText = QString::fromUtf8(user);
        const QString passwordText = QString::fromUtf8(password);
        quint8 code = 1;
        for (const Account &account : std::as_const(m_accounts)) {
            if (account.user == userText && account.password == passwordText) {
                code = account.expired ? 2 : 0;
                level = account.level;
                break;
            }
        }
        if (code != 0)
            return result(code);
    }
    QByteArray out = result(0);
    // The level travels as one byte, so it is clamped rather than wrapped: 300 is sent as 255, not
    // 44.
    out.append(char(quint8(qBound(0, level, 255))));
    return out;
}
