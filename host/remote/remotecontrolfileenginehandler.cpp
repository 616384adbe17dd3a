#include "remotecontrolfileenginehandler.h"

#include "remotecontrol.h"
#include "remotecontrolftpfileengine.h"
#include "remotecontrolftpfileenginecache.h"
#include "messagelog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Whether a cleaned path names a root or anything below it, letter case
// ignored: the rule by which a root claims names, and by which a root that
// names a path of this machine is refused.
bool isAtOrBelow(const QString &path, const QString &root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path.compare(root, Qt::CaseInsensitive) == 0
        || path.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive);
}

// Whether this machine has a file, folder or link whose path equals the
// cleaned path with the letter case ignored, as isAtOrBelow() compares. It
// is asked of the file system itself: Qt's file engines would pass the
// question to the handlers, this one or another control's among them. Links
// on the way are followed, the last name is not (a dangling link counts).
bool existsIgnoringCase(const QString &clean)
{
    // Folders of this machine whose path matches the names walked so far; a
    // few case variants of one name at most in practice.
    constexpr std::size_t kMaxVariants = 16;
    std::vector<QByteArray> folders{QByteArrayLiteral("/")};
    const QStringList names = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        std::vector<QByteArray> found;
        const auto add = [&found](const QByteArray &path) {
            if (found.size() < kMaxVariants
                && std::find(found.begin(), found.end(), path) == found.end())
                found.push_back(path);
        };
        for (const QByteArray &folder : folders) {
            const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
            // The name as written, also in a folder that can be entered but
            // not listed.
            struct stat info;
            const QByteArray exact = base + QFile::encodeName(name);
            if (::lstat(exact.constData(), &info) == 0)
                add(exact);
            DIR *dir = ::opendir(folder.constData());
            if (!dir)
                continue;
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray entryName(entry->d_name);
                if (entryName == "." || entryName == "..")
                    continue;
                if (QFile::decodeName(entryName).compare(name, Qt::CaseInsensitive) == 0)
                    add(base + entryName);
            }
            ::closedir(dir);
        }
        if (found.empty())
            return false;
        folders = std::move(found);
    }
    return true;
}

} // namespace

RemoteControlFileEngineHandler::RemoteControlFileEngineHandler(RemoteControl *control)
    : QObject(nullptr), m_control(control)
{
}

RemoteControlFileEngineHandler::~RemoteControlFileEngineHandler() = default;

FileEnginePointer RemoteControlFileEngineHandler::create(const QString &) const
{
    // Reached only while a derived handler is being destroyed, before Qt has
    // unregistered this one: claim nothing.
    return nullptr;
}

bool RemoteControlFileEngineHandler::isLocalPath(const QString &root)
{
    const QString clean = RemoteControlFtpFileEngineCache::cleanRemotePath(root);
    if (clean.isNull())
        return false;
    // The root would claim every name at or below it in any letter case: it
    // names a path of this machine when some case variant of it exists.
    if (existsIgnoringCase(clean))
        return true;
    const QString mirrors =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    return !mirrors.isEmpty() && (isAtOrBelow(clean, mirrors) || isAtOrBelow(mirrors, clean));
}

bool RemoteControlFileEngineHandler::addRoot(const QString &root)
{
    if (isLocalPath(root)) {
        MessageLog::logGlobalMessage(
            QObject::tr("Control %1 names %2 as an application folder: that is a folder of this computer; "
               "its files are not served")
                .arg(m_control ? m_control->ip() : QString(), root),
            MessageLog::Error);
        return false;
    }
    QWriteLocker lock(&m_lock);
    m_roots.append(root);
    return true;
}

void RemoteControlFileEngineHandler::removeRoot(const QString &root)
{
    QWriteLocker lock(&m_lock);
    m_roots.removeAll(root);
}

QStringList RemoteControlFileEngineHandler::roots() const
{
    QReadLocker lock(&m_lock);
    return m_roots;
}

RemoteControlFtpFileEngineHandler::RemoteControlFtpFileEngineHandler(RemoteControl *control,
                                                                     int keepAliveInterval,
                                                                     int validateInterval)
    : RemoteControlFileEngineHandler(control),
      m_cache(new RemoteControlFtpFileEngineCache(control ? control->ip() : QString(),
                                                  keepAliveInterval, validateInterval),
              &QObject::deleteLater)
{
    connect(m_cache.data(), &RemoteControlFtpFileEngineCache::connectedChanged, this,
            &RemoteControlFileEngineHandler::connectionStateChanged);
    deactivate();
    m_ready = true;
}

RemoteControlFtpFileEngineHandler::~RemoteControlFtpFileEngineHandler()
{
    m_ready = false;
    if (m_cache)
        m_cache->disconnect(this);
    // The cache lives on while an engine or iterator still holds it.
    QWriteLocker lock(&m_lock);
    m_prefixes.clear();
    m_cache.reset();
}

bool RemoteControlFtpFileEngineHandler::connectToHost(const QString &user, const QString &password)
{
    return m_cache && m_cache->connectToHost(user, password);
}

QFuture<bool> RemoteControlFtpFileEngineHandler::startConnect(const QString &user, const QString &password,
                                                              const std::shared_ptr<WorkStopper> &stopper)
{
    return m_cache ? m_cache->startConnect(user, password, stopper) : QtFuture::makeReadyFuture(false);
}

bool RemoteControlFtpFileEngineHandler::finishConnect(bool reached)
{
    return m_cache && m_cache->finishConnect(reached);
}

QString RemoteControlFtpFileEngineHandler::errorString() const
{
    return m_cache ? m_cache->errorString() : QString();
}

bool RemoteControlFtpFileEngineHandler::disconnectFromHost()
{
    return m_cache && m_cache->disconnectFromHost();
}

bool RemoteControlFtpFileEngineHandler::isConnected()
{
    return m_cache && m_cache->isConnected();
}

void RemoteControlFtpFileEngineHandler::activate()
{
    if (!m_control)
        return;
    const QString address = m_control->ip();
    QWriteLocker lock(&m_lock);
    m_prefixes = QStringList{QString(), QStringLiteral("file://"), QLatin1Char('/') + address,
                             QStringLiteral("file://") + address, QStringLiteral("ftp://") + address};
    m_active = true;
}

void RemoteControlFtpFileEngineHandler::deactivate()
{
    if (!m_control)
        return;
    const QString address = m_control->ip();
    QWriteLocker lock(&m_lock);
    m_prefixes = QStringList{QLatin1Char('/') + address, QStringLiteral("file://") + address,
                             QStringLiteral("ftp://") + address};
    m_active = false;
}

QStringList RemoteControlFtpFileEngineHandler::prefixes() const
{
    QReadLocker lock(&m_lock);
    return m_prefixes;
}

bool RemoteControlFtpFileEngineHandler::isActive() const
{
    QReadLocker lock(&m_lock);
    return m_active;
}

bool RemoteControlFtpFileEngineHandler::match(const QString &fileName, QString *prefix,
                                              QString *root) const
{
    QReadLocker lock(&m_lock);
    for (const QString &p : m_prefixes) {
        if (!fileName.startsWith(p, Qt::CaseInsensitive))
            continue;
        // The rest must stay under the root once cleaned: "..", "." and
        // doubled separators cannot reach past it.
        const QString rest = fileName.mid(p.size());
        if (!rest.startsWith(QLatin1Char('/')))
            continue;
        const QString clean = RemoteControlFtpFileEngineCache::cleanRemotePath(rest);
        if (clean.isNull())
            continue;
        for (const QString &r : m_roots) {
            const QString cleanRoot = RemoteControlFtpFileEngineCache::cleanRemotePath(r);
            // A root of "/" or nothing would claim every absolute path of the
            // machine under the bare prefix.
            if (cleanRoot.isNull() || cleanRoot == QLatin1String("/"))
                continue;
            // Names and roots compare cleaned: "//", "." and ".." neither
            // reach past a root nor hide a name below it.
            if (!isAtOrBelow(clean, cleanRoot))
                continue;
            *prefix = p;
            *root = r;
            return true;
        }
    }
    return false;
}

QString RemoteControlFtpFileEngineHandler::remotePath(const QString &path)
{
    QString prefix;
    QString root;
    if (!match(path, &prefix, &root))
        return QString();
    return path.mid(prefix.size());
}

FileEnginePointer RemoteControlFtpFileEngineHandler::create(const QString &fileName) const
{
    // The shared pointer is copied under the lock: the GUI thread may be
    // tearing the handler down.
    if (!m_ready)
        return nullptr;
    QSharedPointer<RemoteControlFtpFileEngineCache> cache;
    {
        QReadLocker lock(&m_lock);
        cache = m_cache;
    }
    if (!cache || !cache->isConnected())
        return nullptr;
    QString prefix;
    QString root;
    if (!match(fileName, &prefix, &root))
        return nullptr;
    return FileEnginePointer(new RemoteControlFtpFileEngine(cache, prefix, root, fileName));
}
