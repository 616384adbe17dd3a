// Reading FTP LIST replies.
#include "ftpurlinfo.h"

#include <QTest>

// Feeds directory lines in unix and MS-DOS form to FtpUrlInfo and compares the entry that comes
// out. line_data() supplies the rows and line() parses them one at a time against a fixed
// reference date, so dates without a year don't depend on the day the test runs. listing() and
// dosListing() pass whole replies through parseListing(), which leaves out lines that make no
// valid entry. The last test turns the name check off. The tests share no state and can run in any
// order.
class tst_FtpUrlInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_data()
    {
        // A row must give a value for each column. In rows with valid false, line() returns before
        // it reads the later columns, so their values there are fillers.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("type"); // 0 file, 1 dir, 2 link
        QTest::addColumn<QDateTime>("modified");
        const QDate today(2026, 12, 17);
        // The line has a time where a year could stand, so the year comes from the reference date:
        // Dec 17 is that very day and still counts as 2026.
        QTest::newRow("file this year")
            << "-rw-r--r--   1 root     root            6 Dec 17 03:25 f.txt" << true << "f.txt"
            << qint64(6) << 0 << QDateTime(QDate(2026, 12, 17), QTime(3, 25), Qt::UTC);
        // Dec 20 would lie three days after the reference date of Dec 17, 2026, so the year steps
        // back to 2025.
        QTest::newRow("file last year")
            << "-rw-r--r--    1 0        0            1234 Dec 20 10:00 old.txt" << true
            << "old.txt" << qint64(1234) << 0 << QDateTime(QDate(2025, 12, 20), QTime(10, 0), Qt::UTC);
        // A year in place of the time leaves no time of day, so midnight UTC is expected. The name
        // runs to the end of the line, which keeps the space in "My Dir".
        QTest::newRow("year column")
            << "drwxr-xr-x    2 0        0            4096 Jan 01  2020 My Dir" << true << "My Dir"
            << qint64(4096) << 1 << QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        // The name ends before " -> ". The target "../.." has a slash and dots, yet the entry
        // stays valid because the name check applies to "loop" alone.
        QTest::newRow("symlink")
            << "lrwxrwxrwx    1 0        0               4 Jan 01  2020 loop -> ../.." << true
            << "loop" << qint64(4) << 2 << QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        // These lines are well formed and fail on the name alone: an entry has to be something
        // inside the listed folder, not the folder, its parent or the root.
        QTest::newRow("dot") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 ." << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dotdot") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 .." << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("slash") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 /" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("absolute") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 /etc/passwd" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("climbing") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 ../../x" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("inner slash") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 a/b" << false << "" << qint64(0) << 0 << QDateTime();
        // The literal holds one backslash. It counts as a separator in unix listings too, so the
        // name is refused like one with a slash.
        QTest::newRow("backslash") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 ..\\x" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("control char") << QString("-rw-r--r-- 1 0 0 10 Jan 01  2020 a\x01") << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("total") << "total 12" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("garbage") << "hello world" << false << "" << qint64(0) << 0 << QDateTime();
        // The number is beyond the 19 digits a qint64 can hold. The whole line is refused, so no
        // entry appears with a wrapped or zero size.
        QTest::newRow("huge size") << "-rw-r--r-- 1 0 0 99999999999999999999999 Jan 01  2020 big" << false << "" << qint64(0) << 0 << QDateTime();
        // February 31 doesn't exist, but a bad date costs just the date: the entry stays valid and
        // its time is null.
        QTest::newRow("bad date") << "-rw-r--r-- 1 0 0 5 Feb 31  2020 f" << true << "f" << qint64(5) << 0 << QDateTime();
        // MS-DOS style listings (Windows servers).
        QTest::newRow("dos folder")
            << "12-17-20  08:00AM       <DIR>          Pump" << true << "Pump" << qint64(0) << 1
            << QDateTime(QDate(2020, 12, 17), QTime(8, 0), Qt::UTC);
        QTest::newRow("dos file afternoon")
            << "01-02-21  03:04PM                 1234 main.qml" << true << "main.qml" << qint64(1234)
            << 0 << QDateTime(QDate(2021, 1, 2), QTime(15, 4), Qt::UTC);
        // 12:10AM is ten past midnight, hour 0. The two-digit year 99 becomes 1999, while 20 and
        // 21 in the rows above become 2020 and 2021.
        QTest::newRow("dos midnight, last century")
            << "06-30-99  12:10AM                    7 old file.txt" << true << "old file.txt"
            << qint64(7) << 0 << QDateTime(QDate(1999, 6, 30), QTime(0, 10), Qt::UTC);
        QTest::newRow("dos four-digit year, 24 hours")
            << "12-17-2026  20:15                   42 App.zgui" << true << "App.zgui" << qint64(42) << 0
            << QDateTime(QDate(2026, 12, 17), QTime(20, 15), Qt::UTC);
        // Hour 13 can't go with PM, so the time is null and the entry is kept, as with the bad
        // unix date.
        QTest::newRow("dos bad hour") << "12-17-20  13:00PM        5 f" << true << "f" << qint64(5) << 0 << QDateTime();
        QTest::newRow("dos dotdot") << "12-17-20  08:00AM       <DIR>          .." << false << "" << qint64(0) << 1 << QDateTime();
        QTest::newRow("dos climbing") << "12-17-20  08:00AM          10 ..\\x" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dos inner slash") << "12-17-20  08:00AM          10 a/b" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dos no name") << "12-17-20  08:00AM          10 " << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dos huge size") << "12-17-20  08:00AM 99999999999999999999999 big" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dos garbage") << "12-17-20 hello" << false << "" << qint64(0) << 0 << QDateTime();
    }
    void line()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const FtpUrlInfo info = FtpUrlInfo::fromListLine(line, QDate(2026, 12, 17));
        QCOMPARE(info.isValid(), valid);
        if (!valid)
            return;
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(int, type);
        QFETCH(QDateTime, modified);
        QCOMPARE(info.name(), name);
        QCOMPARE(info.size(), size);
        // The three flags are compared in each valid row, so a link must not also report itself as
        // a file or folder.
        QCOMPARE(info.isFile(), type == 0);
        QCOMPARE(info.isDir(), type == 1);
        QCOMPARE(info.isSymLink(), type == 2);
        QCOMPARE(info.lastModified(), modified);
    }

    void listing()
    {
        // Line ends are mixed on purpose: both CRLF and bare LF must split lines, and no carriage
        // return may stick to a name. The total, the ".." entry and the blank line drop out, which
        // leaves two entries.
        const QByteArray text = "total 8\r\n"
                                "-rw-r--r--   1 root root 5 Jan 01  2020 a.qml\r\n"
                                "drwxr-xr-x   2 root root 4096 Jan 01  2020 images\n"
                                "drwxr-xr-x   2 root root 4096 Jan 01  2020 ..\n"
                                "\n";
        const QList<FtpUrlInfo> entries = FtpUrlInfo::parseListing(text);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name(), QStringLiteral("a.qml"));
        // The owner's part of the mode is rw-, while group and others have r--, so the write
        // permission can come only from the owner's part.
        QVERIFY(entries.at(0).isReadable());
        QVERIFY(entries.at(0).isWritable());
        QVERIFY(!entries.at(0).isExecutable());
        QCOMPARE(entries.at(1).name(), QStringLiteral("images"));
    }

    void dosListing()
    {
        // A Windows server's folder: the entries a unix server would give.
        const QByteArray text = "12-17-20  08:00AM       <DIR>          Pump\r\n"
                                "12-17-20  08:01AM       <DIR>          ..\r\n"
                                "12-17-20  09:30PM                  512 Pump.zgui\r\n";
        const QList<FtpUrlInfo> entries = FtpUrlInfo::parseListing(text);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name(), QStringLiteral("Pump"));
        QVERIFY(entries.at(0).isDir());
        QCOMPARE(entries.at(1).name(), QStringLiteral("Pump.zgui"));
        QVERIFY(entries.at(1).isFile());
        // A DOS line has no permission column, and the file still has to count as readable.
        QVERIFY(entries.at(1).isReadable());
        QCOMPARE(entries.at(1).size(), qint64(512));
    }

    void unsafeNamesWithoutCheck()
    {
        // A single file listed by its full path (vsftpd) reads when the caller
        // asks for no name check.
        const FtpUrlInfo info = FtpUrlInfo::fromListLine(
            QStringLiteral("-rw-r--r-- 1 0 0 10 Jan 01  2020 /a/b.txt"), QDate(), false);
        // With the check off, the name comes back with its slashes, so such a caller can't treat
        // it as a plain child name. The line carries its own year, so the null reference date does
        // no harm.
        QVERIFY(info.isValid());
        QCOMPARE(info.name(), QStringLiteral("/a/b.txt"));
    }
};

QTEST_MAIN(tst_FtpUrlInfo)
#include "tst_ftpurlinfo.moc"
