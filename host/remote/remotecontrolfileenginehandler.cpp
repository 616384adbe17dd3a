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

// The list of every control's claims, asked newest first. It is made on first
// use and never destroyed, so a handler's claims can leave it at any time, even
// from a destructor run at exit; a create() under way holds the claims it
// asks. Qt knows it through Registration, which leaves Qt's list at exit
// before Qt's list goes, so Qt never reaches it half taken down while
// controls come and go.
class ControlFileEngines
{
public:
    using Claims = RemoteControlFileEngineHandler::Claims;

    static ControlFileEngines &instance()
    {
        static ControlFileEngines *const engines = new ControlFileEngines;
        static Registration registration(engines);
        return *engines;
    }

    void add(const std::shared_ptr<const Claims> &claims)
    {
        const std::unique_lock<std::shared_mutex> lock(m_lock);
        m_claims.insert(m_claims.begin(), claims);
    }

    void remove(const Claims *claims)
    {
        const std::unique_lock<std::shared_mutex> lock(m_lock);
        m_claims.erase(std::remove_if(m_claims.begin(), m_claims.end(),
                                      [claims](const std::shared_ptr<const Claims> &held) {
                                          return held.get() == claims;
                                      }),
                       m_claims.end());
    }

    FileEnginePointer create(const QString &fileName) const
    {
        std::vector<std::shared_ptr<const Claims>> claims;
        {
            const std::shared_lock<std::shared_mutex> lock(m_lock);
            claims = m_claims;
        }
        for (const auto &claim : claims) {
            if (FileEnginePointer engine = claim->create(fileName))
                return engine;
        }
        return nullptr;
    }

private:
    class Registration : public QAbstractFileEngineHandler
    {
    public:
        explicit Registration(const ControlFileEngines *engines) : m_engines(engines) { }
        FileEnginePointer create(const QString &fileName) const override { return m_engines->create(fileName); }

    private:
        const ControlFileEngines *const m_engines;
    };

    ControlFileEngines() = default;

    mutable std::shared_mutex m_lock;
    std::vector<std::shared_ptr<const Claims>> m_claims; // newest first
};

} // namespace

RemoteControlFileEngineHandler::Claims::~Claims() = default;

RemoteControlFileEngineHandler::RemoteControlFileEngineHandler(RemoteControl *control,
                                                               std::shared_ptr<Claims> claims)
    : QObject(nullptr), m_control(control), m_claims(std::move(claims))
{
}

RemoteControlFileEngineHandler::~RemoteControlFileEngineHandler()
{
    unregisterClaims();
}

void RemoteControlFileEngineHandler::registerClaims()
{
    ControlFileEngines::instance().add(m_claims);
}

void RemoteControlFileEngineHandler::unregisterClaims()
{
    ControlFileEngines::instance().remove(m_claims.get());
}

FileEnginePointer RemoteControlFileEngineHandler::create(const QString &fileName) const
{
    return m_claims->create(fileName);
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
    const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
    m_claims->roots.append(root);
    return true;
}

void RemoteControlFileEngineHandler::removeRoot(const QString &root)
{
    const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
    m_claims->roots.removeAll(root);
}

QStringList RemoteControlFileEngineHandler::roots() const
{
    const std::shared_lock<std::shared_mutex> lock(m_claims->lock);
    return m_claims->roots;
}

// The claims of a control reached over FTP: its mirror cache, and the
// prefixes its names begin with.
class RemoteControlFtpFileEngineHandler::FtpClaims : public RemoteControlFileEngineHandler::Claims
{
public:
    QSharedPointer<RemoteControlFtpFileEngineCache> cache;
    QStringList prefixes;
    bool active = false;

    // The prefix and root a name is claimed with, or false; under the lock.
    bool match(const QString &fileName, QString *prefix, QString *root) const
    {
        for (const QString &p : prefixes) {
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
            for (const QString &r : roots) {
                const QString cleanRoot = RemoteControlFtpFileEngineCache::cleanRemotePath(r);
                // A root of "/" or nothing would claim every absolute path of
                // the machine under the bare prefix.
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

    FileEnginePointer create(const QString &fileName) const override
    {
        QSharedPointer<RemoteControlFtpFileEngineCache> claimed;
        QString prefix;
        QString root;
        {
            const std::shared_lock<std::shared_mutex> locker(lock);
            if (!cache || !match(fileName, &prefix, &root))
                return nullptr;
            claimed = cache;
        }
        // Nothing is claimed while disconnected, so that Qt falls back to the
        // next handler or the native engine.
        if (!claimed->isConnected())
            return nullptr;
        return FileEnginePointer(new RemoteControlFtpFileEngine(claimed, prefix, root, fileName));
    }
};

RemoteControlFtpFileEngineHandler::RemoteControlFtpFileEngineHandler(RemoteControl *control,
                                                                     int keepAliveInterval,
                                                                     int validateInterval)
    : RemoteControlFileEngineHandler(control, std::make_shared<FtpClaims>())
{
    // The cache works with files while it is made: the claims are registered
    // only once everything is in place.
    const QSharedPointer<RemoteControlFtpFileEngineCache> cache(
        new RemoteControlFtpFileEngineCache(control ? control->ip() : QString(), keepAliveInterval,
                                            validateInterval),
        &QObject::deleteLater);
    connect(cache.data(), &RemoteControlFtpFileEngineCache::connectedChanged, this,
            &RemoteControlFileEngineHandler::connectionStateChanged);
    {
        const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
        ftpClaims().cache = cache;
    }
    deactivate();
    registerClaims();
}

RemoteControlFtpFileEngineHandler::~RemoteControlFtpFileEngineHandler()
{
    unregisterClaims();
    QSharedPointer<RemoteControlFtpFileEngineCache> cache;
    {
        const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
        cache = std::exchange(ftpClaims().cache, nullptr);
        ftpClaims().prefixes.clear();
    }
    // The cache lives on while an engine or iterator still holds it.
    if (cache)
        cache->disconnect(this);
}

RemoteControlFtpFileEngineHandler::FtpClaims &RemoteControlFtpFileEngineHandler::ftpClaims() const
{
    return static_cast<FtpClaims &>(*m_claims);
}

QSharedPointer<RemoteControlFtpFileEngineCache> RemoteControlFtpFileEngineHandler::cache() const
{
    const std::shared_lock<std::shared_mutex> lock(m_claims->lock);
    return ftpClaims().cache;
}

QFuture<bool> RemoteControlFtpFileEngineHandler::startConnect(const QString &user, const QString &password,
                                                              const std::shared_ptr<WorkStopper> &stopper)
{
    const auto cache = this->cache();
    return cache ? cache->startConnect(user, password, stopper) : QtFuture::makeReadyFuture(false);
}

bool RemoteControlFtpFileEngineHandler::finishConnect(bool reached)
{
    const auto cache = this->cache();
    return cache && cache->finishConnect(reached);
}

QString RemoteControlFtpFileEngineHandler::errorString() const
{
    const auto cache = this->cache();
    return cache ? cache->errorString() : QString();
}

bool RemoteControlFtpFileEngineHandler::disconnectFromHost()
{
    const auto cache = this->cache();
    return cache && cache->disconnectFromHost();
}

bool RemoteControlFtpFileEngineHandler::isConnected()
{
    const auto cache = this->cache();
    return cache && cache->isConnected();
}

void RemoteControlFtpFileEngineHandler::activate()
{
    if (!m_control)
        return;
    const QString address = m_control->ip();
    const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
    ftpClaims().prefixes = QStringList{QString(), QStringLiteral("file://"), QLatin1Char('/') + address,
                                       QStringLiteral("file://") + address, QStringLiteral("ftp://") + address};
    ftpClaims().active = true;
}

void RemoteControlFtpFileEngineHandler::deactivate()
{
    if (!m_control)
        return;
    const QString address = m_control->ip();
    const std::unique_lock<std::shared_mutex> lock(m_claims->lock);
    ftpClaims().prefixes = QStringList{QLatin1Char('/') + address, QStringLiteral("file://") + address,
                                       QStringLiteral("ftp://") + address};
    ftpClaims().active = false;
}

QStringList RemoteControlFtpFileEngineHandler::prefixes() const
{
    const std::shared_lock<std::shared_mutex> lock(m_claims->lock);
    return ftpClaims().prefixes;
}

bool RemoteControlFtpFileEngineHandler::isActive() const
{
    const std::shared_lock<std::shared_mutex> lock(m_claims->lock);
    return ftpClaims().active;
}

QString RemoteControlFtpFileEngineHandler::remotePath(const QString &path)
{
    QString prefix;
    QString root;
    const std::shared_lock<std::shared_mutex> lock(m_claims->lock);
    if (!ftpClaims().match(path, &prefix, &root))
        return QString();
    return path.mid(prefix.size());
}
