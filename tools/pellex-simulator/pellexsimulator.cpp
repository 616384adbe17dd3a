/*
 * Accepts TCP clients, wraps each socket in a PellexSimSession and keeps the tables that describe
 * the simulated control. A parsed definition or the add methods fill those tables, refusing handle
 * zero and handles already taken. Values are held as raw big-endian bytes, so callers build them
 * with the encode functions before storing them. Faults are scripted in advance and used up
 * through takeReplyFault, while the note methods gather statistics. One client without a socket
 * can also be fed directly; it lives outside the session list, so code that looks at all clients
 * has to handle it separately.
 */
#include "pellexsimulator.h"

#include "pellexsimdefinition.h"
#include "pellexsimlogging_p.h"
#include "pellexsimsession_p.h"
#include "pellexsimwire.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <cstring>

// The simulator's state: listening, identifiers, the definition it serves,
// variables, security, event lists, scripted faults and statistics. How each
// request is answered from that state is in pellexsimanswers.cpp.

namespace {

// Gives the default for the supported functions list, which setSupportedFunctions can later
// replace as a whole.
QList<quint8> allOpcodes()
{
    return {PellexSimulator::QuerySupportedFunctionsId, PellexSimulator::GetValueHandleId,
            PellexSimulator::ReadValueId, PellexSimulator::ReadArrayId,
            PellexSimulator::WriteValueId, PellexSimulator::ReadMultipleId,
            PellexSimulator::ReadBytesId, PellexSimulator::GetControlIdentifierId,
            PellexSimulator::GetApplicationIdentifierId, PellexSimulator::SetSecurityLevelId,
            PellexSimulator::AccountSecurityLoginId, PellexSimulator::QueryAccountSecurityLevelId};
}

} // namespace

PellexSimulator::PellexSimulator(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_supportedFunctions(allOpcodes())
{
    // Connected once for the server's lifetime, so calling close() and then listen() again needs
    // no new connection.
    connect(m_server, &QTcpServer::newConnection, this, &PellexSimulator::onNewConnection);
}

PellexSimulator::~PellexSimulator()
{
    // Sessions are children; make sure none reports back into a half-destroyed object.
    for (const QPointer<PellexSimSession> &session : std::as_const(m_sessions)) {
        if (session)
            session->disconnect(this);
    }
}

// --- Listening --------------------------------------------------------------

bool PellexSimulator::listen(const QHostAddress &address, quint16 port)
{
    // QTcpServer refuses to listen twice, so a second call gives up the old port first. Clients
    // already connected stay connected, because closing the server only stops new ones; close() is
    // the method that drops them too.
    if (m_server->isListening())
        m_server->close();
    const bool ok = m_server->listen(address, port);
    // The port is read back from the server because a requested port of 0 lets the system choose
    // one.
    if (ok)
        qCInfo(lcPellexSim).noquote() << "listening on" << address.toString() << m_server->serverPort();
    else
        qCWarning(lcPellexSim).noquote() << "cannot listen:" << m_server->errorString();
    return ok;
}

void PellexSimulator::close()
{
    // The server stops first, so no new client can be accepted while the existing ones are being
    // dropped.
    m_server->close();
    dropConnections();
}

bool PellexSimulator::isListening() const { return m_server->isListening(); }
quint16 PellexSimulator::serverPort() const { return m_server->serverPort(); }
QHostAddress PellexSimulator::serverAddress() const { return m_server->serverAddress(); }
QString PellexSimulator::errorString() const { return m_server->errorString(); }

// Counts socket clients only. A session can be closed or already deleted while its entry is still
// in the list, so both cases are skipped; the client behind feedMemoryClient is not included.
int PellexSimulator::clientCount() const
{
    int count = 0;
    for (const QPointer<PellexSimSession> &session : m_sessions) {
        if (session && !session->isClosed())
            ++count;
    }
    return count;
}

void PellexSimulator::onNewConnection()
{
    // Several connections may be pending when this slot runs, so the queue is emptied instead of
    // taking one socket per signal.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *session = new PellexSimSession(socket, this);
        // Connected before the session joins the list, so every listed session can report its end
        // and have its entry removed by sessionClosed.
        connect(session, &PellexSimSession::closed, this, &PellexSimulator::sessionClosed);
        m_sessions.append(session);
        qCInfo(lcPellexSim) << "client connected from" << socket->peerAddress().toString();
        Q_EMIT clientConnected();
    }
}

void PellexSimulator::sessionClosed(PellexSimSession *session)
{
    m_sessions.removeAll(session);
    // Also clears entries whose session was deleted, since a QPointer turns null by itself but
    // stays in the list.
    m_sessions.removeAll(nullptr);
    // Emitted after the list is tidied, so a receiver that calls clientCount() no longer finds
    // this session.
    Q_EMIT clientDisconnected();
}

// --- Identifiers ------------------------------------------------------------

void PellexSimulator::setControlIdentifier(const QString &identifier) { m_controlId = identifier; }
QString PellexSimulator::controlIdentifier() const { return m_controlId; }

void PellexSimulator::setApplicationIdentifier(const QString &identifier)
{
    m_applicationId = identifier;
    // A separate flag lets even an empty identifier override the one from the definition. Once set
    // it stays set, so loading a definition later does not change what applicationIdentifier()
    // returns.
    m_applicationIdSet = true;
}

QString PellexSimulator::applicationIdentifier() const
{
    return m_applicationIdSet ? m_applicationId : m_definitionApplicationId;
}

// --- Interface definition ----------------------------------------------------

bool PellexSimulator::loadDefinitionXml(const QByteArray &xml, QString *errorMessage)
{
    PellexSimDefinition definition;
    // A failed parse does not end the load: whatever the parser gathered is still added below, and
    // the result only reports whether parsing succeeded. A caller that gets false may therefore
    // find new variables in place.
    const bool ok = definition.parse(xml);
    if (!ok && errorMessage)
        *errorMessage = definition.errorString();
    // Tests for null rather than empty, so a definition that gives an empty identifier still
    // replaces the previous one, while one that gives none leaves it alone.
    if (!definition.applicationIdentifier().isNull())
        m_definitionApplicationId = definition.applicationIdentifier();

    const QList<PellexSimDefinition::Item> items = definition.items();
    // Items go in before the event lists, so a state, command or selector handle that is also an
    // ordinary item keeps the item's name, type and initial value. A handle clash is only logged
    // and does not change the return value; loading the same definition twice keeps the current
    // values.
    for (const PellexSimDefinition::Item &item : items) {
        Variable variable;
        variable.name = item.name;
        variable.handle = item.handle;
        variable.typeCode = item.typeCode;
        variable.valueSize = item.valueSize;
        variable.maxSize = item.maxSize;
        variable.value = item.initialValue;
        variable.readLevel = item.readLevel;
        variable.writeLevel = item.writeLevel;
        variable.access = item.access;
        variable.lenientType = item.lenientType;
        if (!addVariableRecord(variable))
            qCInfo(lcPellexSim) << "handle already in use, item skipped:" << item.name << item.handle;
    }
    const QList<PellexSimDefinition::EventList> lists = definition.eventLists();
    for (const PellexSimDefinition::EventList &list : lists) {
        // Creates the state variable when no item supplied it, with both levels equal to the read
        // level. The setVariableSecurity call has to follow, since it needs the variable to exist
        // and then sets the list's own write level, also on a state that came from an item.
        addEventList(list.name, list.listHandle, list.stateHandle, list.numberOfEvents, list.readLevel);
        if (list.stateHandle != 0)
            setVariableSecurity(list.stateHandle, list.readLevel, list.writeLevel);
        // Event commands are written as integers; the client decides their code.
        for (quint32 handle : {list.commandHandle, list.selectorHandle}) {
            // Zero means the list has no such handle. The lookup also covers a command and
            // selector that share one handle: the first pass adds it and the second skips it.
            if (handle == 0 || m_variables.contains(handle))
                continue;
            Variable command;
            command.handle = handle;
            command.typeCode = PellexSimWire::Signed32;
            command.valueSize = 4;
            command.value = QByteArray(4, '\0');
            command.access = PellexSimWire::ReadWrite;
            command.lenientType = true;
            addVariableRecord(command);
        }
    }
    return ok;
}

void PellexSimulator::setInterfaceDefinition(const QByteArray &servedBytes)
{
    m_sidBytes = servedBytes;
    // Kept apart from the bytes so that an empty definition still counts as present; only
    // clearInterfaceDefinition() makes hasInterfaceDefinition() false again.
    m_hasSid = true;
}

QByteArray PellexSimulator::interfaceDefinition() const { return m_sidBytes; }
bool PellexSimulator::hasInterfaceDefinition() const { return m_hasSid; }

void PellexSimulator::clearInterfaceDefinition()
{
    m_sidBytes.clear();
    m_hasSid = false;
}

void PellexSimulator::setSidHandle(quint32 handle) { m_sidHandle = handle; }
quint32 PellexSimulator::sidHandle() const { return m_sidHandle; }
void PellexSimulator::setSidDataType(qint32 dataType) { m_sidDataType = dataType; }
qint32 PellexSimulator::sidDataType() const { return m_sidDataType; }
// Out-of-range sizes are clamped, not refused: 0 or a negative size becomes 1, and anything above
// MaxChunkSize becomes MaxChunkSize.
void PellexSimulator::setSidChunkSize(int bytes) { m_sidChunkSize = qBound(1, bytes, MaxChunkSize); }
int PellexSimulator::sidChunkSize() const { return m_sidChunkSize; }

QByteArray PellexSimulator::zlibCompress(const QByteArray &plain)
{
    // qCompress puts the plain size in front of a zlib stream; the control keeps the stream.
    return qCompress(plain, 9).mid(4);
}

// Reverses zlibCompress by putting back the four-byte size prefix that qUncompress expects. An
// empty result stands for a stream that is too short or cannot be unpacked.
QByteArray PellexSimulator::zlibUncompress(const QByteArray &stream)
{
    if (stream.size() < 2)
        return QByteArray();
    // qUncompress wants a size hint in front; it grows its buffer when the hint is short.
    QByteArray framed;
    // Guesses eight times the packed size, at most 64 MiB: a 100-byte stream gets a hint of 800.
    // The product is formed in 64 bits so that a large stream cannot overflow before the cap
    // applies.
    const quint32 hint = quint32(qMin<qint64>(qint64(stream.size()) * 8, 64 * 1024 * 1024));
    framed.resize(4);
    qToBigEndian(hint, framed.data());
    framed.append(stream);
    return qUncompress(framed);
}

// The pointer refers to an element of m_byteValues, so it must not be kept across addByteValue(),
// whose append may move the elements. Null means that no byte value has this handle.
const PellexSimulator::ByteValue *PellexSimulator::byteValue(quint32 handle) const
{
    for (const ByteValue &value : m_byteValues) {
        if (value.handle == handle)
            return &value;
    }
    return nullptr;
}

bool PellexSimulator::addByteValue(const QString &name, quint32 handle, const QByteArray &bytes, qint32 dataType)
{
    // Byte values, variables and the interface definition are told apart by handle alone, so a
    // handle used by one is refused for another. addVariableRecord makes the same check from its
    // side.
    if (handle == 0 || handle == m_sidHandle || m_variables.contains(handle) || byteValue(handle))
        return false;
    m_byteValues.append({name, handle, bytes, dataType});
    return true;
}

// --- Variables --------------------------------------------------------------

int PellexSimulator::valueSizeOf(quint8 typeCode)
{
    switch (typeCode) {
    case PellexSimWire::Boolean: return 4;
    case PellexSimWire::Unsigned8: case PellexSimWire::Signed8: return 1;
    case PellexSimWire::Signed16: case PellexSimWire::Unsigned16: return 2;
    case PellexSimWire::Signed32: case PellexSimWire::Unsigned32: case PellexSimWire::Float32: return 4;
    case PellexSimWire::Float64: case PellexSimWire::Time: return 8;
    case PellexSimWire::String: return -1;
    default: return 0;
    }
}

// Settles the value size first, then fits the initial value to it. An empty initial value gives
// zero bytes of the right size, or an empty string; a fixed-size value of any other length is
// refused, so a Signed16 given four bytes returns false.
bool PellexSimulator::addVariable(const QString &name, quint32 handle, quint8 typeCode,
                                  const QByteArray &initialValue)
{
    Variable variable;
    variable.name = name;
    variable.handle = handle;
    variable.typeCode = typeCode;
    variable.access = PellexSimWire::ReadWrite;
    int size = valueSizeOf(typeCode);
    if (typeCode == PellexSimWire::Boolean && !initialValue.isEmpty())
        size = initialValue.size(); // a boolean takes its record's integer size
    // A type without a known size takes the length of its initial value, so six bytes make a
    // six-byte variable. With no initial value there is nothing to measure and the call fails.
    if (size == 0) {
        if (initialValue.isEmpty())
            return false;
        size = initialValue.size();
    }
    variable.valueSize = size;
    // Strings are stored with exactly one NUL, at the end. Input is cut at its first NUL and a new
    // one is added: "ab" gives three bytes, and so does "ab" followed by a NUL and more text.
    if (size < 0) {
        const int end = initialValue.indexOf('\0');
        variable.value = (end < 0 ? initialValue : initialValue.left(end)) + QByteArray(1, '\0');
    } else if (initialValue.isEmpty()) {
        variable.value = QByteArray(size, '\0');
    } else if (initialValue.size() == size) {
        variable.value = initialValue;
    } else {
        return false;
    }
    return addVariableRecord(variable);
}

// Each new variable passes through here, whether it comes from a definition, an event list or a
// caller. An existing record is never overwritten; false means the handle is zero or taken.
bool PellexSimulator::addVariableRecord(Variable variable)
{
    if (variable.handle == 0 || m_variables.contains(variable.handle)
        || variable.handle == m_sidHandle || byteValue(variable.handle))
        return false;
    m_variables.insert(variable.handle, variable);
    return true;
}

bool PellexSimulator::setStringMaximumSize(quint32 handle, int bytes)
{
    const auto it = m_variables.find(handle);
    // A negative value size marks a string, the only kind that has a maximum. The limit is just
    // recorded: a value already stored is not shortened.
    if (it == m_variables.end() || it->valueSize >= 0)
        return false;
    it->maxSize = qMax(0, bytes);
    return true;
}

int PellexSimulator::stringMaximumSize(quint32 handle) const
{
    // An unknown handle yields a default-constructed record, so the getters built on value()
    // return its defaults instead of failing. Use hasVariable() to tell the two cases apart.
    return m_variables.value(handle).maxSize;
}

bool PellexSimulator::removeVariable(quint32 handle) { return m_variables.remove(handle) > 0; }
bool PellexSimulator::hasVariable(quint32 handle) const { return m_variables.contains(handle); }

quint32 PellexSimulator::handleOf(const QString &name) const
{
    // Variables may be nameless, such as the event commands made while loading a definition, so an
    // empty name must not match one of them. Zero can mean "not found" because no variable is
    // stored under it.
    if (name.isEmpty())
        return 0;
    for (const Variable &variable : m_variables) {
        if (variable.name == name)
            return variable.handle;
    }
    return 0;
}

QString PellexSimulator::nameOf(quint32 handle) const { return m_variables.value(handle).name; }
quint8 PellexSimulator::typeCodeOf(quint32 handle) const { return m_variables.value(handle).typeCode; }
QList<quint32> PellexSimulator::handles() const { return m_variables.keys(); }
QByteArray PellexSimulator::value(quint32 handle) const { return m_variables.value(handle).value; }

// Replaces the bytes without changing type or size. Security levels and access are not consulted,
// so this is the simulator's own way to change a value, not a client's write.
bool PellexSimulator::setValue(quint32 handle, const QByteArray &raw)
{
    auto it = m_variables.find(handle);
    if (it == m_variables.end())
        return false;
    if (it->valueSize < 0) {
        // The first NUL has to be the last byte: "ab" plus NUL passes with index 2 and size 3,
        // while a second NUL earlier in the data fails. encodeString() produces this form.
        if (raw.indexOf('\0') != raw.size() - 1)
            return false;
    } else if (raw.size() != it->valueSize) {
        return false;
    }
    it->value = raw;
    return true;
}

void PellexSimulator::setVariableSecurity(quint32 handle, int readLevel, int writeLevel)
{
    auto it = m_variables.find(handle);
    if (it == m_variables.end())
        return;
    it->readLevel = readLevel;
    // Writing never needs a lower level than reading: levels 2 and 0 are stored as 2 and 2.
    it->writeLevel = qMax(writeLevel, readLevel);
}

void PellexSimulator::setReadStatus(quint32 handle, int status)
{
    auto it = m_variables.find(handle);
    // Any negative status is stored as -1, and the rest is limited to one byte, so -5 becomes -1
    // and 300 becomes 255. Zero stays zero and is distinct from -1. setWriteResult follows the
    // same rule.
    if (it != m_variables.end())
        it->readStatus = status < 0 ? -1 : qMin(status, 255);
}

void PellexSimulator::setWriteResult(quint32 handle, int resultCode)
{
    auto it = m_variables.find(handle);
    if (it != m_variables.end())
        it->writeResult = resultCode < 0 ? -1 : qMin(resultCode, 255);
}

void PellexSimulator::setEnforceAccess(bool enforce) { m_enforceAccess = enforce; }

// --- Value layouts -------------------------------------------------------------

QByteArray PellexSimulator::encodeInteger(qint64 value, int size)
{
    QByteArray out(qMax(0, size), '\0');
    for (int i = size - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
    return out;
}

QByteArray PellexSimulator::encodeFloat(float value)
{
    quint32 bits = 0;
    // Copies the bit pattern, since a cast would convert the number and a pointer cast would break
    // the aliasing rules. 1.0 becomes 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    return encodeInteger(bits, 4);
}

QByteArray PellexSimulator::encodeDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    qToBigEndian(bits, out.data());
    return out;
}

// Seconds come first, then microseconds, each in four bytes; together they make the eight bytes
// that valueSizeOf() gives for Time.
QByteArray PellexSimulator::encodeTime(quint32 seconds, quint32 microseconds)
{
    return encodeInteger(seconds, 4) + encodeInteger(microseconds, 4);
}

QByteArray PellexSimulator::encodeString(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    const int end = bytes.indexOf('\0');
    // Text after an embedded NUL is cut off, so that the added terminator is the only NUL and
    // setValue() accepts the result.
    if (end >= 0)
        bytes.truncate(end);
    return bytes + QByteArray(1, '\0');
}

// --- Security ---------------------------------------------------------------

void PellexSimulator::setLevelPassword(int level, const QString &password) { m_levelPasswords.insert(level, password); }
void PellexSimulator::clearLevelPasswords() { m_levelPasswords.clear(); }

void PellexSimulator::addAccount(const QString &user, const QString &password, int level, bool expired)
{
    // The user name is the key: adding it again replaces password, level and expiry together, so
    // the list holds one entry per user. Names are compared case-sensitively.
    for (Account &account : m_accounts) {
        if (account.user == user) {
            account = {user, password, level, expired};
            return;
        }
    }
    m_accounts.append({user, password, level, expired});
}

void PellexSimulator::setAuthenticationMultiplier(qint32 multiplier) { m_multiplier = multiplier; }
qint32 PellexSimulator::authenticationMultiplier() const { return m_multiplier; }

// Multiplies the running code by the multiplier and adds the next character. With multiplier 10,
// "ab" gives 97, then 97 * 10 + 98 = 1068. An empty password gives 0.
qint32 PellexSimulator::passwordCode(const QString &password, qint32 multiplier)
{
    // Unsigned arithmetic gives the 32-bit wrap-around without signed overflow.
    quint32 code = 0;
    for (const QChar c : password)
        code = code * quint32(multiplier) + quint32(qint32(qint8(c.toLatin1())));
    return qint32(code);
}

int PellexSimulator::clientSecurityLevel() const
{
    // Walks backwards so that the most recently connected open client wins. The in-memory client
    // counts only when no socket client is open, and -1 means there is no client at all.
    for (auto it = m_sessions.crbegin(); it != m_sessions.crend(); ++it) {
        if (*it && !(*it)->isClosed())
            return (*it)->securityLevel();
    }
    return memoryClientOpen() ? m_memorySession->securityLevel() : -1;
}

// --- Event lists ---------------------------------------------------------------

bool PellexSimulator::addEventList(const QString &name, quint32 listHandle, quint32 stateHandle,
                                   int numberOfEvents, int readLevel)
{
    if (listHandle == 0 || m_eventLists.contains(listHandle))
        return false;
    EventList list;
    list.name = name;
    list.listHandle = listHandle;
    list.stateHandle = stateHandle;
    list.numberOfEvents = numberOfEvents;
    list.readLevel = readLevel;
    m_eventLists.insert(listHandle, list);
    // A state variable that already exists is left as it is, including its value and levels. A new
    // one is a four-byte integer starting at zero, the size bumpEventState() requires.
    if (stateHandle != 0 && !m_variables.contains(stateHandle)) {
        Variable state;
        state.name = name.isEmpty() ? QString() : name + QStringLiteral(".State");
        state.handle = stateHandle;
        state.typeCode = PellexSimWire::Signed32;
        state.valueSize = 4;
        state.value = QByteArray(4, '\0');
        state.readLevel = readLevel;
        state.writeLevel = readLevel;
        addVariableRecord(state);
    }
    return true;
}

// Replaces the whole list of active events and advances the state counter, even when the new
// events equal the old ones.
void PellexSimulator::setActiveEvents(quint32 listHandle, const QList<ActiveEvent> &events)
{
    auto it = m_eventLists.find(listHandle);
    if (it == m_eventLists.end()) {
        addEventList(QString(), listHandle, 0, -1);
        // Looked up again because the insertion invalidates the earlier end iterator. It is still
        // missing only for handle zero, which addEventList() refuses. A list made this way has no
        // state variable.
        it = m_eventLists.find(listHandle);
        if (it == m_eventLists.end())
            return;
    }
    it->active = events;
    bumpEventState(it->stateHandle);
}

void PellexSimulator::bumpEventState(quint32 stateHandle)
{
    auto it = m_variables.find(stateHandle);
    // A list without a state handle, or whose state variable was removed, ends here quietly. The
    // size check keeps the four-byte access below within the value when the handle belongs to a
    // variable of another size.
    if (it == m_variables.end() || it->value.size() != 4)
        return;
    // Counting is unsigned, so the value wraps from 0xFFFFFFFF to 0 without signed overflow.
    const quint32 next = qFromBigEndian<quint32>(it->value.constData()) + 1;
    qToBigEndian(next, it->value.data());
}

QList<PellexSimulator::ActiveEvent> PellexSimulator::activeEvents(quint32 listHandle) const
{
    return m_eventLists.value(listHandle).active;
}

quint32 PellexSimulator::eventListHandleOf(const QString &name) const
{
    for (const EventList &list : m_eventLists) {
        if (list.name == name)
            return list.listHandle;
    }
    return 0;
}

quint32 PellexSimulator::eventStateHandleOf(quint32 listHandle) const
{
    return m_eventLists.value(listHandle).stateHandle;
}

// --- Faults -----------------------------------------------------------------

void PellexSimulator::setReplyDelay(int ms) { m_replyDelay = qMax(0, ms); }
int PellexSimulator::replyDelay() const { return m_replyDelay; }
void PellexSimulator::setWithholdReplies(bool withhold) { m_withholdAll = withhold; }

void PellexSimulator::setWithholdOpcode(quint8 opcode, bool withhold)
{
    // Removing first keeps an opcode in the list at most once, so one call with false is enough to
    // lift it however often it was set.
    m_withheldOpcodes.removeAll(opcode);
    if (withhold)
        m_withheldOpcodes.append(opcode);
}

void PellexSimulator::setSplitFrames(bool split) { m_splitFrames = split; }
void PellexSimulator::setJoinFrames(bool join) { m_joinFrames = join; }
void PellexSimulator::setJoinWindow(int ms) { m_joinWindow = qMax(0, ms); }

void PellexSimulator::setResultOverride(quint8 opcode, int resultCode, int times)
{
    // A negative result code or a count of zero cancels the override. Otherwise the code is capped
    // at 255, and any negative count is stored as -1.
    if (resultCode < 0 || times == 0)
        m_resultOverrides.remove(opcode);
    else
        m_resultOverrides.insert(opcode, qMakePair(qMin(resultCode, 255), times < 0 ? -1 : times));
}

void PellexSimulator::clearResultOverrides() { m_resultOverrides.clear(); }

void PellexSimulator::dropConnections()
{
    // Iterates over a copy, because a session's closed signal leads to sessionClosed(), which
    // removes entries from m_sessions.
    const QList<QPointer<PellexSimSession>> sessions = m_sessions;
    for (const QPointer<PellexSimSession> &session : sessions) {
        if (session)
            session->drop("dropped on request");
    }
    if (m_memorySession)
        m_memorySession->drop("dropped on request");
}

void PellexSimulator::dropAfterRequests(int n) { m_dropCountdown = n < 0 ? -1 : n; }
void PellexSimulator::setReadMultipleSupported(bool supported) { m_readMultipleSupported = supported; }
bool PellexSimulator::readMultipleSupported() const { return m_readMultipleSupported; }
void PellexSimulator::setSupportedFunctions(const QList<quint8> &opcodes) { m_supportedFunctions = opcodes; }

QList<quint8> PellexSimulator::supportedFunctions() const
{
    QList<quint8> list = m_supportedFunctions;
    // Filtered when read, not when stored, so switching multiple reads back on restores the opcode
    // if the stored list contains it.
    if (!m_readMultipleSupported)
        list.removeAll(quint8(ReadMultipleId));
    return list;
}

// A positive count is used up one reply at a time, 0 turns the fault off, and -1 never runs out
// because takeReplyFault() only decrements positive counts.
void PellexSimulator::setDuplicateReplies(int times) { m_duplicateReplies = times < 0 ? -1 : times; }

void PellexSimulator::setStaleDuplicates(int times) { m_staleDuplicates = times < 0 ? -1 : times; }

void PellexSimulator::setCutReplies(quint8 opcode, quint32 firstHandle, int bytes)
{
    // Holds a single rule: each call replaces the previous opcode, handle and length together.
    m_cutOpcode = opcode;
    m_cutHandle = firstHandle;
    m_cutBytes = qMax(0, bytes);
}

void PellexSimulator::setLateReply(quint8 opcode, int delayMs, int times)
{
    if (delayMs <= 0 || times == 0)
        m_lateReplies.remove(opcode);
    else
        m_lateReplies.insert(opcode, qMakePair(delayMs, times < 0 ? -1 : times));
}

// Collects the faults for one reply and uses up one repeat of each, so it must be called once per
// reply and not just to look. The duplicate counts apply whatever the opcode; the late reply is
// looked up by opcode.
PellexSimulator::ReplyFault PellexSimulator::takeReplyFault(quint8 opcode)
{
    ReplyFault fault;
    if (m_duplicateReplies != 0) {
        fault.duplicate = true;
        if (m_duplicateReplies > 0)
            --m_duplicateReplies;
    }
    if (m_staleDuplicates != 0) {
        fault.staleDuplicate = true;
        if (m_staleDuplicates > 0)
            --m_staleDuplicates;
    }
    const auto late = m_lateReplies.find(opcode);
    if (late != m_lateReplies.end()) {
        // The delay is copied out before the entry can be erased. With a count of 2 the first call
        // leaves 1 and the second removes the entry; a count of -1 fails the first test and stays.
        fault.extraDelay = late->first;
        if (late->second > 0 && --late->second == 0)
            m_lateReplies.erase(late);
    }
    return fault;
}

void PellexSimulator::noteRequestsInFlight(int count)
{
    // Keeps the highest count reported since the last reset; lower reports change nothing.
    m_maxRequestsInFlight = qMax(m_maxRequestsInFlight, count);
}

void PellexSimulator::noteStaleDuplicate(bool sameLength)
{
    ++m_staleDuplicatesSent;
    if (sameLength)
        ++m_sameLengthStaleDuplicates;
}

void PellexSimulator::setAnswerHandshake(bool answer) { m_answerHandshake = answer; }
void PellexSimulator::setHandshakeReplyPayload(const QByteArray &payload) { m_handshakeReply = payload; }
QByteArray PellexSimulator::handshakeReplyPayload() const { return m_handshakeReply; }

// --- Socket-free use -----------------------------------------------------------

QByteArray PellexSimulator::feedMemoryClient(const QByteArray &clientBytes)
{
    // A closed session cannot be reused, so the next feed acts as a new connection: it starts with
    // no handshake done, no partial frame and security level 0. While the session stays open, a
    // frame may be split over several calls.
    if (m_memorySession && m_memorySession->isClosed())
        m_memorySession.reset();
    if (!m_memorySession)
        m_memorySession = std::make_unique<PellexSimSession>(nullptr, this);
    m_memorySession->feed(clientBytes);
    return m_memorySession->takeOutput();
}

bool PellexSimulator::memoryClientOpen() const
{
    return m_memorySession && !m_memorySession->isClosed();
}

void PellexSimulator::resetMemoryClient()
{
    // Destroys the session along with any partial input; the next feedMemoryClient() call creates
    // a new one.
    m_memorySession.reset();
}

// --- Statistics ---------------------------------------------------------------

int PellexSimulator::requestCount(quint8 opcode) const { return m_requestCounts.value(opcode); }
int PellexSimulator::totalRequestCount() const { return m_totalRequests; }
int PellexSimulator::maxRequestsInFlight() const { return m_maxRequestsInFlight; }
int PellexSimulator::staleDuplicatesSent() const { return m_staleDuplicatesSent; }
int PellexSimulator::sameLengthStaleDuplicates() const { return m_sameLengthStaleDuplicates; }

// Looks at open clients only, so the answer can return to false once the misled client
// disconnects. The flag belongs to the session, and resetRequestCounts() does not clear it.
bool PellexSimulator::hasMisledClient() const
{
    for (const QPointer<PellexSimSession> &session : m_sessions) {
        if (session && !session->isClosed() && session->misled())
            return true;
    }
    return memoryClientOpen() && m_memorySession->misled();
}

// Clears the statistics only; scripted faults and their remaining counts stay in force.
void PellexSimulator::resetRequestCounts()
{
    m_requestCounts.clear();
    m_totalRequests = 0;
    m_maxRequestsInFlight = 0;
    m_staleDuplicatesSent = 0;
    m_sameLengthStaleDuplicates = 0;
}
