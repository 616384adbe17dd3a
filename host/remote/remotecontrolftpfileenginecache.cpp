/*
 * Mirrors files of an FTP host in a local folder: paths are probed and listed, changed files are
 * downloaded, and m_entries holds what is known of each path and whether its copy was found
 * current. Calls on the object's own thread are handed to a reader thread and waited for up to a
 * limit, while other threads do the FTP work themselves. startConnect() logs in and checks the
 * files already on disk in the background; finishConnect() must then be called to set the
 * connected state and start the keep-alive and refresh timers. m_mutex guards the session's state,
 * and the FTP work runs without it.
 */
#include "remotecontrolftpfileenginecache.h"

#include "ftpthreadclients.h"
#include "messagelog.h"
#include "mirrorlogging.h"
#include "qblockingftp.h"
#include "workstopper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>
#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>


namespace {

// The size of -1 is what marks a path as missing: applyProbe(), fetchTreeHere() and uploadHere()
// test for a size below zero, so it must stay negative.
FtpUrlInfo absentInfo(const QString &path)
{
    return FtpUrlInfo(path, 0, QString(), QString(), -1, QDateTime(), QDateTime(), false, false,
                      false, false, false, false);
}

// The filters are regular expressions that must match the whole name, so "a.*" takes "a.txt" but
// not "ba.txt". An empty list takes every name, and an expression that does not compile matches
// nothing.
bool matchesFilters(const QString &name, const QStringList &filters, bool caseSensitive)
{
    if (filters.isEmpty())
        return true;
    for (const QString &filter : filters) {
        const QRegularExpression re(
            QRegularExpression::anchoredPattern(filter),
            caseSensitive ? QRegularExpression::NoPatternOption
                          : QRegularExpression::CaseInsensitiveOption);
        if (re.isValid() && re.match(name).hasMatch())
            return true;
    }
    return false;
}

// The start folder has depth 0, so fetchTreeHere() goes down to depth 63. Deeper folders are
// skipped with all they hold, and the fetch still counts as successful.
constexpr int kMaxTreeDepth = 64;

// In milliseconds and shared by all mirrors of the process; atomic, so that it can be set while
// another thread reads it.
QAtomicInt s_windowWaitLimit = 1000;

// A failure's text led by the path, once: an FTP client's own text may begin
// with the path already.
QString failureAt(const QString &path, const QString &reason)
{
    if (reason.isEmpty())
        return path;
    // For the path /a/b, "/a/b: not found" is returned as it is, while "not found" becomes "/a/b:
    // not found".
    if (reason.startsWith(path + QLatin1String(": ")))
        return reason;
    return QCoreApplication::translate("RemoteControlFtpFileEngineCache", "%1: %2").arg(path, reason);
}

} // namespace

// One read that a reader thread carries out and the window's thread waits for. It is held through
// shared pointers by the table of running reads, the job and the waiter, so it lasts until the
// slowest of them lets go.
struct RemoteControlFtpFileEngineCache::PendingRead
{
    std::mutex mutex;
    std::condition_variable ended;
    // Needed beside the condition variable: a notification sent before anyone waits is not
    // remembered, but this flag is.
    bool finished = false;
    bool ok = false;
    // Read and written on the window's thread only: it stopped waiting.
    bool abandoned = false;

    // The outcome and the flag change under one lock, so a waiter that sees finished also sees the
    // right ok.
    void finish(bool result)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ok = result;
            finished = true;
        }
        // Sent with the mutex released, so that the woken thread does not run straight into a held
        // lock.
        ended.notify_all();
    }
    // False when the read has not ended within the time.
    bool waitFor(int milliseconds, bool *result)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate returns at once when the read ended before the wait began, and it ignores
        // wake-ups without a cause. When the time runs out, *result is left as it was.
        if (!ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished; }))
            return false;
        *result = ok;
        return true;
    }
};

// Makes no connection yet; that is up to startConnect(). An interval of zero or less keeps the
// matching timer from being started.
RemoteControlFtpFileEngineCache::RemoteControlFtpFileEngineCache(const QString &key,
                                                                 int keepAliveInterval,
                                                                 int validateInterval,
                                                                 QObject *parent)
    : QObject(parent), m_key(key), m_folder(key), m_clients(std::make_shared<FtpThreadClients>()),
      m_keepAliveInterval(keepAliveInterval), m_validateInterval(validateInterval)
{
    // One session thread, kept for the mirror's life: its client is the
    // connection the keep-alive keeps.
    m_sessionPool.setMaxThreadCount(1);
    // A negative time-out keeps the idle thread alive between two keep-alives. As the pool has a
    // single thread, a connect and a keep-alive run one after the other, never side by side.
    m_sessionPool.setExpiryTimeout(-1);
    // Up to four reads for the window run at once. Further ones queue, and the time spent in the
    // queue counts against the window's wait.
    m_readers.setMaxThreadCount(4);
}

RemoteControlFtpFileEngineCache::~RemoteControlFtpFileEngineCache()
{
    // Every client stops (a pass, a read or a connection under way ends
    // within a step); work still in a queue is called off, and work already
    // running is waited for on its own thread, never run here.
    disconnectFromHost();
    m_refresh.cancel();
    m_connect.cancel();
    m_keepAlive.cancel();
    m_refresh.wait();
    m_connect.wait();
    m_keepAlive.wait();
    // The jobs of both pools capture this and use m_entries, m_folder and m_clients, so none may
    // be left running when the members are destroyed.
    m_readers.waitForDone();
    m_sessionPool.waitForDone();
    // The folder's files go with the last mirror of this control.
    m_entries.clear();
}

int RemoteControlFtpFileEngineCache::windowWaitLimit()
{
    return s_windowWaitLimit.loadRelaxed();
}

void RemoteControlFtpFileEngineCache::setWindowWaitLimit(int milliseconds)
{
    s_windowWaitLimit.storeRelaxed(milliseconds);
}

// True from the moment finishConnect() accepts a session until a disconnect. It does not follow
// the state of single FTP clients: one may have lost its login while this still says true.
bool RemoteControlFtpFileEngineCache::isConnected() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_enabled;
}

int RemoteControlFtpFileEngineCache::threadClientCount() const
{
    return m_clients->threadClientCount();
}

bool RemoteControlFtpFileEngineCache::isValidated(const QString &remotePath) const
{
    return m_entries.isValidated(cleanRemotePath(remotePath));
}

void RemoteControlFtpFileEngineCache::setConnected(bool connected)
{
    // The old value is read under the same lock that sets the new one, so two callers cannot both
    // report the same change. The signal goes out after the lock is released, so a slot cannot
    // hold up other threads on m_mutex.
    bool before;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        before = m_enabled;
        m_enabled = connected;
    }
    if (before != connected)
        Q_EMIT connectedChanged(connected);
}

// Tells why the last connect failed. Failures of single reads do not come here; they are reported
// through threadErrorString().
QString RemoteControlFtpFileEngineCache::errorString() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_errorString;
}

// Decides the route of each read: on the thread this object lives in, the work goes to the
// readers, on any other it is done in place.
bool RemoteControlFtpFileEngineCache::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

// Returns at once, before the login. The future only tells whether the session was reached; the
// mirror stays disconnected until its result is passed to finishConnect(), which has to run on
// this object's thread because it starts timers.
QFuture<bool> RemoteControlFtpFileEngineCache::startConnect(const QString &user, const QString &password,
                                                            const std::shared_ptr<WorkStopper> &stopper)
{
    // A mirror that is connected keeps its session, and the user and password given here are not
    // taken over.
    if (isConnected())
        return QtFuture::makeReadyFuture(true);
    if (root().isEmpty())
        return QtFuture::makeReadyFuture(false);
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_user = user;
        m_password = password;
        m_errorString.clear();
    }
    // A new session: the clients of the last one (which may have logged in
    // with other credentials) are done with, and so is a connection still
    // under way, which the stop ends at once.
    m_clients->stopAll();
    m_connect.cancel();
    m_connect.wait();
    // Must be read after stopAll(). finishConnect() accepts the session only if the generation is
    // still this one, and disconnectFromHost() calls stopAll() too.
    m_connectGeneration = m_clients->generation();
    m_connectPending = true;
    // The session thread logs in with a client of its own; the stopper stops
    // that thread's work only.
    m_connect = MirrorTask<bool>::start(
        [this, stopper] {
            // Taken inside the job, because the stop function is called from elsewhere and has to
            // name the thread that does the work.
            QThread *const thread = QThread::currentThread();
            m_clients->beginJob(true);
            // Held weakly because the stopper may outlive the mirror; a stop that comes after the
            // mirror is gone then does nothing.
            const std::weak_ptr<FtpThreadClients> clients = m_clients;
            // Set up before setStop(), so that the job begun above is also ended when setStop()
            // refuses and the login never starts.
            const auto end = qScopeGuard([this, &stopper] {
                stopper->clear();
                m_clients->endJob();
            });
            if (!stopper->setStop([clients, thread] {
                    if (const auto alive = clients.lock())
                        alive->stopJob(thread);
                })) {
                return false;
            }
            return logInAndSynchronize();
        },
        &m_sessionPool);
    return m_connect.future();
}

// Settles each started connection once. A second call, or one after disconnectFromHost() has
// cleared the pending flag, returns false and changes nothing.
bool RemoteControlFtpFileEngineCache::finishConnect(bool reached)
{
    if (!std::exchange(m_connectPending, false))
        return false;
    // A disconnect or another connection since makes this one stale.
    if (reached && m_clients->generation() == m_connectGeneration) {
        // A timer already running is kept, so it is not started twice with the first id lost and
        // no longer stoppable.
        if (!m_validateTimer && m_validateInterval > 0)
            m_validateTimer = startTimer(m_validateInterval);
        if (!m_keepAliveTimer && m_keepAliveInterval > 0)
            m_keepAliveTimer = startTimer(m_keepAliveInterval);
        setConnected(true);
        return true;
    }
    setConnected(false);
    return false;
}

// Runs on the session thread, so the client that logs in here is the same one sendKeepAlive()
// later uses.
bool RemoteControlFtpFileEngineCache::logInAndSynchronize()
{
    FtpResult login;
    QBlockingFtp *const ftp = clientForThisThread(&login);
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A login that worked clears the text of an earlier failure; otherwise the reason stays
        // for errorString().
        m_errorString = ftp ? QString() : login.error;
    }
    if (!ftp)
        return false;
    QString failure;
    if (synchronize(ftp, &failure))
        return true;
    // The copies the check did not reach are not served until checked; a
    // control that still answers goes on serving the rest, one that stopped
    // answering fails the connection. Either way the user learns why.
    const QString text = tr("Control %1: the check of the files mirrored from it stopped at %2")
                             .arg(m_key, failure);
    qCWarning(lcCache).noquote() << text;
    MessageLog::logGlobalMessage(text, MessageLog::Error);
    // A login that still holds tells trouble with single files from a lost connection, and only
    // the latter fails the connect.
    if (ftp->isLoggedIn())
        return true;
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_errorString = tr("The check of the mirrored files stopped at %1").arg(failure);
    return false;
}

void RemoteControlFtpFileEngineCache::sendKeepAlive()
{
    // The session thread's own connection; one that went logs in again.
    m_clients->beginJob(true);
    const auto end = qScopeGuard([this] { m_clients->endJob(); });
    // The job may have queued behind a connect while a disconnect came in; without this test it
    // would log in again for a mirror nobody uses.
    if (!isConnected())
        return;
    if (QBlockingFtp *const ftp = clientForThisThread())
        ftp->keepAlive();
}

// Opens a stoppable stretch of work on the calling thread. After true, endJob() must be called on
// the same thread; after false everything has been undone already and endJob() must not be called.
bool RemoteControlFtpFileEngineCache::beginJob(const std::shared_ptr<WorkStopper> &stopper)
{
    QThread *const thread = QThread::currentThread();
    m_clients->beginJob(true);
    const std::weak_ptr<FtpThreadClients> clients = m_clients;
    if (!stopper->setStop([clients, thread] {
            if (const auto alive = clients.lock())
                alive->stopJob(thread);
        })) {
        m_clients->endJob();
        return false;
    }
    return true;
}

void RemoteControlFtpFileEngineCache::endJob(const std::shared_ptr<WorkStopper> &stopper)
{
    // The stopper lets go of the thread first: a stop after this reaches
    // nothing of it.
    stopper->clear();
    m_clients->endJob();
}

QString RemoteControlFtpFileEngineCache::threadErrorString() const
{
    return m_clients->threadError();
}

// Returns the client to use on the calling thread, or null with the reason in *failure if the
// caller passed one. Callers have to handle null, since a login can fail at any time.
QBlockingFtp *RemoteControlFtpFileEngineCache::clientForThisThread(FtpResult *failure)
{
    // The window's thread never waits on the control: its reads go to the
    // readers before they come here.
    if (onOwnThread()) {
        qCWarning(lcCache) << "FTP work asked of the mirror's own thread; refused";
        if (failure)
            failure->error = tr("the window's thread does not wait on the control");
        return nullptr;
    }
    // The credentials are copied out so that m_mutex is free during the login. Held through it,
    // the lock would block even isConnected() on the window's thread.
    FtpThreadClients::Login login;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        login = {m_key, m_user, m_password};
    }
    return m_clients->forThisThread(login, failure);
}

// Has to run on this object's thread, because killTimer() works only there. The result tells
// whether there was a connection to end.
bool RemoteControlFtpFileEngineCache::disconnectFromHost()
{
    const bool wasConnected = isConnected();
    if (m_validateTimer) {
        killTimer(m_validateTimer);
        m_validateTimer = 0;
    }
    if (m_keepAliveTimer) {
        killTimer(m_keepAliveTimer);
        m_keepAliveTimer = 0;
    }
    // Makes a finishConnect() still to come for a running connection return false, so a late login
    // cannot turn the mirror on again.
    m_connectPending = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Set directly and not through setConnected(), which would emit the signal before the
        // clients below have been stopped.
        m_enabled = false;
    }
    // After the state: a thread whose operation is stopped finds the mirror
    // disconnected and asks for no new client.
    m_clients->stopAll();
    if (wasConnected)
        Q_EMIT connectedChanged(false);
    return wasConnected;
}

// Storing does not make a copy count as current. Callers store the control's info first and call
// validate() once the local copy matches it, since servedFromMirror() asks for both.
void RemoteControlFtpFileEngineCache::storeInfo(const QString &remotePath, const FtpUrlInfo &info)
{
    m_entries.store(remotePath, info);
}

void RemoteControlFtpFileEngineCache::validate(const QString &remotePath)
{
    m_entries.validate(remotePath);
}

void RemoteControlFtpFileEngineCache::unvalidate(const QString &remotePath)
{
    m_entries.unvalidate(remotePath);
}

// Runs work on a reader and waits up to the window's limit. When the time runs out it returns
// false with *value untouched, and the job goes on with its effects on the mirror. The work
// therefore has to capture its arguments by value. Unlike windowRead(), every call starts a job of
// its own, even for the same path.
template <typename T>
bool RemoteControlFtpFileEngineCache::waitForReader(const std::function<T()> &work, T *value)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        T value{};
    };
    const auto shared = std::make_shared<Shared>();
    m_readers.start([shared, work] {
        // Done before the lock is taken: wait_for() needs the mutex back in order to return, so
        // holding it during the work would stretch the window's wait past its limit.
        T result = work();
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->value = std::move(result);
            shared->finished = true;
        }
        shared->ended.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->ended.wait_for(lock, std::chrono::milliseconds(windowWaitLimit()),
                                [&shared] { return shared->finished; }))
        return false;
    *value = std::move(shared->value);
    return true;
}

void RemoteControlFtpFileEngineCache::windowReadPending(const QString &path) const
{
    const QString text = tr("Control %1: %2 is not in the mirror yet and the window does not wait for it; "
                            "it is still being fetched, a later read finds it")
                             .arg(m_key, path);
    qCInfo(lcCache).noquote() << text;
    MessageLog::logGlobalMessage(text, MessageLog::Information);
    // Called on the window's thread, so a caller there that got nothing back can find the reason
    // in threadErrorString().
    m_clients->setThreadError(text);
}

// Answers from the stored info if there is any and otherwise probes the control. An invalid info
// comes back for a bad path, without a connection, after a failed probe and when the window's wait
// runs out.
FtpUrlInfo RemoteControlFtpFileEngineCache::urlInfo(const QString &remotePathIn)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return {};
    {
        // The stored info is enough here; unlike servedFromMirror(), this does not ask whether the
        // local copy was found current.
        const FtpUrlInfo known = m_entries.info(path);
        if (known.isValid())
            return known;
    }
    if (!onOwnThread())
        return urlInfoHere(path);
    bool probed = false;
    // The prefix keeps a probe apart from a fetch of the same path, which uses the bare path as
    // its key. Without it, a probe could join a running download and wait for that.
    if (!windowRead(QStringLiteral("probe:") + path, path, [this, path] { return urlInfoHere(path).isValid(); },
                    &probed)
        || !probed)
        return {};
    // The reader hands back only success or failure; the info itself is picked up from m_entries,
    // where urlInfoHere() stored it.
    return m_entries.info(path);
}

FtpUrlInfo RemoteControlFtpFileEngineCache::urlInfoHere(const QString &path)
{
    QBlockingFtp *const ftp = clientForThisThread();
    if (!ftp)
        return {};
    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (probe.isValid())
        storeInfo(path, probe);
    return probe;
}

// An empty list can mean an empty folder, no match, no connection or a wait that ran out. In the
// last case windowReadPending() has left a message.
QStringList RemoteControlFtpFileEngineCache::entryList(const QString &remotePathIn,
                                                       QDir::Filters filters,
                                                       const QStringList &nameFilters)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return {};
    if (!onOwnThread())
        return entryListHere(path, filters, nameFilters);
    QStringList names;
    if (!waitForReader<QStringList>([this, path, filters, nameFilters] {
            return entryListHere(path, filters, nameFilters);
        }, &names))
        windowReadPending(path);
    return names;
}

QStringList RemoteControlFtpFileEngineCache::entryListHere(const QString &path, QDir::Filters filters,
                                                           const QStringList &nameFilters)
{
    QBlockingFtp *const ftp = clientForThisThread();
    if (!ftp)
        return {};
    const QList<FtpUrlInfo> entries = ftp->list(path);
    QStringList names;
    for (const FtpUrlInfo &entry : entries) {
        // An entry that is neither folder nor file is dropped, and so is a kind the caller's
        // filters did not ask for.
        const bool take = ((filters & (QDir::Dirs | QDir::AllDirs)) && entry.isDir())
            || ((filters & QDir::Files) && entry.isFile());
        if (!take || names.contains(entry.name()))
            continue;
        // QDir::AllDirs: folders whatever their names.
        const bool named = (filters & QDir::AllDirs) && entry.isDir();
        if (!named && !matchesNameFilters(entry.name(), nameFilters, filters))
            continue;
        names.append(entry.name());
        // The listing is as good as a probe of each entry.
        const QString child = path == QLatin1String("/") ? QLatin1Char('/') + entry.name()
                                                         : path + QLatin1Char('/') + entry.name();
        // Info already stored is left alone. Overwriting its size and time without downloading the
        // file would make a later isChanged() take the outdated local copy for a current one.
        m_entries.storeIfUnknown(child, entry);
    }
    return names;
}

// These filters are shell wildcards, not the regular expressions of matchesFilters(): "*.txt"
// matches "A.TXT" unless QDir::CaseSensitive is set. One match is enough.
bool RemoteControlFtpFileEngineCache::matchesNameFilters(const QString &name, const QStringList &nameFilters,
                                                        QDir::Filters filters)
{
    if (nameFilters.isEmpty())
        return true;
    const Qt::CaseSensitivity sensitivity =
        filters.testFlag(QDir::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &filter : nameFilters) {
        if (QRegularExpression::fromWildcard(filter, sensitivity).match(name).hasMatch())
            return true;
    }
    return false;
}

// Compares kind, size and time, not content. A cached file of 100 bytes from 10:00 counts as
// changed when the probe says 100 bytes from 10:05. Without stored info everything counts as
// changed.
bool RemoteControlFtpFileEngineCache::isChanged(const FtpUrlInfo &probe, const FtpUrlInfo &cached)
{
    return !cached.isValid() || cached.isFile() != probe.isFile() || probe.size() != cached.size()
        || probe.lastModified() != cached.lastModified();
}

// Writes into a temporary file, holds it to the size limits and only then moves it over the local
// copy and validates the path. Once the path is known to have a place in the mirror, every failure
// leaves it unvalidated, so the next fetch tries again.
bool RemoteControlFtpFileEngineCache::download(QBlockingFtp *ftp, const QString &remotePath, FtpResult *result)
{
    *result = FtpResult();
    const QString local = localPath(remotePath);
    const QString temporary = temporaryPath(remotePath);
    if (local.isEmpty() || temporary.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(local).absolutePath());
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Nothing was downloaded: the local copy (if any) no longer counts as
        // current, so the next fetch tries again.
        qCWarning(lcCache) << "cannot write" << temporary << file.errorString();
        result->error = failureAt(remotePath, tr("the mirror's copy cannot be written"));
        unvalidate(remotePath);
        return false;
    }
    // The size the last probe or listing reported for the file (every caller
    // stores it first) spares the download its own size query.
    qint64 listedSize = -1;
    {
        const FtpUrlInfo info = m_entries.info(remotePath);
        if (info.isValid() && info.isFile())
            listedSize = info.size();
    }
    // The old local copy is deleted along with the temporary file, so nothing outdated is left to
    // be read. The running byte count no longer fits after that and is dropped.
    const auto fail = [&] {
        file.close();
        file.remove();
        unvalidate(remotePath);
        QFile::remove(local);
        m_folder.forgetBytes();
        return false;
    };
    // The room the mirror has for this file: the old copy goes when the new
    // one arrives. What other downloads may still write is kept aside.
    const QFileInfo old(local);
    // A missing file or a link counts as zero bytes, since replacing it frees no room worth
    // counting.
    const qint64 oldSize = old.isFile() && !old.isSymLink() ? old.size() : 0;
    const qint64 maxFile = m_folder.maxFileBytes();
    const qint64 room = m_folder.room(oldSize);
    QString key;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        key = m_key;
    }
    const auto refuse = [&](bool fileLimit) {
        MessageLog::logGlobalMessage(
            fileLimit ? QObject::tr("Download of %1 from %2 stopped: the file is larger than the limit of %3 per file")
                            .arg(remotePath, key, QLocale().formattedDataSize(maxFile))
                      : QObject::tr("Download of %1 from %2 stopped: the control's mirror would grow past its limit of %3")
                            .arg(remotePath, key, QLocale().formattedDataSize(maxMirrorBytes())),
            MessageLog::Error);
        result->ok = false;
        result->error = failureAt(remotePath, fileLimit ? tr("the file is larger than the limit per file")
                                                        : tr("the mirror would grow past its limit"));
        return fail();
    };
    // A size known beforehand refuses the file without any transfer. If none is known, -1 passes
    // both tests and the cap given to get() sets the limit alone.
    if (listedSize > maxFile)
        return refuse(true);
    if (listedSize > room)
        return refuse(false);
    const qint64 cap = qMin(maxFile, room);
    // The whole cap is set aside and not just the listed size, because that is how much get() may
    // write. The same amount has to be released on every outcome, which is why release() comes
    // before the result is judged.
    m_folder.reserve(cap);
    *result = ftp->get(remotePath, &file, listedSize, cap);
    const bool got = result->ok;
    const bool overLimit = !got && result->sizeLimitExceeded;
    m_folder.release(cap);
    // The smaller limit is the one that was hit. With 50 MB per file and room for 30 MB the cap is
    // 30 MB and the mirror's limit is named; with room for 80 MB the cap is 50 MB and the limit
    // per file is named.
    if (overLimit)
        return refuse(cap == maxFile);
    if (!got)
        return fail();
    const qint64 newSize = file.size();
    file.close();
    // rename() replaces the old copy in one step; a reader never sees a
    // missing or half-written file.
    if (QFileInfo(local).isDir() && !QFileInfo(local).isSymLink())
        FtpMirrorFolder::removeTree(local);
    // std::rename() replaces an existing file, which QFile::rename() refuses to do. It cannot put
    // a file over a folder, hence the removal above.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(local).constData())
        != 0) {
        unvalidate(remotePath);
        QFile::remove(temporary);
        m_folder.forgetBytes();
        result->ok = false;
        result->error = failureAt(remotePath, tr("the mirror's copy cannot be put in place"));
        return false;
    }
    // On success the byte count is carried on from the two sizes instead of being dropped as on
    // failure.
    m_folder.noteReplaced(oldSize, newSize);
    // Comes last: validated any earlier, the old copy could be served by another thread as the
    // current one.
    validate(remotePath);
    return true;
}

// True means the control need not be asked, not that the file exists: a path recently found
// missing is answered this way too.
bool RemoteControlFtpFileEngineCache::servedFromMirror(const QString &path, bool revalidate) const
{
    if (revalidate)
        return false;
    // A path the control reported missing stays missing for a while (or
    // until a refresh pass finds it): a panel that asks for it again and
    // again does not ask the control each time.
    if (m_entries.recentlyAbsent(path, AbsenceMemoryMs))
        return true;
    const QString local = localPath(path);
    // exists() follows links and is false for one whose target is gone, so links are asked for
    // separately. The parent's info is required as well, which is why fetchHere() stores it.
    return m_entries.info(FtpMirrorFolder::parentOf(path)).isValid() && m_entries.info(path).isValid()
        && m_entries.isValidated(path)
        && (QFileInfo::exists(local) || QFileInfo(local).isSymLink());
}

// Makes the local copy current, or finds out that the path is missing, and returns true for both.
// On failure fetchFailed() or windowReadPending() gives the reason.
bool RemoteControlFtpFileEngineCache::fetch(const QString &remotePathIn, bool revalidate)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull())
        return fetchFailed(remotePathIn, tr("not a path of the control"));
    if (!isConnected())
        return fetchFailed(path, tr("not connected"));
    // Asked before any hand-over, so the window's thread gets a current copy without waiting for a
    // reader.
    if (servedFromMirror(path, revalidate))
        return true;
    if (!onOwnThread())
        return fetchHere(path, revalidate);
    bool ok = false;
    if (!windowRead(path, path, [this, path, revalidate] {
            const bool fetched = fetchHere(path, revalidate);
            // The window asked: the operator learns why the file did not
            // come, whether or not the window still waited for it.
            if (!fetched) {
                // Read on the reader's thread, where fetchFailed() set it; the window's thread
                // would not find this text under its own.
                MessageLog::logGlobalMessage(tr("Control %1: %2").arg(m_key, m_clients->threadError()),
                                             MessageLog::Error);
            }
            return fetched;
        }, &ok))
        return false;
    return ok;
}

// The return value tells whether the read ended in time and *result whether it succeeded, so
// callers have to look at both. Only the window's thread may call this, as the abandoned mark is
// not locked.
bool RemoteControlFtpFileEngineCache::windowRead(const QString &key, const QString &path,
                                                 const std::function<bool()> &work, bool *result)
{
    // A reader does the work; a read of the same key already under way is
    // waited for instead of starting it twice.
    std::shared_ptr<PendingRead> pending;
    bool start = false;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        pending = m_pendingReads.value(key);
        if (!pending) {
            pending = std::make_shared<PendingRead>();
            m_pendingReads.insert(key, pending);
            start = true;
        }
    }
    // One the window gave up on already is not waited for again: a load
    // that asks several times would otherwise wait its bound each time.
    if (pending->abandoned) {
        qCDebug(lcCache).noquote() << "Control" << m_key << path << "still on its way";
        return false;
    }
    if (start) {
        m_readers.start([this, key, work, pending] {
            const bool ok = work();
            {
                // The entry leaves the table before finish() wakes the window; otherwise the
                // window's next request for this key could join a read that is already over
                // instead of starting a new one.
                const std::lock_guard<std::recursive_mutex> lock(m_mutex);
                if (m_pendingReads.value(key) == pending)
                    m_pendingReads.remove(key);
            }
            pending->finish(ok);
        });
    }
    if (!pending->waitFor(windowWaitLimit(), result)) {
        pending->abandoned = true;
        windowReadPending(path);
        return false;
    }
    return true;
}

// Probes the parent first and then the path itself, and acts on what the control reports: a file
// is downloaded if it changed, a folder is made, anything else is noted as missing. Missing also
// returns true, so callers that need the file have to check.
bool RemoteControlFtpFileEngineCache::fetchHere(const QString &path, bool revalidate)
{
    if (!isConnected())
        return fetchFailed(path, tr("not connected"));
    // Both tests are repeated because the job may have queued: meanwhile the mirror may have
    // disconnected, or another read may have brought the file.
    if (servedFromMirror(path, revalidate))
        return true;
    const QString parent = FtpMirrorFolder::parentOf(path);
    // The old info and mark have to be read before storeInfo() below replaces them; otherwise
    // isChanged() would compare the probe with itself and never see a change.
    const FtpUrlInfo cached = m_entries.info(path);
    const bool validated = m_entries.isValidated(path);
    const QString local = localPath(path);
    FtpResult result;
    QBlockingFtp *const ftp = clientForThisThread(&result);
    if (!ftp)
        return fetchFailed(path, result.error.isEmpty() ? tr("the control cannot be reached") : result.error);
    const FtpUrlInfo parentProbe = ftp->statRemotePath(parent, &result);
    if (!parentProbe.isValid())
        return fetchFailed(path, result.error);
    if (!parentProbe.isDir())
        return fetchFailed(path, tr("%1 is not a folder on the control").arg(parent));
    storeInfo(parent, parentProbe);
    if (!QDir().mkpath(localPath(parent)))
        return fetchFailed(path, tr("the mirror's folder cannot be made"));
    // Marked only after mkpath() has worked, so a validated folder also has its place on disk.
    validate(parent);

    const FtpUrlInfo probe = ftp->statRemotePath(path, &result);
    if (!probe.isValid())
        return fetchFailed(path, result.error);
    if (probe.isFile()) {
        // A copy no check has found current is fetched again.
        const bool changed = !validated || !QFileInfo::exists(local) || isChanged(probe, cached);
        if (!changed)
            return true;
        storeInfo(path, probe);
        // download() reads the size just stored, so the order of these two lines matters.
        // fetchFailed() always returns false and runs only when the download failed.
        return download(ftp, path, &result) || fetchFailed(path, result.error);
    }
    if (probe.isDir()) {
        storeInfo(path, probe);
        if (!QDir().mkpath(local))
            return fetchFailed(path, tr("the mirror's folder cannot be made"));
        validate(path);
        return true;
    }
    // Absent (or a link): noted as missing, so that the next reads do not ask
    // again for a while, and nothing else stored, so that a file may be
    // created here.
    storeInfo(path, absentInfo(path));
    return true;
}

// Logs the failure, keeps it for threadErrorString() and returns false, so that callers can return
// its result directly. For /a/b, a reason of "/a/b: no such file" is cut to "no such file", so the
// log line names the path once.
bool RemoteControlFtpFileEngineCache::fetchFailed(const QString &remotePath, const QString &reason) const
{
    // The client's own text may begin with the path already.
    QString cause = reason;
    if (cause.startsWith(remotePath + QLatin1String(": ")))
        cause.remove(0, remotePath.size() + 2);
    const QString text = tr("Control %1: %2 cannot be read: %3")
                             .arg(key(), remotePath, cause.isEmpty() ? tr("unknown cause") : cause);
    qCInfo(lcCache).noquote() << text;
    m_clients->setThreadError(failureAt(remotePath, cause));
    return false;
}

bool RemoteControlFtpFileEngineCache::fetchTree(const QString &remotePathIn,
                                                const QStringList &nameFilters, bool revalidate)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull())
        return false;
    if (!onOwnThread())
        return fetchTreeHere(path, nameFilters, revalidate);
    bool ok = false;
    if (!waitForReader<bool>([this, path, nameFilters, revalidate] {
            return fetchTreeHere(path, nameFilters, revalidate);
        }, &ok)) {
        windowReadPending(path);
        return false;
    }
    return ok;
}

// Walks the tree level by level, since new folders are appended to the queue and taken from its
// front. The first failure ends the walk and keeps what has been fetched so far.
bool RemoteControlFtpFileEngineCache::fetchTreeHere(const QString &path, const QStringList &nameFilters,
                                                    bool revalidate)
{
    if (!fetchHere(path, revalidate))
        return false;
    const FtpUrlInfo info = m_entries.info(path);
    // fetchHere() also succeeds for a missing path; the negative size tells it apart here, and the
    // tree then counts as not fetched.
    if (!info.isValid() || info.size() < 0)
        return false;
    if (!info.isDir())
        return true;

    // Each folder is listed once; its listing stands in for a probe of every
    // entry, so a file costs one transfer when it changed and nothing when not.
    struct Folder
    {
        QString path;
        int depth;
    };
    QList<Folder> folders{{path, 0}};
    while (!folders.isEmpty()) {
        const Folder folder = folders.takeFirst();
        // Asked again for each folder, so that a disconnect ends a long walk before the next
        // listing.
        if (!isConnected())
            return false;
        FtpResult result;
        QBlockingFtp *const ftp = clientForThisThread(&result);
        if (!ftp) {
            m_clients->setThreadError(result.error);
            return false;
        }
        const QList<FtpUrlInfo> entries = ftp->list(folder.path, &result);
        // Only a lost login ends the walk; trouble with one listing while the login holds does
        // not.
        if (!ftp->isLoggedIn()) {
            m_clients->setThreadError(failureAt(folder.path, result.error));
            return false;
        }
        for (const FtpUrlInfo &entry : entries) {
            // The filters apply to folders as well: one whose name does not match is skipped
            // together with everything below it.
            if (!(entry.isDir() || entry.isFile()) || !matchesFilters(entry.name(), nameFilters, false))
                continue;
            // The root already ends in a slash: "/" and "a" give "/a", while "/b" and "a" give
            // "/b/a".
            const QString child = folder.path == QLatin1String("/")
                ? QLatin1Char('/') + entry.name()
                : folder.path + QLatin1Char('/') + entry.name();
            const QString local = localPath(child);
            if (local.isEmpty())
                continue;
            if (entry.isDir()) {
                if (folder.depth + 1 >= kMaxTreeDepth)
                    continue;
                storeInfo(child, entry);
                // A file here would make mkpath() fail. A link to a folder would satisfy it, and
                // the files below would then be written wherever the link points.
                QFileInfo existing(local);
                if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
                    QFile::remove(local);
                if (!QDir().mkpath(local))
                    return false;
                validate(child);
                folders.append({child, folder.depth + 1});
                continue;
            }
            // Read before storeInfo() replaces it, as the comparison needs the state from before
            // this listing.
            const FtpUrlInfo cached = m_entries.info(child);
            const bool validated = m_entries.isValidated(child);
            const bool changed = !validated || !QFileInfo::exists(local) || isChanged(entry, cached);
            storeInfo(child, entry);
            if (changed && !download(ftp, child, &result)) {
                m_clients->setThreadError(failureAt(child, result.error));
                return false;
            }
        }
    }
    return true;
}

bool RemoteControlFtpFileEngineCache::upload(const QString &remotePathIn)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return false;
    if (!onOwnThread())
        return uploadHere(path);
    // The window's thread does not wait for the control: a write that takes
    // longer goes on in the background, and this close reports it unfinished.
    bool ok = false;
    if (!waitForReader<bool>([this, path] { return uploadHere(path); }, &ok)) {
        const QString text = tr("Control %1: %2 is still being written back; the window does not wait for it")
                                 .arg(m_key, path);
        qCInfo(lcCache).noquote() << text;
        MessageLog::logGlobalMessage(text, MessageLog::Information);
        return false;
    }
    return ok;
}

// Sends the local copy to the control. Once put() has succeeded the result is true, whatever the
// probe after it says.
bool RemoteControlFtpFileEngineCache::uploadHere(const QString &path)
{
    QFile file(localPath(path));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    QBlockingFtp *const ftp = clientForThisThread();
    if (!ftp || !ftp->put(path, &file))
        return false;
    file.close();
    // The control sets its own time on the file. With that stored, the next check finds the copy
    // unchanged and does not download what was just sent.
    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (probe.isValid() && probe.size() >= 0) {
        storeInfo(path, probe);
        validate(path);
    } else {
        // Without a usable probe there is nothing to compare the copy with later, so both copy and
        // entry go and the next read fetches the file anew.
        QFile::remove(localPath(path));
        m_entries.remove(path);
    }
    // The local copy was written through an engine, outside the count.
    m_folder.forgetBytes();
    return true;
}

bool RemoteControlFtpFileEngineCache::clear()
{
    // The entries go before the files, so that no entry vouches for a copy that is already
    // deleted.
    m_entries.clear();
    return m_folder.clear();
}

// onlyEmptyDir spares a folder that still holds something, since rmdir() fails on it. Files and
// links are removed either way, and the mirror's root never is.
void RemoteControlFtpFileEngineCache::removeLocalCopy(const QString &remotePath, bool onlyEmptyDir)
{
    const QString local = localPath(remotePath);
    if (local.isEmpty() || local == root())
        return;
    m_folder.forgetBytes();
    const QFileInfo info(local);
    // A link to a folder is not walked into: it falls through to QFile::remove(), which deletes
    // the link and leaves its target alone.
    if (info.isDir() && !info.isSymLink()) {
        if (onlyEmptyDir)
            QDir().rmdir(local);
        else
            FtpMirrorFolder::removeTree(local);
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(local);
    }
}

// Brings one path in line with what the control reported; cached must be the info from before this
// probe. Only a failed download sets *ok to false, with the cause in *result.
void RemoteControlFtpFileEngineCache::applyProbe(QBlockingFtp *ftp, const QString &path,
                                                 const FtpUrlInfo &cached, const FtpUrlInfo &probe,
                                                 bool *ok, FtpResult *result)
{
    *ok = true;
    // synchronize() marks what it found on disk as unchecked. Such a copy is treated like a
    // validated one when choosing what to do, but it counts as current again only where a branch
    // below validates it.
    const bool unchecked = m_entries.takeUnchecked(path);
    const bool validated = unchecked || m_entries.isValidated(path);
    if (probe.size() < 0 || !(probe.isFile() || probe.isDir())) {
        storeInfo(path, absentInfo(path));
        if (validated) {
            unvalidate(path);
            removeLocalCopy(path, false);
        } else {
            // For a path that was not validated, a folder that still has content is kept.
            removeLocalCopy(path, true);
        }
        return;
    }
    if (probe.isDir()) {
        storeInfo(path, probe);
        // A file has become a folder: the old copy is removed because it would stand in the way of
        // mkpath(). The folder itself is not made here.
        if (cached.isValid() && cached.isFile()) {
            unvalidate(path);
            removeLocalCopy(path, false);
        } else if (unchecked && QFileInfo(localPath(path)).isDir()) {
            validate(path);
        }
        return;
    }
    const QString local = localPath(path);
    if (validated) {
        // A copy of 100 bytes is downloaded again when the probe says 120. So is a file on disk
        // with no stored info, because nothing tells which state of the remote file it holds.
        if (!QFileInfo::exists(local) || isChanged(probe, cached)) {
            storeInfo(path, probe);
            *ok = download(ftp, path, result);
        } else if (unchecked) {
            validate(path);
        }
        return;
    }
    // Nothing current lies in the mirror for this path, so only the info is renewed and any
    // outdated file removed. The download waits until someone fetches the file.
    if (isChanged(probe, cached)) {
        storeInfo(path, probe);
        removeLocalCopy(path, true);
    }
}

// Checks a single path with a probe of its own. synchronize() uses it for paths on disk that have
// no stored info; refreshFolders() is cheaper for many paths in one folder.
bool RemoteControlFtpFileEngineCache::refreshEntry(QBlockingFtp *ftp, const QString &remotePathIn,
                                                   QString *failure)
{
    const QString path = cleanRemotePath(remotePathIn);
    const auto fail = [&](const QString &reason) {
        if (failure)
            *failure = failureAt(path.isNull() ? remotePathIn : path, reason);
        return false;
    };
    if (!ftp || !ftp->isLoggedIn())
        return fail(tr("not connected"));
    if (path.isNull())
        return fail(tr("not a path of the control"));
    FtpResult result;
    const FtpUrlInfo probe = ftp->statRemotePath(path, &result);
    if (!probe.isValid())
        return fail(result.error);
    const FtpUrlInfo cached = m_entries.info(path);
    bool ok = true;
    applyProbe(ftp, path, cached, probe, &ok, &result);
    return ok || fail(result.error);
}

// Checks the given entries against the control's listings and stops at the first failure, with the
// place in *failure if one was passed. A pass ended by a disconnect returns true, so true does not
// prove that every folder was seen.
bool RemoteControlFtpFileEngineCache::refreshFolders(QBlockingFtp *ftp,
                                                     const QHash<QString, FtpUrlInfo> &entries,
                                                     bool withFolders, bool stopWhenDisconnected,
                                                     QString *failure)
{
    // Entries grouped by folder: one listing per folder checks all of them.
    QMap<QString, QList<FtpUrlInfo>> byFolder;
    for (const FtpUrlInfo &entry : entries) {
        const QString path = cleanRemotePath(entry.name());
        // The root has no parent whose listing could show it, so it is left out.
        if (path.isNull() || path == QLatin1String("/"))
            continue;
        if (entry.isFile() || withFolders)
            byFolder[FtpMirrorFolder::parentOf(path)].append(entry);
    }
    QString key;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        key = m_key;
    }
    // QMap keeps its keys sorted, so /a is dealt with before /a/b and a folder's own listing comes
    // before those below it.
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        // A background pass stops once the cache has disconnected.
        if (stopWhenDisconnected && !isConnected())
            return true;
        FtpResult result;
        const QList<FtpUrlInfo> listing = ftp->list(it.key(), &result);
        if (!ftp->isLoggedIn()) {
            MessageLog::logGlobalMessage(QObject::tr("Cache (%1): failed to validate %2").arg(key, it.key()),
                                         MessageLog::Debug);
            if (failure)
                *failure = failureAt(it.key(), result.error);
            return false;
        }
        QHash<QString, FtpUrlInfo> listed;
        // Looked up in lower case, in keeping with the lower-case keys that synchronize() expects
        // in the snapshot.
        for (const FtpUrlInfo &entry : listing)
            listed.insert(entry.name().toLower(), entry);
        for (const FtpUrlInfo &cached : it.value()) {
            const QString path = cleanRemotePath(cached.name());
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            FtpUrlInfo probe = listed.value(name.toLower());
            // A listing gives bare names, but this function takes an entry's path from its name,
            // so the full path is set before the probe is stored.
            if (probe.isValid())
                probe.setName(path);
            else
                probe = absentInfo(path);
            bool ok = true;
            applyProbe(ftp, path, cached, probe, &ok, &result);
            if (!ok) {
                MessageLog::logGlobalMessage(QObject::tr("Cache (%1): failed to validate %2").arg(key, path),
                                             MessageLog::Debug);
                if (failure)
                    *failure = failureAt(path, result.error);
                return false;
            }
        }
    }
    return true;
}

// Marks everything found on disk as unchecked, probes the paths that have no stored info one by
// one, and then checks all stored entries folder by folder. A false return leaves the copies not
// reached unvalidated.
bool RemoteControlFtpFileEngineCache::synchronize(QBlockingFtp *ftp, QString *failure)
{
    QStringList onDisk;
    QHash<QString, FtpUrlInfo> infos = m_entries.snapshot();
    {
        const QString mirror = root();
        if (!mirror.isEmpty() && QFileInfo(mirror).isDir()) {
            // Without FollowSymlinks the walk does not enter linked folders, so it stays inside
            // the mirror.
            QDirIterator it(mirror, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Readable
                                        | QDir::Writable,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString local = it.next();
                if (local.endsWith(QLatin1String(".cachedtmp"))) {
                    // A download an earlier connection did not finish.
                    QFile::remove(local);
                    continue;
                }
                // A null path means the local name stands for nothing on the control, and the file
                // is left out of the check.
                const QString remote = remotePathOf(local);
                if (!remote.isNull())
                    onDisk.append(remote);
            }
        }
        // What lies in the mirror is current only once the check below has
        // found it so: a check that stops early leaves the rest to be
        // fetched again.
        m_entries.beginCheck(onDisk);
    }
    // Runs on the early returns too, so the check begun above is closed whichever step fails.
    const auto done = qScopeGuard([this] { m_entries.endCheck(); });
    for (const QString &path : std::as_const(onDisk)) {
        if (!infos.contains(path.toLower())) {
            if (!refreshEntry(ftp, path, failure))
                return false;
        }
    }
    // Taken anew, because refreshEntry() has stored entries that the first snapshot lacks.
    infos = m_entries.snapshot();
    return refreshFolders(ftp, infos, true, false, failure);
}

void RemoteControlFtpFileEngineCache::timerEvent(QTimerEvent *event)
{
    // A beat that falls due while the last one is still active is dropped and not queued, so a
    // slow control does not pile up work on the single session thread.
    if (event->timerId() == m_keepAliveTimer) {
        // The session thread's NOOP: the window's thread never waits for it.
        if (isConnected() && !m_keepAlive.isActive())
            m_keepAlive = MirrorTask<void>::start([this] { sendKeepAlive(); }, &m_sessionPool);
        return;
    }
    if (event->timerId() != m_validateTimer) {
        QObject::timerEvent(event);
        return;
    }
    startRefresh();
}

// Starts a pass unless one is still active, so passes never overlap; false means none was started.
// The pass is not given the session pool, so keep-alives do not have to wait behind it.
bool RemoteControlFtpFileEngineCache::startRefresh()
{
    if (!isConnected() || m_refresh.isActive())
        return false;
    m_refresh = MirrorTask<void>::start([this] { runRefresh(); });
    return true;
}

void RemoteControlFtpFileEngineCache::runRefresh()
{
    const bool completed = refreshCache();
    int pass;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        pass = m_passCount;
    }
    // Emitted from the thread of the pass, so receivers living on another thread get it queued.
    // completed is also true for a pass that a disconnect cut short.
    Q_EMIT refreshFinished(pass, completed);
}

// Works on a snapshot, so entries stored while the pass runs are left for the next one.
bool RemoteControlFtpFileEngineCache::refreshCache()
{
    QHash<QString, FtpUrlInfo> infos;
    QString key;
    QString user;
    QString password;
    int pass;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        infos = m_entries.snapshot();
        key = m_key;
        user = m_user;
        password = m_password;
        // Numbers divisible by three, such as 3 and 6, also take in folders below; passes 4 and 5
        // check files alone.
        pass = ++m_passCount;
    }
    // A pass has a client of its own, which a disconnect stops as well.
    const quint64 generation = m_clients->generation();
    QBlockingFtp client(key, user, password, true);
    // The stop flag is registered before connectToHost(), so that a disconnect can end the
    // connecting as well as the pass.
    if (!m_clients->watch(client.stopFlag(), generation) || !client.connectToHost()) {
        MessageLog::logGlobalMessage(QObject::tr("Cache (%1): could not connect to control").arg(key),
                                     MessageLog::Debug);
        return false;
    }
    // Files are checked on every pass, folders and absent entries on every
    // third.
    return refreshFolders(&client, infos, pass % 3 == 0, true);
}
