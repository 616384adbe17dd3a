/*
 * Stands in for a device connection in tests. Operations called on it are appended to m_calls
 * through record(), while the simulate functions and finishDownload() play the device's side
 * through the base class's setters and signals. The two directions are not linked: a recorded
 * open() or login() changes neither state nor level until the test simulates the outcome. Recorded
 * pointers are not owned, so their objects must outlive any use of them.
 */
#include "testconnection.h"

TestConnection::TestConnection(QObject *parent)
    : QZDeviceConnection(parent)
{
}

TestConnection::TestConnection(const QString &readableName, QObject *parent)
    : QZDeviceConnection(parent)
    , m_readableName(readableName)
{
}

TestConnection::~TestConnection() = default;

void TestConnection::setReadableName(const QString &name)
{
    m_readableName = name;
}

void TestConnection::setOpenResult(bool result)
{
    m_openResult = result;
}

bool TestConnection::openResult() const
{
    return m_openResult;
}

void TestConnection::simulateState(ConnectionState state)
{
    setState(state);
}

void TestConnection::simulateSecurityLevel(int level)
{
    setSecurityLevel(level);
}

void TestConnection::simulateError(const QZDeviceConnectionError &error)
{
    setError(error);
}

void TestConnection::simulateClearError(QZDeviceConnectionError::ErrorCode code)
{
    clearError(code);
}

void TestConnection::simulateApplicationIdValid(bool valid)
{
    setApplicationIdValid(valid);
}

void TestConnection::simulateActive(bool active)
{
    // Writes the field directly: going through setActive() would add a call to the record.
    m_active = active;
}

void TestConnection::simulateLoginSuccess(int level)
{
    // The level is set before the signal, so a slot on loginSuccess() already sees the new one.
    // The default of -1 leaves the level alone.
    if (level >= 0)
        setSecurityLevel(level);
    Q_EMIT loginSuccess();
}

void TestConnection::simulateLoginFailed()
{
    Q_EMIT loginFailed();
}

void TestConnection::finishDownload(const QByteArray &data, bool ok)
{
    // A plain request is filled without a check, so its buffer must still exist. With a requester,
    // the QPointer turns null when that object is destroyed and the data is dropped, yet the
    // signal below is still emitted. Data is appended even when ok is false, and a second call
    // appends again.
    if (m_lastBuffer && (!m_requesterGiven || m_requester))
        m_lastBuffer->append(data);
    if (ok)
        Q_EMIT interfaceDefinitionReceived();
    else
        Q_EMIT interfaceDefinitionReceiveFailed();
}

QList<TestConnection::Call> TestConnection::calls() const
{
    return m_calls;
}

QList<TestConnection::Call> TestConnection::calls(CallType type) const
{
    QList<Call> result;
    for (const Call &call : m_calls) {
        if (call.type == type)
            result.append(call);
    }
    return result;
}

int TestConnection::callCount(CallType type) const
{
    return int(calls(type).size());
}

TestConnection::Call TestConnection::lastCall(CallType type) const
{
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        if (it->type == type)
            return *it;
    }
    // This has the requested type too, so use callCount() to tell "no such call" from a call with
    // default fields.
    return Call(type);
}

void TestConnection::clearCalls()
{
    // The last buffer and its requester are kept, so finishDownload() still works for a request
    // made before this.
    m_calls.clear();
}

QString TestConnection::applicationIdentifier() const
{
    return m_applicationIdentifier;
}

QByteArray *TestConnection::lastBuffer() const
{
    return m_lastBuffer;
}

void TestConnection::record(const Call &call)
{
    m_calls.append(call);
}

void TestConnection::setApplicationIdentifier(const QString &applicationIdentifier)
{
    QZDeviceConnection::setApplicationIdentifier(applicationIdentifier);
    Call call{CallType::SetApplicationIdentifier};
    call.text = applicationIdentifier;
    record(call);
}

bool TestConnection::open()
{
    record(Call(CallType::Open));
    return m_openResult;
}

void TestConnection::close()
{
    record(Call(CallType::Close));
}

void TestConnection::login(quint8 level, const QString &password)
{
    Call call{CallType::LoginLevel};
    call.level = level;
    call.password = password;
    record(call);
}

void TestConnection::login(const QString &user, const QString &password)
{
    Call call{CallType::LoginUser};
    call.text = user;
    call.password = password;
    record(call);
}

void TestConnection::requestEventsUpdate(QZSidEvent *event)
{
    Call call{CallType::RequestEventsUpdate};
    call.event = event;
    record(call);
}

void TestConnection::requestInterfaceDefinition(QByteArray *buffer, QObject *requester)
{
    // The overload records the call and resets the requester fields, so they must be set after it.
    // A null requester counts as given, and finishDownload() then leaves the buffer alone.
    requestInterfaceDefinition(buffer);
    m_requester = requester;
    m_requesterGiven = true;
}

void TestConnection::requestInterfaceDefinition(QByteArray *buffer)
{
    // Forgets the requester of an earlier request, which would otherwise decide whether this
    // buffer is filled.
    m_requester.clear();
    m_requesterGiven = false;
    m_lastBuffer = buffer;
    Call call{CallType::RequestInterfaceDefinition};
    call.buffer = buffer;
    record(call);
}

QString TestConnection::getReadableName() const
{
    return m_readableName;
}

void TestConnection::setActive(bool active)
{
    QZDeviceConnection::setActive(active);
    Call call{CallType::SetActive};
    call.flag = active;
    record(call);
}

void TestConnection::valueChanged(QZSidVariable *variable)
{
    Call call{CallType::ValueChanged};
    // Keeps the pointer, not the value: reading the variable later through the record gives its
    // value at that time.
    call.variable = variable;
    record(call);
}

void TestConnection::activeChanged(QZSidVariable *variable)
{
    Call call{CallType::ActiveChanged};
    call.variable = variable;
    record(call);
}
