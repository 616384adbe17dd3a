#ifndef EVENTLOGCHECK_H
#define EVENTLOGCHECK_H

#include "qzeventlogfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

/*
 * The invariants of event-log reading on any bytes, shared by the fuzz target
 * and the replay of its findings: indexing in two pieces equals indexing at
 * once; the reader yields exactly as many lines as the indexer counts, each
 * block offset is where the reader starts that line, and every line parses to
 * an entry or a placeholder.
 */
inline bool checkEventLogBytes(const QByteArray &bytes, QString *failure)
{
    const int blockSize = bytes.isEmpty() ? 5 : 5 + uchar(bytes.at(0)) % 7;
    QZEventLogIndexer whole(blockSize);
    whole.feed(bytes.constData(), bytes.size());

    const qsizetype split = bytes.isEmpty() ? 0 : (uchar(bytes.at(bytes.size() - 1)) * 131) % (bytes.size() + 1);
    QZEventLogIndexer pieces(blockSize);
    pieces.feed(bytes.constData(), split);
    pieces.feed(bytes.constData() + split, bytes.size() - split);
    if (whole.lineCount() != pieces.lineCount() || whole.blockOffsets() != pieces.blockOffsets()
        || whole.endsWithCompleteLine() != pieces.endsWithCompleteLine()) {
        *failure = QStringLiteral("indexing in two pieces differs from indexing at once");
        return false;
    }

    // Every line, read through from the start.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QList<QPair<int, QByteArray>> lines;
    {
        QZEventLogLineReader reader(&buffer);
        QByteArray line;
        for (;;) {
            const QZEventLogLineReader::Result result = reader.next(&line);
            if (result == QZEventLogLineReader::End)
                break;
            if (result == QZEventLogLineReader::ReadError) {
                *failure = QStringLiteral("read error from memory");
                return false;
            }
            if (result == QZEventLogLineReader::Line) {
                if (line.contains('\n') || line.size() > QZEventLog::MaxLineLength + 1) {
                    *failure = QStringLiteral("line %1 holds a line end or is too long").arg(lines.size());
                    return false;
                }
                QZEventLogEntry entry;
                QZEventLog::parseLine(line, &entry);
            }
            lines.append({int(result), line});
        }
    }
    if (lines.size() != whole.lineCount()) {
        *failure = QStringLiteral("reader found %1 lines, indexer %2").arg(lines.size()).arg(whole.lineCount());
        return false;
    }

    // Reading from each block offset gives that block's lines.
    const std::vector<qint64> &offsets = whole.blockOffsets();
    if (qint64(offsets.size()) != (whole.lineCount() + blockSize - 1) / blockSize) {
        *failure = QStringLiteral("%1 offsets for %2 lines").arg(offsets.size()).arg(whole.lineCount());
        return false;
    }
    for (size_t block = 0; block < offsets.size(); ++block) {
        if (!buffer.seek(offsets[block])) {
            *failure = QStringLiteral("block %1 offset %2 outside the data").arg(block).arg(offsets[block]);
            return false;
        }
        QZEventLogLineReader reader(&buffer);
        QByteArray line;
        for (int i = 0; i < blockSize; ++i) {
            const qsizetype index = qsizetype(block) * blockSize + i;
            const QZEventLogLineReader::Result result = reader.next(&line);
            if (index >= lines.size()) {
                if (result != QZEventLogLineReader::End) {
                    *failure = QStringLiteral("line after the last one from block %1").arg(block);
                    return false;
                }
                break;
            }
            if (int(result) != lines.at(index).first || line != lines.at(index).second) {
                *failure = QStringLiteral("line %1 differs when read from block %2").arg(index).arg(block);
                return false;
            }
        }
    }
    return true;
}

#endif // EVENTLOGCHECK_H
