/*
 * Gives Qt file access to a control's files through its mirror cache. The engine strips the prefix
 * from a name to get the remote path that the cache calls here work with. Opening fetches the file
 * and creates a local engine on the mirrored copy; reads and writes then pass straight to it. A
 * dirty flag decides whether flushing or closing uploads that copy. Without an open copy, size,
 * times and flags come from the cache's listing data, and the iterator walks a name list taken
 * once from the same cache.
 */
#include "remotecontrolftpfileengine.h"

#include "messagelog.h"
#include "remotecontrolftpfileenginecache.h"

#include <QtCore/private/qfsfileengine_p.h>

#include <QFileInfo>

namespace {

// Shared by the engine's setFileName() and the iterator's hasNext(); both ignore the name after
// logging it.
void logWrongPath(const QString &name)
{
    MessageLog::logGlobalMessage(
        QStringLiteral("Remote Control File Engine Iterator used with wrong path ") + name,
        MessageLog::Debug);
}

} // namespace

RemoteControlFtpFileEngine::RemoteControlFtpFileEngine(
    const QSharedPointer<RemoteControlFtpFileEngineCache> &cache, const QString &prefix,
    const QString &root, const QString &fileName)
    : m_cache(cache), m_prefix(prefix), m_root(root)
{
    // Needs m_cache and m_prefix already set, since it tests both. A rejected name leaves the
    // paths null, which open() and fileFlags() check for.
    setFileName(fileName);
}

// An engine destroyed while still open goes through close(), so pending changes are uploaded here
// too; the result of that upload reaches nobody.
RemoteControlFtpFileEngine::~RemoteControlFtpFileEngine()
{
    if (m_localEngine)
        close();
}

// A name without the prefix changes nothing: the engine keeps the name and remote path it had
// before.
void RemoteControlFtpFileEngine::setFileName(const QString &name)
{
    if (!name.startsWith(m_prefix)) {
        logWrongPath(name);
        return;
    }
    if (m_cache) {
        m_fileName = name;
        m_remotePath = RemoteControlFtpFileEngineCache::cleanRemotePath(name.mid(m_prefix.size()));
    }
}

bool RemoteControlFtpFileEngine::open(QIODevice::OpenMode openMode,
                                      std::optional<QFile::Permissions> permissions)
{
    // A non-null m_localEngine means the file is open, so a second open() is refused until close()
    // has run.
    if (m_localEngine || !m_cache || m_remotePath.isNull())
        return false;
    if (!m_cache->fetch(m_remotePath, false))
        return false;
    m_dirty = false;
    // Asked before the local engine opens, because opening for writing may create the mirrored
    // file. The answer rests on the listing, where an entry of negative size does not count as
    // existing.
    const bool existed = fileFlags(ExistsFlag) == ExistsFlag;
    const QString local = m_cache->localPath(m_remotePath);
    if (local.isEmpty())
        return false;
    m_localEngine = std::make_unique<QFSFileEngine>(local);
    const bool ok = m_localEngine->open(openMode, permissions);
    if (!ok) {
        // Dropped on failure so that m_localEngine stays set only while a file is open; other
        // methods choose between the copy and the listing by it.
        m_localEngine.reset();
        return false;
    }
    // A new file reaches the control even when nothing is written to it.
    if (!existed)
        m_dirty = true;
    return true;
}

bool RemoteControlFtpFileEngine::close()
{
    if (!m_localEngine || !m_cache)
        return false;
    // The local copy is closed before the upload so that everything written is in the file being
    // sent. If this fails, nothing is uploaded and the caller gets false.
    bool result = m_localEngine->close();
    if (m_dirty && result)
        result = m_cache->upload(m_remotePath);
    m_localEngine.reset();
    m_dirty = false;
    return result;
}

bool RemoteControlFtpFileEngine::flush()
{
    if (!m_localEngine || !m_cache)
        return false;
    // Buffered data must reach the mirrored file before it is uploaded. After write, flush, close
    // there is one upload, made here: close() finds the flag cleared unless more was written in
    // between.
    const bool flushed = m_localEngine->flush();
    if (flushed && m_dirty) {
        m_dirty = false;
        return m_cache->upload(m_remotePath);
    }
    return flushed;
}

qint64 RemoteControlFtpFileEngine::size() const
{
    // While open, the local copy counts, including writes not yet uploaded. Otherwise the listing
    // answers, and an invalid entry or a negative size gives 0.
    if (m_localEngine)
        return m_localEngine->size();
    if (!m_cache)
        return 0;
    const FtpUrlInfo info = m_cache->urlInfo(m_remotePath);
    return info.isValid() && info.size() >= 0 ? info.size() : 0;
}

qint64 RemoteControlFtpFileEngine::pos() const
{
    return m_localEngine ? m_localEngine->pos() : 0;
}

bool RemoteControlFtpFileEngine::seek(qint64 pos)
{
    return m_localEngine && m_localEngine->seek(pos);
}

QStringList RemoteControlFtpFileEngine::entryList(QDir::Filters filters,
                                                  const QStringList &nameFilters) const
{
    if (!m_cache)
        return {};
    const FtpUrlInfo info = m_cache->urlInfo(m_remotePath);
    if (!info.isValid() || !info.isDir())
        return {};
    // The caller's filters go to the cache here, unlike in the iterator, which asks for every
    // entry.
    return m_cache->entryList(m_remotePath, filters, nameFilters);
}

QAbstractFileEngine::FileFlags RemoteControlFtpFileEngine::fileFlags(FileFlags type) const
{
    if (!m_cache || m_remotePath.isNull())
        return {};
    const FtpUrlInfo info = m_cache->urlInfo(m_remotePath);
    if (!info.isValid())
        return {};
    FileFlags flags;
    // Only the groups asked for are filled in. The read permissions are fixed and do not come from
    // the listing.
    if (type & PermsMask)
        flags |= ReadOwnerPerm | ReadUserPerm | ReadGroupPerm | ReadOtherPerm;
    if (type & TypesMask)
        flags |= info.isDir() ? DirectoryType : FileType;
    if (type & FlagsMask) {
        if (info.size() >= 0)
            flags |= ExistsFlag;
        if (info.name() == m_root)
            flags |= RootFlag;
    }
    return flags;
}

QString RemoteControlFtpFileEngine::fileName(FileName kind) const
{
    // With the prefix "x:" and the name "x:/a/b.qml", the last slash is at 4: the base name is
    // "b.qml" and both path kinds give "x:/a". A name without a slash, "x:b", gives "x:" as
    // PathName but "x:b" as AbsolutePathName.
    const int slash = m_fileName.lastIndexOf(QLatin1Char('/'));
    switch (kind) {
    case BaseName:
        return slash >= 0 ? m_fileName.mid(slash + 1) : m_fileName;
    case PathName:
        return slash >= 0 ? m_fileName.left(slash) : m_prefix;
    case AbsolutePathName:
        return slash >= 0 ? m_fileName.left(slash) : m_fileName;
    case CanonicalName:
        // Canonical names leave the prefixed names behind and point to the mirrored copy on this
        // machine.
        return m_cache ? m_cache->localPath(m_remotePath) : m_fileName;
    case CanonicalPathName: {
        if (!m_cache)
            return m_fileName;
        const QString local = m_cache->localPath(m_remotePath);
        const int localSlash = local.lastIndexOf(QLatin1Char('/'));
        return localSlash >= 0 ? local.left(localSlash) : local;
    }
    default:
        return m_fileName;
    }
}

QString RemoteControlFtpFileEngine::owner(FileOwner kind) const
{
    if (!m_cache)
        return {};
    const FtpUrlInfo info = m_cache->urlInfo(m_remotePath);
    if (!info.isValid())
        return {};
    return kind == OwnerGroup ? info.group() : info.owner();
}

QDateTime RemoteControlFtpFileEngine::fileTime(FileTime time) const
{
    if (m_localEngine)
        return m_localEngine->fileTime(time);
    if (!m_cache)
        return {};
    const FtpUrlInfo info = m_cache->urlInfo(m_remotePath);
    if (!info.isValid())
        return {};
    // The mirrored copy's time changes with every download, so whoever caches
    // by file time (the QML disk cache) sees each new content; the listing's
    // time has only minute resolution.
    if (info.isFile() && m_cache->isValidated(m_remotePath)) {
        const QFileInfo local(m_cache->localPath(m_remotePath));
        if (local.exists())
            return local.lastModified();
    }
    if (time == AccessTime)
        return info.lastRead();
    // One listing time serves all three kinds. This is reached for folders, for files not
    // validated and for those with no mirrored copy.
    if (time == ModificationTime || time == BirthTime || time == MetadataChangeTime)
        return info.lastModified();
    return {};
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
QAbstractFileEngine::IteratorUniquePtr RemoteControlFtpFileEngine::beginEntryList(const QString &path,
                                                                                EntryFilters filters,
                                                                                const QStringList &filterNames)
{
    return std::make_unique<RemoteControlFtpFileEngineIterator>(m_cache, m_prefix, path, filters, filterNames);
}
#else
QAbstractFileEngine::Iterator *RemoteControlFtpFileEngine::beginEntryList(QDir::Filters filters,
                                                                         const QStringList &filterNames)
{
    // No folder is passed in this form, so the iterator reads its path only at the first
    // hasNext().
    return new RemoteControlFtpFileEngineIterator(m_cache, m_prefix, filters, filterNames);
}
#endif

qint64 RemoteControlFtpFileEngine::read(char *data, qint64 maxlen)
{
    return m_localEngine ? m_localEngine->read(data, maxlen) : -1;
}

qint64 RemoteControlFtpFileEngine::readLine(char *data, qint64 maxlen)
{
    return m_localEngine ? m_localEngine->readLine(data, maxlen) : -1;
}

qint64 RemoteControlFtpFileEngine::write(const char *data, qint64 len)
{
    if (!m_localEngine)
        return -1;
    // Set before writing, so a write that fails or stops halfway still marks the copy as changed.
    m_dirty = true;
    return m_localEngine->write(data, len);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
RemoteControlFtpFileEngineIterator::RemoteControlFtpFileEngineIterator(
    const QSharedPointer<RemoteControlFtpFileEngineCache> &cache, const QString &prefix, const QString &path,
    EntryFilters filters, const QStringList &nameFilters)
    : QAbstractFileEngineIterator(path, filters, nameFilters), m_cache(cache), m_prefix(prefix)
{
}

bool RemoteControlFtpFileEngineIterator::advance()
{
    // This call also loads the entries the first time, which moves m_index from -1 to 0 before it
    // is incremented.
    if (!hasNext())
        return false;
    ++m_index;
    return true;
}
#else
RemoteControlFtpFileEngineIterator::RemoteControlFtpFileEngineIterator(
    const QSharedPointer<RemoteControlFtpFileEngineCache> &cache, const QString &prefix,
    QDir::Filters filters, const QStringList &nameFilters)
    : QAbstractFileEngineIterator(filters, nameFilters), m_cache(cache), m_prefix(prefix)
{
}

QString RemoteControlFtpFileEngineIterator::next()
{
    if (!hasNext())
        return QString();
    // Must come before currentFilePath(), which builds its result from currentFileName() and so
    // from the new index.
    ++m_index;
    return currentFilePath();
}
#endif

// m_index is -1 before loading, then the number of entries already handed out. With entries "a"
// and "b" it goes 0, 1, 2, and at 2 this returns false. An empty folder stays at 0 and is not
// listed again, while a wrong path leaves -1, so each further call logs it again.
bool RemoteControlFtpFileEngineIterator::hasNext() const
{
    if (m_cache && m_index == -1) {
        const QString dir = path();
        if (!dir.startsWith(m_prefix)) {
            logWrongPath(dir);
            return false;
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 1)
        // Every entry: QDirListing applies its flags and name filters to them.
        m_entries = m_cache->entryList(dir.mid(m_prefix.size()), QDir::Dirs | QDir::Files, {});
#else
        // Every entry: QDirIterator applies QDir's filters and wildcard name
        // filters to them itself, as it does to a local folder's.
        m_entries = m_cache->entryList(dir.mid(m_prefix.size()), QDir::Dirs | QDir::Files, {});
#endif
        m_index = 0;
    }
    return m_index >= 0 && m_index < m_entries.size();
}

QString RemoteControlFtpFileEngineIterator::currentFileName() const
{
    // The current entry lies one below the index: at 1 it is the first. Before the first step the
    // name is null.
    if (m_index >= 1 && m_index <= m_entries.size())
        return m_entries.at(m_index - 1);
    return QString();
}
