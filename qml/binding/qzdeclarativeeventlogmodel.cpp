/*
 * Shows a text log as rows while keeping only an offset index and a small window of parsed lines
 * in memory. reload() builds the index from the first byte, refresh() compares the file with what
 * was indexed and chooses between indexAppended() and reload(), and data() turns a row into a file
 * line and has loadData() bring in the window around it. Index and window count file lines, not
 * rows, so the display order matters only in data() and in the row numbers announced to views.
 * m_fileSize marks the end of the indexed bytes, or is -1 when nothing is indexed.
 */
#include "qzdeclarativeeventlogmodel.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimerEvent>

#include <climits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr qsizetype indexChunk = 1024 * 1024;
// How many bytes before the indexed end must be unchanged for new bytes to
// count as appended.
constexpr qsizetype tailLength = 64;

int clampCount(qint64 lines)
{
    return int(qMin<qint64>(lines, INT_MAX));
}

// Keeps the last tailLength bytes fed so far, whatever the chunk sizes: a tail of 64 bytes and a
// chunk of 10 make 74, and the first 10 are dropped. A shorter file is kept whole.
void keepTail(QByteArray *tail, const char *data, qsizetype size)
{
    if (size >= tailLength) {
        *tail = QByteArray(data + size - tailLength, tailLength);
        return;
    }
    tail->append(data, size);
    if (tail->size() > tailLength)
        tail->remove(0, tail->size() - tailLength);
}

} // namespace

QZDeclarativeEventLogModel::QZDeclarativeEventLogModel(QObject *parent)
    : QZDeclarativeEventListModel(parent)
    , m_errorMessage(tr("Event Log not loaded"))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &QZDeclarativeEventLogModel::fileWatcherEvent);
}

QZDeclarativeEventLogModel::~QZDeclarativeEventLogModel() = default;

void QZDeclarativeEventLogModel::setLogFile(const QUrl &logFile)
{
    if (logFile == m_logFile)
        return;
    m_logFile = logFile;
    updateFileWatcher();
    reload();
    Q_EMIT logFileChanged();
}

void QZDeclarativeEventLogModel::setReversedOrder(bool reversedOrder)
{
    if (reversedOrder == m_reversedOrder)
        return;
    // Only the mapping from row to line in data() changes here; index and window are stored by
    // file line and stay usable, so nothing is read again.
    Q_EMIT layoutAboutToBeChanged();
    m_reversedOrder = reversedOrder;
    Q_EMIT reversedOrderChanged();
    Q_EMIT layoutChanged();
}

void QZDeclarativeEventLogModel::setCacheSize(int cacheSize)
{
    if (cacheSize == m_eventCacheSize)
        return;
    // Values below 5 are raised to 5. The block offsets are spaced by this size, so the index has
    // to be built again for a new one.
    m_eventCacheSize = qMax(cacheSize, 5);
    Q_EMIT cacheSizeChanged();
    reload();
}

void QZDeclarativeEventLogModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Nothing follows the file while inactive, so activation has to catch up. The watch is set
    // first, so that no change slips in between the comparison and the watch.
    updateFileWatcher();
    if (m_active && fileDiffers())
        refresh();
}

bool QZDeclarativeEventLogModel::getActive() const
{
    // m_active alone is only the request: without a local file nothing is watched or polled, and
    // this stays false.
    return m_active && (!m_watcher.files().isEmpty() || m_pollTimerId != 0);
}

QString QZDeclarativeEventLogModel::getErrorMessage() const
{
    return m_error ? m_errorMessage : QString();
}

QString QZDeclarativeEventLogModel::localPath() const
{
    return m_logFile.isLocalFile() ? m_logFile.toLocalFile() : QString();
}

// A missing file or an empty path gives size -1 and an invalid time, the values resetIndex()
// stores, so fileDiffers() sees no change between them. Where Q_OS_UNIX is not defined, device and
// inode stay 0 and always match.
QZDeclarativeEventLogModel::FileState QZDeclarativeEventLogModel::fileState(const QString &path)
{
    FileState state;
    if (path.isEmpty())
        return state;
    const QFileInfo info(path);
    state.exists = info.exists();
    if (!state.exists)
        return state;
    state.size = info.size();
    state.lastModified = info.lastModified();
#ifdef Q_OS_UNIX
    struct stat buffer;
    if (::stat(QFile::encodeName(path).constData(), &buffer) == 0) {
        state.device = quint64(buffer.st_dev);
        state.inode = quint64(buffer.st_ino);
    }
#endif
    return state;
}

void QZDeclarativeEventLogModel::setError(bool error, const QString &message)
{
    if (error == m_error && message == m_errorMessage)
        return;
    m_error = error;
    m_errorMessage = message;
    Q_EMIT errorChanged();
}

// Has to run between beginResetModel() and endResetModel(), because the count drops to 0 without
// removed rows being announced. The size of -1 turns the next refresh() into a full reload().
void QZDeclarativeEventLogModel::resetIndex()
{
    m_first = -1;
    m_last = -1;
    m_cachedIndex = -1;
    m_cache.clear();
    m_cache.shrink_to_fit();
    m_index = QZEventLogIndexer(m_eventCacheSize);
    m_tail.clear();
    m_lastModified = QDateTime();
    m_fileSize = -1;
    m_fileDevice = 0;
    m_fileInode = 0;
    m_count = 0;
    m_warnedLines.clear();
}

bool QZDeclarativeEventLogModel::firstWarning(int line)
{
    if (m_warnedLines.contains(line))
        return false;
    m_warnedLines.insert(line);
    return true;
}

void QZDeclarativeEventLogModel::reload()
{
    beginResetModel();
    const QString path = localPath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        setError(true, tr("Cannot open specified event log file (%1)").arg(m_logFile.toString()));
        resetIndex();
        endResetModel();
        return;
    }
    // Taken before reading: if the file is written meanwhile, the stored time is the older one and
    // a later comparison can find the difference.
    const FileState state = fileState(path);
    QZEventLogIndexer index(m_eventCacheSize);
    QByteArray tail;
    QByteArray buffer(indexChunk, Qt::Uninitialized);
    bool readError = false;
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            readError = true;
            break;
        }
        if (got == 0)
            break;
        index.feed(buffer.constData(), got);
        keepTail(&tail, buffer.constData(), got);
    }
    file.close();
    if (readError) {
        setError(true, tr("Cannot read from specified event log file (%1)").arg(m_logFile.toString()));
        resetIndex();
        endResetModel();
        return;
    }
    if (index.lineCount() > INT_MAX)
        qCWarning(lcZarvelQmlEventLog) << "Event log" << path << "has more lines than rows can be shown;"
                                       << "the lines after row" << INT_MAX << "are left out";
    // The same file indexed again (another block size, a view shown again)
    // keeps what was said about its lines; changed contents are new lines.
    if (state.size != m_fileSize || state.lastModified != m_lastModified || state.device != m_fileDevice
        || state.inode != m_fileInode)
        m_warnedLines.clear();
    m_index = std::move(index);
    m_tail = tail;
    m_count = clampCount(m_index.lineCount());
    m_fileSize = m_index.bytesFed();
    m_lastModified = state.lastModified;
    m_fileDevice = state.device;
    m_fileInode = state.inode;
    setError(false, QString());
    m_first = -1;
    m_last = -1;
    m_cache.clear();
    // Index, count and size must be in place by now, as loadData() relies on them. The line last
    // asked for is clamped to a shorter file, such as 90 to 39 when 40 lines remain; -1 loads
    // nothing.
    loadData(qMin(m_cachedIndex, m_count - 1), true);
    endResetModel();
}

void QZDeclarativeEventLogModel::refresh()
{
    if (m_fileSize < 0) {
        reload();
        return;
    }
    const FileState state = fileState(localPath());
    // A vanished file also goes through reload(), which fails to open it and empties the model
    // with an error.
    if (!state.exists || state.device != m_fileDevice || state.inode != m_fileInode || state.size < m_fileSize) {
        reload();
        return;
    }
    if (state.size == m_fileSize) {
        if (state.lastModified != m_lastModified)
            reload();
        return;
    }
    if (!indexAppended(state))
        reload();
}

bool QZDeclarativeEventLogModel::indexAppended(const FileState &state)
{
    QFile file(localPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The bytes before the indexed end must be the ones indexed.
    const qint64 tailStart = m_fileSize - m_tail.size();
    // With 1000 bytes indexed and a 64-byte tail, bytes 936 to 999 are compared. The read leaves
    // the file at position 1000, the first byte to feed.
    if (!file.seek(tailStart) || file.read(m_tail.size()) != m_tail)
        return false;

    const int oldCount = m_count;
    const bool lastLineWasComplete = m_index.endsWithCompleteLine();
    QByteArray buffer(indexChunk, Qt::Uninitialized);
    QByteArray tail = m_tail;
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return false; // the index is half fed: the caller indexes anew
        if (got == 0)
            break;
        m_index.feed(buffer.constData(), got);
        keepTail(&tail, buffer.constData(), got);
    }
    m_tail = tail;
    m_lastModified = state.lastModified;

    // A window that reaches the old last line is read again on demand: that
    // line may have been completed, and the window may now extend further.
    if (m_first >= 0 && m_last >= oldCount - 1) {
        m_first = -1;
        m_last = -1;
        m_cache.clear();
    }
    const int newCount = clampCount(m_index.lineCount());
    if (newCount > oldCount) {
        // Going from 50 to 53 lines inserts rows 0 to 2 in reversed order and rows 50 to 52
        // otherwise.
        const int added = newCount - oldCount;
        if (m_reversedOrder)
            beginInsertRows(QModelIndex(), 0, added - 1);
        else
            beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_count = newCount;
        // Set before endInsertRows(), since views may ask for the new rows at once and loadData()
        // reads no further than m_fileSize.
        m_fileSize = m_index.bytesFed();
        endInsertRows();
    } else {
        m_fileSize = m_index.bytesFed();
    }
    if (!lastLineWasComplete && oldCount > 0) {
        const int line = oldCount - 1;
        const int row = m_reversedOrder ? m_count - 1 - line : line;
        Q_EMIT dataChanged(index(row), index(row));
    }
    qCDebug(lcZarvelQmlEventLog) << "EventLogModel appended" << (m_count - oldCount) << "lines, count =" << m_count;
    return true;
}

// Takes a file line, not a row. A line already in the window costs no file access unless force is
// set; a line out of range returns false and changes nothing.
bool QZDeclarativeEventLogModel::loadData(int line, bool force)
{
    if (m_first >= 0 && m_last >= 0 && line >= m_first && line <= m_last && !force) {
        m_cachedIndex = line;
        return true;
    }
    if (line < 0 || line >= m_count)
        return false;
    qCDebug(lcZarvelQmlEventLog).noquote().nospace()
        << "EventLogModel is loading data for index = " << line
        << ", total load counter = " << m_eventCacheUpdateCounter;

    // Emptying the window makes the next data() call try the file again, and a later success
    // clears the error. An empty message leaves the error state unchanged.
    const auto fail = [this](const QString &message) {
        if (!message.isEmpty())
            setError(true, message);
        m_first = -1;
        m_last = -1;
        m_cachedIndex = -1;
        m_cache.clear();
        return false;
    };

    const int block = line / m_eventCacheSize;
    const int firstBlock = block - 1 <= 0 ? 0 : block - 1;
    m_first = firstBlock * m_eventCacheSize;
    const std::vector<qint64> &offsets = m_index.blockOffsets();
    if (m_first < 0 || size_t(firstBlock) >= offsets.size())
        return fail(tr("Internal data error"));
    QFile file(localPath());
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Cannot open specified event log file (%1)").arg(m_logFile.toString()));
    const qint64 start = offsets[size_t(firstBlock)];
    if (!file.seek(start))
        return fail(tr("Cannot set file position"));

    // Three blocks, never past the lines and bytes indexed: the window stays
    // the same size however the lines look, and rows beyond the count are
    // never read.
    const int wanted = qMin(3 * m_eventCacheSize, m_count - m_first);
    m_cache.clear();
    m_cache.reserve(size_t(wanted));
    QZEventLogLineReader reader(&file, qMax<qint64>(0, m_fileSize - start));
    QByteArray text;
    bool readError = false;
    while (int(m_cache.size()) < wanted) {
        const QZEventLogLineReader::Result result = reader.next(&text);
        if (result == QZEventLogLineReader::End)
            break;
        if (result == QZEventLogLineReader::ReadError) {
            readError = true;
            break;
        }
        const int lineNumber = m_first + int(m_cache.size());
        QZEventLogEntry entry;
        // Each window that holds a bad line reads it again: the warning is
        // given once for the file indexed.
        if (result == QZEventLogLineReader::TooLong) {
            entry = QZEventLogEntry::placeholder();
            if (firstWarning(lineNumber))
                qCWarning(lcZarvelQmlEventLog).nospace() << "Event log line " << lineNumber + 1 << " is longer than "
                                                         << QZEventLog::MaxLineLength << " bytes; shown as \"?\"";
        } else if (!QZEventLog::parseLine(text, &entry) && firstWarning(lineNumber)) {
            // Reached only when parsing failed and the line was not reported before. The message
            // counts lines from 1, while the Id role counts from 0.
            qCWarning(lcZarvelQmlEventLog).nospace()
                << "Event log line " << lineNumber + 1 << " does not have five comma-separated fields; shown as \"?\"";
        }
        m_cache.push_back(std::move(entry));
    }
    if (readError)
        return fail(tr("Cannot read from specified event log file (%1)").arg(m_logFile.toString()));
    if (m_cache.empty())
        return fail(QString());

    ++m_eventCacheUpdateCounter;
    m_cachedIndex = line;
    // Taken from the lines read, not from wanted, as the file may have ended earlier.
    m_last = m_first + int(m_cache.size()) - 1;
    setError(false, QString());
    qCDebug(lcZarvelQmlEventLog).noquote().nospace()
        << "EventLogModel loaded " << m_cache.size() << " events for index = " << line
        << ", total load counter = " << m_eventCacheUpdateCounter << ", m_first = " << m_first
        << ", m_last = " << m_last;
    return true;
}

QVariant QZDeclarativeEventLogModel::data(int index, Roles role) const
{
    if (index < 0 || index >= m_count)
        return QVariant();
    const int line = m_reversedOrder ? m_count - 1 - index : index;
    // Paging happens on reading: this const call may load another window and, through setError(),
    // emit errorChanged().
    auto *self = const_cast<QZDeclarativeEventLogModel *>(this);
    if (!self->loadData(line, false))
        return QVariant();
    // loadData() can succeed with a window that ends before the line when the file ran short.
    const int d = line - m_first;
    if (d < 0 || d >= int(m_cache.size()))
        return QVariant();
    const QZEventLogEntry &entry = m_cache[size_t(d)];
    switch (role) {
    case Id:
        return line;
    case EventTime:
        return QLocale().toString(entry.time, QStringLiteral("hh:mm:ss.zzz d MMM yyyy"));
    case Description:
        return entry.description;
    case Severity:
        return entry.severity;
    case Category:
        return QString();
    case TBXSource:
        return entry.tbxSource;
    }
    return QVariant();
}

bool QZDeclarativeEventLogModel::fileDiffers() const
{
    const FileState state = fileState(localPath());
    return state.size != m_fileSize || state.lastModified != m_lastModified;
}

void QZDeclarativeEventLogModel::updateFileWatcher()
{
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    const QString path = localPath();
    if (m_active && !path.isEmpty()) {
        if (QFileInfo::exists(path)) {
            m_watcher.addPath(path);
            // addPath() did not take hold, so the file is polled. m_fileSeen makes timerEvent()
            // compare the file on its ticks instead of trying to watch it again.
            if (m_watcher.files().isEmpty()) {
                startPolling();
                m_fileSeen = true;
            } else {
                stopPolling();
            }
        } else {
            startPolling();
        }
    } else {
        stopPolling();
    }
}

void QZDeclarativeEventLogModel::startPolling()
{
    if (m_pollTimerId == 0)
        m_pollTimerId = startTimer(m_pollInterval);
}

void QZDeclarativeEventLogModel::stopPolling()
{
    if (m_pollTimerId != 0) {
        killTimer(m_pollTimerId);
        m_pollTimerId = 0;
    }
}

void QZDeclarativeEventLogModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pollTimerId) {
        QZDeclarativeEventListModel::timerEvent(event);
        return;
    }
    const QString path = localPath();
    const bool exists = QFileInfo::exists(path);
    // Still waiting for the file to appear. Once it does, it is handed to the watcher; if that
    // fails, the timer keeps running and later ticks compare the file instead.
    if (!m_fileSeen) {
        if (exists) {
            m_watcher.addPath(path);
            if (!m_watcher.files().isEmpty()) {
                stopPolling();
                refresh();
            }
            m_fileSeen = true;
        }
        return;
    }
    if (exists) {
        if (fileDiffers())
            refresh();
    } else if (m_fileSize != -1) {
        // Empties the model once: the failed open sets m_fileSize to -1, so later ticks skip this
        // while the file stays away.
        reload();
    }
}

void QZDeclarativeEventLogModel::fileWatcherEvent(const QString &)
{
    // QFileSystemWatcher drops a file that was removed or renamed, so an empty list after this
    // call means that the watch is gone.
    refresh();
    if (m_watcher.files().isEmpty() && m_pollTimerId == 0) {
        // A replaced file is watched again at once; a removed one is polled
        // for until it comes back.
        const QString path = localPath();
        if (m_active && QFileInfo::exists(path))
            m_watcher.addPath(path);
        if (m_watcher.files().isEmpty())
            startPolling();
    }
}

QString QZDeclarativeEventLogModel::info() const
{
    // The numbers follow the argument order, not the text: %8 is the error flag. Passing all
    // strings in one arg() call keeps a % sequence in the object name from being replaced.
    return QStringLiteral("%1(0x%2, \"%3\"): error=%8, count=%7, eventCacheSize=%4, eventCacheUpdateCounter=%5, "
                          "cachedIndex=%9, indexToPosMapSize=%6")
        .arg(QString::fromLatin1(metaObject()->className()), QString::number(quintptr(this), 16), objectName(),
             QString::number(m_eventCacheSize), QString::number(m_eventCacheUpdateCounter),
             QString::number(qulonglong(m_index.blockOffsets().size())), QString::number(m_count),
             QString::number(m_error ? 1 : 0), QString::number(m_cachedIndex));
}
