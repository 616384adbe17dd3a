// Reading FTP LIST replies.
#include "ftpurlinfo.h"

#include <QTest>

class tst_FtpUrlInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("type"); // 0 file, 1 dir, 2 link
        QTest::addColumn<QDateTime>("modified");
        const QDate today(2026, 12, 17);
        QTest::newRow("file this year")
            << "-rw-r--r--   1 root     root            6 Dec 17 03:25 f.txt" << true << "f.txt"
            << qint64(6) << 0 << QDateTime(QDate(2026, 12, 17), QTime(3, 25), Qt::UTC);
        QTest::newRow("file last year")
            << "-rw-r--r--    1 0        0            1234 Dec 20 10:00 old.txt" << true
            << "old.txt" << qint64(1234) << 0 << QDateTime(QDate(2025, 12, 20), QTime(10, 0), Qt::UTC);
        QTest::newRow("year column")
            << "drwxr-xr-x    2 0        0            4096 Jan 01  2020 My Dir" << true << "My Dir"
            << qint64(4096) << 1 << QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("symlink")
            << "lrwxrwxrwx    1 0        0               4 Jan 01  2020 loop -> ../.." << true
            << "loop" << qint64(4) << 2 << QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("dot") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 ." << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("dotdot") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 .." << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("slash") << "drwxr-xr-x 2 0 0 4096 Jan 01  2020 /" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("absolute") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 /etc/passwd" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("climbing") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 ../../x" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("inner slash") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 a/b" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("backslash") << "-rw-r--r-- 1 0 0 10 Jan 01  2020 ..\\x" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("control char") << QString("-rw-r--r-- 1 0 0 10 Jan 01  2020 a\x01") << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("total") << "total 12" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("garbage") << "hello world" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("huge size") << "-rw-r--r-- 1 0 0 99999999999999999999999 Jan 01  2020 big" << false << "" << qint64(0) << 0 << QDateTime();
        QTest::newRow("bad date") << "-rw-r--r-- 1 0 0 5 Feb 31  2020 f" << true << "f" << qint64(5) << 0 << QDateTime();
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
        QCOMPARE(info.isFile(), type == 0);
        QCOMPARE(info.isDir(), type == 1);
        QCOMPARE(info.isSymLink(), type == 2);
        QCOMPARE(info.lastModified(), modified);
    }

    void listing()
    {
        const QByteArray text = "total 8\r\n"
                                "-rw-r--r--   1 root root 5 Jan 01  2020 a.qml\r\n"
                                "drwxr-xr-x   2 root root 4096 Jan 01  2020 images\n"
                                "drwxr-xr-x   2 root root 4096 Jan 01  2020 ..\n"
                                "\n";
        const QList<FtpUrlInfo> entries = FtpUrlInfo::parseListing(text);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name(), QStringLiteral("a.qml"));
        QVERIFY(entries.at(0).isReadable());
        QVERIFY(entries.at(0).isWritable());
        QVERIFY(!entries.at(0).isExecutable());
        QCOMPARE(entries.at(1).name(), QStringLiteral("images"));
    }

    void unsafeNamesWithoutCheck()
    {
        // A single file listed by its full path (vsftpd) reads when the caller
        // asks for no name check.
        const FtpUrlInfo info = FtpUrlInfo::fromListLine(
            QStringLiteral("-rw-r--r-- 1 0 0 10 Jan 01  2020 /a/b.txt"), QDate(), false);
        QVERIFY(info.isValid());
        QCOMPARE(info.name(), QStringLiteral("/a/b.txt"));
    }
};

QTEST_MAIN(tst_FtpUrlInfo)
#include "tst_ftpurlinfo.moc"
