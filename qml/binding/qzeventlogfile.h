#ifndef QZEVENTLOGFILE_H
#define QZEVENTLOGFILE_H

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <vector>

class QIODevice;

/*
 * The control's event-log file: UTF-8 text, one event per line, lines ending
 * with LF (a CR before it is not part of the line), five comma-separated
 * fields without quoting:
 *
 *   2019-Jun-05 13:45:10.250,Source,Description text,unused,3
 *
 * time stamp (month abbreviated in English), source, description, an unused
 * field, severity (decimal). A line with any other number of fields, and a
 * line longer than MaxLineLength bytes, is shown as a placeholder entry; it
 * still is one row, so the rows after it keep their line numbers.
 */
struct QZEventLogEntry
{
    QDateTime time;
    QString tbxSource;
    QString description;
    int severity = 0;

    static QZEventLogEntry placeholder();
};

namespace QZEventLog {

// Longest line content (without its LF) that is parsed; longer lines become
// placeholders.
constexpr qsizetype MaxLineLength = 1023;

// Parses one line without its LF (a trailing CR is dropped). Returns true and
// fills *entry for a line of five fields; otherwise fills the placeholder and
// returns false.
bool parseLine(QByteArrayView line, QZEventLogEntry *entry);

} // namespace QZEventLog

/*
 * Counts the lines of an event-log file and remembers the file offset of
 * every blockSize-th line, from bytes handed in order, in pieces of any size.
 * A line exists from its first byte on, so an unterminated last line counts;
 * bytes appended later continue it without changing the count. Memory is one
 * offset per block.
 */
class QZEventLogIndexer
{
public:
    explicit QZEventLogIndexer(int blockSize = 10);

    void clear();
    // The bytes that follow the last byte fed.
    void feed(const char *data, qsizetype size);

    int blockSize() const { return m_blockSize; }
    qint64 lineCount() const { return m_count; }
    qint64 bytesFed() const { return m_end; }
    // Whether the last byte fed ended a line (true also when nothing was fed).
    bool endsWithCompleteLine() const { return m_atLineStart; }
    const std::vector<qint64> &blockOffsets() const { return m_offsets; }

private:
    int m_blockSize;
    qint64 m_count = 0;
    qint64 m_end = 0;
    bool m_atLineStart = true;
    std::vector<qint64> m_offsets;
};

/*
 * Reads the lines of an event-log file one after another from where the
 * device stands, with the same line boundaries as the indexer. A line longer
 * than MaxLineLength is skipped to its end without being kept in memory.
 */
class QZEventLogLineReader
{
public:
    // Reads at most `limit` bytes from the device (-1: to its end).
    explicit QZEventLogLineReader(QIODevice *device, qint64 limit = -1);

    enum Result { Line, TooLong, End, ReadError };
    // The next line's content without its LF in *line (empty for TooLong).
    Result next(QByteArray *line);

private:
    bool fill();

    QIODevice *m_device;
    qint64 m_remaining;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_error = false;
};

#endif // QZEVENTLOGFILE_H
