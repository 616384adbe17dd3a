/*
 * Talks to the service of one control at its address, polls it for the control's name, and logs in
 * by asking it for two application paths. The parents of these paths become the roots that the FTP
 * file engine handler serves from its mirror. The calls build on each other: login() has to bring
 * both paths before connectFileSystem() can start, its result goes to finishConnectFileSystem(),
 * and prepareApplication() then downloads through the handler's mirror. Replies arrive through the
 * event loop, while listing and downloading run on worker threads that hold copies of what they
 * need and a shared stopper.
 */
#include "remotecontrolkmservice.h"

#include "ftpmirrorfolder.h"
#include "kmlogging.h"
#include "kmserviceconnection.h"
#include "messagelog.h"
#include "qblockingftp.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "workstopper.h"

#include <QDebug>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTimerEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Stored records name these classes by their fixed numbers; they are
// registered when the program starts, before any record is read.
[[maybe_unused]] const int g_nonCyberSecureRecordType = RecordTypes::registerType<RemoteControlKMServiceNonCyberSecure>(
    RemoteControlKMServiceNonCyberSecure::RecordType);
[[maybe_unused]] const int g_kmServiceRecordType =
    RecordTypes::registerType<RemoteControlKMService>(RemoteControlKMService::RecordType);

// The name is asked for every 30 seconds; a login whose replies do not come fails after 10
// seconds.
constexpr int kCheckIntervalMs = 30000;
constexpr int kLoginGuardMs = 10000;

// One bit for each reply, so that replies can be collected in one integer. A login is complete
// when both path bits are set: 2 | 4 = 6, whatever the name bit says.
enum ReplyFlag { NameReceived = 1, ControlAppDirReceived = 2, GuiAppDirReceived = 4 };

} // namespace

// Without an address there is no connection yet; the first ipChanged with a non-empty address
// creates it through onSetIp().
RemoteControlKMService::RemoteControlKMService()
{
    init();
}

RemoteControlKMService::RemoteControlKMService(const QString &ip) : RemoteControl(ip, QString())
{
    init();
    // The base class got the address before init() connected ipChanged, so the slot is called by
    // hand here.
    onSetIp();
}

// Takes over the known path but not the connection: the copy opens its own to the same address, so
// replies to one object never count for the other.
RemoteControlKMService::RemoteControlKMService(const RemoteControlKMService &other)
    : RemoteControl(other), m_remoteTBXAppPath(other.m_remoteTBXAppPath)
{
    init();
    onSetIp();
}

// The connection is a child: it says goodbye to the service as it goes.
RemoteControlKMService::~RemoteControlKMService() = default;

// The direct connection makes onSetIp() run inside the emit, so the old connection is already
// replaced when the emit returns.
void RemoteControlKMService::init()
{
    QObject::connect(this, &RemoteControl::ipChanged, this, &RemoteControlKMService::onSetIp,
                     Qt::DirectConnection);
}

void RemoteControlKMService::onSetIp()
{
    if (ip().isEmpty())
        return;
    // The old connection goes later, from the event loop, so an address change made while it is
    // still on the call stack does not destroy it there. Replies it has already queued are dropped
    // by the sender check in onKMServiceResponse().
    if (m_connection)
        m_connection->deleteLater();
    // Replies of the former address must not complete a login at the new one.
    m_replyFlags = 0;
    m_connection = new KMServiceConnection(ip(), this);
    // Queued, so the handlers run from the event loop and not inside the connection's own emit;
    // they send new requests and may cause the connection to be replaced.
    QObject::connect(m_connection, &KMServiceConnection::responseReady, this,
                     &RemoteControlKMService::onKMServiceResponse, Qt::QueuedConnection);
    QObject::connect(m_connection, &KMServiceConnection::error, this,
                     &RemoteControlKMService::onKMServiceRequestError, Qt::QueuedConnection);
    // Asks at once, so that the name does not wait for the first timer tick. The timer is started
    // once and goes on across address changes, because check() uses whichever connection is
    // current.
    check();
    if (!m_pollTimerId)
        m_pollTimerId = startTimer(kCheckIntervalMs);
}

// Asks for the name, which onKMServiceResponse() stores. As in login(), terminate() is the last
// request of the batch.
void RemoteControlKMService::check()
{
    if (!m_connection) {
        qCDebug(lcKm) << "KMConnection not yet created";
        return;
    }
    m_connection->sendRequest(KMServiceRequest::getConnectionResponse());
    m_connection->sendRequest(KMServiceRequest::terminate());
}

void RemoteControlKMService::stopGuard()
{
    if (m_guardTimerId) {
        killTimer(m_guardTimerId);
        m_guardTimerId = 0;
    }
}

// Reports a login's end at most once: the first caller among the replies, the guard and the
// connection error clears m_loggingIn, and later ones find it false and emit nothing.
void RemoteControlKMService::endLogin(bool ok)
{
    stopGuard();
    if (!m_loggingIn)
        return;
    // Cleared before the emit, because a slot may call login() again from loginFinished; clearing
    // it afterwards would wipe out the new login's flag.
    m_loggingIn = false;
    Q_EMIT loginFinished(ok);
}

// User and password are not used here: this step only fetches the two paths, and the FTP calls get
// the credentials later. The result comes through loginFinished.
void RemoteControlKMService::login(const QString &, const QString &)
{
    stopGuard();
    m_loggingIn = true;
    if (!m_connection) {
        qCDebug(lcKm) << "KMConnection not yet created";
        // Queued so that loginFinished does not arrive before login() has returned. A
        // cancelLogin() in between still silences it, since endLogin() checks m_loggingIn when it
        // runs.
        QMetaObject::invokeMethod(this, [this] { endLogin(false); }, Qt::QueuedConnection);
        return;
    }
    m_guardTimerId = startTimer(kLoginGuardMs);
    // Forgets the path bits of an earlier login, or the first reply alone would complete this one.
    // The name bit stays: 7 becomes 1.
    m_replyFlags &= ~(ControlAppDirReceived | GuiAppDirReceived);
    m_connection->sendRequest(KMServiceRequest::getAppDir());
    m_connection->sendRequest(KMServiceRequest::getGuiAppDir());
    m_connection->sendRequest(KMServiceRequest::terminate());
}

// Emits nothing. Replies still on their way may update the paths, but endLogin() then stays
// silent.
void RemoteControlKMService::cancelLogin()
{
    stopGuard();
    m_loggingIn = false;
}

void RemoteControlKMService::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pollTimerId) {
        check();
        return;
    }
    if (event->timerId() == m_guardTimerId) {
        // Qt timers repeat until killed; endLogin() kills the guard, so it fires once for a login.
        endLogin(false);
        return;
    }
    RemoteControl::timerEvent(event);
}

void RemoteControlKMService::onKMServiceResponse(KMServiceConnection *sender,
                                                 const KMServiceRequest &request,
                                                 const KMServiceResponse &response)
{
    if (sender != m_connection)
        return; // a reply of a connection this control has replaced
    const bool ok = response.errorCode == 0;
    switch (request.command) {
    case KMService::REQ_GetAppDir:
        if (ok) {
            const QString path = response.data.value(QStringLiteral("path"));
            // The signal goes out before the login can end below, so the derived class has already
            // mounted the new folder when loginFinished(true) is emitted.
            if (path != m_remoteTBXAppPath) {
                m_remoteTBXAppPath = path;
                Q_EMIT remoteTBXAppPathChanged();
            }
            m_replyFlags |= ControlAppDirReceived;
            // The replies may come in either order. With this one first the flags hold 2 and
            // nothing ends; the other path's reply makes them 6 and ends the login.
            if ((m_replyFlags & (ControlAppDirReceived | GuiAppDirReceived))
                == (ControlAppDirReceived | GuiAppDirReceived))
                endLogin(true);
        } else {
            endLogin(false);
        }
        break;
    case KMService::REQ_GetConnectionResponse:
        if (ok) {
            m_replyFlags |= NameReceived;
            setName(response.data.value(QStringLiteral("name")));
        }
        break;
    case KMService::REQ_GetGuiAppDir:
        stopGuard();
        if (ok) {
            setRemoteAppPath(response.data.value(QStringLiteral("path")));
            m_replyFlags |= GuiAppDirReceived;
            if ((m_replyFlags & (ControlAppDirReceived | GuiAppDirReceived))
                == (ControlAppDirReceived | GuiAppDirReceived))
                endLogin(true);
        } else {
            endLogin(false);
        }
        break;
    default:
        break;
    }
    // A failed terminate is left alone: it would otherwise be answered below with another
    // terminate, which could fail in turn, without end.
    if (!ok && request.command != KMService::REQ_Terminate
        && response.command != KMService::REQ_Terminate) {
        qCDebug(lcKm) << QStringLiteral("KMService - request %1 failed: %2")
                        .arg(request.command)
                        .arg(response.errorCode);
        if (!response.errorString.isEmpty())
            MessageLog::logGlobalMessage(
                QObject::tr("%1: %2").arg(ip(), response.errorString), MessageLog::Warning);
        if (m_connection)
            m_connection->sendRequest(KMServiceRequest::terminate());
        else
            qCDebug(lcKm) << "KMConnection not created";
    }
}

void RemoteControlKMService::onKMServiceRequestError(KMServiceConnection *sender)
{
    // The queue is gone with the connection: a waiting login cannot succeed,
    // so it ends now instead of at its guard.
    if (sender == m_connection && m_loggingIn)
        endLogin(false);
}

// Gives the folder that contains path, after dropping one trailing slash: "/a/b/" gives "/a". A
// path directly under the root has no parent worth mounting and comes back unchanged, so "/app"
// gives "/app" and not "/". An empty path stays empty, which callers take as nothing to mount.
QString RemoteControlKMService::mountDirectory(const QString &path)
{
    QString trimmed = path;
    if (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const int slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        return trimmed.left(slash);
    return path;
}

// ---------------------------------------------------------------------------

RemoteControlKMServiceNonCyberSecure::RemoteControlKMServiceNonCyberSecure()
{
    setUpFileSystem();
}

RemoteControlKMServiceNonCyberSecure::RemoteControlKMServiceNonCyberSecure(const QString &ip)
    : RemoteControlKMService(ip)
{
    setUpFileSystem();
}

// The timeouts are copied in the initialiser list because setUpFileSystem() hands them to the new
// handler. The handler itself is not shared: the copy gets its own.
RemoteControlKMServiceNonCyberSecure::RemoteControlKMServiceNonCyberSecure(
    const RemoteControlKMServiceNonCyberSecure &other)
    : RemoteControlKMService(other), m_keepAliveTimeout(other.m_keepAliveTimeout),
      m_validateTimeout(other.m_validateTimeout)
{
    setUpFileSystem();
}

RemoteControlKMServiceNonCyberSecure::~RemoteControlKMServiceNonCyberSecure() = default;

// Creates the handler for the current address and mounts the paths known so far. It runs from the
// constructors, after an address change and after deserialize(), so it has to bear repetition; the
// unique connections keep each slot from being called twice for one signal.
void RemoteControlKMServiceNonCyberSecure::setUpFileSystem()
{
    // A new handler starts without these roots. With the old names kept, the comparison in the two
    // slots below would find nothing changed and mount nothing.
    m_mountedTBXDir.clear();
    m_mountedAppDir.clear();
    m_handlerAddress = ip();
    setFileEngineHandler(
        new RemoteControlFtpFileEngineHandler(this, m_keepAliveTimeout, m_validateTimeout));
    // Called directly, since paths that were copied or loaded earlier will not signal a change
    // again.
    onRemoteTBXAppPathChanged();
    onRemoteAppPathChanged();
    QObject::connect(this, &RemoteControlKMService::remoteTBXAppPathChanged, this,
                     &RemoteControlKMServiceNonCyberSecure::onRemoteTBXAppPathChanged,
                     Qt::UniqueConnection);
    QObject::connect(this, &RemoteControl::remoteAppPathChanged, this,
                     &RemoteControlKMServiceNonCyberSecure::onRemoteAppPathChanged,
                     Qt::UniqueConnection);
    QObject::connect(this, &RemoteControl::ipChanged, this,
                     &RemoteControlKMServiceNonCyberSecure::onAddressChanged, Qt::UniqueConnection);
}

void RemoteControlKMServiceNonCyberSecure::onAddressChanged()
{
    // The mirror belongs to one address: a new address gets a new handler
    // and mirror instead of serving another control's files.
    if (ip() != m_handlerAddress)
        setUpFileSystem();
}

// Remounts only when the parent folder changes: going from "/x/a" to "/x/b" keeps "/x" mounted. An
// empty path removes the old root and adds none.
void RemoteControlKMServiceNonCyberSecure::onRemoteTBXAppPathChanged()
{
    const QString dir = mountDirectory(remoteTBXAppPath());
    RemoteControlFileEngineHandler *handler = fileEngineHandler();
    if (dir != m_mountedTBXDir && handler) {
        handler->removeRoot(m_mountedTBXDir);
        // Noted whether or not the handler accepts the root; connectFileSystem() compares it with
        // the handler's real roots.
        m_mountedTBXDir = dir;
        if (!dir.isEmpty())
            handler->addRoot(dir);
    }
}

void RemoteControlKMServiceNonCyberSecure::onRemoteAppPathChanged()
{
    const QString dir = mountDirectory(remoteAppPath());
    RemoteControlFileEngineHandler *handler = fileEngineHandler();
    if (dir != m_mountedAppDir && handler) {
        handler->removeRoot(m_mountedAppDir);
        m_mountedAppDir = dir;
        if (!dir.isEmpty())
            handler->addRoot(dir);
    }
}

void RemoteControlKMServiceNonCyberSecure::serialize(QSettings *settings)
{
    RemoteControlKMService::serialize(settings);
    settings->beginGroup(QStringLiteral("Control"));
    settings->setValue(QStringLiteral("KeepAliveTimeout"), m_keepAliveTimeout);
    settings->setValue(QStringLiteral("ValidateTimeout"), m_validateTimeout);
    settings->endGroup();
}

// A value that is not a number or is negative falls back to the default, so "-5" gives 60000 for
// the keep-alive, while 0 is kept.
void RemoteControlKMServiceNonCyberSecure::deserialize(QSettings *settings)
{
    RemoteControlKMService::deserialize(settings);
    settings->beginGroup(QStringLiteral("Control"));
    bool ok = false;
    const int keepAlive = settings->value(QStringLiteral("KeepAliveTimeout"), 60000).toInt(&ok);
    m_keepAliveTimeout = ok && keepAlive >= 0 ? keepAlive : 60000;
    const int validate = settings->value(QStringLiteral("ValidateTimeout"), 20000).toInt(&ok);
    m_validateTimeout = ok && validate >= 0 ? validate : 20000;
    settings->endGroup();
    // The handler takes its timeouts when it is created, so the loaded values need a new one.
    setUpFileSystem();
}

QFuture<bool> RemoteControlKMServiceNonCyberSecure::connectFileSystem(
    const QString &user, const QString &password, const std::shared_ptr<WorkStopper> &stopper)
{
    RemoteControlFileEngineHandler *handler = fileEngineHandler();
    // Both paths come from a login or from earlier state; without them there are no roots to
    // serve, and the caller gets a future that already holds false.
    if (remoteTBXAppPath().isEmpty() || remoteAppPath().isEmpty() || !handler)
        return QtFuture::makeReadyFuture(false);
    // A folder the handler refused (a folder of this computer) is not served.
    const QStringList roots = handler->roots();
    if (!roots.contains(m_mountedTBXDir) || !roots.contains(m_mountedAppDir))
        return QtFuture::makeReadyFuture(false);
    QString eventLog = remoteTBXAppPath();
    if (!eventLog.endsWith(QLatin1Char('/')))
        eventLog += QLatin1Char('/');
    // Kept for prepareApplication(), which fetches it beside the application: "/x/app" gives
    // "/x/app/ae_eventlog.csv". It is set here, so connecting has to come first.
    m_extraFiles = QStringList{eventLog + QStringLiteral("ae_eventlog.csv")};
    return handler->startConnect(user, password, stopper);
}

// Second half of connectFileSystem(): call it on this object's thread with the future's result
// once the worker has ended.
bool RemoteControlKMServiceNonCyberSecure::finishConnectFileSystem(bool reached)
{
    RemoteControlFileEngineHandler *handler = fileEngineHandler();
    return handler && handler->finishConnect(reached);
}

QFuture<ApplicationListing> RemoteControlKMServiceNonCyberSecure::listApplications(
    const QString &user, const QString &password, const std::shared_ptr<WorkStopper> &stopper)
{
    // Everything the worker needs is copied: the control may go before the
    // listing ends. Its stopper ends the FTP operation under way within one
    // wait step, so a cancelled listing never runs on to the FTP time-out.
    const QString host = ip();
    const QString folder = remoteAppPath();
    return QtConcurrent::run([host, folder, user, password, stopper] {
        ApplicationListing listing;
        QBlockingFtp ftp(host, user, password, true);
        // Registers how to interrupt this client; a refusal means that the stop came first, so
        // nothing is started.
        if (!stopper->setStop([&ftp] { ftp.requestStop(); })) {
            listing.error = QObject::tr("Listing the applications was stopped");
            return listing;
        }
        // Declared after ftp and therefore run before ftp is destroyed: the stopper lets go of its
        // reference while the client still exists, on every return below.
        const auto release = qScopeGuard([&stopper] { stopper->clear(); });
        const FtpResult login = ftp.connectToHost();
        if (!login) {
            listing.error = login.error;
            return listing;
        }
        FtpResult result;
        const QList<FtpUrlInfo> entries = ftp.list(folder, &result);
        if (!result) {
            listing.error = result.error;
            return listing;
        }
        for (const FtpUrlInfo &entry : entries) {
            const QString name = entry.name();
            if (entry.isDir() && FtpUrlInfo::isSafeEntryName(name))
                listing.names.append(name);
        }
        // std::unique drops only neighbouring duplicates, so the sort must come first: b, a, b
        // becomes a, b, b and then a, b.
        std::sort(listing.names.begin(), listing.names.end());
        listing.names.erase(std::unique(listing.names.begin(), listing.names.end()), listing.names.end());
        listing.ok = true;
        return listing;
    });
}

namespace {

// A regular expression, as fetchTree() expects, that turns away names ending in .ftptmp or .log:
// "main.qml" and "run.log.txt" pass, "run.log" does not.
const QString kApplicationFilter = QStringLiteral("^(?!(.*\\.ftptmp$)|(.*\\.log$)).*$");

// Why the calling thread's last FTP operation failed, in words.
QString lastFailure(const RemoteControlFtpFileEngineCache &cache, const WorkStopper *stopper)
{
    // Asked first, because a stop makes the operation under way fail too, and that error text
    // would hide the real cause.
    if (stopper && stopper->isStopped())
        return QObject::tr("stopped");
    const QString error = cache.threadErrorString();
    return error.isEmpty() ? QObject::tr("the control gave no reason") : error;
}

// Brings an application's folder (when folder is not empty) and the extra
// files into the mirror, on the calling thread. A missing extra file, or a
// missing folder of one, is no failure: the application then has an empty
// event log, and a note says so. Every failure names the file and the cause.
ApplicationStart downloadApplication(RemoteControlFtpFileEngineCache &cache, const QString &host,
                                     const QString &folder, const QStringList &extraFiles,
                                     const WorkStopper *stopper)
{
    ApplicationStart result;
    const auto stopped = [stopper] { return stopper && stopper->isStopped(); };
    const auto fail = [&](const QString &error) {
        // Lets the caller tell a cancelled start from a failed one, even when the stop showed
        // itself as a download error.
        result.stopped = stopped();
        result.error = error;
        return result;
    };
    if (!folder.isEmpty() && !cache.fetchTree(folder, {kApplicationFilter}, true)) {
        return fail(QObject::tr("Downloading the application folder %1 from %2 failed: %3")
                        .arg(folder, host, lastFailure(cache, stopper)));
    }
    for (const QString &file : extraFiles) {
        if (stopped())
            return fail(QObject::tr("stopped"));
        const QString path = RemoteControlFtpFileEngineCache::cleanRemotePath(file);
        if (cache.fetch(file, true)) {
            // A fetch that succeeds does not prove that the control has the file, so the local
            // path decides: a file is done, while a folder or nothing there gives a note and the
            // loop goes on.
            const QFileInfo local(cache.localPath(path));
            if (path.isEmpty() || local.isFile())
                continue;
            result.notes << (local.exists()
                                 ? QObject::tr("%1 has a folder in place of the file %2: its event log is empty")
                                 : QObject::tr("%1 has no file %2: its event log is empty"))
                                .arg(host, path);
            continue;
        }
        // Read before urlInfo() below, which is work on the mirror by the same thread and may
        // replace the last failure.
        const QString reason = lastFailure(cache, stopper);
        if (!stopped() && !path.isEmpty()) {
            const QString parent = FtpMirrorFolder::parentOf(path);
            const FtpUrlInfo parentInfo = cache.urlInfo(parent);
            // Only a valid answer describing neither a file with a size nor a folder counts as a
            // missing parent. An invalid answer leaves the question open, so the download fails
            // with the reason saved above.
            if (parentInfo.isValid() && parentInfo.size() < 0 && !parentInfo.isDir()) {
                result.notes << QObject::tr("%1 has no folder %2: its event log is empty").arg(host, parent);
                continue;
            }
        }
        return fail(QObject::tr("Downloading %1 from %2 failed: %3").arg(file, host, reason));
    }
    // A stop that arrives after the last file must still not be reported as a finished download.
    if (stopped())
        return fail(QObject::tr("stopped"));
    result.ok = true;
    return result;
}

} // namespace

// Checks what it can on this thread and returns a ready future with the error if it cannot start.
// With folder false, remote stays empty and the worker fetches just the extra files.
QFuture<ApplicationStart> RemoteControlKMServiceNonCyberSecure::prepareApplication(
    RemoteApplication *app, bool folder, const std::shared_ptr<WorkStopper> &stopper)
{
    auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(fileEngineHandler());
    ApplicationStart refused;
    if (!handler || !handler->cache() || !app) {
        refused.error = QObject::tr("%1 has no file system connected").arg(ip());
        return QtFuture::makeReadyFuture(refused);
    }
    QString remote;
    if (folder) {
        MessageLog::logGlobalMessage(QObject::tr("Downloading application definition"), MessageLog::Information);
        remote = handler->remotePath(app->path());
        if (remote.isEmpty()) {
            refused.error = QObject::tr("%1 is not a folder of %2").arg(app->path(), ip());
            return QtFuture::makeReadyFuture(refused);
        }
    }
    // The worker holds the mirror, copies of the rest and the stopper; it
    // lets go of the mirror before it returns, so the mirror always goes on
    // this thread, with its handler.
    QSharedPointer<RemoteControlFtpFileEngineCache> cache = handler->cache();
    // A MirrorTask, not QtConcurrent::run: a start job that goes waits for
    // its worker, and must never run it on its own thread instead.
    return MirrorTask<ApplicationStart>::start([cache, host = ip(), remote, extraFiles = m_extraFiles,
                                                stopper]() mutable {
        // Guards run in reverse order: endJob(), declared further down, still finds the mirror,
        // and only then is the worker's reference dropped.
        const auto release = qScopeGuard([&cache] { cache.reset(); });
        ApplicationStart result;
        // When this refuses, no job has begun, and the guard that calls endJob() does not exist
        // yet, so the two calls stay paired.
        if (!cache->beginJob(stopper)) {
            result.stopped = true;
            result.error = QObject::tr("stopped");
            return result;
        }
        const auto end = qScopeGuard([&cache, &stopper] { cache->endJob(stopper); });
        return downloadApplication(*cache, host, remote, extraFiles, stopper.get());
    }).future();
}
