// libFuzzer target: the paths a control names, on their way into the mirror.
// The input's lines are a mirror key (the control's address), a root as a KM
// reply gives it, and a path (read both as UTF-8 and byte for byte, so NULs and
// control characters reach the cleaning). Whatever they hold, a path either is
// refused or stays inside the mirror folder, and the file-engine handler claims
// only paths under its root, never a path of this machine.
#include "ftpurlinfo.h"
#include "kmservice.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QString cacheLocation()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

// A cleaned control path: absolute, no empty, "." or ".." segment, no
// trailing separator, no control character, and cleaning it again keeps it.
void checkCleanPath(const QString &clean)
{
    check(clean.startsWith(QLatin1Char('/')));
    if (clean == QLatin1String("/"))
        return;
    check(!clean.endsWith(QLatin1Char('/')));
    const QStringList segments = clean.mid(1).split(QLatin1Char('/'));
    for (const QString &segment : segments)
        check(!segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String(".."));
    for (const QChar c : clean)
        check(c.unicode() >= 0x20 && c.unicode() != 0x7f);
    check(RemoteControlFtpFileEngineCache::cleanRemotePath(clean) == clean);
}

bool isUnder(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

struct Mirror
{
    std::unique_ptr<RemoteControl> control;
    std::unique_ptr<RemoteControlFtpFileEngineHandler> handler;
};

Mirror &mirror()
{
    static Mirror m;
    return m;
}

void checkPath(RemoteControlFtpFileEngineCache &cache, const QString &path)
{
    const QString clean = RemoteControlFtpFileEngineCache::cleanRemotePath(path);
    const QString local = cache.localPath(path);
    if (clean.isNull() || cache.root().isEmpty()) {
        check(local.isNull());
    } else {
        checkCleanPath(clean);
        check(isUnder(local, cache.root()));
        check(QDir::cleanPath(local) == local);
        check(cache.remotePathOf(local) == clean);
    }
    // A download's temporary copy lies beside the file, inside the mirror.
    const QString temporary = cache.temporaryPath(path);
    if (!temporary.isNull()) {
        check(!local.isNull() && local != cache.root());
        check(temporary.startsWith(local + QLatin1Char('.')));
        check(isUnder(QDir::cleanPath(temporary), cache.root()) && QDir::cleanPath(temporary) != cache.root());
    }
    // A name from a listing joined to its folder is a direct child of it.
    const QString name = path.section(QLatin1Char('/'), -1);
    if (!clean.isNull() && FtpUrlInfo::isSafeEntryName(name)) {
        const QString child = RemoteControlFtpFileEngineCache::cleanRemotePath(
            QDir::cleanPath(clean + QLatin1Char('/') + name));
        check(child == (clean == QLatin1String("/") ? QString() : clean) + QLatin1Char('/') + name);
    }

    RemoteControlFtpFileEngineHandler &handler = *mirror().handler;
    const QString claimed = handler.remotePath(path);
    if (claimed.isNull())
        return;
    const QString claimedClean = RemoteControlFtpFileEngineCache::cleanRemotePath(claimed);
    check(!claimedClean.isNull());
    bool underARoot = false;
    for (const QString &root : handler.roots()) {
        const QString cleanRoot = RemoteControlFtpFileEngineCache::cleanRemotePath(root);
        if (!cleanRoot.isNull() && cleanRoot != QLatin1String("/")
            && (claimedClean.compare(cleanRoot, Qt::CaseInsensitive) == 0
                || claimedClean.startsWith(cleanRoot + QLatin1Char('/'), Qt::CaseInsensitive)))
            underARoot = true;
    }
    check(underARoot);
    check(isUnder(handler.cache()->localPath(claimed), handler.cache()->root()));
    // A name claimed as it stands never hides a file, folder or link of this
    // machine, whatever its letter case.
    if (claimed == path) {
        struct stat info;
        check(::lstat(QFile::encodeName(claimedClean).constData(), &info) != 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The mirror folders of the run lie in a test area of its own, never in
    // the user's cache nor in another run's.
    if (!TestFiles::usePrivateHome())
        qFatal("no private home folder");
    QCoreApplication::setApplicationName(QStringLiteral("fuzz_mirrorpath"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    Mirror &m = mirror();
    m.control = std::make_unique<RemoteControl>(QStringLiteral("10.0.0.1"), QString());
    m.handler = std::make_unique<RemoteControlFtpFileEngineHandler>(m.control.get(), 0, 20000);
    m.handler->addRoot(QStringLiteral("/DSK0A/Zarvel/GUI"));
    m.handler->activate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!mirror().handler)
        LLVMFuzzerInitialize(nullptr, nullptr);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = bytes.split('\n');
    const QString key = QString::fromUtf8(lines.value(0).left(64));
    const QByteArray rootField = lines.value(1);
    const QByteArray path = lines.size() > 2 ? bytes.mid(lines.at(0).size() + lines.at(1).size() + 2) : bytes;

    // The mirror folder is one plain folder inside the cache location.
    RemoteControlFtpFileEngineCache cache(key, 0, 20000);
    if (!cache.root().isEmpty()) {
        const QFileInfo root(cache.root());
        check(QDir::cleanPath(root.path()) == cacheLocation());
        check(root.fileName() != QLatin1String(".") && root.fileName() != QLatin1String(".."));
    }

    // A root the way the KM service names it.
    RemoteControlFtpFileEngineHandler &handler = *mirror().handler;
    const QStringList roots = handler.roots();
    for (const QString &root : roots) {
        if (root != QLatin1String("/DSK0A/Zarvel/GUI"))
            handler.removeRoot(root);
    }
    const KMServiceResponse reply =
        KMServiceResponse::parse(QByteArray("1000\0" "0\0", 7) + rootField + '\0');
    if (reply.isSuccess())
        handler.addRoot(reply.data.value(QStringLiteral("path")));

    checkPath(cache, QString::fromUtf8(path));
    checkPath(cache, QString::fromLatin1(path));
    checkPath(*handler.cache(), QString::fromUtf8(path));
    return 0;
}
