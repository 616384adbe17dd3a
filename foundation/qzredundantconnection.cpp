/*
 * Makes a group of connections behave as one by keeping an index into a list of working members
 * and copying that member's state, level and error into the group. Queued member signals arrive in
 * the slots, which find the sender's record, update it and let findAltCon() propose an index for
 * switchActive() to apply. Records move between the working and the dormant list, and only working
 * members are linked to the slots. Calls that change the group check the thread before they touch
 * these lists.
 */
#include "qzredundantconnection.h"
#include "qzredundantconnection_p.h"
#include "qzthreadaffinity_p.h"
#include "qzlog.h"

#include <QStringList>

namespace {

// Queued, so a handler runs after the member's own code has returned and reads the member as it is
// at delivery, not at emission. Unique, so attaching a member twice does not make a handler run
// twice per signal.
constexpr auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);

} // namespace

QZRedundantConnection::QZRedundantConnection(QObject *parent)
    : QZDeviceConnection(parent)
    , d_ptr(std::make_unique<QZRedundantConnectionPrivate>())
{
}

// The members' records go with the private part; a member copies a finished
// download only into a buffer that still exists.
QZRedundantConnection::~QZRedundantConnection() = default;

// Counts records, so a member whose object was destroyed is still included; dormant members are
// not.
int QZRedundantConnection::count() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZRedundantConnection);
    return int(d->connections.size());
}

int QZRedundantConnection::getCurrentConnectionIndex() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZRedundantConnection);
    // The index is 0 even while the group is empty, and may point past the end after
    // useAlwaysFirst() has shortened the list.
    if (d->currentIndex < 0 || d->currentIndex >= d->connections.size())
        return -1;
    return d->currentIndex;
}

QZDeviceConnection *QZRedundantConnection::getCurrentConnection() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZRedundantConnection);
    return connectionAt(d->currentIndex);
}

// Null has two meanings here: the index is out of range, or the member at that index has been
// destroyed.
QZDeviceConnection *QZRedundantConnection::connectionAt(int index) const
{
    Q_D(const QZRedundantConnection);
    if (index < 0 || index >= d->connections.size())
        return nullptr;
    return d->connections.at(index)->connection.data();
}

void QZRedundantConnection::switchTo(int index)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    if (index >= 0 && index < d->connections.size())
        switchActive(index);
    else
        switchActive(findAltCon());
}

void QZRedundantConnection::setAutoSwitchover(bool enabled)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    if (enabled == d->autoSwitchover)
        return;
    // Turning this on does not choose again by itself; the next findAltCon() call, usually from a
    // member's signal, applies it.
    d->autoSwitchover = enabled;
    Q_EMIT autoSwitchoverUpdated();
}

bool QZRedundantConnection::getAutoSwitchover() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZRedundantConnection);
    return d->autoSwitchover;
}

void QZRedundantConnection::useAlwaysFirst(bool enabled)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    if (enabled == d->useAlwaysFirst)
        return;
    d->useAlwaysFirst = enabled;

    bool moved = false;
    bool loginEnded = false;
    if (enabled) {
        // Taking index 1 each time keeps the order: from A, B, C it moves B, then C, and leaves A
        // working.
        while (d->connections.size() > 1) {
            std::unique_ptr<QZRedundantMember> record = d->connections.takeAt(1);
            // The call stands left of the || so that it runs for every member, even once
            // loginEnded is true. It must come before makeDormantConnection(), which ends the
            // attempts too but drops the result.
            loginEnded = endLoginAttempts(record.get()) || loginEnded;
            makeDormantConnection(std::move(record));
            moved = true;
        }
        // If the index was 2, that place no longer exists and switchActive() finds no previous
        // member to deactivate; makeDormantConnection() has already done so.
        switchActive(0);
    } else {
        // Dormant members return in their old order behind the first one. No member is chosen
        // here: each is considered when its signals arrive after opening.
        while (!d->dormantConnections.isEmpty()) {
            makeWorkingConnection(d->dormantConnections.takeFirst());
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
    if (enabled && moved && d->interfaceDefinition)
        handleInterfaceDefUpdate();
}

bool QZRedundantConnection::isAlwaysFirst() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZRedundantConnection);
    return d->useAlwaysFirst;
}

void QZRedundantConnection::addConnection(QZDeviceConnection *connection)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    if (!connection || connection == this || holds(connection))
        return;
    // The members share the group's read lists: one thread for all of them.
    if (!QZThreadRule::check(connection, Q_FUNC_INFO))
        return;

    // A newcomer stays inactive until switchActive() picks it, so it cannot be active beside the
    // current member.
    connection->setActive(false);

    auto record = std::make_unique<QZRedundantMember>();
    record->connection = connection;
    // A dormant newcomer is neither linked, given the application identifier nor opened;
    // makeWorkingConnection() does all that later. The count does not change, hence no signal.
    if (d->useAlwaysFirst && !d->connections.isEmpty()) {
        d->dormantConnections.append(std::move(record));
        return;
    }

    attachToConnection(connection);
    d->connections.append(std::move(record));
    Q_EMIT countUpdated();
    // The index starts at 0, so the first member becomes current merely by being added, without
    // switchActive().
    if (d->connections.size() == 1)
        Q_EMIT currentConnectionChanged();
    if (d->opened)
        connection->open();
}

void QZRedundantConnection::attachToConnection(QZDeviceConnection *connection)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    if (!connection)
        return;
    linkMember(connection, true);
    connection->setApplicationIdentifier(m_applicationIdentifier);
}

void QZRedundantConnection::detachConnection(QZDeviceConnection *connection)
{
    linkMember(connection, false);
}

// One table serves both directions, so a signal added here is also disconnected. A call already
// queued when a member is detached may still arrive; getSenderId() then gives -1 and the handlers
// that use it return.
void QZRedundantConnection::linkMember(QZDeviceConnection *connection, bool attach)
{
    // The member signals the group follows, each to its handler, queued.
    const auto link = [&](auto signal, auto handler) {
        if (attach)
            connect(connection, signal, this, handler, queued);
        else
            disconnect(connection, signal, this, handler);
    };
    link(&QZDeviceConnection::loginSuccess, &QZRedundantConnection::onLoginSuccess);
    link(&QZDeviceConnection::loginFailed, &QZRedundantConnection::onLoginFailed);
    link(&QZDeviceConnection::errorChanged, &QZRedundantConnection::onErrorChanged);
    link(&QZDeviceConnection::securityLevelChanged, &QZRedundantConnection::onSecurityLevelChanged);
    link(&QZDeviceConnection::stateChanged, &QZRedundantConnection::onStateChanged);
    link(&QZDeviceConnection::interfaceDefinitionReceived,
         &QZRedundantConnection::onInterfaceDefinitionReceived);
    link(&QZDeviceConnection::interfaceDefinitionReceiveFailed,
         &QZRedundantConnection::onInterfaceDefinitionDownloadFailed);
    link(&QObject::destroyed, &QZRedundantConnection::onMemberDestroyed);
}

void QZRedundantConnection::makeWorkingConnection(std::unique_ptr<QZRedundantMember> owned)
{
    Q_D(QZRedundantConnection);
    if (!owned)
        return;
    // The pointer stays valid when the list grows, because the vector moves only the owning
    // pointers, not the records.
    QZRedundantMember *record = d->connections.append(std::move(owned));
    record->seenConnected = false;
    QZDeviceConnection *connection = record->connection.data();
    if (!connection)
        return;
    // Linked before opening, so that no state change caused by open() is missed.
    attachToConnection(connection);
    if (d->opened)
        connection->open();
}

void QZRedundantConnection::makeDormantConnection(std::unique_ptr<QZRedundantMember> owned)
{
    if (!owned)
        return;
    Q_D(QZRedundantConnection);
    QZRedundantMember *record = d->dormantConnections.append(std::move(owned));
    record->seenConnected = false;
    endLoginAttempts(record);
    QZDeviceConnection *connection = record->connection.data();
    if (connection) {
        // Detached before closing, so the signals caused by close() do not reach the group as news
        // from a working member.
        detachConnection(connection);
        connection->close();
        connection->setActive(false);
    }
    // The group no longer hears this member's download end.
    releaseSidBuffer(record);
}

// A null argument would match the record of a destroyed member, so callers must rule out null
// first, as addConnection() does.
bool QZRedundantConnection::holds(const QZDeviceConnection *connection) const
{
    Q_D(const QZRedundantConnection);
    for (const QZRedundantMember *record : d->connections) {
        if (record->connection.data() == connection)
            return true;
    }
    for (const QZRedundantMember *record : d->dormantConnections) {
        if (record->connection.data() == connection)
            return true;
    }
    return false;
}

// Proposes an index without changing anything; -1 comes only from an empty list, and
// switchActive() ignores it. The index may belong to a destroyed or unconnected member when no
// better one exists.
int QZRedundantConnection::findAltCon() const
{
    Q_D(const QZRedundantConnection);
    if (d->connections.isEmpty())
        return -1;

    int candidate = d->currentIndex;
    if (candidate < 0 || candidate >= d->connections.size())
        candidate = 0;
    if (!d->autoSwitchover)
        return candidate;

    for (int i = 0; i < d->connections.size(); ++i) {
        const QZDeviceConnection *connection = d->connections.at(i)->connection.data();
        if (!connection || !connection->isApplicationIdValid()
            || connection->getState() != Connected)
            continue;
        // Compares with the best found so far, not with the current member. With all connected at
        // levels 1, 3 and 3 and index 0 current, index 1 wins by 3 > 1, and index 2 then fails 3 >
        // 3.
        const QZDeviceConnection *best = d->connections.at(candidate)->connection.data();
        if (!best || best->getState() != Connected)
            candidate = i;
        else if (connection->getSecurityLevel() > best->getSecurityLevel())
            candidate = i;
    }
    return candidate;
}

// Also called with the unchanged index, to refresh the group's state and level from the current
// member.
void QZRedundantConnection::switchActive(int index)
{
    Q_D(QZRedundantConnection);
    if (index < 0 || index >= d->connections.size())
        return;

    // A member that no longer exists reads as not connected.
    QZDeviceConnection *connection = d->connections.at(index)->connection.data();
    ConnectionState state = Disconnected;
    int level = -1;
    QZDeviceConnectionError error;
    if (connection) {
        // Passes on the group's own flag, so a member chosen while the group is inactive stays
        // inactive. State, level and error are read into locals before any signal goes out.
        connection->setActive(isActive());
        state = connection->getState();
        level = connection->getSecurityLevel();
        error = connection->getError();
    }

    // With the group's links gone and nobody logged in, a login that was in
    // effect is over. A login still waiting for its first answers is kept:
    // it is applied to each member as it connects.
    if (state != Connected && d->loginState != LoginState::Waiting) {
        bool anyLoggedIn = false;
        // Looks at all working members: if the current one is lost but another still has level 1,
        // the login is kept for it.
        for (const QZRedundantMember *record : std::as_const(d->connections)) {
            if (record->connection && record->connection->getSecurityLevel() > 0) {
                anyLoggedIn = true;
                break;
            }
        }
        if (!anyLoggedIn)
            clearLoginData();
    }

    // No switch took place, so currentConnectionChanged() is not emitted. The error is left alone,
    // since onErrorChanged() forwards it.
    if (index == d->currentIndex) {
        setState(state);
        setSecurityLevel(level);
        return;
    }

    if (QZDeviceConnection *previous = connectionAt(d->currentIndex))
        previous->setActive(false);
    // Set before the signals below, so their handlers already get the new member from
    // getCurrentConnection().
    d->currentIndex = index;
    qCDebug(lcZarvelFoundation).noquote()
        << getReadableName() << "current member is now" << index
        << (connection ? connection->getReadableName() : QString());
    // A handler of these signals may switch again; the newer switch wins.
    setError(error);
    // For example, a switch from 0 to 1 whose error handler calls switchTo(2) returns here with
    // the index at 2; going on would overwrite member 2's state with that of member 1.
    if (d->currentIndex != index)
        return;
    setState(state);
    if (d->currentIndex != index)
        return;
    setSecurityLevel(level);
    if (d->currentIndex != index)
        return;
    Q_EMIT currentConnectionChanged();
}

// Meaningful only inside a slot called by a signal. Gives the sender's place in the working list
// now, or -1 for a direct call, a dormant member or a destroyed one.
int QZRedundantConnection::getSenderId() const
{
    Q_D(const QZRedundantConnection);
    const QObject *origin = sender();
    if (!origin)
        return -1;
    for (int i = 0; i < d->connections.size(); ++i) {
        if (d->connections.at(i)->connection.data() == origin)
            return i;
    }
    return -1;
}

void QZRedundantConnection::onStateChanged()
{
    Q_D(QZRedundantConnection);
    const int id = getSenderId();
    if (id < 0)
        return;
    QZRedundantMember *record = d->connections.at(id);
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
    // Chosen last, because switchActive() looks at loginState, which the login handling above may
    // have changed.
    switchActive(findAltCon());
}

void QZRedundantConnection::onSecurityLevelChanged(int from)
{
    Q_UNUSED(from)
    if (getSenderId() < 0)
        return;
    // Serves rises and drops alike: a member that now exceeds the current one takes over, and a
    // change of the current member itself is copied to the group.
    switchActive(findAltCon());
}

void QZRedundantConnection::onErrorChanged()
{
    Q_D(QZRedundantConnection);
    const int id = getSenderId();
    // Errors of other members are not forwarded; switchActive() picks them up if such a member
    // becomes current.
    if (id < 0 || id != d->currentIndex)
        return;
    setError(d->connections.at(id)->connection->getError());
}

void QZRedundantConnection::onMemberDestroyed()
{
    Q_D(QZRedundantConnection);
    // The destroyed member's record stays, skipped by every walk. Whatever it
    // had under way has ended.
    bool loginEnded = false;
    // The sender cannot be looked up, as its pointer in the record is already null. So every
    // record without an object is reset, which does no harm to one reset earlier.
    for (QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection)
            continue;
        loginEnded = endLoginAttempts(record) || loginEnded;
        record->sidBuffer.reset();
        record->sidPending = false;
        record->seenConnected = false;
    }
    if (loginEnded)
        checkLoginsAnswered();
    // If no other member is connected, the index stays on the dead record and the group becomes
    // Disconnected with level -1.
    switchActive(findAltCon());
    if (d->interfaceDefinition)
        handleInterfaceDefUpdate();
}

void QZRedundantConnection::setApplicationIdentifier(const QString &applicationIdentifier)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    QZDeviceConnection::setApplicationIdentifier(applicationIdentifier);
    // Dormant members are left out; attachToConnection() gives them the identifier when they
    // return to work.
    for (const QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection)
            record->connection->setApplicationIdentifier(applicationIdentifier);
    }
}

bool QZRedundantConnection::open()
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return false;
    Q_D(QZRedundantConnection);
    // Remembered even if no member opens now, so that members added or brought back later are
    // opened at once.
    d->opened = true;
    bool opened = false;
    for (const QZRedundantMember *record : std::as_const(d->connections)) {
        QZDeviceConnection *connection = record->connection.data();
        // open() stands left of the || so that every member with a valid identifier is opened,
        // even after one has succeeded. The result is true if at least one succeeded.
        if (connection && connection->isApplicationIdValid())
            opened = connection->open() || opened;
    }
    return opened;
}

void QZRedundantConnection::close()
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    // Forgotten before the members close, so the credentials are gone before any of their queued
    // signals is handled.
    clearLoginData();
    d->opened = false;
    // Dormant members need no call, having been closed when set aside. The group's own state is
    // not set here; it follows when the members' queued state signals reach onStateChanged().
    for (QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection)
            record->connection->close();
        // A closed member may never report the end of its download.
        if (record->sidPending)
            releaseSidBuffer(record);
    }
    // An unanswered request ends with the group's close.
    if (d->interfaceDefinition)
        finishInterfaceDefinitionRequest(false);
}

void QZRedundantConnection::requestEventsUpdate(QZSidEvent *event)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    if (QZDeviceConnection *connection = getCurrentConnection())
        connection->requestEventsUpdate(event);
}

void QZRedundantConnection::valueChanged(QZSidVariable *variable)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    // Without a current member the write is dropped here, not kept for a later one.
    if (QZDeviceConnection *connection = getCurrentConnection())
        connection->valueChanged(variable);
}

void QZRedundantConnection::activeChanged(QZSidVariable *variable)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    // Every member polls the same variables, so a switchover finds the read
    // list ready.
    for (const QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection)
            record->connection->activeChanged(variable);
    }
    // Dormant members are included because makeWorkingConnection() does not hand over the read
    // list when they return.
    for (const QZRedundantMember *record : std::as_const(d->dormantConnections)) {
        if (record->connection)
            record->connection->activeChanged(variable);
    }
}

void QZRedundantConnection::setActive(bool active)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    if (active == isActive())
        return;
    if (!active) {
        // All working members are switched off, not just the current one.
        for (const QZRedundantMember *record : std::as_const(d->connections)) {
            if (record->connection)
                record->connection->setActive(false);
        }
        QZDeviceConnection::setActive(false);
    } else {
        // The group's flag must be set first, since switchActive() hands isActive() to the chosen
        // member; in the opposite order that member would be told to stay inactive.
        QZDeviceConnection::setActive(true);
        switchActive(findAltCon());
    }
}

QString QZRedundantConnection::getReadableName() const
{
    Q_D(const QZRedundantConnection);
    QStringList names;
    // Destroyed members are left out, so a name's position may differ from the member's index:
    // with b gone, a, b, c reads "RedundantConnection(a/c)".
    for (const QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection)
            names.append(record->connection->getReadableName());
    }
    return QStringLiteral("RedundantConnection(%1)").arg(names.join(QLatin1Char('/')));
}
