/*
 * Splits event-log bytes into lines and lines into entries. QZEventLogIndexer counts lines in the
 * pieces fed to it, QZEventLogLineReader pulls lines from a device through its own buffer, and
 * parseLine() turns one line into an entry. Indexer and reader both split at LF alone, so their
 * line numbers agree. The reader reads ahead, so the device's position runs past the line last
 * returned.
 */
#include "qzeventlogfile.h"

#include <QIODevice>
#include <QLocale>

#include <cstring>


namespace {

constexpr int fieldCount = 5;
constexpr qsizetype readChunk = 64 * 1024;

// Fixed to English, so a month such as "Jun" parses whatever language the system uses.
const QLocale &timeLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QZEventLogEntry QZEventLogEntry::placeholder()
{
    QZEventLogEntry entry;
    entry.description = QStringLiteral("?");
    return entry;
}

bool QZEventLog::parseLine(QByteArrayView line, QZEventLogEntry *entry)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // Tested after the CR is gone: 1023 bytes plus a CR still parse.
    if (line.size() > MaxLineLength) {
        *entry = QZEventLogEntry::placeholder();
        return false;
    }
    // Five fields are four commas; the fields are taken as they stand.
    QByteArrayView fields[fieldCount];
    qsizetype start = 0;
    int found = 0;
    for (;;) {
        const qsizetype comma = line.indexOf(',', start);
        const qsizetype end = comma < 0 ? line.size() : comma;
        // A comma after the fifth field brings the loop here once more: "a,b,c,d,e,f" ends with
        // found at 6 and is refused. "a,b,c,d," passes, its fifth field being empty.
        if (found == fieldCount) {
            found = fieldCount + 1; // too many
            break;
        }
        fields[found++] = line.sliced(start, end - start);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    if (found != fieldCount) {
        *entry = QZEventLogEntry::placeholder();
        return false;
    }
    // A time stamp that does not parse leaves an invalid time, but the line still counts as
    // parsed.
    entry->time = timeLocale().toDateTime(QString::fromUtf8(fields[0]), QStringLiteral("yyyy-MMM-dd hh:mm:ss.zzz"));
    entry->tbxSource = QString::fromUtf8(fields[1]);
    entry->description = QString::fromUtf8(fields[2]);
    bool ok = false;
    const int severity = fields[4].toByteArray().toInt(&ok, 10);
    // Text that is no number, or one beyond the int range, gives severity 0.
    entry->severity = ok ? severity : 0;
    return true;
}

// At least 1, because feed() takes the line count modulo the block size.
QZEventLogIndexer::QZEventLogIndexer(int blockSize)
    : m_blockSize(qMax(1, blockSize))
{
}

void QZEventLogIndexer::clear()
{
    m_count = 0;
    m_end = 0;
    m_atLineStart = true;
    m_offsets.clear();
}

// With block size 2, "a\nb\nc" starts lines at 0, 2 and 4, so the count is 3 and the stored
// offsets are 0 and 4. Feeding "d\n" next only finishes the third line.
void QZEventLogIndexer::feed(const char *data, qsizetype size)
{
    qsizetype pos = 0;
    while (pos < size) {
        if (m_atLineStart) {
            // A line starts with its first byte.
            if (m_count % m_blockSize == 0)
                m_offsets.push_back(m_end + pos);
            ++m_count;
            m_atLineStart = false;
        }
        const void *newline = std::memchr(data + pos, '\n', size_t(size - pos));
        if (!newline)
            break;
        pos = static_cast<const char *>(newline) - data + 1;
        m_atLineStart = true;
    }
    // Moved on last, since the offsets above are m_end as it was before this piece plus pos.
    m_end += size;
}

QZEventLogLineReader::QZEventLogLineReader(QIODevice *device, qint64 limit)
    : m_device(device)
    , m_remaining(limit)
{
}

bool QZEventLogLineReader::fill()
{
    if (m_error || m_remaining == 0)
        return false;
    // Drops the bytes already handed out, so the buffer does not grow with the file.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype want = m_remaining < 0 ? readChunk : qsizetype(qMin<qint64>(readChunk, m_remaining));
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + want);
    const qint64 got = m_device->read(m_buffer.data() + old, want);
    if (got < 0) {
        m_error = true;
        m_buffer.resize(old);
        return false;
    }
    m_buffer.resize(old + got);
    // A negative limit stays negative and so never runs out.
    if (m_remaining > 0)
        m_remaining -= got;
    return got > 0;
}

QZEventLogLineReader::Result QZEventLogLineReader::next(QByteArray *line)
{
    line->clear();
    bool tooLong = false;
    bool any = false;
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_pos);
        if (newline >= 0) {
            if (!tooLong)
                line->append(m_buffer.constData() + m_pos, newline - m_pos);
            m_pos = newline + 1;
            // Tells an empty line, which is a row, from the end of the file.
            any = true;
            break;
        }
        // No line end in the buffer: keep what fits, drop the rest of a long line.
        if (m_pos < m_buffer.size()) {
            any = true;
            if (!tooLong) {
                line->append(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
                // One byte of slack for a CR that the parser drops.
                if (line->size() > QZEventLog::MaxLineLength + 1) {
                    tooLong = true;
                    line->clear();
                }
            }
            m_pos = m_buffer.size();
        }
        if (!fill()) {
            // A failure in mid-line reports the error rather than passing off the part read as a
            // whole line.
            if (m_error)
                return ReadError;
            break;
        }
    }
    if (!any)
        return m_error ? ReadError : End;
    if (!tooLong) {
        // The CR stays in *line but does not count towards the limit.
        const qsizetype content = line->endsWith('\r') ? line->size() - 1 : line->size();
        tooLong = content > QZEventLog::MaxLineLength;
    }
    if (tooLong) {
        line->clear();
        return TooLong;
    }
    return Line;
}
