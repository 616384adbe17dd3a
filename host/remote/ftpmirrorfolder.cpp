/*
 * Maps control paths to files below one cache folder and keeps count of the bytes there.
 * Constructors and destructors share a process-wide table of live mirrors per folder, which
 * decides who empties it. Path calls go through cleanRemotePath() and then localPath(), which
 * answer with a null string for a refused path. For a download, room() says how much may be
 * written, reserve() and release() bracket it, and noteReplaced() updates the count.
 */
#include "ftpmirrorfolder.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <mutex>

namespace {

QAtomicInt s_downloadNumber;

// Mirrors alive in this process, by folder: a mirror folder is deleted only
// by the last mirror that uses it, so one control's mirror never wipes another's.
std::mutex s_rootsMutex;
// Callers hold s_rootsMutex for as long as they use the returned reference.
QHash<QString, int> &liveRoots()
{
    static QHash<QString, int> roots;
    return roots;
}

// The mirror folder's name: the control's address, with anything that could
// change what the path means replaced.
QString safeKeyName(const QString &key)
{
    QString name;
    for (const QChar c : key) {
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char(':');
        name += plain && c.unicode() < 0x80 ? c : QLatin1Char('_');
    }
    // A name of dots alone, such as "..", would mean another folder; it becomes "__".
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'));
    return name;
}

// A value that is no number or is negative gives the fallback; 0 is accepted as a limit.
qint64 byteLimit(const QSettings &settings, const QString &key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = settings.value(key, fallback).toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

FtpMirrorFolder::FtpMirrorFolder(const QString &key)
{
    const QString name = safeKeyName(key);
    // No address, no mirror: an empty key must never stand for the whole
    // cache folder.
    if (!name.isEmpty()) {
        m_root = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                 + QLatin1Char('/') + name);
    }
    const QSettings settings;
    m_maxFileBytes = byteLimit(settings, QStringLiteral("Mirror/MaxFileSize"), DefaultMaxFileBytes);
    m_maxMirrorBytes = byteLimit(settings, QStringLiteral("Mirror/MaxSize"), DefaultMaxMirrorBytes);
    bool first = false;
    if (!m_root.isEmpty()) {
        const std::lock_guard<std::mutex> lock(s_rootsMutex);
        // operator[] starts an unknown folder at 0, so only the mirror that raises the count from
        // 0 to 1 is first.
        first = liveRoots()[m_root]++ == 0;
    }
    // A mirror left by an earlier run is stale.
    if (first)
        clear();
}

FtpMirrorFolder::~FtpMirrorFolder()
{
    bool last = false;
    if (!m_root.isEmpty()) {
        const std::lock_guard<std::mutex> lock(s_rootsMutex);
        last = --liveRoots()[m_root] == 0;
        // Dropping the entry lets the next mirror of this folder count as first again.
        if (last)
            liveRoots().remove(m_root);
    }
    if (last)
        clear();
}

QString FtpMirrorFolder::cleanRemotePath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    // The leading slash makes a relative path absolute before cleaning: "dir//sub/../a.txt"
    // becomes "/dir/a.txt". A ".." left at the front means the path climbs above the root.
    const QString clean = QDir::cleanPath(QLatin1Char('/') + path);
    if (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        return QString();
    return clean;
}

QString FtpMirrorFolder::parentOf(const QString &remotePath)
{
    QString path = remotePath;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/a/b/" the trailing slash goes first and the result is "/a"; for "/a" the slash is at
    // 0, so the result is "/".
    const QString parent = slash > 0 ? path.left(slash) : QString();
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

QString FtpMirrorFolder::localPath(const QString &remotePath) const
{
    const QString clean = cleanRemotePath(remotePath);
    if (m_root.isEmpty() || clean.isNull())
        return QString();
    const QString local = QDir::cleanPath(m_root + QLatin1Char('/') + clean);
    // Comparing with the slash included keeps a sibling out: "/c/ctl2" starts with "/c/ctl" but
    // doesn't lie in it. The control path "/" gives the mirror folder itself.
    if (local != m_root && !local.startsWith(m_root + QLatin1Char('/')))
        return QString();
    return local;
}

QString FtpMirrorFolder::remotePathOf(const QString &local) const
{
    if (m_root.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(local);
    if (clean == m_root)
        return QStringLiteral("/");
    if (!clean.startsWith(m_root + QLatin1Char('/')))
        return QString();
    // The cut keeps the slash after the root, so with root "/c/ctl" the file "/c/ctl/a/b" gives
    // "/a/b".
    return clean.mid(m_root.size());
}

QString FtpMirrorFolder::temporaryPath(const QString &remotePath) const
{
    const QString local = localPath(remotePath);
    // A control calling "/" a file would have its copy written beside the
    // mirror folder, and the folder replaced by it.
    if (local.isEmpty() || local == m_root)
        return QString();
    // The counter is shared by all mirrors of the process; relaxed order is enough, as only
    // distinct numbers matter. "a.txt" may give "a.txt.7.cachedtmp".
    return local + QLatin1Char('.') + QString::number(s_downloadNumber.fetchAndAddRelaxed(1))
        + QStringLiteral(".cachedtmp");
}

bool FtpMirrorFolder::removeTree(const QString &path)
{
    const QFileInfo info(path);
    // A link is removed itself; what it points at is never touched.
    if (info.isSymLink())
        return QFile::remove(path);
    // exists() follows links and is false for a dangling one, so this test has to come after the
    // link test.
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(path);
    const QDir dir(path);
    // Hidden and system entries are listed too, since rmdir() below fails on a folder that still
    // holds anything.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot,
        QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const bool ok = entry.isSymLink() || !entry.isDir() ? QFile::remove(entry.filePath())
                                                            : removeTree(entry.filePath());
        // The first failure ends the removal; what was deleted before it stays deleted.
        if (!ok)
            return false;
    }
    return QDir().rmdir(path);
}

bool FtpMirrorFolder::clear()
{
    // The count is dropped first, so even a removal that fails halfway leads to a fresh count.
    forgetBytes();
    return m_root.isEmpty() || removeTree(m_root);
}

qint64 FtpMirrorFolder::bytes()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Without a root the count stays -1, which qMax turns into 0.
        if (m_bytes >= 0 || m_root.isEmpty())
            return qMax<qint64>(0, m_bytes);
    }
    qint64 bytes = 0;
    // The walk runs without the lock, so other calls needn't wait for the disk. Links are left
    // out, and their targets don't count.
    QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes = bytes;
    return bytes;
}

void FtpMirrorFolder::forgetBytes()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes = -1;
}

void FtpMirrorFolder::noteReplaced(qint64 oldSize, qint64 newSize)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Without a count there is nothing to adjust; the next bytes() reads the sizes from disk.
    // Replacing 100 bytes by 250 adds 150.
    if (m_bytes >= 0)
        m_bytes += newSize - oldSize;
}

qint64 FtpMirrorFolder::room(qint64 replacedBytes)
{
    // bytes() takes m_mutex itself, so it must run before the lock below.
    const qint64 used = bytes();
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The replaced file's bytes count as free. With a limit of 1000, 700 used, 200 reserved and 50
    // replaced, 150 remain; with 950 used the sum is -100, and the answer is 0.
    return qMax<qint64>(0, m_maxMirrorBytes - used - m_reservedBytes + replacedBytes);
}

void FtpMirrorFolder::reserve(qint64 bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_reservedBytes += bytes;
}

void FtpMirrorFolder::release(qint64 bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing clamps the sum, so a caller must give back exactly what it reserved, or room() stays
    // off by the difference.
    m_reservedBytes -= bytes;
}
