#include "remotecontrolftpfileenginecache.h"

#include "ftpthreadclients.h"
#include "messagelog.h"
#include "mirrorlogging.h"
#include "qblockingftp.h"
#include "workstopper.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>
#include <QScopeGuard>

#include <cstdio>


namespace {

FtpUrlInfo absentInfo(const QString &path)
{
    return FtpUrlInfo(path, 0, QString(), QString(), -1, QDateTime(), QDateTime(), false, false,
                      false, false, false, false);
}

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

constexpr int kMaxTreeDepth = 64;

} // namespace

RemoteControlFtpFileEngineCache::RemoteControlFtpFileEngineCache(const QString &key,
                                                                 int keepAliveInterval,
                                                                 int validateInterval,
                                                                 QObject *parent)
    : QObject(parent), m_key(key), m_folder(key),
      m_clients(std::make_shared<FtpThreadClients>(thread())),
      m_keepAliveInterval(keepAliveInterval), m_validateInterval(validateInterval)
{
}

RemoteControlFtpFileEngineCache::~RemoteControlFtpFileEngineCache()
{
    // Every client stops (a pass or a connection under way ends within a
    // step); work still in the pool's queue is called off, and work already
    // running is waited for on its own thread, never run here.
    disconnectFromHost();
    m_refresh.cancel();
    m_connect.cancel();
    m_refresh.wait();
    m_connect.wait();
    // The folder's files go with the last mirror of this control.
    QMutexLocker lock(&m_mutex);
    m_validated.clear();
    m_infos.clear();
}

bool RemoteControlFtpFileEngineCache::isConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled && m_ftpConnected;
}

int RemoteControlFtpFileEngineCache::threadClientCount() const
{
    return m_clients->threadClientCount();
}

bool RemoteControlFtpFileEngineCache::isValidated(const QString &remotePath) const
{
    QMutexLocker lock(&m_mutex);
    return m_validated.contains(cleanRemotePath(remotePath));
}

void RemoteControlFtpFileEngineCache::setCombinedState(bool enabled, bool ftpConnected)
{
    bool before;
    bool after;
    {
        QMutexLocker lock(&m_mutex);
        before = m_enabled && m_ftpConnected;
        m_enabled = enabled;
        m_ftpConnected = ftpConnected;
        after = m_enabled && m_ftpConnected;
    }
    if (before != after)
        Q_EMIT connectedChanged(after);
}

void RemoteControlFtpFileEngineCache::onConnectionStateChanged(bool connected)
{
    bool enabled;
    {
        QMutexLocker lock(&m_mutex);
        enabled = m_enabled;
    }
    setCombinedState(enabled, connected);
}

QString RemoteControlFtpFileEngineCache::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorString;
}

bool RemoteControlFtpFileEngineCache::connectToHost(const QString &user, const QString &password)
{
    if (isConnected())
        return true;
    const auto ftp = beginConnect(user, password);
    return ftp && endConnect(ftp, logInAndSynchronize(ftp));
}

QFuture<bool> RemoteControlFtpFileEngineCache::startConnect(const QString &user, const QString &password,
                                                            const std::shared_ptr<WorkStopper> &stopper)
{
    if (isConnected())
        return QtFuture::makeReadyFuture(true);
    const auto ftp = beginConnect(user, password);
    if (!ftp)
        return QtFuture::makeReadyFuture(false);
    m_connecting = ftp;
    // The worker holds the client and this object: the destructor waits for
    // it, and a stop (the stopper, or a disconnect, which stops every client)
    // ends its wait within one step.
    m_connect = MirrorTask<bool>::start([this, ftp, stopper] {
        if (!stopper->setStop([ftp] { ftp->requestStop(); }))
            return false;
        const auto release = qScopeGuard([&stopper] { stopper->clear(); });
        return logInAndSynchronize(ftp);
    });
    return m_connect.future();
}

bool RemoteControlFtpFileEngineCache::finishConnect(bool reached)
{
    const auto ftp = std::exchange(m_connecting, nullptr);
    return ftp && endConnect(ftp, reached);
}

std::shared_ptr<QBlockingFtp> RemoteControlFtpFileEngineCache::beginConnect(const QString &user,
                                                                           const QString &password)
{
    int keepAlive;
    QString key;
    {
        QMutexLocker lock(&m_mutex);
        keepAlive = m_keepAliveInterval;
        m_user = user;
        m_password = password;
        key = m_key;
    }
    if (root().isEmpty())
        return nullptr;
    // A new session: the clients of the last one (which may have logged in
    // with other credentials) are done with, and so is a connection still
    // under way, which the stop ends at once.
    if (const auto old = m_clients->foreground())
        old->disconnect(this);
    m_clients->stopAll();
    m_connect.cancel();
    m_connect.wait();
    m_connecting.reset();
    // The client lives on this thread (its keep-alive timer runs here); a
    // worker may log it in.
    const auto ftp = std::make_shared<QBlockingFtp>(key, user, password, keepAlive, false);
    m_clients->setForeground(ftp);
    return ftp;
}

bool RemoteControlFtpFileEngineCache::logInAndSynchronize(const std::shared_ptr<QBlockingFtp> &ftp)
{
    const bool reached = ftp->connectToHost();
    {
        QMutexLocker lock(&m_mutex);
        m_errorString = ftp->errorString();
    }
    // A disconnect may have come meanwhile, which replaced or dropped this
    // client.
    if (!reached || m_clients->foreground() != ftp)
        return false;
    QString failure;
    if (synchronize(ftp.get(), &failure))
        return true;
    // The copies the check did not reach are not served until checked; a
    // control that still answers goes on serving the rest, one that stopped
    // answering fails the connection. Either way the user learns why.
    const QString text = tr("Control %1: the check of the files mirrored from it stopped at %2")
                             .arg(m_key, failure);
    qCWarning(lcCache).noquote() << text;
    MessageLog::logGlobalMessage(text, MessageLog::Error);
    if (ftp->isLoggedIn())
        return true;
    QMutexLocker lock(&m_mutex);
    m_errorString = tr("The check of the mirrored files stopped at %1").arg(failure);
    return false;
}

bool RemoteControlFtpFileEngineCache::endConnect(const std::shared_ptr<QBlockingFtp> &ftp, bool reached)
{
    if (reached && ftp->isLoggedIn() && m_clients->foreground() == ftp) {
        connect(ftp.get(), &QBlockingFtp::connectionStateChanged, this,
                &RemoteControlFtpFileEngineCache::onConnectionStateChanged, Qt::UniqueConnection);
        if (!m_validateTimer && m_validateInterval > 0)
            m_validateTimer = startTimer(m_validateInterval);
        setCombinedState(true, true);
        return true;
    }
    if (m_clients->foreground() == ftp)
        m_clients->setForeground(nullptr);
    setCombinedState(false, false);
    return false;
}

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
    return m_clients->errorStringForThisThread();
}

std::shared_ptr<QBlockingFtp> RemoteControlFtpFileEngineCache::clientForThisThread()
{
    FtpThreadClients::Login login;
    {
        QMutexLocker lock(&m_mutex);
        login = {m_key, m_user, m_password};
    }
    return m_clients->forThisThread(login);
}

bool RemoteControlFtpFileEngineCache::disconnectFromHost()
{
    const bool wasConnected = isConnected();
    if (m_validateTimer) {
        killTimer(m_validateTimer);
        m_validateTimer = 0;
    }
    if (const auto foreground = m_clients->foreground())
        foreground->disconnect(this);
    {
        QMutexLocker lock(&m_mutex);
        m_ftpConnected = false;
        m_enabled = false;
    }
    // After the state: a thread whose operation is stopped finds the mirror
    // disconnected and asks for no new client.
    m_clients->stopAll();
    if (wasConnected)
        Q_EMIT connectedChanged(false);
    return wasConnected;
}

void RemoteControlFtpFileEngineCache::storeInfo(const QString &remotePath, const FtpUrlInfo &info)
{
    QMutexLocker lock(&m_mutex);
    FtpUrlInfo stored = info;
    stored.setName(remotePath);
    m_infos.insert(remotePath.toLower(), stored);
}

void RemoteControlFtpFileEngineCache::validate(const QString &remotePath)
{
    QMutexLocker lock(&m_mutex);
    if (!m_validated.contains(remotePath))
        m_validated.append(remotePath);
}

void RemoteControlFtpFileEngineCache::unvalidate(const QString &remotePath)
{
    QMutexLocker lock(&m_mutex);
    m_validated.removeAll(remotePath);
}

FtpUrlInfo RemoteControlFtpFileEngineCache::urlInfo(const QString &remotePathIn)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return {};
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_infos.constFind(path.toLower());
        if (it != m_infos.constEnd())
            return it.value();
    }
    const auto ftp = clientForThisThread();
    if (!ftp)
        return {};
    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (probe.isValid())
        storeInfo(path, probe);
    return probe;
}

QStringList RemoteControlFtpFileEngineCache::entryList(const QString &remotePathIn,
                                                       QDir::Filters filters,
                                                       const QStringList &nameFilters)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return {};
    const auto ftp = clientForThisThread();
    if (!ftp)
        return {};
    const QList<FtpUrlInfo> entries = ftp->list(path);
    QStringList names;
    for (const FtpUrlInfo &entry : entries) {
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
        QMutexLocker lock(&m_mutex);
        if (!m_infos.contains(child.toLower()))
            storeInfo(child, entry);
    }
    return names;
}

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

bool RemoteControlFtpFileEngineCache::isChanged(const FtpUrlInfo &probe, const FtpUrlInfo &cached)
{
    return !cached.isValid() || cached.isFile() != probe.isFile() || probe.size() != cached.size()
        || probe.lastModified() != cached.lastModified();
}

bool RemoteControlFtpFileEngineCache::download(QBlockingFtp *ftp, const QString &remotePath)
{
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
        unvalidate(remotePath);
        return false;
    }
    // The size the last probe or listing reported for the file (every caller
    // stores it first) spares the download its own size query.
    qint64 listedSize = -1;
    {
        QMutexLocker lock(&m_mutex);
        const FtpUrlInfo info = m_infos.value(remotePath.toLower());
        if (info.isValid() && info.isFile())
            listedSize = info.size();
    }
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
    const qint64 oldSize = old.isFile() && !old.isSymLink() ? old.size() : 0;
    const qint64 maxFile = m_folder.maxFileBytes();
    const qint64 room = m_folder.room(oldSize);
    QString key;
    {
        QMutexLocker lock(&m_mutex);
        key = m_key;
    }
    const auto refuse = [&](bool fileLimit) {
        MessageLog::logGlobalMessage(
            fileLimit ? QObject::tr("Download of %1 from %2 stopped: the file is larger than the limit of %3 per file")
                            .arg(remotePath, key, QLocale().formattedDataSize(maxFile))
                      : QObject::tr("Download of %1 from %2 stopped: the control's mirror would grow past its limit of %3")
                            .arg(remotePath, key, QLocale().formattedDataSize(maxMirrorBytes())),
            MessageLog::Error);
        return fail();
    };
    if (listedSize > maxFile)
        return refuse(true);
    if (listedSize > room)
        return refuse(false);
    const qint64 cap = qMin(maxFile, room);
    m_folder.reserve(cap);
    const bool got = ftp->get(remotePath, &file, listedSize, cap);
    const bool overLimit = !got && ftp->sizeLimitExceeded();
    m_folder.release(cap);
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
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(local).constData())
        != 0) {
        unvalidate(remotePath);
        QFile::remove(temporary);
        m_folder.forgetBytes();
        return false;
    }
    m_folder.noteReplaced(oldSize, newSize);
    validate(remotePath);
    return true;
}

bool RemoteControlFtpFileEngineCache::fetch(const QString &remotePathIn, bool revalidate)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull())
        return fetchFailed(remotePathIn, tr("not a path of the control"));
    if (!isConnected())
        return fetchFailed(path, tr("not connected"));
    const QString parent = FtpMirrorFolder::parentOf(path);
    FtpUrlInfo cachedParent;
    FtpUrlInfo cached;
    bool validated;
    {
        QMutexLocker lock(&m_mutex);
        cachedParent = m_infos.value(parent.toLower());
        cached = m_infos.value(path.toLower());
        validated = m_validated.contains(path);
    }
    const QString local = localPath(path);
    if (cachedParent.isValid() && cached.isValid() && validated && !revalidate
        && (QFileInfo::exists(local) || QFileInfo(local).isSymLink())) {
        return true;
    }
    const auto ftp = clientForThisThread();
    if (!ftp)
        return fetchFailed(path, tr("the control cannot be reached"));
    const FtpUrlInfo parentProbe = ftp->statRemotePath(parent);
    if (!parentProbe.isValid())
        return fetchFailed(path, ftp->errorString());
    if (!parentProbe.isDir())
        return fetchFailed(path, tr("%1 is not a folder on the control").arg(parent));
    storeInfo(parent, parentProbe);
    if (!QDir().mkpath(localPath(parent)))
        return fetchFailed(path, tr("the mirror's folder cannot be made"));
    validate(parent);

    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (!probe.isValid())
        return fetchFailed(path, ftp->errorString());
    if (probe.isFile()) {
        // A copy no check has found current is fetched again.
        const bool changed = !validated || !QFileInfo::exists(local) || isChanged(probe, cached);
        if (!changed)
            return true;
        storeInfo(path, probe);
        return download(ftp.get(), path) || fetchFailed(path, ftp->errorString());
    }
    if (probe.isDir()) {
        storeInfo(path, probe);
        if (!QDir().mkpath(local))
            return fetchFailed(path, tr("the mirror's folder cannot be made"));
        validate(path);
        return true;
    }
    // Absent (or a link): nothing stored, so that a file may be created here.
    return true;
}

bool RemoteControlFtpFileEngineCache::fetchFailed(const QString &remotePath, const QString &reason) const
{
    // The client's own text may begin with the path already.
    QString cause = reason;
    if (cause.startsWith(remotePath + QLatin1String(": ")))
        cause.remove(0, remotePath.size() + 2);
    qCInfo(lcCache).noquote() << tr("Control %1: %2 cannot be read: %3")
                                     .arg(key(), remotePath, cause.isEmpty() ? tr("unknown cause") : cause);
    return false;
}

bool RemoteControlFtpFileEngineCache::fetchTree(const QString &remotePathIn,
                                                const QStringList &nameFilters, bool revalidate)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !fetch(path, revalidate))
        return false;
    FtpUrlInfo info;
    {
        QMutexLocker lock(&m_mutex);
        info = m_infos.value(path.toLower());
    }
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
        const auto ftp = clientForThisThread();
        if (!ftp || !isConnected())
            return false;
        const QList<FtpUrlInfo> entries = ftp->list(folder.path);
        if (!ftp->isLoggedIn())
            return false;
        for (const FtpUrlInfo &entry : entries) {
            if (!(entry.isDir() || entry.isFile()) || !matchesFilters(entry.name(), nameFilters, false))
                continue;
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
                QFileInfo existing(local);
                if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
                    QFile::remove(local);
                if (!QDir().mkpath(local))
                    return false;
                validate(child);
                folders.append({child, folder.depth + 1});
                continue;
            }
            FtpUrlInfo cached;
            bool validated;
            {
                QMutexLocker lock(&m_mutex);
                cached = m_infos.value(child.toLower());
                validated = m_validated.contains(child);
            }
            const bool changed = !validated || !QFileInfo::exists(local) || isChanged(entry, cached);
            storeInfo(child, entry);
            if (changed && !download(ftp.get(), child))
                return false;
        }
    }
    return true;
}

bool RemoteControlFtpFileEngineCache::upload(const QString &remotePathIn)
{
    const QString path = cleanRemotePath(remotePathIn);
    if (path.isNull() || !isConnected())
        return false;
    QFile file(localPath(path));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const auto ftp = clientForThisThread();
    if (!ftp || !ftp->put(path, &file))
        return false;
    file.close();
    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (probe.isValid() && probe.size() >= 0) {
        storeInfo(path, probe);
        validate(path);
    } else {
        QMutexLocker lock(&m_mutex);
        QFile::remove(localPath(path));
        m_infos.remove(path.toLower());
        m_validated.removeAll(path);
    }
    // The local copy was written through an engine, outside the count.
    m_folder.forgetBytes();
    return true;
}

bool RemoteControlFtpFileEngineCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_validated.clear();
    m_infos.clear();
    return m_folder.clear();
}

void RemoteControlFtpFileEngineCache::removeLocalCopy(const QString &remotePath, bool onlyEmptyDir)
{
    const QString local = localPath(remotePath);
    if (local.isEmpty() || local == root())
        return;
    m_folder.forgetBytes();
    const QFileInfo info(local);
    if (info.isDir() && !info.isSymLink()) {
        if (onlyEmptyDir)
            QDir().rmdir(local);
        else
            FtpMirrorFolder::removeTree(local);
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(local);
    }
}

void RemoteControlFtpFileEngineCache::applyProbe(QBlockingFtp *ftp, const QString &path,
                                                 const FtpUrlInfo &cached, const FtpUrlInfo &probe,
                                                 bool *ok)
{
    *ok = true;
    bool validated;
    bool unchecked;
    {
        QMutexLocker lock(&m_mutex);
        unchecked = m_unchecked.remove(path);
        validated = unchecked || m_validated.contains(path);
    }
    if (probe.size() < 0 || !(probe.isFile() || probe.isDir())) {
        storeInfo(path, absentInfo(path));
        if (validated) {
            unvalidate(path);
            removeLocalCopy(path, false);
        } else {
            removeLocalCopy(path, true);
        }
        return;
    }
    if (probe.isDir()) {
        storeInfo(path, probe);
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
        if (!QFileInfo::exists(local) || isChanged(probe, cached)) {
            storeInfo(path, probe);
            *ok = download(ftp, path);
        } else if (unchecked) {
            validate(path);
        }
        return;
    }
    if (isChanged(probe, cached)) {
        storeInfo(path, probe);
        removeLocalCopy(path, true);
    }
}

bool RemoteControlFtpFileEngineCache::refreshEntry(QBlockingFtp *ftp, const QString &remotePathIn,
                                                   QString *failure)
{
    const QString path = cleanRemotePath(remotePathIn);
    const auto fail = [&](const QString &reason) {
        if (failure)
            *failure = tr("%1: %2").arg(path.isNull() ? remotePathIn : path, reason);
        return false;
    };
    if (!ftp || !ftp->isLoggedIn())
        return fail(tr("not connected"));
    if (path.isNull())
        return fail(tr("not a path of the control"));
    const FtpUrlInfo probe = ftp->statRemotePath(path);
    if (!probe.isValid())
        return fail(ftp->errorString());
    FtpUrlInfo cached;
    {
        QMutexLocker lock(&m_mutex);
        cached = m_infos.value(path.toLower());
    }
    bool ok = true;
    applyProbe(ftp, path, cached, probe, &ok);
    return ok || fail(ftp->errorString());
}

bool RemoteControlFtpFileEngineCache::refreshFolders(QBlockingFtp *ftp,
                                                     const QHash<QString, FtpUrlInfo> &entries,
                                                     bool withFolders, bool stopWhenDisconnected,
                                                     QString *failure)
{
    // Entries grouped by folder: one listing per folder checks all of them.
    QMap<QString, QList<FtpUrlInfo>> byFolder;
    for (const FtpUrlInfo &entry : entries) {
        const QString path = cleanRemotePath(entry.name());
        if (path.isNull() || path == QLatin1String("/"))
            continue;
        if (entry.isFile() || withFolders)
            byFolder[FtpMirrorFolder::parentOf(path)].append(entry);
    }
    QString key;
    {
        QMutexLocker lock(&m_mutex);
        key = m_key;
    }
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        // A background pass stops once the cache has disconnected.
        if (stopWhenDisconnected && !isConnected())
            return true;
        const QList<FtpUrlInfo> listing = ftp->list(it.key());
        if (!ftp->isLoggedIn()) {
            MessageLog::logGlobalMessage(QObject::tr("Cache (%1): failed to validate %2").arg(key, it.key()),
                                         MessageLog::Debug);
            if (failure)
                *failure = ftp->errorString().isEmpty() ? it.key() : ftp->errorString();
            return false;
        }
        QHash<QString, FtpUrlInfo> listed;
        for (const FtpUrlInfo &entry : listing)
            listed.insert(entry.name().toLower(), entry);
        for (const FtpUrlInfo &cached : it.value()) {
            const QString path = cleanRemotePath(cached.name());
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            FtpUrlInfo probe = listed.value(name.toLower());
            if (probe.isValid())
                probe.setName(path);
            else
                probe = absentInfo(path);
            bool ok = true;
            applyProbe(ftp, path, cached, probe, &ok);
            if (!ok) {
                MessageLog::logGlobalMessage(QObject::tr("Cache (%1): failed to validate %2").arg(key, path),
                                             MessageLog::Debug);
                if (failure)
                    *failure = ftp->errorString().isEmpty() ? path : ftp->errorString();
                return false;
            }
        }
    }
    return true;
}

bool RemoteControlFtpFileEngineCache::synchronize(QBlockingFtp *ftp, QString *failure)
{
    QStringList onDisk;
    QHash<QString, FtpUrlInfo> infos;
    {
        QMutexLocker lock(&m_mutex);
        infos = m_infos;
        const QString mirror = root();
        if (!mirror.isEmpty() && QFileInfo(mirror).isDir()) {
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
                const QString remote = remotePathOf(local);
                if (!remote.isNull())
                    onDisk.append(remote);
            }
        }
        // What lies in the mirror is current only once the check below has
        // found it so: a check that stops early leaves the rest to be
        // fetched again.
        m_validated.clear();
        m_unchecked = QSet<QString>(onDisk.cbegin(), onDisk.cend());
    }
    const auto done = qScopeGuard([this] {
        QMutexLocker lock(&m_mutex);
        m_unchecked.clear();
    });
    for (const QString &path : std::as_const(onDisk)) {
        if (!infos.contains(path.toLower())) {
            if (!refreshEntry(ftp, path, failure))
                return false;
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        infos = m_infos;
    }
    return refreshFolders(ftp, infos, true, false, failure);
}

void RemoteControlFtpFileEngineCache::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_validateTimer) {
        QObject::timerEvent(event);
        return;
    }
    startRefresh();
}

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
        QMutexLocker lock(&m_mutex);
        pass = m_passCount;
    }
    Q_EMIT refreshFinished(pass, completed);
}

bool RemoteControlFtpFileEngineCache::refreshCache()
{
    QHash<QString, FtpUrlInfo> infos;
    QString key;
    QString user;
    QString password;
    int pass;
    {
        QMutexLocker lock(&m_mutex);
        infos = m_infos;
        key = m_key;
        user = m_user;
        password = m_password;
        pass = ++m_passCount;
    }
    // A pass has a client of its own, which a disconnect stops as well.
    const quint64 generation = m_clients->generation();
    const auto client = std::make_shared<QBlockingFtp>(key, user, password, 0, true);
    if (!m_clients->watch(client, generation) || !client->connectToHost()) {
        MessageLog::logGlobalMessage(QObject::tr("Cache (%1): could not connect to control").arg(key),
                                     MessageLog::Debug);
        return false;
    }
    // Files are checked on every pass, folders and absent entries on every
    // third.
    return refreshFolders(client.get(), infos, pass % 3 == 0, true);
}
