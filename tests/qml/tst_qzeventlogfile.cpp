// Event-log file reading without the model: the line parser, the indexer and
// the line reader, and the replay of the fuzzer's seed corpus and findings.

#include "eventlogcheck.h"
#include "qzeventlogfile.h"

#include <QDir>
#include <QTest>

// Feeds hand-written lines and byte sequences to the event-log parser, indexer and line reader,
// and then whole files to a combined check. The three classes are exercised apart from each other:
// the parser judges one line without its newline, the indexer counts lines and notes where blocks
// of them start, and the reader cuts a device into lines. The table-driven tests take their input
// and the complete expected result from the _data() function of the same name. No state is shared
// between tests.
class tst_QZEventLogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseLine_data();
    void parseLine();
    void indexer_data();
    void indexer();
    void readerKeepsLineBoundaries();
    void replayFixtures_data();
    void replayFixtures();
};

void tst_QZEventLogFile::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("severity");

    // The time has no zone given, so it is local time, and the parsed time must be the same
    // instant.
    const QDateTime t(QDate(2019, 6, 5), QTime(13, 45, 10, 250));
    QTest::newRow("five fields") << QByteArray("2019-Jun-05 13:45:10.250,Src,Text,x,3") << true << t
                                 << "Src" << "Text" << 3;
    QTest::newRow("crlf") << QByteArray("2019-Jun-05 13:45:10.250,Src,Text,x,3\r") << true << t << "Src"
                          << "Text" << 3;
    // A line has exactly five fields, and a comma inside the text is not escaped: Te,xt makes six.
    // A refused line still fills the entry, with a null time, an empty source, the description ?
    // and severity 0.
    QTest::newRow("six fields") << QByteArray("2019-Jun-05 13:45:10.250,Src,Te,xt,x,3") << false << QDateTime()
                                << "" << "?" << 0;
    QTest::newRow("four fields") << QByteArray("2019-Jun-05 13:45:10.250,Src,Text,3") << false << QDateTime()
                                 << "" << "?" << 0;
    QTest::newRow("empty") << QByteArray() << false << QDateTime() << "" << "?" << 0;
    // Four commas make five empty fields, which is enough to be valid. A time or severity that
    // cannot be read does not refuse the line either; it becomes a null time or 0.
    QTest::newRow("empty fields") << QByteArray(",,,,") << true << QDateTime() << "" << "" << 0;
    // The blanks around S and D stay, so source and description are not trimmed.
    QTest::newRow("bad time and severity") << QByteArray("yesterday, S , D ,u,high") << true << QDateTime()
                                           << " S " << " D " << 0;
    QTest::newRow("negative severity") << QByteArray("2019-Jun-05 13:45:10.250,S,D,u,-12") << true << t << "S"
                                       << "D" << -12;
    // The literal is split because the b and e after \x9c are hex digits and would otherwise be
    // read as part of the escape.
    QTest::newRow("utf-8") << QByteArray("2019-Jun-05 13:45:10.250,Pumpe,\xc3\x9c" "berdruck,u,1") << true << t
                           << "Pumpe" << QString::fromUtf8("\xc3\x9c" "berdruck") << 1;
    // The text before the filler has 27 bytes and ,u,1 has 4, together 31, so this line is exactly
    // MaxLineLength long. The next row has one d more and is refused.
    QTest::newRow("at the limit") << QByteArray("2019-Jun-05 13:45:10.250,S,")
                                         + QByteArray(QZEventLog::MaxLineLength - 31, 'd') + ",u,1"
                                  << true << t << "S" << QString(QZEventLog::MaxLineLength - 31, QLatin1Char('d'))
                                  << 1;
    QTest::newRow("over the limit") << QByteArray("2019-Jun-05 13:45:10.250,S,")
                                           + QByteArray(QZEventLog::MaxLineLength - 30, 'd') + ",u,1"
                                    << false << QDateTime() << "" << "?" << 0;
}

void tst_QZEventLogFile::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QZEventLogEntry entry;
    // A value no row expects, which shows that parseLine() sets the severity even when it returns
    // false.
    entry.severity = 99;
    QCOMPARE(QZEventLog::parseLine(line, &entry), valid);
    QTEST(entry.time, "time");
    QTEST(entry.tbxSource, "source");
    QTEST(entry.description, "description");
    QTEST(entry.severity, "severity");
}

void tst_QZEventLogFile::indexer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<bool>("complete");

    QTest::newRow("nothing") << QByteArray() << 5 << qint64(0) << QList<qint64>{} << true;
    QTest::newRow("one line") << QByteArray("a\n") << 5 << qint64(1) << QList<qint64>{0} << true;
    // The unterminated b counts as a line, and only the complete flag tells it from a finished
    // one. Empty input, by contrast, counts as complete.
    QTest::newRow("unterminated") << QByteArray("a\nb") << 5 << qint64(2) << QList<qint64>{0} << false;
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << 2 << qint64(3) << QList<qint64>{0, 2} << true;
    // The fifth line ends at byte 10, but no block is noted there until a sixth line begins, as in
    // the next row.
    QTest::newRow("one block exactly") << QByteArray("1\n2\n3\n4\n5\n") << 5 << qint64(5) << QList<qint64>{0}
                                       << true;
    QTest::newRow("block plus one") << QByteArray("1\n2\n3\n4\n5\n6\n") << 5 << qint64(6)
                                    << QList<qint64>{0, 10} << true;
    QTest::newRow("crlf") << QByteArray("1\r\n2\r\n3\r\n") << 2 << qint64(3) << QList<qint64>{0, 6} << true;
}

void tst_QZEventLogFile::indexer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, blockSize);
    QFETCH(qint64, lines);
    QFETCH(QList<qint64>, offsets);
    QFETCH(bool, complete);

    // Byte by byte gives the same as all at once.
    QZEventLogIndexer whole(blockSize);
    whole.feed(bytes.constData(), bytes.size());
    // Line ends and block starts must be carried over from one feed() to the next, since every
    // call brings a single byte here.
    QZEventLogIndexer bytewise(blockSize);
    for (char c : std::as_const(bytes))
        bytewise.feed(&c, 1);
    for (const QZEventLogIndexer *index : {&whole, &bytewise}) {
        QCOMPARE(index->lineCount(), lines);
        // Copied into a QList so that QCOMPARE gets the type of the column.
        QCOMPARE(QList<qint64>(index->blockOffsets().begin(), index->blockOffsets().end()), offsets);
        QCOMPARE(index->endsWithCompleteLine(), complete);
        QCOMPARE(index->bytesFed(), qint64(bytes.size()));
    }
}

void tst_QZEventLogFile::readerKeepsLineBoundaries()
{
    // A line far over the limit is one line, skipped without being kept, and
    // the lines after it keep their places.
    QByteArray bytes = "first\n" + QByteArray(300000, 'x') + "\r\nlast\r\n" + QByteArray(2000, 'y');
    // The buffer reads from bytes itself, which must therefore outlive it and stay unchanged.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QZEventLogLineReader reader(&buffer);
    QByteArray line;
    QCOMPARE(reader.next(&line), QZEventLogLineReader::Line);
    QCOMPARE(line, QByteArray("first"));
    QCOMPARE(reader.next(&line), QZEventLogLineReader::TooLong);
    // The line still held first before this call, so the reader clears it for a line that is too
    // long.
    QVERIFY(line.isEmpty());
    QCOMPARE(reader.next(&line), QZEventLogLineReader::Line);
    // The reader takes off the newline but leaves the carriage return, which parseLine() accepts.
    QCOMPARE(line, QByteArray("last\r"));
    // The 2000 bytes have no newline at the end, yet they are reported once as too long before
    // End.
    QCOMPARE(reader.next(&line), QZEventLogLineReader::TooLong);
    QCOMPARE(reader.next(&line), QZEventLogLineReader::End);

    // A byte limit ends the lines there.
    QVERIFY(buffer.seek(0));
    // The first reader has used up the buffer, so this one needs the seek back to the start. Three
    // bytes of first give fir, without waiting for a newline.
    QZEventLogLineReader limited(&buffer, 3);
    QCOMPARE(limited.next(&line), QZEventLogLineReader::Line);
    QCOMPARE(line, QByteArray("fir"));
    QCOMPARE(limited.next(&line), QZEventLogLineReader::End);
}

void tst_QZEventLogFile::replayFixtures_data()
{
    QTest::addColumn<QString>("path");
    const QStringList dirs = {QStringLiteral(ZARVEL_EVENTLOG_CORPUS), QStringLiteral(ZARVEL_EVENTLOG_FINDINGS)};
    for (const QString &dir : dirs) {
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
        // One row per file, named folder/file and sorted by name, so a failure names its input and
        // the order is stable.
        for (const QFileInfo &file : files)
            QTest::newRow(qPrintable(QDir(dir).dirName() + QLatin1Char('/') + file.fileName()))
                << file.absoluteFilePath();
    }
}

void tst_QZEventLogFile::replayFixtures()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString failure;
    // The check writes its reason into failure, which becomes the message of the failed row.
    QVERIFY2(checkEventLogBytes(file.readAll(), &failure), qPrintable(failure));
}

// Nothing here needs a window system, so a core application is enough.
QTEST_GUILESS_MAIN(tst_QZEventLogFile)
#include "tst_qzeventlogfile.moc"
