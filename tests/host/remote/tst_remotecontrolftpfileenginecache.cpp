// The mirror cache of one control against real FTP servers.
#include "messagelog.h"
#include "qblockingftp.h"
#include "remotecontrolftpfileenginecache.h"
#include "mirrortestsupport.h"
#include "remotetestsupport.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDirIterator>
#include <QScopeGuard>
#include <QSettings>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

using namespace RemoteTest;
using namespace MirrorTest;
using Kind = FtpServerFixture::Kind;

namespace {

const QString kKey = QStringLiteral("127.000.000.001");
constexpr int kTestWindowWait = 120000;

void fillTree(Server &server)
{
    writeFile(server.path("/apps/App/App.zgui"), "zgui");
    writeFile(server.path("/apps/App/main.qml"), "import QtQuick 2.0\nItem {}\n");
    writeFile(server.path("/apps/App/images/logo.png"), QByteArray(2000, 'p'));
    writeFile(server.path("/apps/App/debug.log"), "log");
    writeFile(server.path("/apps/App/old.ftptmp"), "tmp");
    writeFile(server.path("/apps/Other/x.txt"), "x");
    QDir().mkpath(server.path("/rw"));
}

// Files of a mirror that a download left half written.
QStringList partialFiles(const QString &root)
{
    QStringList partial;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".cachedtmp")))
            partial << path;
    }
    return partial;
}

// Every file under the cache folder, relative to it.
QStringList cacheFiles()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QStringList files;
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(base.size());
    files.sort();
    return files;
}

} // namespace

class tst_RemoteControlFtpFileEngineCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<Server> m_server;

    std::unique_ptr<Server> start(Kind kind, const FtpServerFixture::Options &options = {})
    {
        auto server = startServer(kind, fillTree, options, {QStringLiteral("rw")});
        if (server)
            QBlockingFtp::setDefaultPort(server->fixture->port());
        return server;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestFiles::usePrivateHome());
        MessageLog::instance();
        // The window's bound is tested on its own: elsewhere this thread
        // waits for what it asks, however busy the machine.
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
    }

    void cleanRemotePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "/a/b" << "/a/b";
        QTest::newRow("trailing") << "/a/b/" << "/a/b";
        QTest::newRow("relative") << "a/b" << "/a/b";
        QTest::newRow("dots") << "/a/./b/../c" << "/a/c";
        QTest::newRow("doubled") << "//a//b" << "/a/b";
        QTest::newRow("climbing") << "/../etc/passwd" << QString();
        QTest::newRow("climbing deep") << "/a/../../etc" << QString();
        QTest::newRow("control character") << "/a\nb" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("root") << "/" << "/";
    }
    void cleanRemotePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, clean);
        QCOMPARE(RemoteControlFtpFileEngineCache::cleanRemotePath(path), clean);
    }

    void localPaths()
    {
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        const QString root = cache.root();
        QVERIFY(root.endsWith(QLatin1Char('/') + kKey));
        QCOMPARE(cache.localPath("/a/b.qml"), root + "/a/b.qml");
        QCOMPARE(cache.localPath("/a/../../../outside"), QString());
        QCOMPARE(cache.remotePathOf(root + "/a/b.qml"), QStringLiteral("/a/b.qml"));
        QCOMPARE(cache.remotePathOf(root + "x/a"), QString());
        QCOMPARE(cache.remotePathOf("/elsewhere"), QString());
        // A download lands beside its file, never beside the mirror folder.
        QVERIFY(cache.temporaryPath("/a/b.qml").startsWith(root + "/a/b.qml."));
        QVERIFY(cache.temporaryPath("/a/b.qml") != cache.temporaryPath("/a/b.qml"));
        QCOMPARE(cache.temporaryPath("/"), QString());
        QCOMPARE(cache.temporaryPath("/a/.."), QString());
        QCOMPARE(cache.temporaryPath("/../x"), QString());
        // Nothing is claimed or fetched while disconnected.
        QVERIFY(!cache.fetch("/a", false));
        QVERIFY(!cache.fetchTree("/a", {}, false));
        QVERIFY(!cache.upload("/a"));
        QVERIFY(!cache.urlInfo("/a").isValid());
        QVERIFY(cache.entryList("/a", QDir::Files, {}).isEmpty());
    }

    void keysKeepMirrorsApart()
    {
        const QString cacheBase = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(writeFile(cacheBase + "/keep.txt", "keep"));
        {
            // No address: no mirror folder at all, and clearing removes nothing.
            RemoteControlFtpFileEngineCache empty(QString(), 0, 0);
            QVERIFY(empty.root().isEmpty());
            QVERIFY(empty.clear());
            QVERIFY(!connectMirror(empty));
            // An address that tries to name another folder stays inside.
            RemoteControlFtpFileEngineCache odd(QStringLiteral(".."), 0, 0);
            QVERIFY(odd.root().startsWith(cacheBase + "/"));
            QVERIFY(odd.clear());
        }
        QVERIFY(QFile::exists(cacheBase + "/keep.txt"));

        auto one = std::make_unique<RemoteControlFtpFileEngineCache>(QStringLiteral("010.000.000.001"), 0, 0);
        RemoteControlFtpFileEngineCache two(QStringLiteral("010.000.000.002"), 0, 0);
        QVERIFY(one->root() != two.root());
        QVERIFY(writeFile(two.root() + "/a/b.txt", "two"));
        QVERIFY(one->clear());
        QVERIFY(QFile::exists(two.root() + "/a/b.txt"));
        one.reset();
        QVERIFY(QFile::exists(two.root() + "/a/b.txt"));

        // A second cache of the same control keeps the mirror while the first
        // goes away.
        auto first = std::make_unique<RemoteControlFtpFileEngineCache>(QStringLiteral("010.000.000.003"), 0, 0);
        QVERIFY(writeFile(first->root() + "/f.txt", "f"));
        RemoteControlFtpFileEngineCache second(QStringLiteral("010.000.000.003"), 0, 0);
        QVERIFY(QFile::exists(first->root() + "/f.txt"));
        first.reset();
        QVERIFY(QFile::exists(second.root() + "/f.txt"));
        QVERIFY(QFile::remove(cacheBase + "/keep.txt"));
    }

    void clearNeverFollowsLinks()
    {
        QTemporaryDir outside;
        QVERIFY(writeFile(outside.filePath("precious.txt"), "precious"));
        {
            RemoteControlFtpFileEngineCache cache(QStringLiteral("010.000.000.009"), 0, 0);
            QVERIFY(QDir().mkpath(cache.root() + "/dir"));
            QVERIFY(QFile::link(outside.path(), cache.root() + "/dir/link"));
            QVERIFY(QFile::link(outside.filePath("precious.txt"), cache.root() + "/file-link"));
            QVERIFY(cache.clear());
            QVERIFY(!QFileInfo(cache.root()).exists());
        }
        QCOMPARE(readFile(outside.filePath("precious.txt")), QByteArray("precious"));
    }

    void fetchOnDemand_data() { addServerRows(); }
    void fetchOnDemand()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        auto server = start(kind);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QSignalSpy connected(&cache, &RemoteControlFtpFileEngineCache::connectedChanged);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.isConnected());
        QCOMPARE(connected.count(), 1);

        QVERIFY(cache.fetch("/apps/App/main.qml", false));
        QCOMPARE(readFile(cache.localPath("/apps/App/main.qml")), QByteArray("import QtQuick 2.0\nItem {}\n"));
        QVERIFY(cache.isValidated("/apps/App"));
        QVERIFY(cache.isValidated("/apps/App/main.qml"));

        // Cached, validated and present: no traffic at all.
        const qint64 before = QBlockingFtp::operationCounts().total();
        QVERIFY(cache.fetch("/apps/App/main.qml", false));
        QCOMPARE(QBlockingFtp::operationCounts().total(), before);

        // Unchanged on the control: revalidation probes but does not download.
        const qint64 gets = QBlockingFtp::operationCounts().gets;
        QVERIFY(cache.fetch("/apps/App/main.qml", true));
        QCOMPARE(QBlockingFtp::operationCounts().gets, gets);

        // A folder with a trailing separator, and a path that does not exist.
        QVERIFY(cache.fetch("/apps/Other/", false));
        QVERIFY(QFileInfo(cache.localPath("/apps/Other")).isDir());
        QVERIFY(cache.fetch("/apps/App/none.qml", false));
        QVERIFY(!QFile::exists(cache.localPath("/apps/App/none.qml")));
        QCOMPARE(cache.urlInfo("/apps/App/none.qml").size(), qint64(-1));
        QVERIFY(!cache.fetch("/nothing/at/all.qml", false)); // parent missing
        QVERIFY(!cache.fetch("/../etc/passwd", false));

        const FtpUrlInfo info = cache.urlInfo("/apps/App/main.qml");
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), qint64(27));
        QStringList dirs = cache.entryList("/apps", QDir::Dirs, {});
        dirs.sort();
        QCOMPARE(dirs, QStringList({"App", "Other"}));
        // Name filters are QDir's wildcards, letter case ignored unless asked.
        QCOMPARE(cache.entryList("/apps/App", QDir::Files, {"*.qml"}), QStringList({"main.qml"}));
        QCOMPARE(cache.entryList("/apps/App", QDir::Files, {"MAIN.QML"}), QStringList({"main.qml"}));
        QVERIFY(cache.entryList("/apps/App", QDir::Files | QDir::CaseSensitive, {"MAIN.QML"}).isEmpty());
        QVERIFY(cache.entryList("/apps/App", QDir::Files, {"main\\.qml"}).isEmpty());
        QStringList allDirs = cache.entryList("/apps/App", QDir::Files | QDir::AllDirs, {"*.qml"});
        allDirs.sort();
        QCOMPARE(allDirs, QStringList({"images", "main.qml"}));

        QVERIFY(cache.disconnectFromHost());
        QCOMPARE(connected.count(), 2);
        QVERIFY(!cache.isConnected());
    }

    void fetchTree_data() { addServerRows(); }
    void fetchTree()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        auto server = start(kind);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        const QStringList filter{QStringLiteral("^(?!(.*\\.ftptmp$)|(.*\\.log$)).*$")};
        QVERIFY(cache.fetchTree("/apps/App", filter, true));
        QCOMPARE(readFile(cache.localPath("/apps/App/images/logo.png")).size(), 2000);
        QVERIFY(QFile::exists(cache.localPath("/apps/App/App.zgui")));
        QVERIFY(!QFile::exists(cache.localPath("/apps/App/debug.log")));
        QVERIFY(!QFile::exists(cache.localPath("/apps/App/old.ftptmp")));
        QVERIFY(!QFile::exists(cache.localPath("/apps/Other/x.txt")));

        // Again with nothing changed: listings only, no download.
        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
        QVERIFY(cache.fetchTree("/apps/App", filter, true));
        QCOMPARE(QBlockingFtp::operationCounts().gets, before.gets);
        QVERIFY(!cache.fetchTree("/apps/none", filter, true));
    }

    void refresh_data() { addServerRows(); }
    void refresh()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        auto server = start(kind);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetchTree("/apps", {}, false));
        QVERIFY(cache.fetch("/apps/Other/x.txt", false));

        // An unchanged tree: one listing per folder that holds cached files,
        // no download.
        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
        QVERIFY(refreshMirror(cache));
        const QBlockingFtp::Counts after = QBlockingFtp::operationCounts();
        QCOMPARE(after.gets - before.gets, 0);
        QCOMPARE(after.lists - before.lists, 3); // App, App/images, Other

        // A file that changes on the control is fetched again; a file that
        // goes away leaves the mirror and reads as absent.
        QVERIFY(writeFile(server->path("/apps/App/main.qml"), "import QtQuick 2.0\nRectangle {}\n"));
        QVERIFY(QFile::remove(server->path("/apps/Other/x.txt")));
        QVERIFY(refreshMirror(cache));
        QCOMPARE(readFile(cache.localPath("/apps/App/main.qml")),
                 QByteArray("import QtQuick 2.0\nRectangle {}\n"));
        QVERIFY(!QFile::exists(cache.localPath("/apps/Other/x.txt")));
        QCOMPARE(cache.urlInfo("/apps/Other/x.txt").size(), qint64(-1));

        // A folder removed on the control loses only its own subtree (folders
        // are checked on every third pass).
        QVERIFY(QDir(server->path("/apps/App/images")).removeRecursively());
        QVERIFY(refreshMirror(cache));
        QVERIFY(refreshMirror(cache));
        QVERIFY(refreshMirror(cache));
        QTRY_VERIFY(!QFileInfo::exists(cache.localPath("/apps/App/images")));
        QVERIFY(QFile::exists(cache.localPath("/apps/App/main.qml")));
    }

    void reconnectSynchronizes()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/App/main.qml", false));
        QVERIFY(cache.fetch("/apps/Other/x.txt", false));
        QVERIFY(cache.disconnectFromHost());

        // Meanwhile: one file changes, one goes, and an interrupted download
        // lies in the mirror.
        QVERIFY(writeFile(server->path("/apps/App/main.qml"), "changed while away"));
        QVERIFY(QFile::remove(server->path("/apps/Other/x.txt")));
        const QString stray = cache.localPath("/apps/App/main.qml") + ".7.cachedtmp";
        QVERIFY(writeFile(stray, "half"));

        QVERIFY(connectMirror(cache));
        QCOMPARE(readFile(cache.localPath("/apps/App/main.qml")), QByteArray("changed while away"));
        QVERIFY(!QFile::exists(cache.localPath("/apps/Other/x.txt")));
        QVERIFY(!QFile::exists(stray));
        QVERIFY(!cache.isValidated("/apps/App/main.qml.7.cachedtmp"));
        QVERIFY(cache.isValidated("/apps/App/main.qml"));
    }

    void backgroundRefresh()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 100);
        QSignalSpy passes(&cache, &RemoteControlFtpFileEngineCache::refreshFinished);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/App/main.qml", false));
        QVERIFY(writeFile(server->path("/apps/App/main.qml"), "changed in the background, longer"));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(cache.localPath("/apps/App/main.qml")),
                                  QByteArray("changed in the background, longer"), 20000);
        // The pass that brought the file reports its end once its walk is done.
        QTRY_VERIFY_WITH_TIMEOUT(passes.count() >= 1, 20000);
        QVERIFY(passes.last().at(1).toBool());
        // The refresh runs beside the foreground client.
        QVERIFY(cache.fetch("/apps/Other/x.txt", false));
    }

    void upload_data() { addServerRows(); }
    void upload()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        auto server = start(kind);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/rw/new.ini", false)); // absent: may be created
        QVERIFY(writeFile(cache.localPath("/rw/new.ini"), "[a]\nb=1\n"));
        QVERIFY(cache.upload("/rw/new.ini"));
        QCOMPARE(readFile(server->path("/rw/new.ini")), QByteArray("[a]\nb=1\n"));
        QVERIFY(cache.isValidated("/rw/new.ini"));
        QCOMPARE(cache.urlInfo("/rw/new.ini").size(), qint64(8));
        QVERIFY(!cache.upload("/rw/missing-local.ini"));
    }

    // A download whose temporary copy cannot be written is a failure, and
    // so is the fetch that needed it; the next fetch tries again.
    void downloadCannotWrite()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        // The next download's temporary name, taken by a folder.
        const QString remote = QStringLiteral("/apps/App/main.qml");
        const int last = cache.temporaryPath(remote).section(QLatin1Char('.'), -2, -2).toInt();
        const QString blocker = cache.localPath(remote) + QStringLiteral(".%1.cachedtmp").arg(last + 1);
        QVERIFY(QDir().mkpath(blocker));
        QVERIFY(!cache.fetch(remote, false));
        QVERIFY(!cache.isValidated(remote));
        QVERIFY(!QFileInfo::exists(cache.localPath(remote)));
        QVERIFY(QDir(blocker).removeRecursively());
        QVERIFY(cache.fetch(remote, false));
        QCOMPARE(readFile(cache.localPath(remote)), QByteArray("import QtQuick 2.0\nItem {}\n"));
    }

    void hostileServer_data() { addServerRows(); }
    void hostileServer()
    {
        // pyftpdlib adds listing entries that point out of their folder;
        // both serve a tree with a link loop and a link out of the tree.
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        FtpServerFixture::Options options;
        options.hostile = kind == FtpServerFixture::PyFtpdlib;
        auto server = startServer(
            kind,
            [](Server &s) {
                fillTree(s);
                QFile::link(s.path("/apps/App"), s.path("/apps/App/loop"));
                QFile::link(QStringLiteral("/etc"), s.path("/apps/App/escape"));
            },
            options);
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        const QStringList before = cacheFiles();
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetchTree("/apps", {}, true));
        QVERIFY(refreshMirror(cache));
        // Everything written lies in this control's mirror, and nothing came
        // from the entries that point elsewhere.
        const QString mirror = cache.root().mid(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation).size());
        for (const QString &file : cacheFiles()) {
            if (!before.contains(file))
                QVERIFY2(file.startsWith(mirror + "/apps/"), qPrintable(file));
        }
        QVERIFY(!QFileInfo::exists(cache.localPath("/apps/App/loop")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/apps/App/escape")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/x")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/b")));
        QVERIFY(QFile::exists(cache.localPath("/apps/App/main.qml")));
        QStringList names = cache.entryList("/apps", QDir::Dirs | QDir::Files, {});
        names.sort();
        QCOMPARE(names, QStringList({"App", "Other"}));
    }

    // One file the control stops sending is that file's failure: the mirror
    // stays connected, and every later read works.
    void serverStopsAnswering()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        options.stall = QStringLiteral("stall");
        auto server = startServer(
            FtpServerFixture::PyFtpdlib,
            [](Server &s) {
                writeFile(s.path("/apps/stall.txt"), "s");
                writeFile(s.path("/apps/fast.txt"), "fast");
            },
            options);
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        QBlockingFtp::setDefaultTimeout(1500);
        const auto restore = qScopeGuard([] { QBlockingFtp::setDefaultTimeout(20000); });
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QSignalSpy connected(&cache, &RemoteControlFtpFileEngineCache::connectedChanged);
        QVERIFY(connectMirror(cache));
        QVERIFY(!cache.fetch("/apps/stall.txt", false));
        QVERIFY(cache.isConnected());
        QCOMPARE(connected.count(), 1);
        // The next file comes, and the stalled one is asked for again.
        QVERIFY(cache.fetch("/apps/fast.txt", false));
        QCOMPARE(readFile(cache.localPath("/apps/fast.txt")), QByteArray("fast"));
        QVERIFY(!cache.fetch("/apps/stall.txt", false));
        QVERIFY(cache.fetch("/apps/fast.txt", true));
        QVERIFY(cache.isConnected());
        QCOMPARE(connected.count(), 1);
    }

    // The window's thread never waits on the control for longer than its
    // bound: a read the mirror cannot serve at once fails for that read with
    // a message naming the control and the file, the transfer goes on in the
    // background while this thread keeps delivering its events, and a later
    // read finds the file in the mirror. Meanwhile other files come.
    void windowNeverWaitsForAFile_data()
    {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("dripping") << false;
        QTest::newRow("stalled") << true;
    }
    void windowNeverWaitsForAFile()
    {
        QFETCH(bool, stalls);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        if (stalls)
            options.stall = QStringLiteral("slow.bin");
        else
            options.rate = 10240;
        auto server = startServer(
            FtpServerFixture::PyFtpdlib,
            [](Server &s) {
                writeFile(s.path("/apps/slow.bin"), QByteArray(40000, 's'));
                writeFile(s.path("/apps/fast.txt"), "fast");
            },
            options);
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        QBlockingFtp::setDefaultTimeout(3000);
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
        const auto restore = qScopeGuard([] {
            QBlockingFtp::setDefaultTimeout(20000);
            RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        });
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        const QString local = cache.localPath("/apps/slow.bin");
        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();

        // A timer on this thread that ticks as often as the thread lets it.
        int ticksWhilePending = 0;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!QFileInfo::exists(local))
                ++ticksWhilePending;
        });
        ticker.start();

        QVERIFY(!cache.fetch("/apps/slow.bin", false));
        QVERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: /apps/slow.bin is not in the mirror yet")));
        QVERIFY(cache.isConnected());
        // The transfer goes on while this thread delivers its events, and
        // another file comes meanwhile.
        QTRY_VERIFY(ticksWhilePending > 20);
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        QVERIFY(cache.fetch("/apps/fast.txt", false));
        QCOMPARE(readFile(cache.localPath("/apps/fast.txt")), QByteArray("fast"));
        if (stalls) {
            // The stalled transfer ends with its time-out, as that file's
            // failure; a later read asks again and fails the same way.
            QTRY_VERIFY_WITH_TIMEOUT(messageLogged(QStringLiteral(
                                         "Control 127.000.000.001: /apps/slow.bin: Connection timed out")),
                                     30000);
            RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
            QVERIFY(!cache.fetch("/apps/slow.bin", false));
            QVERIFY(!QFileInfo::exists(local));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local), 60000);
            // Found in the mirror: no traffic.
            const qint64 total = QBlockingFtp::operationCounts().total();
            QVERIFY(cache.fetch("/apps/slow.bin", false));
            QCOMPARE(QBlockingFtp::operationCounts().total(), total);
            QCOMPARE(QFileInfo(local).size(), qint64(40000));
        }
        QVERIFY(cache.isConnected());
        // Not one operation waited on this thread.
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, before.mainThreadOperations);
    }

    // A keep-alive NOOP that the control never answers holds no read of the
    // window's thread: a mirrored file is served at once, one that is not
    // fails after the bound, and once the control answers again the reads
    // work.
    void keepAliveNeverHoldsTheWindow()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QTemporaryDir dir;
        const QString stallFlag = dir.filePath(QStringLiteral("stalled"));
        FtpServerFixture::Options options;
        options.stallWhen = stallFlag;
        auto server = start(FtpServerFixture::PyFtpdlib, options);
        QVERIFY(server);
        // Far beyond the window's bound.
        QBlockingFtp::setDefaultTimeout(4000);
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
        const auto restore = qScopeGuard([] {
            QBlockingFtp::setDefaultTimeout(20000);
            RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        });
        auto cache = std::make_unique<RemoteControlFtpFileEngineCache>(kKey, 50, 0);
        QVERIFY(connectMirror(*cache));
        QVERIFY(cache->fetch("/apps/App/main.qml", false));
        const qint64 mainBefore = QBlockingFtp::operationCounts().mainThreadOperations;
        QVERIFY(QFile(stallFlag).open(QIODevice::WriteOnly));
        // The session thread's NOOP is swallowed.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(stallFlag).size() > 0, 20000);
        QFile seen(stallFlag);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(seen.readLine().trimmed(), QByteArray("NOOP"));
        bool ran = false;
        QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
        // Served from the mirror, and refused after the bound.
        QVERIFY(cache->fetch("/apps/App/main.qml", false));
        QVERIFY(!cache->fetch("/apps/Other/x.txt", false));
        QVERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: /apps/Other/x.txt is not in the mirror yet")));
        QTRY_VERIFY(ran);
        QVERIFY(cache->isConnected());
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
        // The control answers again: the swallowed commands end with their
        // time-out, and a later read brings the file.
        QVERIFY(QFile::remove(stallFlag));
        QTRY_VERIFY_WITH_TIMEOUT(cache->fetch("/apps/Other/x.txt", false), 30000);
        QCOMPARE(readFile(cache->localPath("/apps/Other/x.txt")), QByteArray("x"));
        // The mirror goes with its NOOP and its reads under way: each ends
        // within a wait step on its own thread.
        cache.reset();
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
    }

    // A path the control reported missing is not asked for again at every
    // read, until a while has passed or a refresh pass finds it.
    void missingFileRemembered()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/App/gone.png", false));
        QVERIFY(!QFileInfo::exists(cache.localPath("/apps/App/gone.png")));
        const qint64 total = QBlockingFtp::operationCounts().total();
        for (int i = 0; i < 5; ++i)
            QVERIFY(cache.fetch("/apps/App/gone.png", false));
        QCOMPARE(cache.urlInfo("/apps/App/gone.png").size(), qint64(-1));
        QCOMPARE(QBlockingFtp::operationCounts().total(), total);
        // It appears on the control: a refresh pass that checks missing
        // entries finds it, and the next read brings it.
        QVERIFY(writeFile(server->path("/apps/App/gone.png"), "back"));
        for (int pass = 0; pass < 3; ++pass)
            QVERIFY(refreshMirror(cache));
        QVERIFY(cache.urlInfo("/apps/App/gone.png").size() >= 0);
        QVERIFY(cache.fetch("/apps/App/gone.png", false));
        QCOMPARE(readFile(cache.localPath("/apps/App/gone.png")), QByteArray("back"));
    }

    // Downloads are bounded by the per-user settings: a file above the
    // per-file limit, or one that would take the mirror past its limit, is
    // not downloaded; a message says why and no partial file stays.
    void downloadsBounded()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        const auto restore = qScopeGuard([] {
            QSettings settings;
            settings.remove(QStringLiteral("Mirror"));
        });
        auto server = startServer(FtpServerFixture::PyFtpdlib, [](Server &s) {
            writeFile(s.path("/big/large.bin"), QByteArray(4001, 'L'));
            writeFile(s.path("/big/a.bin"), QByteArray(3000, 'a'));
            writeFile(s.path("/big/b.bin"), QByteArray(3000, 'b'));
            writeFile(s.path("/big/c.bin"), QByteArray(1500, 'c'));
            writeFile(s.path("/tree/one.bin"), QByteArray(2500, '1'));
            writeFile(s.path("/tree/two.bin"), QByteArray(2500, '2'));
        });
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        {
            // Without settings the limits are 256 MiB a file and 2 GiB a mirror.
            QSettings settings;
            settings.remove(QStringLiteral("Mirror"));
            RemoteControlFtpFileEngineCache defaults(kKey, 0, 0);
            QCOMPARE(defaults.maxFileBytes(), qint64(256) * 1024 * 1024);
            QCOMPARE(defaults.maxMirrorBytes(), qint64(2) * 1024 * 1024 * 1024);
            settings.setValue(QStringLiteral("Mirror/MaxFileSize"), 4000);
            settings.setValue(QStringLiteral("Mirror/MaxSize"), 5000);
        }
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QCOMPARE(cache.maxFileBytes(), qint64(4000));
        QCOMPARE(cache.maxMirrorBytes(), qint64(5000));
        QVERIFY(connectMirror(cache));

        // One byte over the per-file limit.
        QVERIFY(!cache.fetch("/big/large.bin", false));
        QTRY_VERIFY(messageLogged(QStringLiteral("Download of /big/large.bin from 127.000.000.001 stopped: the file is "
                                             "larger than the limit of")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/big/large.bin")));
        QVERIFY(!cache.isValidated("/big/large.bin"));

        // Within both limits.
        QVERIFY(cache.fetch("/big/a.bin", false));
        QCOMPARE(QFileInfo(cache.localPath("/big/a.bin")).size(), qint64(3000));
        QCOMPARE(cache.mirrorBytes(), qint64(3000));
        // 3000 more would take the mirror to 6000.
        QVERIFY(!cache.fetch("/big/b.bin", false));
        QTRY_VERIFY(messageLogged(QStringLiteral("Download of /big/b.bin from 127.000.000.001 stopped: the control's "
                                             "mirror would grow past its limit of")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/big/b.bin")));
        // What fits still comes.
        QVERIFY(cache.fetch("/big/c.bin", false));
        QCOMPARE(cache.mirrorBytes(), qint64(4500));
        // A tree stops at the file that does not fit.
        QVERIFY(!cache.fetchTree("/tree", {}, false));
        QVERIFY(!QFileInfo::exists(cache.localPath("/tree/one.bin")));
        QVERIFY(!QFileInfo::exists(cache.localPath("/tree/two.bin")));
        QVERIFY(cache.mirrorBytes() <= 5000);
        QCOMPARE(partialFiles(cache.root()), QStringList());

        // The client itself stops a transfer at its byte limit (a file that
        // grew after it was listed), and its connection goes on serving.
        QBlockingFtp ftp(kKey, {}, {}, true);
        QVERIFY(ftp.connectToHost());
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        const FtpResult limited = ftp.get("/big/a.bin", &buffer, -1, 1000);
        QVERIFY(!limited);
        QVERIFY(limited.sizeLimitExceeded);
        QVERIFY(buffer.size() <= 1000);
        QBuffer whole;
        QVERIFY(whole.open(QIODevice::ReadWrite));
        const FtpResult fits = ftp.get("/big/a.bin", &whole, 3000, 3000);
        QVERIFY(fits);
        QVERIFY(!fits.sizeLimitExceeded);
        QCOMPARE(whole.data(), QByteArray(3000, 'a'));
        // A listed size that is wrong does not lift the limit.
        QBuffer understated;
        QVERIFY(understated.open(QIODevice::ReadWrite));
        const FtpResult understatedResult = ftp.get("/big/large.bin", &understated, 100, 2000);
        QVERIFY(!understatedResult);
        QVERIFY(understatedResult.sizeLimitExceeded);
        QVERIFY(understated.size() <= 2000);
    }

    // A download that the listing sized and the server then never answers
    // ends with the inactivity time-out, on time, and leaves no partial copy.
    void serverStopsAnsweringInTree()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        options.stall = QStringLiteral("stall");
        auto server = startServer(
            FtpServerFixture::PyFtpdlib,
            [](Server &s) {
                writeFile(s.path("/apps/a.txt"), "alpha");
                writeFile(s.path("/apps/stall.txt"), "never");
            },
            options);
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        QBlockingFtp::setDefaultTimeout(1500);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QElapsedTimer wall;
        wall.start();
        QVERIFY(!cache.fetchTree("/apps", {}, false));
        const qint64 elapsed = wall.elapsed();
        QBlockingFtp::setDefaultTimeout(20000);
        // Not before the inactivity time-out; a hang instead of the time-out is
        // caught by the test's own time limit, so no upper bound that a busy
        // machine could overrun.
        QVERIFY2(elapsed >= 1500, qPrintable(QString::number(elapsed)));
        // That file's failure: the mirror stays connected and serves the rest.
        QVERIFY(cache.isConnected());
        QVERIFY(cache.fetch("/apps/a.txt", false));
        QVERIFY(!QFileInfo::exists(cache.localPath("/apps/stall.txt")));
        QDirIterator it(cache.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            QVERIFY2(!it.next().endsWith(QLatin1String(".cachedtmp")), qPrintable(it.filePath()));
    }

    // A check of the mirror that stops early, because the control stops
    // answering in the middle of it: the connection fails and says where the
    // check stopped; what the check did not reach is not taken as current,
    // and is fetched again once the control answers.
    void checkStopsWhenServerStopsAnswering()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        const auto fill = [](Server &s) {
            writeFile(s.path("/apps/a.txt"), "alpha");
            writeFile(s.path("/apps/zstall/b.txt"), "before");
        };
        auto server = startServer(FtpServerFixture::PyFtpdlib, fill);
        QVERIFY(server);
        const quint16 port = server->fixture->port();
        QBlockingFtp::setDefaultPort(port);
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/a.txt", false));
        QVERIFY(cache.fetch("/apps/zstall/b.txt", false));
        QVERIFY(cache.disconnectFromHost());

        // The same tree, served by a control that never answers about the
        // second folder: the check lists /apps first, then stalls.
        const QString root = server->root();
        server->fixture->stop();
        FtpServerFixture::Options stalling;
        stalling.stall = QStringLiteral("zstall");
        stalling.port = port;
        FtpServerFixture stalled(FtpServerFixture::PyFtpdlib);
        QVERIFY2(stalled.start(root, stalling), qPrintable(stalled.errorString()));
        QBlockingFtp::setDefaultTimeout(1500);
        const auto restore = qScopeGuard([] { QBlockingFtp::setDefaultTimeout(20000); });
        QVERIFY(!connectMirror(cache));
        QVERIFY(!cache.isConnected());
        QCOMPARE(cache.errorString(),
                 QStringLiteral("The check of the mirrored files stopped at /apps/zstall: Connection timed out"));
        QTRY_VERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: the check of the files mirrored from it "
                                             "stopped at /apps/zstall: Connection timed out")));
        QVERIFY(cache.isValidated("/apps/a.txt"));
        QVERIFY(!cache.isValidated("/apps/zstall/b.txt"));
        stalled.stop();

        // The control answers again, with the file changed meanwhile.
        QVERIFY(writeFile(root + "/apps/zstall/b.txt", "after the stall"));
        FtpServerFixture::Options answering;
        answering.port = port;
        FtpServerFixture again(FtpServerFixture::PyFtpdlib);
        QVERIFY2(again.start(root, answering), qPrintable(again.errorString()));
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/zstall/b.txt", false));
        QCOMPARE(readFile(cache.localPath("/apps/zstall/b.txt")), QByteArray("after the stall"));
    }

    // A copy in the mirror that the mirror has no entry for is probed on its
    // own when the check begins; a probe the control never answers stops the
    // check, and the message names the path once.
    void checkNamesItsPathOnce()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        options.stall = QStringLiteral("lonely");
        auto server = startServer(
            FtpServerFixture::PyFtpdlib, [](Server &s) { writeFile(s.path("/apps/lonely.txt"), "l"); }, options);
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        QBlockingFtp::setDefaultTimeout(1500);
        const auto restore = qScopeGuard([] { QBlockingFtp::setDefaultTimeout(20000); });
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(writeFile(cache.localPath("/apps/lonely.txt"), "left from before"));
        QVERIFY(!connectMirror(cache));
        QCOMPARE(cache.errorString(),
                 QStringLiteral("The check of the mirrored files stopped at /apps/lonely.txt: Connection timed out"));
        QTRY_VERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: the check of the files mirrored from it "
                                                 "stopped at /apps/lonely.txt: Connection timed out")));
        QVERIFY(!messageLogged(QStringLiteral("/apps/lonely.txt: /apps/lonely.txt")));
    }

    // A check that stops at a file it cannot bring (here: one that grew past
    // the mirror's per-file limit) while the control still answers: the
    // connection holds, a message says where the check stopped, and a file
    // the check never reached is fetched again instead of served as it was.
    void checkStopsAtAFile()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        const auto restoreSettings = qScopeGuard([] {
            QSettings settings;
            settings.remove(QStringLiteral("Mirror"));
        });
        {
            QSettings settings;
            settings.setValue(QStringLiteral("Mirror/MaxFileSize"), 4000);
        }
        auto server = startServer(FtpServerFixture::PyFtpdlib, [](Server &s) {
            writeFile(s.path("/apps/a/one.txt"), "one");
            writeFile(s.path("/apps/b/two.txt"), "two");
        });
        QVERIFY(server);
        QBlockingFtp::setDefaultPort(server->fixture->port());
        RemoteControlFtpFileEngineCache cache(kKey, 0, 0);
        QVERIFY(connectMirror(cache));
        QVERIFY(cache.fetch("/apps/a/one.txt", false));
        QVERIFY(cache.fetch("/apps/b/two.txt", false));
        QVERIFY(cache.disconnectFromHost());

        QVERIFY(writeFile(server->path("/apps/a/one.txt"), QByteArray(4500, '1')));
        QVERIFY(writeFile(server->path("/apps/b/two.txt"), "two, changed while away"));
        QVERIFY(connectMirror(cache));
        QTRY_VERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: the check of the files mirrored from it "
                                             "stopped at /apps/a/one.txt")));
        QVERIFY(!cache.isValidated("/apps/a/one.txt"));
        QVERIFY(!cache.isValidated("/apps/b/two.txt"));
        const qint64 gets = QBlockingFtp::operationCounts().gets;
        QVERIFY(cache.fetch("/apps/b/two.txt", false));
        QCOMPARE(QBlockingFtp::operationCounts().gets, gets + 1);
        QCOMPARE(readFile(cache.localPath("/apps/b/two.txt")), QByteArray("two, changed while away"));
        QVERIFY(cache.isValidated("/apps/b/two.txt"));
    }

    // A refresh pass still waiting in the thread pool's queue when the mirror
    // goes is called off: it never runs on the thread that destroys the
    // mirror (no log-in there), and never later on the pool's thread.
    void queuedRefreshNeverRunsInDestructor()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int maxThreads = pool->maxThreadCount();
        const auto restore = qScopeGuard([pool, maxThreads] { pool->setMaxThreadCount(maxThreads); });
        auto cache = std::make_unique<RemoteControlFtpFileEngineCache>(kKey, 0, 0);
        QVERIFY(connectMirror(*cache));

        // Every pool thread busy until released: the pass stays queued.
        QSemaphore release;
        QSemaphore busy;
        pool->setMaxThreadCount(1);
        pool->start([&] {
            busy.release();
            release.acquire();
        });
        QVERIFY(busy.tryAcquire(1, 20000));
        QSignalSpy passes(cache.get(), &RemoteControlFtpFileEngineCache::refreshFinished);
        QVERIFY(cache->startRefresh());
        QVERIFY(!cache->startRefresh()); // one at a time

        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
        cache.reset();
        QCOMPARE(QBlockingFtp::operationCounts().connects, before.connects);
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, before.mainThreadOperations);
        release.release();
        QVERIFY(pool->waitForDone(20000));
        QCOMPARE(QBlockingFtp::operationCounts().connects, before.connects);
        QCOMPARE(passes.count(), 0);
    }

    // A pass that runs when the mirror goes is waited for on its own thread.
    void runningRefreshWaitedFor()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = start(FtpServerFixture::PyFtpdlib);
        QVERIFY(server);
        auto cache = std::make_unique<RemoteControlFtpFileEngineCache>(kKey, 0, 0);
        QVERIFY(connectMirror(*cache));
        QVERIFY(cache->fetchTree("/apps", {}, false));
        QSignalSpy passes(cache.get(), &RemoteControlFtpFileEngineCache::refreshFinished);
        const qint64 connects = QBlockingFtp::operationCounts().connects;
        QVERIFY(cache->startRefresh());
        // Once the pass has logged in on its pool thread.
        QTRY_VERIFY_WITH_TIMEOUT(QBlockingFtp::operationCounts().connects > connects || passes.count() > 0, 20000);
        const qint64 mainBefore = QBlockingFtp::operationCounts().mainThreadOperations;
        cache.reset();
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
    }
};

ZARVEL_TEST_MAIN(tst_RemoteControlFtpFileEngineCache)
#include "tst_remotecontrolftpfileenginecache.moc"
