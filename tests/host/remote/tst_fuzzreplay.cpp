// Replays the seeds and findings of the KM reply and FTP listing fuzzers.
#include "ftpurlinfo.h"
#include "kmservice.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Runs stored input files through the KM reply parser and the FTP listing parser and checks rules
// that must hold whatever the bytes are, as no expected result is stored with them. addFiles()
// makes one row per file at run time, so a file added to a corpus folder is tested without a
// change here.
class tst_FuzzReplay : public QObject
{
    Q_OBJECT

    static void addFiles(const QString &folder)
    {
        QTest::addColumn<QString>("file");
        const QDir dir(QStringLiteral(FUZZ_CORPUS_DIR "/") + folder);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        // A missing or empty folder fails here; otherwise the test would have no inputs to check.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void kmReply_data() { addFiles(QStringLiteral("kmreply")); }
    void kmReply()
    {
        QFETCH(QString, file);
        const QByteArray bytes = read(file);
        const KMServiceResponse response = KMServiceResponse::parse(bytes);
        // Commands 3 and 1000 answer with a path, so success must mean an absolute one.
        if (response.errorCode == 0 && (response.command == 3 || response.command == 1000))
            QVERIFY(response.data.value(QStringLiteral("path")).startsWith(QLatin1Char('/')));
        if (response.errorCode == KMServiceResponse::Malformed)
            QVERIFY(!response.errorString.isEmpty());
        // Tries each prefix, from no bytes to the whole file, as a stream may stop anywhere. The
        // result is ignored: the calls just have to return.
        for (int cut = 0; cut <= bytes.size(); ++cut)
            KMServiceResponse::isComplete(bytes.left(cut));
    }

    void ftpListing_data() { addFiles(QStringLiteral("ftplisting")); }
    void ftpListing()
    {
        QFETCH(QString, file);
        for (const FtpUrlInfo &entry : FtpUrlInfo::parseListing(read(file))) {
            QVERIFY(FtpUrlInfo::isSafeEntryName(entry.name()));
            QVERIFY(entry.isValid());
        }
    }
};

QTEST_MAIN(tst_FuzzReplay)
#include "tst_fuzzreplay.moc"
