/*
 * Drives a control's connection as a chain of asynchronous steps held in m_job: stored
 * credentials, login, file system, application listing. Each step's completion handler checks that
 * the job still exists before starting the next, and failures and cancellation end in endJob(),
 * which reports through connectFinished. An application's start runs beside it in m_startJob, with
 * a worker bringing the files and onApplicationPrepared() reporting the result. The application
 * records are children of the control and double as the rows of its list model, so changes to that
 * list are wrapped in a model reset. A requested deletion waits until neither kind of work is
 * under way.
 */
#include "remotecontrol.h"

#include "credentialstore.h"
#include "kmlogging.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolkmservice.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QSettings>

#include <algorithm>

namespace {
// Stored records name this class by its fixed number; it is registered when
// the program starts, before any record is read.
[[maybe_unused]] const int g_remoteControlRecordType =
    RecordTypes::registerType<RemoteControl>(RemoteControl::RecordType);

// The readers below also spell this group out in full keys such as "Control/IP", so a new name has
// to go into those literals as well, or saved records are no longer recognised.
const QString kControlGroup = QStringLiteral("Control");

// Compares registered class names rather than numbers. A further control class has to be added
// here, or createRemoteControl() returns null for its saved records and savedControlAddress()
// gives an empty address.
bool isControlType(int id)
{
    const QByteArray name = RecordTypes::typeName(id);
    return name == "RemoteControl" || name == "RemoteControlKMService"
        || name == "RemoteControlKMServiceNonCyberSecure";
}

} // namespace

// One connection or listing under way. The watchers of the file system's
// login and of the listing are the job's own: dropping the job (it ended, was
// cancelled, or the control goes) stops the worker that still runs, which
// then ends promptly; the mirror a login works on waits for it before it
// goes.
struct RemoteControl::Job
{
    ~Job() { stopper->stop(); }

    // A connection passes through these in order, except that ReadingCredentials is entered only
    // when the stored password is not at hand. A refresh goes straight to Listing. Completion
    // handlers compare the phase to drop answers that come for an earlier step.
    enum Phase { ReadingCredentials, LoggingIn, ConnectingFileSystem, Listing };
    QString user;
    QString password;
    // Set for a refresh over a connection that already exists. Such a job must neither close that
    // connection when it fails or is cancelled, nor store its credentials again.
    bool listingOnly = false;
    bool cancelled = false;
    Phase phase = LoggingIn;
    std::unique_ptr<QFutureWatcher<bool>> fileSystem;
    std::unique_ptr<QFutureWatcher<ApplicationListing>> listing;
    // Shared with the worker, which may still be looking at it after the job has been destroyed.
    const std::shared_ptr<WorkStopper> stopper = std::make_shared<WorkStopper>();
};

// An application's start under way. Its worker holds what it works on (the
// mirror); a stop ends the worker's FTP wait at once. The job ends when the
// worker has returned, so nothing of the control goes under it.
struct RemoteControl::StartJob
{
    ~StartJob()
    {
        stopper->stop();
        // Only when the control goes with the job still under way (the
        // program ends): the stopped worker returns within one wait step,
        // and the mirror it works on must outlive it. The worker is a
        // MirrorTask (prepareApplication), whose future has no task for
        // this wait to take over: it is never run here, on the window's
        // thread.
        if (watcher)
            watcher->future().waitForFinished();
    }

    // The record can be deleted while its files are being brought; the pointer then turns null
    // instead of dangling.
    QPointer<RemoteApplication> application;
    // Unlike a cancelled connection job, a cancelled start stays in m_startJob until its worker
    // has returned. The flag makes onApplicationPrepared() report a failure even if the worker
    // finished successfully just before the stop.
    bool cancelled = false;
    std::unique_ptr<QFutureWatcher<ApplicationStart>> watcher;
    const std::shared_ptr<WorkStopper> stopper = std::make_shared<WorkStopper>();
};

RemoteControl::RemoteControl()
{
    connectCredentials();
}

RemoteControl::RemoteControl(const QString &ip, const QString &remoteAppPath)
    : m_remoteAppPath(remoteAppPath)
{
    // The slots are connected before the address is set, so that anything the credentials announce
    // in answer to setAddress() already reaches this object.
    connectCredentials();
    setIp(ip);
}

// Copies the address, name, path and the state of the credentials. The application records, the
// file-engine handler and any job under way stay with the original, and the copy has no parent.
RemoteControl::RemoteControl(const RemoteControl &other)
    : QAbstractListModel(nullptr), m_ip(other.m_ip), m_name(other.m_name), m_remoteAppPath(other.m_remoteAppPath)
{
    m_credentials->copyState(*other.m_credentials);
    connectCredentials();
}

void RemoteControl::connectCredentials()
{
    QObject::connect(this, &RemoteControl::loginFinished, this, &RemoteControl::onLoginFinished);
    QObject::connect(m_credentials, &ControlCredentials::userChanged, this, &RemoteControl::credentialsChanged);
    QObject::connect(m_credentials, &ControlCredentials::loaded, this, &RemoteControl::continueWithStoredCredentials);
}

RemoteControl::~RemoteControl()
{
    // Balances the beginLogGlobalProgress() of startJob(), since endJob() will not run for this
    // job any more.
    if (m_job)
        MessageLog::endLogGlobalProgress(this);
    m_job.reset();
    // Before the handler goes: its mirror may be in the worker's hands.
    m_startJob.reset();
    // The records are children: they go with this object.
    m_applications.clear();
    // The handler may change its connection state while it is being destroyed; by then this object
    // must not receive the signal.
    if (m_handler)
        QObject::disconnect(m_handler.get(), nullptr, this, nullptr);
}

QHash<int, QByteArray> RemoteControl::roleNames() const
{
    // Role 0 is Qt::DisplayRole, and data() answers no other.
    return {{0, "display"}};
}

int RemoteControl::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_applications.size());
}

QVariant RemoteControl::data(const QModelIndex &index, int role) const
{
    if (role != 0 || !index.isValid() || index.row() < 0 || index.row() >= m_applications.size())
        return {};
    return m_applications.at(index.row())->name();
}

QString RemoteControl::description() const
{
    return m_name.isEmpty() ? m_ip : m_ip + QStringLiteral(" (") + m_name + QLatin1Char(')');
}

bool RemoteControl::isValid() const
{
    return !m_ip.isEmpty() && !m_remoteAppPath.isEmpty();
}

void RemoteControl::setIp(const QString &ip)
{
    // Normalised before the comparison, so that another spelling of the same address causes no
    // change signal.
    const QString normal = normalizeIp(ip);
    if (normal == m_ip)
        return;
    m_ip = normal;
    // The credentials follow the address before ipChanged goes out, so a listener that asks for
    // them does not get those of the previous address.
    m_credentials->setAddress(normal);
    Q_EMIT ipChanged();
}

void RemoteControl::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The list is read again once the caller (a reply handler) has
    // returned, and without dropping the connection an application may use.
    if (isConnected()) {
        qCDebug(lcKm) << "Device name changed. Reloading application list";
        QMetaObject::invokeMethod(this, &RemoteControl::refreshApplications, Qt::QueuedConnection);
    }
    Q_EMIT nameChanged();
}

void RemoteControl::setRemoteAppPath(const QString &path)
{
    if (path == m_remoteAppPath)
        return;
    m_remoteAppPath = path;
    Q_EMIT remoteAppPathChanged();
}

// The control owns the handler from here on. Passing the one it already holds changes nothing, and
// passing null drops it. The old handler is disconnected first, so its closing down is not taken
// for a state change of the new one.
void RemoteControl::setFileEngineHandler(RemoteControlFileEngineHandler *handler)
{
    if (m_handler.get() == handler)
        return;
    if (m_handler)
        QObject::disconnect(m_handler.get(), nullptr, this, nullptr);
    m_handler.reset(handler);
    if (m_handler)
        QObject::connect(m_handler.get(), &RemoteControlFileEngineHandler::connectionStateChanged, this,
                         &RemoteControl::onConnectionStateChanged);
}

void RemoteControl::onConnectionStateChanged(bool connected)
{
    MessageLog::logGlobalMessage(connected ? QObject::tr("Connected to %1").arg(m_ip)
                                           : QObject::tr("Disconnected from %1").arg(m_ip),
                                 MessageLog::Information);
    Q_EMIT connectedChanged();
}

bool RemoteControl::hasCredentials() const
{
    return m_credentials->isComplete();
}

void RemoteControl::copyCredentials(const RemoteControl *other)
{
    if (other)
        m_credentials->copyFrom(*other->m_credentials);
}

void RemoteControl::setUserAndPassword(const QString &user, const QString &password)
{
    m_credentials->set(user, password);
}

void RemoteControl::setCredentials(const QString &user, const QString &password)
{
    m_credentials->accept(user, password);
}

void RemoteControl::forgetCredentials()
{
    m_credentials->forget();
}

void RemoteControl::setConnecting(bool connecting)
{
    if (connecting == m_connecting)
        return;
    m_connecting = connecting;
    Q_EMIT connectingChanged();
}

void RemoteControl::setLastError(const QString &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void RemoteControl::continueWithStoredCredentials()
{
    // The credentials can report a load when no connection is waiting for it, or while another
    // read is still under way. Only a job in ReadingCredentials may go on from here, and only once
    // loading is over.
    if (!m_job || m_job->phase != Job::ReadingCredentials || m_job->cancelled || m_credentials->isLoading())
        return;
    // A password the store holds but cannot give (a locked store) is never
    // replaced by none: the control would be tried without it.
    const QString unreadable = m_credentials->unreadableCause();
    if (!unreadable.isEmpty()) {
        failJob(QObject::tr("The password stored for %1 cannot be read").arg(m_ip), unreadable);
        return;
    }
    // Read afresh: the values startJob() put in the job were taken before the secret store had
    // answered.
    m_job->user = m_credentials->user();
    m_job->password = m_credentials->password();
    // The phase has to change before login() is called, because onLoginFinished() ignores an
    // answer that arrives in any other phase.
    m_job->phase = Job::LoggingIn;
    login(m_job->user, m_job->password);
}

// Returns whether a job was started, not whether the control was reached; the outcome comes with
// connectFinished. The stored credentials are used, so the job may first have to wait for the
// secret store. The overload below takes its credentials from the caller and never waits for it.
bool RemoteControl::connect()
{
    if (isConnected())
        return false;
    return startJob(m_credentials->user(), m_credentials->password(), false, true);
}

bool RemoteControl::connect(const QString &user, const QString &password)
{
    if (isConnected())
        return false;
    return startJob(user, password, false);
}

bool RemoteControl::refreshApplications()
{
    if (!isConnected())
        return false;
    // Only the listing step runs, over the connection that is already open, so applications in use
    // keep their file access.
    return startJob(m_credentials->user(), m_credentials->password(), true);
}

bool RemoteControl::startJob(const QString &user, const QString &password, bool listingOnly,
                             bool storedCredentials)
{
    // One job at a time, and none once deletion has been requested. A refusal has no side effects:
    // no message, no progress entry and no connectFinished.
    if (isBusy() || m_deletePending)
        return false;
    m_job = std::make_unique<Job>();
    m_job->user = user;
    m_job->password = password;
    m_job->listingOnly = listingOnly;
    MessageLog::beginLogGlobalProgress(this, true);
    if (listingOnly) {
        startListing();
        return true;
    }
    const QString connecting = QObject::tr("Connecting to %1").arg(m_ip);
    MessageLog::logGlobalMessage(connecting, MessageLog::Information);
    MessageLog::logGlobalProgress(MessageLog::Busy, connecting, this);
    setConnecting(true);
    if (storedCredentials && (m_credentials->isLoading() || !m_credentials->unreadableCause().isEmpty())) {
        // Goes on once the secret store has answered; one that could not
        // give the password is asked again (it may have been unlocked).
        m_job->phase = Job::ReadingCredentials;
        // A read already under way is simply awaited. The phase is set before readAgain(), so that
        // even an immediate answer finds the job waiting for it.
        if (!m_credentials->isLoading())
            m_credentials->readAgain();
        return true;
    }
    login(user, password);
    return true;
}

void RemoteControl::onLoginFinished(bool ok)
{
    // An answer to a login that was cancelled in the meantime finds no job and is dropped.
    if (!m_job || m_job->phase != Job::LoggingIn)
        return;
    if (!ok) {
        failJob(QObject::tr("Unable to access applications data"));
        return;
    }
    m_job->phase = Job::ConnectingFileSystem;
    m_job->fileSystem = std::make_unique<QFutureWatcher<bool>>();
    QObject::connect(m_job->fileSystem.get(), &QFutureWatcherBase::finished, this,
                     &RemoteControl::onFileSystemConnected);
    // The signal is connected before the future is handed over, because the future may already be
    // finished, as the one from the connectFileSystem() below is.
    m_job->fileSystem->setFuture(connectFileSystem(m_job->user, m_job->password, m_job->stopper));
}

void RemoteControl::onFileSystemConnected()
{
    if (!m_job || m_job->phase != Job::ConnectingFileSystem || !m_job->fileSystem)
        return;
    const QFuture<bool> future = m_job->fileSystem->future();
    // A future that was cancelled or ended without a result has nothing to read, and result() must
    // not be called on it. Such a worker counts as not having reached the control.
    const bool reached = future.isValid() && future.resultCount() > 0 && future.result();
    const QPointer<RemoteControl> self(this);
    const bool fileSystem = finishConnectFileSystem(reached);
    // The new state went out to whoever listens: the job may be gone.
    if (!self || !m_job || m_job->cancelled)
        return;
    if (!fileSystem) {
        failJob(QObject::tr("Unable to access applications"), m_handler ? m_handler->errorString() : QString());
        return;
    }
    startListing();
}

void RemoteControl::startListing()
{
    // Entered both from a fresh connection and directly from a refresh, so m_job must exist when
    // this is called.
    m_job->phase = Job::Listing;
    const QString loading = QObject::tr("Loading applications");
    MessageLog::logGlobalMessage(loading, MessageLog::Information);
    MessageLog::logGlobalProgress(MessageLog::Busy, loading, this);
    m_job->listing = std::make_unique<QFutureWatcher<ApplicationListing>>();
    QObject::connect(m_job->listing.get(), &QFutureWatcherBase::finished, this,
                     &RemoteControl::onListingFinished);
    m_job->listing->setFuture(listApplications(m_job->user, m_job->password, m_job->stopper));
}

void RemoteControl::onListingFinished()
{
    if (!m_job || !m_job->listing)
        return;
    const QFuture<ApplicationListing> future = m_job->listing->future();
    const ApplicationListing listing =
        future.isValid() && future.resultCount() > 0 ? future.result() : ApplicationListing();
    if (!listing.ok) {
        // A file system that cannot list its applications is of no use.
        if (m_handler && !m_job->listingOnly)
            m_handler->disconnectFromHost();
        failJob(QObject::tr("Unable to access applications"), listing.error);
        return;
    }
    // Only credentials the control has accepted are kept: a mistyped
    // password never replaces the stored one.
    if (!m_job->listingOnly)
        setCredentials(m_job->user, m_job->password);
    setLastError(QString());
    setApplicationNames(listing.names);
    const int count = int(m_applications.size());
    MessageLog::logGlobalMessage(QObject::tr("Loaded %n application(s)", nullptr, count), MessageLog::Information);
    endJob(true);
}

// The message log gets only the general error, while lastError also carries the cause. With the
// error "Unable to access applications" and the reason "timed out", lastError becomes "Unable to
// access applications: timed out". It is set before endJob(), so that receivers of connectFinished
// can already read it.
void RemoteControl::failJob(const QString &error, const QString &reason)
{
    MessageLog::logGlobalMessage(error, MessageLog::Error);
    setLastError(reason.isEmpty() ? error : error + QStringLiteral(": ") + reason);
    endJob(false);
}

void RemoteControl::cancelConnect()
{
    if (!m_job || m_job->cancelled)
        return;
    // Marked before anything is torn down. Disconnecting the handler sends out signals, and a slot
    // that cancels again, or a step that resumes, has to see that this job is over.
    m_job->cancelled = true;
    MessageLog::logGlobalMessage(QObject::tr("Connecting to %1 cancelled").arg(m_ip), MessageLog::Information);
    switch (m_job->phase) {
    // There is no login to stop yet. When the store answers later, continueWithStoredCredentials()
    // finds no waiting job.
    case Job::ReadingCredentials:
        break;
    case Job::LoggingIn:
        cancelLogin();
        break;
    case Job::ConnectingFileSystem:
    case Job::Listing:
        // The file system's login and the listing wait on worker threads:
        // they stop as the job goes. What the file system connected goes too.
        if (m_handler && !m_job->listingOnly)
            m_handler->disconnectFromHost();
        break;
    }
    endJob(false);
}

void RemoteControl::endJob(bool ok)
{
    // Taken out of m_job before any signal goes out, so a receiver of connectFinished sees the job
    // as ended and may start another. The old one is destroyed on return, which also stops a
    // worker still running for it.
    std::unique_ptr<Job> job = std::move(m_job);
    setConnecting(false);
    MessageLog::logGlobalProgress(MessageLog::Done, QString(), this);
    MessageLog::endLogGlobalProgress(this);
    // A receiver of connectFinished may delete the control, after which no member may be touched.
    const QPointer<RemoteControl> self(this);
    Q_EMIT connectFinished(ok);
    if (self)
        runPendingActions();
}

void RemoteControl::runPendingActions()
{
    // Reached at the end of either kind of job. With both under way, the first to end leaves the
    // deletion to the second.
    if (!isBusy() && m_deletePending)
        deleteLater();
}

void RemoteControl::deleteWhenIdle()
{
    // Set first, because cancelConnect() already leads to runPendingActions() and because the flag
    // keeps startJob() from beginning new work. A running application start is only asked to stop,
    // so in that case the deletion happens later, from onApplicationPrepared().
    m_deletePending = true;
    cancelConnect();
    cancelApplicationStart();
    runPendingActions();
}

bool RemoteControl::disconnect()
{
    if (m_job) {
        cancelConnect();
        return true;
    }
    // Remembered so that the call also returns true when the control was not connected and the
    // only thing to end was a start.
    const bool starting = isStarting();
    cancelApplicationStart();
    if (!isConnected())
        return starting;
    return m_handler->disconnectFromHost();
}

RemoteApplication *RemoteControl::startingApplication() const
{
    // Null when no start is under way, and also when the record being started has been deleted.
    return m_startJob ? m_startJob->application.data() : nullptr;
}

bool RemoteControl::beginApplicationStart(RemoteApplication *application)
{
    return beginStartJob(application, true);
}

bool RemoteControl::beginApplicationActivation(RemoteApplication *application)
{
    return beginStartJob(application, false);
}

bool RemoteControl::beginStartJob(RemoteApplication *application, bool folder)
{
    // The record must be in this control's list, which is looked up by name. The explicit this->
    // is needed because the parameter hides the method of the same name.
    if (!application || !canBeginApplicationStart() || !this->application(application))
        return false;
    m_startJob = std::make_unique<StartJob>();
    m_startJob->application = application;
    m_startJob->watcher = std::make_unique<QFutureWatcher<ApplicationStart>>();
    QObject::connect(m_startJob->watcher.get(), &QFutureWatcherBase::finished, this,
                     &RemoteControl::onApplicationPrepared);
    // The watcher delivers its finished signal through the event loop, so startingChanged below
    // goes out before onApplicationPrepared() runs, even when the future is already complete.
    m_startJob->watcher->setFuture(prepareApplication(application, folder, m_startJob->stopper));
    Q_EMIT startingChanged();
    return true;
}

void RemoteControl::cancelApplicationStart()
{
    if (!m_startJob || m_startJob->cancelled)
        return;
    m_startJob->cancelled = true;
    const QString name = m_startJob->application ? m_startJob->application->name() : QString();
    MessageLog::logGlobalMessage(QObject::tr("Starting \"%1\" on %2 cancelled").arg(name, m_ip),
                                 MessageLog::Information);
    // Only asks the worker to stop. The job remains until the worker returns, and
    // applicationStartFinished follows from there, so whoever began the start still gets its
    // result.
    m_startJob->stopper->stop();
}

void RemoteControl::onApplicationPrepared()
{
    if (!m_startJob || !m_startJob->watcher)
        return;
    const QFuture<ApplicationStart> future = m_startJob->watcher->future();
    ApplicationStart result = future.isValid() && future.resultCount() > 0 ? future.result() : ApplicationStart();
    // m_startJob is empty from here on, so receivers of the signals below no longer see a start
    // under way. The worker has finished, so destroying the job does not block.
    const std::unique_ptr<StartJob> job = std::move(m_startJob);
    RemoteApplication *const application = job->application;
    for (const QString &note : std::as_const(result.notes))
        MessageLog::logGlobalMessage(note, MessageLog::Information);
    bool ok = result.ok && !job->cancelled;
    QString error = result.error;
    // Being stopped takes precedence over any other cause. If the worker succeeded but the user
    // cancelled first, result.ok is true and job->cancelled is true, and the start is reported as
    // stopped and the files are not used.
    if (job->cancelled || result.stopped) {
        ok = false;
        error = QObject::tr("the start was stopped");
    } else if (ok && (!application || !isConnected() || !this->application(application))) {
        // The control was disconnected, or the record left its list,
        // while the files came.
        ok = false;
        error = QObject::tr("%1 is no longer connected").arg(m_ip);
    } else if (!ok && error.isEmpty()) {
        error = QObject::tr("the files could not be brought from %1").arg(m_ip);
    }
    // The handler cannot be null here, because a start stays ok only if isConnected() held.
    // stopApplication() is the counterpart that calls deactivate().
    if (ok)
        m_handler->activate();
    const QPointer<RemoteControl> self(this);
    Q_EMIT startingChanged();
    if (!self)
        return;
    Q_EMIT applicationStartFinished(application, ok, ok ? QString() : error);
    if (self)
        runPendingActions();
}

bool RemoteControl::isConnected() const
{
    return m_handler && m_handler->isConnected();
}

void RemoteControl::login(const QString &, const QString &)
{
    // Accepts any credentials, but answers through the event loop, so startJob() has returned to
    // its caller before the next step begins. With this object as the context, the call is dropped
    // if the control is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT loginFinished(true); }, Qt::QueuedConnection);
}

QFuture<bool> RemoteControl::connectFileSystem(const QString &, const QString &,
                                               const std::shared_ptr<WorkStopper> &)
{
    return QtFuture::makeReadyFuture(true);
}

RemoteApplication *RemoteControl::addApplication(RemoteApplication *application)
{
    if (!application)
        return nullptr;
    beginResetModel();
    application->setParent(this);
    m_applications.append(application);
    // Ordered by the name shown, which starts with "~" for a record whose source is not present.
    // That character comes after the ASCII letters, so "Zeta" stands before "~Alpha".
    std::stable_sort(m_applications.begin(), m_applications.end(),
                     [](const RemoteApplication *a, const RemoteApplication *b) {
                         return a->name() < b->name();
                     });
    endResetModel();
    return application;
}

RemoteApplication *RemoteControl::application(int index) const
{
    return index >= 0 && index < m_applications.size() ? m_applications.at(index) : nullptr;
}

RemoteApplication *RemoteControl::application(const QString &name) const
{
    for (RemoteApplication *application : m_applications) {
        if (application->name() == name)
            return application;
    }
    return nullptr;
}

// Matches by name, not by identity, so a copy or another control's record of the same name finds
// the one held here.
RemoteApplication *RemoteControl::application(const RemoteApplication *other) const
{
    return other ? application(other->name()) : nullptr;
}

int RemoteControl::applicationIndex(RemoteApplication *application) const
{
    // Compares pointers, unlike the lookups above, and gives -1 for a record that is not in the
    // list.
    return int(m_applications.indexOf(application));
}

// The record returned is still a child of this control. Unless the caller gives it another parent
// or deletes it, it goes when the control does.
RemoteApplication *RemoteControl::takeApplication(const RemoteApplication *other)
{
    RemoteApplication *held = application(other);
    if (!held)
        return nullptr;
    beginResetModel();
    m_applications.removeAll(held);
    endResetModel();
    return held;
}

QDir RemoteControl::remoteApplicationDir() const
{
    // The leading "/" and address are the prefix that routes file access to the control's file
    // engine. Address A and path "/DSK0A/Zarvel/GUI" give "/A/DSK0A/Zarvel/GUI".
    return QDir(QLatin1Char('/') + m_ip + m_remoteAppPath);
}

QFuture<ApplicationListing> RemoteControl::listApplications(const QString &, const QString &,
                                                           const std::shared_ptr<WorkStopper> &)
{
    ApplicationListing listing;
    listing.ok = true;
    // Each folder directly below the application path counts as one application. The folders are
    // read here, on the calling thread, so the future returned is already complete.
    listing.names = remoteApplicationDir().entryList(QDir::Dirs, QDir::Name);
    return QtFuture::makeReadyFuture(listing);
}

QFuture<ApplicationStart> RemoteControl::prepareApplication(RemoteApplication *, bool,
                                                             const std::shared_ptr<WorkStopper> &)
{
    ApplicationStart start;
    start.ok = true;
    return QtFuture::makeReadyFuture(start);
}

void RemoteControl::reloadApplications()
{
    setApplicationNames(remoteApplicationDir().entryList(QDir::Dirs, QDir::Name));
}

// Matches the names against the present records so that pointers held elsewhere stay valid. With
// records A and B and the names B and C, B is kept, C is created and A is deleted later. A record
// shown as "~A" does not match a listed "A" and is replaced by a new one.
void RemoteControl::setApplicationNames(const QStringList &names)
{
    beginResetModel();
    const QDir dir = remoteApplicationDir();
    QList<RemoteApplication *> old = m_applications;
    QList<RemoteApplication *> fresh;
    for (const QString &name : names) {
        RemoteApplication *kept = nullptr;
        for (RemoteApplication *application : old) {
            if (application->name() == name) {
                kept = application;
                break;
            }
        }
        if (kept) {
            // What is left in this list at the end is what gets deleted, so a kept record has to
            // leave it. A name listed twice then gets a second record instead of sharing the
            // first.
            old.removeAll(kept);
        } else {
            // The definition file carries the name of its folder: "Press" becomes
            // "Press/Press.zgui" below the application directory.
            kept = new RemoteApplication(
                name, QDir::cleanPath(dir.path() + QLatin1Char('/') + name + QLatin1Char('/') + name
                                      + QStringLiteral(".zgui")));
            kept->setParent(this);
        }
        fresh.append(kept);
    }
    // Rows follow the order of the names passed in; unlike addApplication(), nothing is sorted
    // here.
    m_applications = fresh;
    // A record no longer listed may be in use further up the stack (the
    // window's selection): it goes once the event loop runs.
    for (RemoteApplication *application : std::as_const(old))
        application->deleteLater();
    endResetModel();
}

void RemoteControl::stopApplication(RemoteApplication *application)
{
    // A record whose source is not present leaves the list once it is stopped. It is deleted
    // through the event loop because RemoteApplication::stop() goes on using it after this call.
    if (application && application->applicationSourceNotPresent()) {
        if (m_applications.contains(application)) {
            beginResetModel();
            m_applications.removeAll(application);
            endResetModel();
        }
        application->deleteLater();
    }
    if (m_handler)
        m_handler->deactivate();
}

void RemoteControl::unscrambleCredentials(const QString &id)
{
    // The address takes part in the unscrambling, so it has to be set before this is called.
    const CredentialStore::Credentials credentials = ControlCredentials::unscramble(id, m_ip);
    setUserAndPassword(credentials.user, credentials.password);
}

void RemoteControl::serialize(QSettings *settings)
{
    // The password lives in the secret store; the file names only the class
    // and the address.
    settings->beginGroup(kControlGroup);
    // Taken from the object's actual class, so a subclass is stored under its own number and
    // createRemoteControl() makes the same class again.
    settings->setValue(QStringLiteral("Type"), RecordTypes::typeId(metaObject()->className()));
    // An old record's credential text is written back for as long as the credentials still report
    // one; after that the key is removed from the file.
    const QString legacyId = m_credentials->legacyId();
    if (legacyId.isEmpty())
        settings->remove(QStringLiteral("ID"));
    else
        settings->setValue(QStringLiteral("ID"), legacyId);
    settings->setValue(QStringLiteral("IP"), m_ip);
    settings->endGroup();
}

void RemoteControl::deserialize(QSettings *settings)
{
    // A control that already has both an address and an application path keeps them, and the
    // settings are neither read nor changed.
    if (isValid())
        return;
    // Tested with full keys before the group is entered, since inside a group keys are relative to
    // it. Either key is enough to recognise the grouped layout.
    if (settings->contains(QStringLiteral("Control/IP")) || settings->contains(QStringLiteral("Control/ID"))) {
        settings->beginGroup(kControlGroup);
        setIp(settings->value(QStringLiteral("IP")).toString());
        const QString id = settings->value(QStringLiteral("ID")).toString();
        settings->endGroup();
        m_credentials->readRecord(id, ControlCredentials::placeOf(settings));
        return;
    }
    setIp(settings->value(QStringLiteral("IP")).toString());
    // Moves an earlier record to the grouped layout: the address leaves the top level and
    // serialize() writes it below "Control", so the next read takes the branch above.
    settings->remove(QStringLiteral("IP"));
    serialize(settings);
}

// Reads the address without creating a control. The result is empty when the settings hold no
// known control type, and is otherwise normalised as setIp() does, so it can be compared with a
// live control's address.
QString RemoteControl::savedControlAddress(QSettings *settings)
{
    if (!settings || !settings->contains(QStringLiteral("Control/Type")))
        return QString();
    bool ok = false;
    const int id = settings->value(QStringLiteral("Control/Type")).toInt(&ok);
    if (!ok || !isControlType(id))
        return QString();
    // The layout deserialize() reads: the group "Control", or the address at
    // the top of an earlier record.
    const bool grouped =
        settings->contains(QStringLiteral("Control/IP")) || settings->contains(QStringLiteral("Control/ID"));
    // A record with "Control/ID" but no "Control/IP" still counts as grouped, so an address at the
    // top level is not consulted for it.
    const QString key = grouped ? QStringLiteral("Control/IP") : QStringLiteral("IP");
    return normalizeIp(settings->value(key).toString());
}

bool RemoteControl::savedControlHasLegacyCredentials(QSettings *settings)
{
    return settings && !settings->value(QStringLiteral("Control/ID")).toString().isEmpty();
}

// Returns a new control that the caller owns, or null when the settings hold no usable control
// type. Needs the type registrations made at program start.
RemoteControl *RemoteControl::createRemoteControl(QSettings *settings)
{
    if (!settings || !settings->contains(QStringLiteral("Control/Type")))
        return nullptr;
    bool ok = false;
    const int id = settings->value(QStringLiteral("Control/Type")).toInt(&ok);
    if (!ok || !isControlType(id))
        return nullptr;
    // Held by the smart pointer until the cast has succeeded, so an object of an unexpected class
    // is deleted on the early return.
    std::unique_ptr<QObject> object(RecordTypes::create(id));
    auto *control = qobject_cast<RemoteControl *>(object.get());
    if (!control)
        return nullptr;
    object.release();
    control->deserialize(settings);
    return control;
}
