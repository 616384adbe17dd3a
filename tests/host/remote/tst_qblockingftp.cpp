// The blocking FTP client against real FTP servers on loopback.
#include "ftpserverfixture.h"
#include "messagelog.h"
#include "qblockingftp.h"
#include "testskip.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>


using Kind = FtpServerFixture::Kind;
// Lets a server kind travel in a QVariant, which addColumn<Kind> and QFETCH need to carry it from
// a data row into a test.
Q_DECLARE_METATYPE(FtpServerFixture::Kind)

namespace {

// QFile does not create missing folders, so the parent path is made first. The file is flushed and
// closed when the QFile goes out of scope, so its content is on disk once this returns. QVERIFY
// needs a void function, hence no return value.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so a comparison with non-empty content also fails
// for a missing file. Where absence itself matters, the tests use QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks for the text as a part of a row, from the first row of the process-wide log on. Rows
// logged by earlier tests count too, so pass a text specific enough to belong to the call being
// checked.
bool messageLogged(const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int i = 0; i < log->rowCount(); ++i) {
        if (log->data(log->index(i), Qt::DisplayRole).toString().contains(text))
            return true;
    }
    return false;
}

} // namespace

// Each test that needs a server starts its own over a fresh tree and talks to it through its own
// client, so no test depends on what another left behind. Tests with a "kind" column run once per
// server kind, and a kind that is not available skips its row instead of failing it. Results are
// checked from several sides: the returned FtpResult, the session state, the files on the server's
// disk and the rows of the message log.
class tst_QBlockingFtp : public QObject
{
    Q_OBJECT

private:
    // A server of the row's kind serving a fresh tree; skips when missing.
    struct Server
    {
        // Declared before the fixture because members are destroyed in reverse order: the fixture
        // goes first, and only then is the tree it serves removed.
        QTemporaryDir dir;
        std::unique_ptr<FtpServerFixture> fixture;
        QString root() const { return dir.filePath(QStringLiteral("root")); }
    };
    // Builds the tree before the server starts, then returns both as one object. The tests rely on
    // its exact content: /apps holds one file and one folder, a.txt has 5 bytes, b.txt has 3000,
    // and /rw/folder is the folder that blocks a rename in put().
    std::unique_ptr<Server> startServer(Kind kind, const FtpServerFixture::Options &options = {})
    {
        auto server = std::make_unique<Server>();
        const QString root = server->root();
        writeFile(root + "/apps/a.txt", "alpha");
        // The size is repeated in the tests as 3000 and as "2.93 KB" (3000 / 1024 = 2.93), so
        // change them together.
        writeFile(root + "/apps/sub/b.txt", QByteArray(3000, 'b'));
        writeFile(root + "/stall.txt", "never");
        QDir().mkpath(root + "/rw/folder");
        server->fixture = std::make_unique<FtpServerFixture>(kind);
        // The null pointer becomes a test failure in START_SERVER, which is why tests go through
        // the macro instead of calling this directly.
        if (!server->fixture->start(root, options))
            return {};
        // Only this folder is opened for writing, so uploads in the tests must go below /rw.
        server->fixture->makeWritable(QStringLiteral("rw"));
        return server;
    }

    // Makes a client without a user or password and does not connect it; the test calls
    // connectToHost itself. The address is given zero-padded because the expected log texts name
    // the control as 127.000.000.001. Tests that read the message log or its progress pass false
    // for quiet.
    std::unique_ptr<QBlockingFtp> client(const Server &server, bool quiet = true)
    {
        auto ftp = std::make_unique<QBlockingFtp>(QStringLiteral("127.000.000.001"), QString(),
                                                  QString(), quiet);
        ftp->setPort(server.fixture->port());
        return ftp;
    }

    // For tests whose only parameter is the server kind. getWithListedSize_data needs more columns
    // and so builds its own rows.
    void addServerRows()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("pyftpdlib") << FtpServerFixture::PyFtpdlib;
        QTest::newRow("vsftpd") << FtpServerFixture::Vsftpd;
    }

// A macro and not a function, because QSKIP and QVERIFY2 return from the function they stand in,
// which has to be the test itself. It declares missingReason_ and the server variable in the
// caller's scope, so use it once per scope. Options written in braces contain commas that the
// preprocessor splits into several arguments; __VA_ARGS__ joins them again, and the ## drops the
// leading comma when no options are given.
#define START_SERVER(server, kind, ...)                                                          \
    const QString missingReason_ = FtpServerFixture::missingReason(kind);    \
    if (!missingReason_.isEmpty())     \
        QSKIP(qPrintable(missingReason_));  \
    auto server = startServer(kind, ##__VA_ARGS__);                                              \
    QVERIFY2(server, "the FTP server did not start")

private Q_SLOTS:
    // The unit follows the size: 512 of 2048 is shown in KB as 0.50 of 2.00, while a total of 1000
    // is below 1024 and stays in bytes. The value is the fraction done, 512 / 2048 = 0.25. With a
    // total of zero or less there is no fraction: the text loses its "of" part and the value is
    // 1000.
    void progressText_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::newRow("kilobytes") << qint64(512) << qint64(2048) << "Transferred 0.50 of 2.00 KB" << 0.25f;
        QTest::newRow("bytes") << qint64(700) << qint64(1000) << "Transferred 700 of 1000 B" << 0.7f;
        QTest::newRow("no total") << qint64(3 * 1048576) << qint64(0) << "Transferred 3.00 MB" << 1000.f;
        QTest::newRow("negative total") << qint64(10) << qint64(-1) << "Transferred 10 B" << 1000.f;
    }
    // Needs no server, as progressText is static. The value starts at 0, which no row expects, so
    // a call that left it unset would fail. QCOMPARE compares floats with a tolerance, which 0.7f
    // needs.
    void progressText()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QFETCH(float, value);
        float shown = 0;
        QCOMPARE(QBlockingFtp::progressText(done, total, &shown), text);
        QCOMPARE(shown, value);
    }

    // No server is started and connectToHost is not called. Each operation must then fail in its
    // own way: a false result, an empty list or an invalid entry.
    void nothingWithoutLogin()
    {
        QBlockingFtp ftp(QStringLiteral("127.0.0.1"), QString(), QString(), true);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(!ftp.get(QStringLiteral("/a"), &buffer));
        QVERIFY(!ftp.put(QStringLiteral("/a"), &buffer));
        QVERIFY(ftp.list(QStringLiteral("/")).isEmpty());
        QVERIFY(!ftp.statRemotePath(QStringLiteral("/")).isValid());
        QVERIFY(!ftp.keepAlive());
    }

    // The port comes from the fixture's search for a free one, so nothing is expected to listen
    // there. The failure must be flagged as a lost connection, unlike a command that a working
    // server refuses.
    void connectRefused()
    {
        QBlockingFtp ftp(QStringLiteral("127.0.0.1"), QString(), QString(), true);
        ftp.setPort(FtpServerFixture::freePort());
        const FtpResult result = ftp.connectToHost();
        QVERIFY(!result);
        QVERIFY(result.connectionLost);
        QCOMPARE(result.error, QStringLiteral("the control's FTP server cannot be reached"));
        QVERIFY(!ftp.isLoggedIn());
    }

    // Three separate clients try the same server: a wrong password, no credentials at all, then
    // the right pair. The first two must fail for the third to show that the credentials made the
    // difference.
    void login()
    {
        // The options are filled by position: user, password, the flag that hostileListing turns
        // on, the name that timeout sets to "stall", and one more string. A new field in the
        // middle of the struct would shift them.
        START_SERVER(server, FtpServerFixture::PyFtpdlib,
                     FtpServerFixture::Options{QStringLiteral("user"), QStringLiteral("secret"), false, QString(), QString()});
        QBlockingFtp wrong(QStringLiteral("127.0.0.1"), QStringLiteral("user"), QStringLiteral("nope"), true);
        wrong.setPort(server->fixture->port());
        QVERIFY(!wrong.connectToHost());
        QVERIFY(!wrong.isLoggedIn());
        QBlockingFtp anonymous(QStringLiteral("127.0.0.1"), QString(), QString(), true);
        anonymous.setPort(server->fixture->port());
        QVERIFY(!anonymous.connectToHost());
        QBlockingFtp right(QStringLiteral("127.0.0.1"), QStringLiteral("user"), QStringLiteral("secret"), true);
        right.setPort(server->fixture->port());
        QVERIFY(right.connectToHost());
        // Listing the two entries of /apps shows that the login gave a usable session and not just
        // a success value.
        QCOMPARE(right.list(QStringLiteral("/apps")).size(), 2);
    }

    void getListStat_data() { addServerRows(); }
    // Runs all steps on one session on purpose, mixing refused requests with good ones, so that a
    // refusal which damaged the session would show in a later step.
    void getListStat()
    {
        QFETCH(Kind, kind);
        START_SERVER(server, kind);
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        QVERIFY(ftp->isLoggedIn());
        // Connecting again while logged in counts as success, so callers need not check isLoggedIn
        // first.
        QVERIFY(ftp->connectToHost()); // already logged in

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(ftp->get(QStringLiteral("/apps/a.txt"), &buffer));
        QCOMPARE(buffer.data(), QByteArray("alpha"));
        QBuffer missingFile;
        missingFile.open(QIODevice::WriteOnly);
        // A refusal by the server is a failed result with connectionLost false; serverGone checks
        // the opposite case.
        const FtpResult refused = ftp->get(QStringLiteral("/apps/none.txt"), &missingFile);
        QVERIFY(!refused);
        QVERIFY(!refused.connectionLost);
        QVERIFY(ftp->isLoggedIn()); // a refused command keeps the session

        const QList<FtpUrlInfo> entries = ftp->list(QStringLiteral("/apps"));
        // A slash is added to folders so that one comparison checks both name and type. Sorting
        // removes any dependence on the order in which a server lists its entries.
        QStringList names;
        for (const FtpUrlInfo &entry : entries)
            names << entry.name() + (entry.isDir() ? "/" : "");
        names.sort();
        QCOMPARE(names, QStringList({"a.txt", "sub/"}));
        // A missing folder lists as nothing on both servers.
        QVERIFY(ftp->list(QStringLiteral("/nothing/here")).isEmpty());

        // The trailing slash of the request is dropped from the name. Unlike list(), which gives
        // bare names such as "sub", statRemotePath gives back the whole path.
        const FtpUrlInfo dir = ftp->statRemotePath(QStringLiteral("/apps/sub/"));
        QVERIFY(dir.isValid());
        QVERIFY(dir.isDir());
        QCOMPARE(dir.size(), qint64(4096));
        QCOMPARE(dir.permissions(), 0666);
        QCOMPARE(dir.name(), QStringLiteral("/apps/sub"));

        // For a file the size is the real one, 3000, and a modification time must be present.
        const FtpUrlInfo file = ftp->statRemotePath(QStringLiteral("/apps/sub/b.txt"));
        QVERIFY(file.isValid());
        QVERIFY(file.isFile());
        QCOMPARE(file.size(), qint64(3000));
        QCOMPARE(file.name(), QStringLiteral("/apps/sub/b.txt"));
        QVERIFY(file.lastModified().isValid());

        // vsftpd answers the listing of a missing path with an empty success,
        // pyftpdlib with an error: both read as absent.
        const FtpUrlInfo absent = ftp->statRemotePath(QStringLiteral("/apps/none.txt"));
        // An absent path still gives a valid entry, so isValid alone does not mean that something
        // exists: the signs of absence are size -1 and neither folder nor file. An invalid entry
        // is what a client without a session returns, as nothingWithoutLogin checks.
        QVERIFY(absent.isValid());
        QCOMPARE(absent.size(), qint64(-1));
        QVERIFY(!absent.isDir());
        QVERIFY(!absent.isFile());

        // The session still works after all the refused commands.
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        QVERIFY(ftp->get(QStringLiteral("/apps/sub/b.txt"), &again));
        QCOMPARE(again.size(), qint64(3000));
        // The counterpart of nothingWithoutLogin, where keepAlive fails because there is no
        // session.
        QVERIFY(ftp->keepAlive());
    }

    // A download told the listed size skips the size query; a size that no
    // longer fits (the file changed since it was listed) still ends with the
    // whole file, from where the device stood, in a file or a buffer.
    void getWithListedSize_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("listedSize");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QByteArray>("before");
        const QList<QPair<const char *, Kind>> kinds{{"pyftpdlib", FtpServerFixture::PyFtpdlib},
                                                     {"vsftpd", FtpServerFixture::Vsftpd}};
        // Two server kinds, two devices and five cases make 20 rows. The file served has 3000
        // bytes in each of them; only the size the client is told differs.
        for (const auto &[name, kind] : kinds) {
            for (const bool toFile : {false, true}) {
                const QByteArray device = toFile ? "file" : "buffer";
                QTest::addRow("%s, %s, exact", name, device.constData())
                    << kind << qint64(3000) << toFile << QByteArray();
                // Told 1000, the client must still deliver the remaining 2000 bytes.
                QTest::addRow("%s, %s, listed smaller", name, device.constData())
                    << kind << qint64(1000) << toFile << QByteArray();
                // Told 5000, the client must accept 3000 bytes as the whole file and not report a
                // short transfer.
                QTest::addRow("%s, %s, listed larger", name, device.constData())
                    << kind << qint64(5000) << toFile << QByteArray();
                // Zero is a size like the others here, so the file must not be taken as empty and
                // left out. Passing no known size is -1, as in getProgressWithListedSize.
                QTest::addRow("%s, %s, listed empty", name, device.constData())
                    << kind << qint64(0) << toFile << QByteArray();
                // The device already holds the 5 bytes "head:", so 3005 are expected. Any second
                // attempt inside get() has to go back to position 5: going back to 0 would lose
                // the head, and not going back would double the start of the file.
                QTest::addRow("%s, %s, listed smaller after a head", name, device.constData())
                    << kind << qint64(10) << toFile << QByteArray("head:");
            }
        }
    }
    void getWithListedSize()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, listedSize);
        QFETCH(bool, toFile);
        QFETCH(QByteArray, before);
        START_SERVER(server, kind);
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        const QByteArray expected = before + QByteArray(3000, 'b');

        QTemporaryDir local;
        QFile file(local.filePath(QStringLiteral("b.txt")));
        QBuffer buffer;
        // The cast gives both branches the common type QIODevice*, since QFile* and QBuffer* do
        // not convert to each other.
        QIODevice *device = toFile ? static_cast<QIODevice *>(&file) : &buffer;
        QVERIFY(device->open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Moves the device's position past the head, so the download has to begin where the device
        // stands.
        device->write(before);
        QVERIFY(ftp->get(QStringLiteral("/apps/sub/b.txt"), device, listedSize));
        // Closing flushes what QFile still buffers, before readFile opens the same file by name.
        // The QBuffer's data stays readable after the close.
        device->close();
        QCOMPARE(toFile ? readFile(file.fileName()) : buffer.data(), expected);
        QVERIFY(ftp->isLoggedIn());

        // A missing file fails as without a size.
        QBuffer missing;
        missing.open(QIODevice::WriteOnly);
        QVERIFY(!ftp->get(QStringLiteral("/apps/none.txt"), &missing, listedSize));
        QVERIFY(ftp->isLoggedIn());
    }

    // The listed size is the total the progress shows, as the size query's
    // answer is without it.
    void getProgressWithListedSize()
    {
        // The client is not quiet here, because the progress is read from the message log.
        START_SERVER(server, FtpServerFixture::PyFtpdlib);
        auto ftp = client(*server, false);
        QVERIFY(ftp->connectToHost());
        // -1 stands for no listed size, so the first pass takes the total from the server and the
        // second from the argument. Both must show the same text.
        for (const qint64 listedSize : {qint64(-1), qint64(3000)}) {
            QStringList shown;
            MessageLog *log = MessageLog::instance();
            // The lambda writes to the list of this pass only, so the connection is cut below
            // before that list goes out of scope.
            const auto connection = connect(log, &MessageLog::progressChanged, this,
                                            [&] { shown << log->progressMessage(); });
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(ftp->get(QStringLiteral("/apps/sub/b.txt"), &buffer, listedSize));
            disconnect(connection);
            // 3000 / 1024 = 2.93, so this is the text of the finished transfer. It is looked for
            // anywhere in the list, since the number of steps before and after it is not fixed.
            QVERIFY2(shown.contains(QStringLiteral("Transferred 2.93 of 2.93 KB")),
                     qPrintable(shown.join(QStringLiteral(" | "))));
        }
    }

    void put_data() { addServerRows(); }
    // Checks each upload on the server's own disk and not through FTP, so an error shared by put()
    // and get() could not hide.
    void put()
    {
        QFETCH(Kind, kind);
        START_SERVER(server, kind);
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        const QString local = server->root() + "/rw/new.txt";

        QBuffer first;
        first.setData("first version");
        first.open(QIODevice::ReadOnly);
        QVERIFY(ftp->put(QStringLiteral("/rw/new.txt"), &first)); // nothing to replace yet
        QCOMPARE(readFile(local), QByteArray("first version"));

        QBuffer second;
        second.setData("second");
        second.open(QIODevice::ReadOnly);
        // The new content is shorter than the old, 6 bytes against 13, so a file that was written
        // over without being replaced would show leftovers of the first version.
        QVERIFY(ftp->put(QStringLiteral("/rw/new.txt"), &second));
        QCOMPARE(readFile(local), QByteArray("second"));
        // The upload goes to the target's name with .ftptmp added and is then renamed; after a
        // success that name must be gone.
        QVERIFY(!QFile::exists(local + ".ftptmp"));

        // A rename the server refuses (a folder is in the way) keeps what was
        // there and leaves no temporary file behind.
        QBuffer third;
        third.setData("third");
        third.open(QIODevice::ReadOnly);
        QVERIFY(!ftp->put(QStringLiteral("/rw/folder"), &third));
        QVERIFY(QFileInfo(server->root() + "/rw/folder").isDir());
        QVERIFY(!QFile::exists(server->root() + "/rw/folder.ftptmp"));
        QVERIFY(ftp->isLoggedIn());
    }

    // A line break in a path would end the FTP command and make the rest a command of its own,
    // here a DELE. The three calls cover both CR LF and a lone LF, and each must report failure in
    // its own form: a false result, an empty list, an invalid entry.
    void unsafePathsRefused()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib);
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(!ftp->get(QStringLiteral("/apps/a.txt\r\nDELE /apps/a.txt"), &buffer));
        QVERIFY(ftp->list(QStringLiteral("/apps\r\nDELE /apps/a.txt")).isEmpty());
        QVERIFY(!ftp->statRemotePath(QStringLiteral("/apps\nDELE /apps/a.txt")).isValid());
        QVERIFY(QFile::exists(server->root() + "/apps/a.txt"));
    }

    // With the third option turned on, list() must still return just the two entries that the tree
    // really has in /apps.
    void hostileListing()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib,
                     FtpServerFixture::Options{QString(), QString(), true, QString(), QString()});
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        QStringList names;
        for (const FtpUrlInfo &entry : ftp->list(QStringLiteral("/apps")))
            names << entry.name();
        names.sort();
        QCOMPARE(names, QStringList({"a.txt", "sub"}));
    }

    // An operation the server never answers ends with the inactivity
    // time-out: the call returns, the connection is dropped, and the message
    // log says which control and which file timed out. Meanwhile the thread
    // sleeps in whole steps and runs none of its events.
    void timeout()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib,
                     FtpServerFixture::Options{QString(), QString(), false, QStringLiteral("stall"), QString()});
        auto ftp = client(*server, false);
        // Set well below the other waits, so the test is short, yet long enough to tell a time-out
        // from an immediate failure.
        ftp->setTimeout(1500);
        QVERIFY(ftp->connectToHost());

        // Queued before the call: it runs only once the call has returned.
        bool eventRan = false;
        bool ranInsideCall = false;
        bool inCall = false;
        // Two kinds of event are prepared, a posted call and a timer below, since a nested event
        // loop could deliver either. inCall tells whether they ran while get() was still working.
        QMetaObject::invokeMethod(
            this, [&] { eventRan = true; ranInsideCall = inCall; }, Qt::QueuedConnection);
        QTimer::singleShot(0, this, [&] { ranInsideCall = ranInsideCall || inCall; });
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The counters are static and shared by all clients, so only differences count. They are
        // read after connectToHost, so that get() is the one main-thread operation expected below.
        const qint64 waitsBefore = QBlockingFtp::operationCounts().fullWaits;
        const qint64 mainBefore = QBlockingFtp::operationCounts().mainThreadOperations;
        QElapsedTimer wall;
        wall.start();
        inCall = true;
        const FtpResult result = ftp->get(QStringLiteral("/stall.txt"), &buffer);
        inCall = false;
        QVERIFY(!result);
        // Not before the time-out.
        QVERIFY(wall.elapsed() >= 1500);
        // Checked before anything runs the event loop again: the posted call must still be
        // waiting.
        QVERIFY(!eventRan);
        // The idle wait slept in whole steps (it did not spin), and the
        // counter saw the main thread wait.
        QVERIFY(QBlockingFtp::operationCounts().fullWaits > waitsBefore);
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore + 1);
        QCOMPARE(result.error, QStringLiteral("/stall.txt: Connection timed out"));
        QVERIFY(result.connectionLost);
        QVERIFY(!ftp->isLoggedIn());
        QVERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: /stall.txt: Connection timed out")));
        // The client does not reconnect by itself after the time-out; operations fail until
        // connectToHost is called.
        QVERIFY(!ftp->statRemotePath(QStringLiteral("/apps")).isValid());
        // QTRY_VERIFY runs the event loop, so the posted call is delivered now, with inCall
        // already false. This also shows that it had been pending and was not lost.
        QTRY_VERIFY(eventRan);
        QVERIFY(!ranInsideCall);

        // A new connection works again.
        QVERIFY(ftp->connectToHost());
        QBuffer after;
        after.open(QIODevice::WriteOnly);
        QVERIFY(ftp->get(QStringLiteral("/apps/a.txt"), &after));
        QCOMPARE(after.data(), QByteArray("alpha"));
    }

    // A client belongs to the thread that made it: it waits there in
    // libcurl's poll without running that thread's events (the QML loader's
    // would start another load inside this one); another thread's operation
    // on it is refused at once, touching nothing, and another thread can stop
    // it at once.
    void stopFromAnotherThread()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib,
                     FtpServerFixture::Options{QString(), QString(), false, QStringLiteral("stall"), QString()});
        const quint16 port = server->fixture->port();
        // Atomic, like the pointer below, because this thread reads them while the worker runs.
        // The plain variables are safe to read only after worker->wait(), and stop only after
        // ready has been acquired.
        std::atomic<bool> started{false};
        std::atomic<QBlockingFtp *> published{nullptr};
        QBlockingFtp::StopFlag stop;
        QSemaphore ready;
        // Keeps the worker's client, a local of its thread, alive while this thread still uses the
        // published pointer. It must not be released before the refused call below has returned.
        QSemaphore mayEnd;
        FtpResult got;
        // These start with the values that fail the checks, so a worker that ended early cannot
        // pass by default.
        bool eventRanInside = true;
        bool again = true;
        bool stoppedAfter = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QBlockingFtp ftp(QStringLiteral("127.000.000.001"), QString(), QString(), true);
            ftp.setPort(port);
            ftp.setTimeout(20000);
            stop = ftp.stopFlag();
            published = &ftp;
            ready.release();
            if (!ftp.connectToHost()) {
                mayEnd.acquire();
                return;
            }
            QObject receiver;
            bool eventRan = false;
            // The receiver lives in the worker thread, so the call is queued there. The worker
            // starts no event loop, so it could run only if get() processed events itself.
            QMetaObject::invokeMethod(&receiver, [&eventRan] { eventRan = true; }, Qt::QueuedConnection);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            started = true;
            got = ftp.get(QStringLiteral("/stall.txt"), &buffer);
            eventRanInside = eventRan;
            QBuffer later;
            later.open(QIODevice::WriteOnly);
            // connectToHost is tried only if the download fails, so "again" stays false only when
            // both are refused: after a stop, the client cannot be revived by a new connection.
            again = ftp.get(QStringLiteral("/apps/a.txt"), &later).ok || ftp.connectToHost().ok;
            stoppedAfter = ftp.stopped();
            // The client goes here, on its own thread.
            mayEnd.acquire();
        }));
        // Read before the worker starts, so that all its waits are counted.
        const qint64 waitsBefore = QBlockingFtp::operationCounts().fullWaits;
        worker->start();
        QVERIFY(ready.tryAcquire(1, 20000));
        // Once it has waited a few steps for the stalled file.
        QTRY_VERIFY_WITH_TIMEOUT(QBlockingFtp::operationCounts().fullWaits > waitsBefore + 3
                                     || worker->isFinished(),
                                 20000);
        // Set just before the worker's get(), so it also shows that the connection had succeeded.
        QVERIFY(started.load());
        // The server never answers and the time-out is far: the worker's call
        // ends only on the stop below. Before it, an operation from this
        // thread is refused at once and touches nothing of the worker's.
        QBuffer second;
        second.open(QIODevice::WriteOnly);
        const FtpResult refused = published.load()->get(QStringLiteral("/apps/a.txt"), &second);
        QVERIFY(!refused);
        QCOMPARE(refused.error, QStringLiteral("/apps/a.txt: the FTP connection belongs to another thread"));
        QVERIFY(second.data().isEmpty());
        // The stop comes first, because the worker reaches mayEnd only after its get() has
        // returned. Without it, that would take the full 20 seconds, as long as the wait below
        // allows.
        stop->store(true);
        mayEnd.release();
        QVERIFY(worker->wait(20000));
        QVERIFY(!got);
        QVERIFY(got.stopped);
        // Ended by the stop, not by the time-out.
        QCOMPARE(got.error, QStringLiteral("/stall.txt: The operation was stopped"));
        QVERIFY(!eventRanInside);
        // A stopped client is done with.
        QVERIFY(stoppedAfter);
        QVERIFY(!again);
    }

    // Every failure the user reads names the control and the file or folder,
    // then its cause in words, not libcurl's own text.
    void errorTexts_data()
    {
        // The first three codes have a wording of their own, which replaces the detail. The last
        // one has none, so its detail comes back unchanged.
        QTest::addColumn<int>("curlCode");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("cause");
        QTest::newRow("reply cut off") << 56 << "response reading failed (errno: 115)"
                                       << "the connection to the control broke";
        QTest::newRow("transfer cut short") << 18 << "server did not report OK, got 426"
                                            << "the transfer ended before the whole file had come";
        QTest::newRow("refused file") << 78 << "RETR response: 550" << "the control has no such file, or refuses to give it";
        QTest::newRow("anything else") << 47 << "Number of redirects hit maximum amount"
                                       << "Number of redirects hit maximum amount";
    }
    // Calls the static causeOf directly, because such failures are hard to bring about on demand
    // with a real server.
    void errorTexts()
    {
        QFETCH(int, curlCode);
        QFETCH(QString, detail);
        QFETCH(QString, cause);
        QCOMPARE(QBlockingFtp::causeOf(curlCode, detail), cause);
    }

    // A file the server refuses, and a connection it cuts: the message log's
    // row and the error text name the control and the file.
    void errorsNameControlAndFile()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib);
        auto ftp = client(*server, false);
        QVERIFY(ftp->connectToHost());
        QBuffer missing;
        missing.open(QIODevice::WriteOnly);
        const FtpResult refused = ftp->get(QStringLiteral("/apps/none.txt"), &missing);
        QVERIFY(!refused);
        // The error names only the path and the cause; the described text puts "Control", the
        // address and a colon in front of it, and that longer form is what the log holds.
        QCOMPARE(refused.error,
                 QStringLiteral("/apps/none.txt: the control has no such file, or refuses to give it"));
        QCOMPARE(refused.described,
                 QStringLiteral("Control 127.000.000.001: /apps/none.txt: the control has no such file, or "
                                "refuses to give it"));
        QVERIFY(messageLogged(refused.described));

        // The client is still logged in at this point, so the next download is what finds the
        // connection dead.
        server->fixture->stop();
        QBuffer gone;
        gone.open(QIODevice::WriteOnly);
        const FtpResult cut = ftp->get(QStringLiteral("/apps/sub/b.txt"), &gone);
        QVERIFY(!cut);
        // Only the beginning is fixed: the cause depends on how the broken connection shows
        // itself.
        QVERIFY2(cut.described.startsWith(QStringLiteral("Control 127.000.000.001: /apps/sub/b.txt: ")),
                 qPrintable(cut.described));
        QVERIFY(messageLogged(cut.described));
    }

    // Unlike the refused file in getListStat, a vanished server must both set connectionLost and
    // end the login, so that callers know to connect again.
    void serverGone()
    {
        START_SERVER(server, FtpServerFixture::PyFtpdlib);
        auto ftp = client(*server);
        QVERIFY(ftp->connectToHost());
        server->fixture->stop();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const FtpResult result = ftp->get(QStringLiteral("/apps/a.txt"), &buffer);
        QVERIFY(!result);
        QVERIFY(result.connectionLost);
        QVERIFY(!ftp->isLoggedIn());
    }
};

// The class is defined in a source file and uses Q_OBJECT, so its moc output has to be included
// after it, as below.
ZARVEL_TEST_MAIN(tst_QBlockingFtp)
#include "tst_qblockingftp.moc"
