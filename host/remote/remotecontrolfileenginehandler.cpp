#include "remotecontrolfileenginehandler.h"

#include "remotecontrol.h"
#include "remotecontrolftpfileengine.h"
#include "remotecontrolftpfileenginecache.h"
#include "messagelog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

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
    // Asked of the file system itself: Qt's file engines would pass the
    // question to the handlers, this one or another control's among them.
    struct stat info;
    if (::lstat(QFile::encodeName(clean).constData(), &info) == 0)
        return true;
    const QString mirrors =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const auto within = [](const QString &path, const QString &folder) {
        return path == folder || folder == QLatin1String("/") || path.startsWith(folder + QLatin1Char('/'));
    };
    return !mirrors.isEmpty() && (within(clean, mirrors) || within(mirrors, clean));
}

bool RemoteControlFileEngineHandler::addRoot(const QString &root)
{
    if (isLocalPath(root)) {
        MessageLog::logGlobalMessage(
            tr("Control %1 names %2 as an application folder: that is a folder of this computer; "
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
            if (!rest.startsWith(r, Qt::CaseInsensitive))
                continue;
            const bool atBoundary = clean.compare(cleanRoot, Qt::CaseInsensitive) == 0
                || clean.startsWith(cleanRoot + QLatin1Char('/'), Qt::CaseInsensitive);
            if (!atBoundary)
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
