#include "qzredundantconnection.h"
#include "qzlog.h"

#include <QStringList>

namespace {

// Overwrites the bytes in place before dropping them, so the text does not
// linger in freed memory. The stored password never shares its data with
// another QByteArray, so fill() writes into the one copy there is.
void scrub(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        bytes.fill('*');
    bytes.clear();
}

constexpr auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);

} // namespace

QZRedundantConnection::QZRedundantConnection(QObject *parent)
    : QZDeviceConnection(parent)
{
}

QZRedundantConnection::~QZRedundantConnection()
{
    clearConnectionPointers(m_connections);
    clearConnectionPointers(m_dormantConnections);
    scrub(m_password);
}

int QZRedundantConnection::count() const
{
    return int(m_connections.size());
}

int QZRedundantConnection::getCurrentConnectionIndex() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_connections.size())
        return -1;
    return m_currentIndex;
}

QZDeviceConnection *QZRedundantConnection::getCurrentConnection() const
{
    return connectionAt(m_currentIndex);
}

QZDeviceConnection *QZRedundantConnection::connectionAt(int index) const
{
    if (index < 0 || index >= m_connections.size())
        return nullptr;
    return m_connections.at(index)->connection.data();
}

void QZRedundantConnection::switchTo(int index)
{
    if (index >= 0 && index < m_connections.size())
        switchActive(index);
    else
        switchActive(findAltCon());
}

void QZRedundantConnection::setAutoSwitchover(bool enabled)
{
    if (enabled == m_autoSwitchover)
        return;
    m_autoSwitchover = enabled;
    Q_EMIT autoSwitchoverUpdated();
}

bool QZRedundantConnection::getAutoSwitchover() const
{
    return m_autoSwitchover;
}

void QZRedundantConnection::useAlwaysFirst(bool enabled)
{
    if (enabled == m_useAlwaysFirst)
        return;
    m_useAlwaysFirst = enabled;

    bool moved = false;
    bool loginEnded = false;
    if (enabled) {
        while (m_connections.size() > 1) {
            ConnectionPointer *record = m_connections.takeAt(1);
            loginEnded = endLoginAttempts(record) || loginEnded;
            makeDormantConnection(record);
            moved = true;
        }
        switchActive(0);
    } else {
        while (!m_dormantConnections.isEmpty()) {
            makeWorkingConnection(m_dormantConnections.takeFirst());
            moved = true;
        }
    }

    Q_EMIT useAlwaysFirstUpdated();
    if (moved)
        Q_EMIT countUpdated();

    // Members set aside no longer answer: their login attempts and downloads
    // have ended for the group.
    if (loginEnded)
        checkLoginsAnswered();
    if (enabled && moved && m_interfaceDefinition)
        handleInterfaceDefUpdate();
}

bool QZRedundantConnection::isAlwaysFirst() const
{
    return m_useAlwaysFirst;
}

void QZRedundantConnection::addConnection(QZDeviceConnection *connection)
{
    if (!connection || connection == this || holds(connection))
        return;

    connection->setActive(false);

    auto record = new ConnectionPointer;
    record->connection = connection;
    if (m_useAlwaysFirst && !m_connections.isEmpty()) {
        m_dormantConnections.append(record);
        return;
    }

    attachToConnection(connection);
    m_connections.append(record);
    Q_EMIT countUpdated();
    if (m_connections.size() == 1)
        Q_EMIT currentConnectionChanged();
    if (m_opened)
        connection->open();
}

void QZRedundantConnection::attachToConnection(QZDeviceConnection *connection)
{
    if (!connection)
        return;
    connect(connection, &QZDeviceConnection::loginSuccess, this,
            &QZRedundantConnection::onLoginSuccess, queued);
    connect(connection, &QZDeviceConnection::loginFailed, this,
            &QZRedundantConnection::onLoginFailed, queued);
    connect(connection, &QZDeviceConnection::errorChanged, this,
            &QZRedundantConnection::onErrorChanged, queued);
    connect(connection, &QZDeviceConnection::securityLevelChanged, this,
            &QZRedundantConnection::onSecurityLevelChanged, queued);
    connect(connection, &QZDeviceConnection::stateChanged, this,
            &QZRedundantConnection::onStateChanged, queued);
    connect(connection, &QZDeviceConnection::interfaceDefinitionReceived, this,
            &QZRedundantConnection::onInterfaceDefinitionReceived, queued);
    connect(connection, &QZDeviceConnection::interfaceDefinitionReceiveFailed, this,
            &QZRedundantConnection::onInterfaceDefinitionDownloadFailed, queued);
    connect(connection, &QObject::destroyed, this, &QZRedundantConnection::onMemberDestroyed,
            queued);
    connection->setApplicationIdentifier(m_applicationIdentifier);
}

void QZRedundantConnection::detachConnection(QZDeviceConnection *connection)
{
    disconnect(connection, &QZDeviceConnection::loginSuccess, this,
               &QZRedundantConnection::onLoginSuccess);
    disconnect(connection, &QZDeviceConnection::loginFailed, this,
               &QZRedundantConnection::onLoginFailed);
    disconnect(connection, &QZDeviceConnection::errorChanged, this,
               &QZRedundantConnection::onErrorChanged);
    disconnect(connection, &QZDeviceConnection::securityLevelChanged, this,
               &QZRedundantConnection::onSecurityLevelChanged);
    disconnect(connection, &QZDeviceConnection::stateChanged, this,
               &QZRedundantConnection::onStateChanged);
    disconnect(connection, &QZDeviceConnection::interfaceDefinitionReceived, this,
               &QZRedundantConnection::onInterfaceDefinitionReceived);
    disconnect(connection, &QZDeviceConnection::interfaceDefinitionReceiveFailed, this,
               &QZRedundantConnection::onInterfaceDefinitionDownloadFailed);
    disconnect(connection, &QObject::destroyed, this, &QZRedundantConnection::onMemberDestroyed);
}

void QZRedundantConnection::makeWorkingConnection(ConnectionPointer *record)
{
    if (!record)
        return;
    record->seenConnected = false;
    m_connections.append(record);
    QZDeviceConnection *connection = record->connection.data();
    if (!connection)
        return;
    attachToConnection(connection);
    if (m_opened)
        connection->open();
}

void QZRedundantConnection::makeDormantConnection(ConnectionPointer *record)
{
    if (!record)
        return;
    m_dormantConnections.append(record);
    record->seenConnected = false;
    endLoginAttempts(record);
    QZDeviceConnection *connection = record->connection.data();
    if (connection) {
        detachConnection(connection);
        connection->close();
        connection->setActive(false);
    }
    // The group no longer hears this member's download end.
    releaseSidBuffer(record);
}

void QZRedundantConnection::releaseSidBuffer(ConnectionPointer *record)
{
    // The member copies a finished download only into a buffer whose owner
    // still exists: dropping the buffer also ends its part in the download.
    record->sidBuffer.reset();
    record->sidPending = false;
}

void QZRedundantConnection::clearConnectionPointers(QList<ConnectionPointer *> &records)
{
    for (ConnectionPointer *record : std::as_const(records)) {
        releaseSidBuffer(record);
        delete record;
    }
    records.clear();
}

bool QZRedundantConnection::holds(const QZDeviceConnection *connection) const
{
    for (const ConnectionPointer *record : m_connections) {
        if (record->connection.data() == connection)
            return true;
    }
    for (const ConnectionPointer *record : m_dormantConnections) {
        if (record->connection.data() == connection)
            return true;
    }
    return false;
}

int QZRedundantConnection::findAltCon() const
{
    if (m_connections.isEmpty())
        return -1;

    int candidate = m_currentIndex;
    if (candidate < 0 || candidate >= m_connections.size())
        candidate = 0;
    if (!m_autoSwitchover)
        return candidate;

    for (int i = 0; i < m_connections.size(); ++i) {
        const QZDeviceConnection *connection = m_connections.at(i)->connection.data();
        if (!connection || !connection->isApplicationIdValid()
            || connection->getState() != Connected)
            continue;
        const QZDeviceConnection *best = m_connections.at(candidate)->connection.data();
        if (!best || best->getState() != Connected)
            candidate = i;
        else if (connection->getSecurityLevel() > best->getSecurityLevel())
            candidate = i;
    }
    return candidate;
}

void QZRedundantConnection::switchActive(int index)
{
    if (index < 0 || index >= m_connections.size())
        return;

    // A member that no longer exists reads as not connected.
    QZDeviceConnection *connection = m_connections.at(index)->connection.data();
    ConnectionState state = Disconnected;
    int level = -1;
    QZDeviceConnectionError error;
    if (connection) {
        connection->setActive(isActive());
        state = connection->getState();
        level = connection->getSecurityLevel();
        error = connection->getError();
    }

    // With the group's links gone and nobody logged in, a login that was in
    // effect is over. A login still waiting for its first answers is kept:
    // it is applied to each member as it connects.
    if (state != Connected && m_loginState != 1) {
        bool anyLoggedIn = false;
        for (const ConnectionPointer *record : std::as_const(m_connections)) {
            if (record->connection && record->connection->getSecurityLevel() > 0) {
                anyLoggedIn = true;
                break;
            }
        }
        if (!anyLoggedIn)
            clearLoginData();
    }

    if (index == m_currentIndex) {
        setState(state);
        setSecurityLevel(level);
        return;
    }

    if (QZDeviceConnection *previous = connectionAt(m_currentIndex))
        previous->setActive(false);
    m_currentIndex = index;
    qCDebug(lcZarvelFoundation).noquote()
        << getReadableName() << "current member is now" << index
        << (connection ? connection->getReadableName() : QString());
    // A handler of these signals may switch again; the newer switch wins.
    setError(error);
    if (m_currentIndex != index)
        return;
    setState(state);
    if (m_currentIndex != index)
        return;
    setSecurityLevel(level);
    if (m_currentIndex != index)
        return;
    Q_EMIT currentConnectionChanged();
}

int QZRedundantConnection::getSenderId() const
{
    const QObject *origin = sender();
    if (!origin)
        return -1;
    for (int i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i)->connection.data() == origin)
            return i;
    }
    return -1;
}

void QZRedundantConnection::onStateChanged()
{
    const int id = getSenderId();
    if (id < 0)
        return;
    ConnectionPointer *record = m_connections.at(id);
    QZDeviceConnection *connection = record->connection.data();

    if (connection->getState() == Connected) {
        // Several queued state signals may find the member Connected; log in
        // once per connection.
        if (!record->seenConnected) {
            record->seenConnected = true;
            loginSingle(record);
        }
    } else {
        record->seenConnected = false;
        // A login attempt that the lost link can no longer answer has failed.
        if (endLoginAttempts(record))
            checkLoginsAnswered();
        // Stop a member from reconnecting to a control that runs another
        // application.
        if (connection->getState() == Disconnected && !connection->isApplicationIdValid())
            connection->close();
    }
    switchActive(findAltCon());
}

void QZRedundantConnection::onSecurityLevelChanged(int from)
{
    Q_UNUSED(from)
    if (getSenderId() < 0)
        return;
    switchActive(findAltCon());
}

void QZRedundantConnection::onErrorChanged()
{
    const int id = getSenderId();
    if (id < 0 || id != m_currentIndex)
        return;
    setError(m_connections.at(id)->connection->getError());
}

void QZRedundantConnection::onLoginSuccess()
{
    const int id = getSenderId();
    if (id < 0)
        return;
    // Only an answer to an attempt of the current login counts.
    if (!takeLoginAnswer(m_connections.at(id)))
        return;
    if (m_loginState != 2) {
        switchActive(findAltCon());
        m_loginState = 2;
        Q_EMIT loginSuccess();
    }
}

void QZRedundantConnection::onLoginFailed()
{
    const int id = getSenderId();
    if (id < 0)
        return;
    if (!takeLoginAnswer(m_connections.at(id)))
        return;
    if (m_loginState != 2 && m_pendingLogins <= 0) {
        m_loginState = 0;
        Q_EMIT loginFailed();
    }
}

bool QZRedundantConnection::takeLoginAnswer(ConnectionPointer *record)
{
    // Answers come in the order of the attempts; one that arrives with no
    // attempt outstanding was not asked for by the group.
    if (record->loginAttempts.isEmpty())
        return false;
    if (record->loginAttempts.takeFirst() != m_loginGeneration || m_loginState == 0)
        return false;
    --m_pendingLogins;
    return true;
}

bool QZRedundantConnection::endLoginAttempts(ConnectionPointer *record)
{
    // The member will not answer what it was asked: a lost link or a closed
    // member drops its queued requests.
    bool ended = false;
    if (m_loginState != 0) {
        for (quint32 attempt : std::as_const(record->loginAttempts)) {
            if (attempt == m_loginGeneration) {
                --m_pendingLogins;
                ended = true;
            }
        }
    }
    record->loginAttempts.clear();
    return ended;
}

void QZRedundantConnection::sendLogin(ConnectionPointer *record, bool byUser)
{
    QZDeviceConnection *connection = record->connection.data();
    record->loginAttempts.append(m_loginGeneration);
    ++m_pendingLogins;
    if (byUser)
        connection->login(m_user, getPassword());
    else
        connection->login(m_level, getPassword());
}

void QZRedundantConnection::checkLoginsAnswered()
{
    if (m_loginState == 1 && m_pendingLogins <= 0) {
        m_loginState = 0;
        Q_EMIT loginFailed();
    }
}

void QZRedundantConnection::onMemberDestroyed()
{
    // The destroyed member's record stays, skipped by every walk. Whatever it
    // had under way has ended.
    bool loginEnded = false;
    for (ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection)
            continue;
        loginEnded = endLoginAttempts(record) || loginEnded;
        record->sidBuffer.reset();
        record->sidPending = false;
        record->seenConnected = false;
    }
    if (loginEnded)
        checkLoginsAnswered();
    switchActive(findAltCon());
    if (m_interfaceDefinition)
        handleInterfaceDefUpdate();
}

void QZRedundantConnection::onInterfaceDefinitionReceived()
{
    onDownloadEnded();
}

void QZRedundantConnection::onInterfaceDefinitionDownloadFailed()
{
    onDownloadEnded();
}

void QZRedundantConnection::onDownloadEnded()
{
    const int id = getSenderId();
    if (id < 0)
        return;
    QPointer<QZDeviceConnection> connection = m_connections.at(id)->connection;
    m_connections.at(id)->sidPending = false;

    // Handlers of the group's own signals may close, reconfigure or delete it.
    QPointer<QZRedundantConnection> self(this);
    handleInterfaceDefUpdate();
    if (!self || !m_opened || !connection)
        return;
    // A member closes itself after a download; bring it back to work.
    for (const ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection.data() == connection.data()) {
            connection->open();
            break;
        }
    }
}

bool QZRedundantConnection::requesterListening() const
{
    // Each outcome signal has one receiver of the base class's own (the
    // download relay); anyone else means a requester still waits.
    return receivers(SIGNAL(interfaceDefinitionReceived())) > 1
        || receivers(SIGNAL(interfaceDefinitionReceiveFailed())) > 1;
}

void QZRedundantConnection::finishInterfaceDefinitionRequest(bool received)
{
    // The request is answered: the caller's buffer is not touched again.
    m_interfaceDefinition = nullptr;
    m_requester.clear();
    m_requesterGiven = false;
    if (received)
        Q_EMIT interfaceDefinitionReceived();
    else
        Q_EMIT interfaceDefinitionReceiveFailed();
}

void QZRedundantConnection::handleInterfaceDefUpdate()
{
    if (!m_interfaceDefinition || !requesterListening()) {
        // No open request, or its requester has gone: only free the results
        // that no member writes into any more.
        m_interfaceDefinition = nullptr;
        for (ConnectionPointer *record : std::as_const(m_connections)) {
            if (!record->sidPending || !record->connection) {
                record->sidBuffer.reset();
                record->sidPending = false;
            }
        }
        return;
    }

    const int current = getCurrentConnectionIndex();
    if (!m_autoSwitchover && current >= 0) {
        const ConnectionPointer *record = m_connections.at(current);
        if (record->sidPending && record->connection)
            return; // wait for the current member
    }

    if (m_connections.isEmpty()) {
        finishInterfaceDefinitionRequest(false);
        return;
    }

    // Ring order from the current member: the first non-empty result wins,
    // every finished result is freed.
    const int n = int(m_connections.size());
    const int start = current >= 0 ? current : 0;
    bool delivered = false;
    bool pending = false;
    for (int k = 0; k < n; ++k) {
        ConnectionPointer *record = m_connections.at((start + k) % n);
        if (!record->connection) {
            record->sidBuffer.reset();
            record->sidPending = false;
            continue;
        }
        if (record->sidPending) {
            pending = true;
            continue;
        }
        if (!record->sidBuffer)
            continue;
        if (!delivered && !record->sidBuffer->bytes.isEmpty()) {
            // A requester that has gone keeps its place in the protocol (the
            // request is answered) but its buffer is not touched.
            if (!m_requesterGiven || m_requester)
                m_interfaceDefinition->append(record->sidBuffer->bytes);
            delivered = true;
        }
        record->sidBuffer.reset();
    }

    if (delivered)
        finishInterfaceDefinitionRequest(true);
    else if (!pending)
        finishInterfaceDefinitionRequest(false);
}

void QZRedundantConnection::requestInterfaceDefinition(QByteArray *buffer, QObject *requester)
{
    startInterfaceDefinitionRequest(buffer, requester, true);
}

void QZRedundantConnection::requestInterfaceDefinition(QByteArray *buffer)
{
    startInterfaceDefinitionRequest(buffer, nullptr, false);
}

void QZRedundantConnection::startInterfaceDefinitionRequest(QByteArray *buffer, QObject *requester,
                                                            bool requesterGiven)
{
    m_interfaceDefinition = buffer;
    m_requester = requester;
    m_requesterGiven = requesterGiven;
    if (!buffer)
        return;
    // Each request starts from an empty buffer, so a second download into a
    // reused buffer is delivered like the first.
    buffer->clear();

    bool pending = false;
    for (ConnectionPointer *record : std::as_const(m_connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection) {
            record->sidBuffer.reset();
            record->sidPending = false;
            continue;
        }
        if (record->sidPending) {
            // The member is still writing into its buffer: that running
            // download serves this request too.
            pending = true;
            continue;
        }
        record->sidBuffer = std::make_unique<MemberDownload>();
        record->sidPending = true;
        pending = true;
        connection->requestInterfaceDefinition(&record->sidBuffer->bytes, record->sidBuffer.get());
    }

    // With no member to ask, nothing would ever answer: answer now.
    if (!pending)
        handleInterfaceDefUpdate();
}

void QZRedundantConnection::setApplicationIdentifier(const QString &applicationIdentifier)
{
    QZDeviceConnection::setApplicationIdentifier(applicationIdentifier);
    for (const ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection)
            record->connection->setApplicationIdentifier(applicationIdentifier);
    }
}

bool QZRedundantConnection::open()
{
    m_opened = true;
    bool opened = false;
    for (const ConnectionPointer *record : std::as_const(m_connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (connection && connection->isApplicationIdValid())
            opened = connection->open() || opened;
    }
    return opened;
}

void QZRedundantConnection::close()
{
    clearLoginData();
    m_opened = false;
    for (ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection)
            record->connection->close();
        // A closed member may never report the end of its download.
        if (record->sidPending)
            releaseSidBuffer(record);
    }
    // An unanswered request ends with the group's close.
    if (m_interfaceDefinition)
        finishInterfaceDefinitionRequest(false);
}

void QZRedundantConnection::storePassword(const QString &password)
{
    scrub(m_password);
    m_password = password.toUtf8();
}

QString QZRedundantConnection::getPassword() const
{
    return QString::fromUtf8(m_password);
}

void QZRedundantConnection::clearLoginData()
{
    m_level = 0;
    m_user.clear();
    scrub(m_password);
    m_pendingLogins = 0;
    m_loginState = 0;
    // Answers to attempts made so far no longer count.
    ++m_loginGeneration;
}

void QZRedundantConnection::startLogin()
{
    m_loginState = 1;
    m_pendingLogins = 0;
    // Answers to the attempts of an earlier login no longer count.
    ++m_loginGeneration;
}

void QZRedundantConnection::login(const QString &user, const QString &password)
{
    m_user = user;
    storePassword(password);
    startLogin();
    for (ConnectionPointer *record : std::as_const(m_connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection || connection->getState() != Connected)
            continue;
        sendLogin(record, true);
    }
}

void QZRedundantConnection::login(quint8 level, const QString &password)
{
    // A level login replaces an account login: a member that connects later
    // must not log in as the old user with the new password.
    m_user = QString();
    m_level = level;
    storePassword(password);
    startLogin();
    for (ConnectionPointer *record : std::as_const(m_connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection || connection->getState() != Connected)
            continue;
        sendLogin(record, false);
    }
}

void QZRedundantConnection::loginSingle(ConnectionPointer *record)
{
    QZDeviceConnection *connection = record->connection.data();
    if (m_loginState <= 0 || !connection || connection->getState() != Connected
        || record->loginAttempts.contains(m_loginGeneration))
        return;
    sendLogin(record, !m_user.isEmpty());
}

void QZRedundantConnection::requestEventsUpdate(QZSidEvent *event)
{
    if (QZDeviceConnection *connection = getCurrentConnection())
        connection->requestEventsUpdate(event);
}

void QZRedundantConnection::valueChanged(QZSidVariable *variable)
{
    if (QZDeviceConnection *connection = getCurrentConnection())
        connection->valueChanged(variable);
}

void QZRedundantConnection::activeChanged(QZSidVariable *variable)
{
    // Every member polls the same variables, so a switchover finds the read
    // list ready.
    for (const ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection)
            record->connection->activeChanged(variable);
    }
    for (const ConnectionPointer *record : std::as_const(m_dormantConnections)) {
        if (record->connection)
            record->connection->activeChanged(variable);
    }
}

void QZRedundantConnection::setActive(bool active)
{
    if (active == isActive())
        return;
    if (!active) {
        for (const ConnectionPointer *record : std::as_const(m_connections)) {
            if (record->connection)
                record->connection->setActive(false);
        }
        QZDeviceConnection::setActive(false);
    } else {
        QZDeviceConnection::setActive(true);
        switchActive(findAltCon());
    }
}

QString QZRedundantConnection::getReadableName() const
{
    QStringList names;
    for (const ConnectionPointer *record : std::as_const(m_connections)) {
        if (record->connection)
            names.append(record->connection->getReadableName());
    }
    return QStringLiteral("RedundantConnection(%1)").arg(names.join(QLatin1Char('/')));
}
