// Paths of a control served through Qt's file-engine layer from its mirror:
// QFile, QFileInfo, QDir and the QML engine read remote files like local ones.
#include "qblockingftp.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileengine.h"
#include "remotecontrolftpfileenginecache.h"
#include "mirrortestsupport.h"
#include "remotetestsupport.h"
#include "testfiles.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>

using namespace RemoteTest;
using namespace MirrorTest;
using Kind = FtpServerFixture::Kind;

namespace {

const QString kAddress = QStringLiteral("127.000.000.001");
constexpr int kTestWindowWait = 120000;

void fillTree(Server &server)
{
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/main.qml"),
              "import QtQuick 2.0\n"
              "Item {\n"
              "    width: 40; height: 30\n"
              "    property alias siblingText: sibling.text\n"
              "    property alias imageStatus: picture.status\n"
              "    Sibling { id: sibling }\n"
              "    Image { id: picture; source: \"images/dot.png\" }\n"
              "}\n");
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/Sibling.qml"),
              "import QtQuick 2.0\nItem { property string text: \"from the control\" }\n");
    // A 1x1 PNG.
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/images/dot.png"),
              QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="));
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/App.zgui"), "zgui");
    writeFile(server.path("/DSK0A/Zarvel/GUI/Other/Other.zgui"), "zgui");
    writeFile(server.path("/DSK0A/Zarvel/GUIX/not-mine.txt"), "x");
    QDir().mkpath(server.path("/DSK0A/Zarvel/GUI/rw"));
}

// A folder for name filters, on the control and on this machine alike.
void fillFilterFolder(const QString &folder)
{
    for (const char *name : {"main.qml", "mainXqml", "Other.QML", "script.js", "notes.txt"})
        writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x");
    writeFile(folder + QStringLiteral("/images/dot.png"), "p");
    writeFile(folder + QStringLiteral("/sub.qml/inner.qml"), "i");
}

} // namespace

class tst_RemoteFileEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<Server> m_server;
    std::unique_ptr<RemoteControl> m_control;
    // Files of this machine that a control's folder must not hide.
    QTemporaryDir m_local;
    RemoteControlFtpFileEngineHandler *m_handler = nullptr;

    bool setUp(Kind kind)
    {
        m_server = startServer(kind, fillTree, {}, {QStringLiteral("DSK0A/Zarvel/GUI/rw")});
        if (!m_server)
            return false;
        QBlockingFtp::setDefaultPort(m_server->fixture->port());
        m_control = std::make_unique<RemoteControl>(QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("/DSK0A/Zarvel/GUI"));
        m_handler = new RemoteControlFtpFileEngineHandler(m_control.get(), 0, 0);
        m_control->setFileEngineHandler(m_handler);
        m_handler->addRoot(QStringLiteral("/DSK0A/Zarvel/GUI"));
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestFiles::usePrivateHome());
        // The window's bound is tested on its own: elsewhere this thread
        // waits for what it asks, however busy the machine.
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        QVERIFY(m_local.isValid());
        QVERIFY(writeFile(m_local.filePath("data/x/local.txt"), "local"));
        QVERIFY(QFile::link(m_local.filePath("data"), m_local.filePath("link")));
        QVERIFY(QFile::link(m_local.filePath("none"), m_local.filePath("dangling")));
    }
    void cleanup()
    {
        m_control.reset();
        m_handler = nullptr;
        m_server.reset();
    }

    void prefixes()
    {
        RemoteControl control(QStringLiteral("10.0.0.1"), QStringLiteral("/GUI"));
        RemoteControlFtpFileEngineHandler handler(&control, 0, 0);
        QCOMPARE(handler.prefixes(), QStringList({"/010.000.000.001", "file://010.000.000.001",
                                                  "ftp://010.000.000.001"}));
        handler.activate();
        QCOMPARE(handler.prefixes(), QStringList({"", "file://", "/010.000.000.001",
                                                  "file://010.000.000.001", "ftp://010.000.000.001"}));
        handler.addRoot(QStringLiteral("/DSK0A/Zarvel/GUI"));
        QCOMPARE(handler.remotePath("/010.000.000.001/DSK0A/Zarvel/GUI/App/main.qml"),
                 QStringLiteral("/DSK0A/Zarvel/GUI/App/main.qml"));
        QCOMPARE(handler.remotePath("ftp://010.000.000.001/DSK0A/Zarvel/GUI/App/main.qml"),
                 QStringLiteral("/DSK0A/Zarvel/GUI/App/main.qml"));
        QCOMPARE(handler.remotePath("FILE:///dsk0a/zarvel/gui/App"), QStringLiteral("/dsk0a/zarvel/gui/App"));
        // Names compare cleaned, as the engine reads them.
        QCOMPARE(handler.remotePath("/DSK0A//Zarvel/./GUI/App/main.qml"),
                 QStringLiteral("/DSK0A//Zarvel/./GUI/App/main.qml"));
        QCOMPARE(handler.remotePath("/DSK0A/Zarvel/GUI/../GUIX/a"), QString());
        // Only at a folder boundary, and never past the root.
        QCOMPARE(handler.remotePath("/DSK0A/Zarvel/GUIX/a"), QString());
        QCOMPARE(handler.remotePath("/DSK0A/Zarvel/GUI/../../../etc/passwd"), QString());
        QCOMPARE(handler.remotePath("/etc/passwd"), QString());
        // A root of "/" or nothing claims nothing, so the bare prefix cannot
        // capture the machine's own absolute paths.
        handler.addRoot(QStringLiteral("/"));
        handler.addRoot(QString());
        QCOMPARE(handler.remotePath("/etc/passwd"), QString());
        QCOMPARE(handler.remotePath("/usr/lib"), QString());
        handler.removeRoot(QStringLiteral("/"));
        handler.deactivate();
        QCOMPARE(handler.remotePath("/DSK0A/Zarvel/GUI/App"), QString());
        // Disconnected: nothing is claimed.
        QVERIFY(!handler.create("/010.000.000.001/DSK0A/Zarvel/GUI/App/main.qml"));
    }

    // A control-side folder that names a path of this machine is never
    // mounted: an existing file or folder, or anything in or above the
    // folder of the mirrors (which may not exist yet).
    void localRootsRefused_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("refused");
        const QString mirrors = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QTest::newRow("control folder") << "/DSK0A/Zarvel" << false;
        QTest::newRow("machine root") << "/" << true;
        QTest::newRow("machine folder") << "/tmp" << true;
        QTest::newRow("machine file") << "/etc/passwd" << true;
        QTest::newRow("uncleaned machine folder") << "/tmp/../tmp/" << true;
        QTest::newRow("inside the mirrors") << mirrors + "/010.000.000.009/DSK0A" << true;
        QTest::newRow("the mirrors") << mirrors << true;
        QTest::newRow("above the mirrors") << QFileInfo(mirrors).path() << true;
        QTest::newRow("beside the mirrors, missing") << mirrors + "-not-mirrors/DSK0A" << false;
        QTest::newRow("mirrors in other letters") << mirrors.toUpper() + "/010.000.000.009" << true;
        // The handler claims names in any letter case, cleaned: a folder is
        // local when any spelling of it that the handler would claim is.
        const QString local = m_local.path();
        QTest::newRow("folder in other letters") << local + "/DATA/x" << true;
        QTest::newRow("whole path in capitals") << local.toUpper() + "/DATA/X" << true;
        QTest::newRow("file in other letters") << local + "/Data/X/LOCAL.TXT" << true;
        QTest::newRow("climbing to a folder") << local + "/DATA/none/../x" << true;
        QTest::newRow("doubled separators") << local + "//Data//x//" << true;
        QTest::newRow("through a link") << local + "/LINK/x" << true;
        QTest::newRow("dangling link") << local + "/Dangling" << true;
        QTest::newRow("missing beside a folder") << local + "/DATA/y" << false;
        QTest::newRow("missing below a folder") << local + "/DATA/x/GUI" << false;
    }
    void localRootsRefused()
    {
        QFETCH(QString, root);
        QFETCH(bool, refused);
        QCOMPARE(RemoteControlFileEngineHandler::isLocalPath(root), refused);
        RemoteControl control(QStringLiteral("10.0.0.1"), QStringLiteral("/GUI"));
        RemoteControlFtpFileEngineHandler handler(&control, 0, 0);
        QCOMPARE(handler.addRoot(root), !refused);
        QCOMPARE(handler.roots().contains(root), !refused);
        // A refused folder claims nothing; a mounted one claims its names in
        // any spelling.
        handler.activate();
        const QString below = root.endsWith('/') ? root + "local.txt" : root + "/local.txt";
        QCOMPARE(handler.remotePath(below).isNull(), refused);
        QCOMPARE(handler.remotePath(below.toLower()).isNull(), refused);
    }

    // A folder of the control lists the same names through QDir and
    // QDirIterator as the same folder on this machine: QDir's wildcards and
    // its letter-case rule, whatever the mirror does with its own filters.
    void nameFiltersAsLocal_data()
    {
        QTest::addColumn<QStringList>("nameFilters");
        QTest::addColumn<int>("filters");
        const int files = int(QDir::Files);
        const int dirs = int(QDir::Dirs | QDir::NoDotAndDotDot);
        QTest::newRow("wildcard") << QStringList{"*.qml"} << files;
        QTest::newRow("exact name, the dot is no pattern") << QStringList{"main.qml"} << files;
        QTest::newRow("other letter case") << QStringList{"MAIN.QML"} << files;
        QTest::newRow("letter case asked for") << QStringList{"MAIN.QML"} << (files | int(QDir::CaseSensitive));
        QTest::newRow("two filters") << QStringList{"*.qml", "*.js"} << files;
        QTest::newRow("one character") << QStringList{"m?in.*"} << files;
        QTest::newRow("character set") << QStringList{"[a-o]*"} << (files | dirs);
        QTest::newRow("folders by name") << QStringList{"*.qml"} << (files | dirs);
        QTest::newRow("every folder") << QStringList{"*.qml"} << (files | int(QDir::AllDirs | QDir::NoDotAndDotDot));
        QTest::newRow("no filter") << QStringList() << (files | dirs);
        QTest::newRow("star") << QStringList{"*"} << files;
    }
    void nameFiltersAsLocal()
    {
        QFETCH(QStringList, nameFilters);
        QFETCH(int, filters);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QVERIFY(setUp(FtpServerFixture::PyFtpdlib));
        fillFilterFolder(m_server->path("/DSK0A/Zarvel/GUI/Other/Filters"));
        QTemporaryDir here;
        fillFilterFolder(here.filePath("Filters"));
        QVERIFY(connectHandler(*m_handler));

        const QString control = "/" + kAddress + "/DSK0A/Zarvel/GUI/Other/Filters";
        const QString local = here.filePath("Filters");
        const auto which = QDir::Filters(filters);
        const QStringList expected = QDir(local).entryList(nameFilters, which, QDir::Name);
        QVERIFY(!expected.isEmpty() || nameFilters == QStringList{"MAIN.QML"});
        QCOMPARE(QDir(control).entryList(nameFilters, which, QDir::Name), expected);
        QStringList iterated;
        QDirIterator it(control, nameFilters, which);
        while (it.hasNext())
            iterated << QFileInfo(it.next()).fileName();
        iterated.sort();
        QStringList localIterated;
        QDirIterator localIt(local, nameFilters, which);
        while (localIt.hasNext())
            localIterated << QFileInfo(localIt.next()).fileName();
        localIterated.sort();
        QCOMPARE(iterated, localIterated);
    }

    // Another thread (the QML loader) asks for a control's files without
    // pause while the control's handler goes and a new one takes its place,
    // as Remove and an address change do: every answer is whole (the
    // sanitizers of the test build watch for anything used after it went).
    void handlerReplacedWhileAnotherThreadAsks()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QVERIFY(setUp(FtpServerFixture::PyFtpdlib));
        QVERIFY(connectHandler(*m_handler));
        m_handler->activate();
        const QString app = "/" + kAddress + "/DSK0A/Zarvel/GUI/App";
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::atomic<int> wrong{0};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (!stop.load()) {
                QFileInfo(app + "/main.qml").exists();
                QFileInfo(QStringLiteral("/DSK0A/Zarvel/GUI/App/Sibling.qml")).isFile();
                for (const QString &name : QDir(app).entryList(QDir::Files)) {
                    if (!name.endsWith(QLatin1String(".qml")) && name != QLatin1String("App.zgui"))
                        ++wrong;
                }
                QFile file(app + "/Sibling.qml");
                if (file.open(QIODevice::ReadOnly) && !file.readAll().contains("from the control"))
                    ++wrong;
                ++rounds;
            }
        }));
        reader->start();
        for (int cycle = 0; cycle < 60; ++cycle) {
            const int before = rounds.load();
            QTRY_VERIFY_WITH_TIMEOUT(rounds.load() > before, 20000);
            if (cycle % 5 == 4) {
                // Removed: no handler at all for a moment.
                m_control->setFileEngineHandler(nullptr);
                m_handler = nullptr;
                continue;
            }
            auto *handler = new RemoteControlFtpFileEngineHandler(m_control.get(), 0, 0);
            handler->addRoot(QStringLiteral("/DSK0A/Zarvel/GUI"));
            if (cycle % 2 == 0)
                QVERIFY(connectHandler(*handler));
            if (cycle % 3 == 0)
                handler->activate();
            // The old handler goes here, while the reader may be asking it.
            m_control->setFileEngineHandler(handler);
            m_handler = handler;
        }
        stop = true;
        QVERIFY(reader->wait(30000));
        QCOMPARE(wrong.load(), 0);
        QVERIFY(rounds.load() >= 60);
    }

    // On the window's thread a read of a running application's file that
    // the mirror does not hold waits for the control no longer than the
    // window's bound, without running any event and without an FTP operation
    // on this thread, and fails for that read with the control and the file
    // in the log; what the application's start brought into the mirror is
    // read from there without asking the control.
    void readOnWindowThread()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        options.stall = QStringLiteral("stall");
        m_server = startServer(FtpServerFixture::PyFtpdlib, [](Server &s) {
            fillTree(s);
            writeFile(s.path("/DSK0A/Zarvel/GUI/Slow/stall.qml"), "never");
        }, options);
        QVERIFY(m_server);
        QBlockingFtp::setDefaultPort(m_server->fixture->port());
        QBlockingFtp::setDefaultTimeout(20000);
        m_control = std::make_unique<RemoteControl>(QStringLiteral("127.0.0.1"), QStringLiteral("/DSK0A/Zarvel/GUI"));
        m_handler = new RemoteControlFtpFileEngineHandler(m_control.get(), 0, 0);
        m_control->setFileEngineHandler(m_handler);
        m_handler->addRoot(QStringLiteral("/DSK0A/Zarvel/GUI"));
        QVERIFY(connectHandler(*m_handler));
        // What an application's start does, on its worker.
        bool filled = false;
        std::unique_ptr<QThread> start(QThread::create([&] {
            filled = m_handler->cache()->fetchTree(QStringLiteral("/DSK0A/Zarvel/GUI/App"),
                                                   {QStringLiteral("^(?!(.*\\.ftptmp$)|(.*\\.log$)).*$")}, true);
        }));
        start->start();
        QVERIFY(start->wait(30000));
        QVERIFY(filled);
        m_handler->activate();

        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
        for (const QString &name : {QStringLiteral("/DSK0A/Zarvel/GUI/App/main.qml"),
                                    QStringLiteral("/") + kAddress + QStringLiteral("/DSK0A/Zarvel/GUI/App/Sibling.qml"),
                                    QStringLiteral("/DSK0A/Zarvel/GUI/App/images/dot.png")}) {
            QFile file(name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(!file.readAll().isEmpty());
        }
        QCOMPARE(QBlockingFtp::operationCounts().total(), before.total());

        // A file the control never sends.
        static QStringList logged;
        logged.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (QLatin1String(context.category) == QLatin1String("ostrand.remote.cache"))
                logged << text;
            previous(type, context, text);
        });
        const auto uninstall = qScopeGuard([] { qInstallMessageHandler(previous); });
        bool eventRan = false;
        QMetaObject::invokeMethod(this, [&eventRan] { eventRan = true; }, Qt::QueuedConnection);
        const qint64 mainBefore = QBlockingFtp::operationCounts().mainThreadOperations;
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
        const auto restoreWait = qScopeGuard([] { RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait); });
        QFile slow(QStringLiteral("/DSK0A/Zarvel/GUI/Slow/stall.qml"));
        QVERIFY(!slow.open(QIODevice::ReadOnly));
        QVERIFY(!eventRan);
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
        const bool named = std::any_of(logged.cbegin(), logged.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Control 127.000.000.001: /DSK0A/Zarvel/GUI/Slow/stall.qml is not in "
                                                  "the mirror yet"));
        });
        QVERIFY2(named, qPrintable(logged.join(QLatin1Char('\n'))));
        QTRY_VERIFY(eventRan);
        // The other files still come while that one's transfer hangs.
        QFile other(QStringLiteral("/DSK0A/Zarvel/GUI/Other/Other.zgui"));
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("zgui"));
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
    }

    void serveFiles_data() { addServerRows(); }
    void serveFiles()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        QVERIFY(setUp(kind));
        const QString app = "/" + kAddress + "/DSK0A/Zarvel/GUI/App";
        QVERIFY(!QFileInfo::exists(app + "/main.qml")); // not connected yet
        QVERIFY(connectHandler(*m_handler));

        QFile file(app + "/main.qml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("import QtQuick 2.0"));
        file.close();

        // Served again from the mirror: no network round trip.
        const qint64 before = QBlockingFtp::operationCounts().total();
        QFile again(app + "/main.qml");
        QVERIFY(again.open(QIODevice::ReadOnly));
        QVERIFY(again.readAll().contains("Sibling"));
        QCOMPARE(QFileInfo(app + "/main.qml").size(), again.size());
        again.close();
        QCOMPARE(QBlockingFtp::operationCounts().total(), before);

        const QFileInfo info(app + "/main.qml");
        QVERIFY(info.exists());
        QVERIFY(info.isFile());
        QVERIFY(info.isReadable());
        QVERIFY(!info.isWritable());
        QVERIFY(info.lastModified().isValid());
        QCOMPARE(info.canonicalFilePath(),
                 m_handler->cache()->localPath("/DSK0A/Zarvel/GUI/App/main.qml"));
        QVERIFY(QFileInfo(app).isDir());
        QVERIFY(QFileInfo(app + "/images").isDir());
        QVERIFY(!QFileInfo::exists(app + "/none.qml"));
        QVERIFY(QFile::exists("ftp://" + kAddress + "/DSK0A/Zarvel/GUI/App/App.zgui"));

        QStringList dirs = QDir("/" + kAddress + "/DSK0A/Zarvel/GUI").entryList(QDir::Dirs, QDir::Name);
        QCOMPARE(dirs, QStringList({"App", "Other", "rw"}));
        QStringList viaIterator;
        QDirIterator it(app, QDir::Files);
        while (it.hasNext())
            viaIterator << QFileInfo(it.next()).fileName();
        viaIterator.sort();
        QCOMPARE(viaIterator, QStringList({"App.zgui", "Sibling.qml", "main.qml"}));

        // Changes of the tree through the engine are refused.
        QVERIFY(!QFile::remove(app + "/App.zgui"));
        QVERIFY(!QFile::rename(app + "/App.zgui", app + "/B.zgui"));
        QVERIFY(!QDir(app).mkdir("new"));

        // Bare control paths only while an application runs.
        QVERIFY(!QFile::exists("/DSK0A/Zarvel/GUI/App/main.qml"));
        m_handler->activate();
        QVERIFY(QFile::exists("/DSK0A/Zarvel/GUI/App/main.qml"));
        QVERIFY(QFile::exists("file:///DSK0A/Zarvel/GUI/App/main.qml"));
        QVERIFY(!QFile::exists("/DSK0A/Zarvel/GUIX/not-mine.txt"));
        m_handler->deactivate();
        QVERIFY(!QFile::exists("/DSK0A/Zarvel/GUI/App/main.qml"));

        // A new file written through the engine reaches the control.
        QFile created(app.left(app.lastIndexOf('/')) + "/rw/new.ini");
        QVERIFY(created.open(QIODevice::WriteOnly));
        QCOMPARE(created.write("[a]\nb=2\n"), qint64(8));
        created.close();
        QCOMPARE(readFile(m_server->path("/DSK0A/Zarvel/GUI/rw/new.ini")), QByteArray("[a]\nb=2\n"));
    }

    void qmlLoads_data() { addServerRows(); }
    void qmlLoads()
    {
        QFETCH(Kind, kind);
        REMOTE_SKIP_UNLESS(kind);
        QVERIFY(setUp(kind));
        QVERIFY(connectHandler(*m_handler));
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile("/" + kAddress + "/DSK0A/Zarvel/GUI/App/main.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 20000);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY(root);
        QCOMPARE(root->property("siblingText").toString(), QStringLiteral("from the control"));
        QTRY_COMPARE_WITH_TIMEOUT(root->property("imageStatus").toInt(), 1 /* Image.Ready */, 20000);
    }

    // A picture outside the application's folder, loaded synchronously by a
    // QML Image on the window's thread from a control that sends it slowly
    // or never: the load fails after the window's bound, a QML timer on the
    // window's thread keeps firing while the transfer goes on, and once the
    // file is in the mirror a reload shows it. Other files come meanwhile,
    // and the control stays connected.
    void synchronousImageNeverHoldsTheWindow_data()
    {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("dripping") << false;
        QTest::newRow("stalled") << true;
    }
    void synchronousImageNeverHoldsTheWindow()
    {
        QFETCH(bool, stalls);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        if (stalls)
            options.stall = QStringLiteral("slow.png");
        else
            options.rate = 10240;
        m_server = startServer(FtpServerFixture::PyFtpdlib, [](Server &s) {
            fillTree(s);
            // A PNG the decoder reads whole, padded to take a few seconds.
            writeFile(s.path("/DSK0A/Data/img/slow.png"),
                      QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==")
                          + QByteArray(40000, '\0'));
        }, options);
        QVERIFY(m_server);
        QBlockingFtp::setDefaultPort(m_server->fixture->port());
        QBlockingFtp::setDefaultTimeout(3000);
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
        const auto restore = qScopeGuard([] {
            QBlockingFtp::setDefaultTimeout(20000);
            RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        });
        m_control = std::make_unique<RemoteControl>(QStringLiteral("127.0.0.1"), QStringLiteral("/DSK0A/Zarvel/GUI"));
        m_handler = new RemoteControlFtpFileEngineHandler(m_control.get(), 0, 0);
        m_control->setFileEngineHandler(m_handler);
        m_handler->addRoot(QStringLiteral("/DSK0A"));
        QVERIFY(connectHandler(*m_handler));
        m_handler->activate();
        QSignalSpy connection(m_handler, &RemoteControlFileEngineHandler::connectionStateChanged);
        const QString local = m_handler->cache()->localPath(QStringLiteral("/DSK0A/Data/img/slow.png"));
        const qint64 mainBefore = QBlockingFtp::operationCounts().mainThreadOperations;

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.0\n"
                          "Item {\n"
                          "    property int ticks: 0\n"
                          "    property alias picture: picture\n"
                          "    Timer { interval: 1; repeat: true; running: true; onTriggered: ticks++ }\n"
                          "    Image { id: picture; cache: false }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject *picture = root->property("picture").value<QObject *>();
        QVERIFY(picture);
        const QUrl source(QStringLiteral("file:///") + kAddress + QStringLiteral("/DSK0A/Data/img/slow.png"));
        QVERIFY(!picture->property("asynchronous").toBool());
        picture->setProperty("source", source);
        // Status 3 is Image.Error: the window did not wait for the file.
        QCOMPARE(picture->property("status").toInt(), 3);
        QVERIFY(messageLogged(QStringLiteral("Control 127.000.000.001: /DSK0A/Data/img/slow.png is not in the "
                                             "mirror yet")));
        const int ticks = root->property("ticks").toInt();
        QTRY_VERIFY(root->property("ticks").toInt() > ticks + 20);
        // Meanwhile the application's other files are served.
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(kTestWindowWait);
        QFile other(QStringLiteral("/DSK0A/Zarvel/GUI/App/Sibling.qml"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        RemoteControlFtpFileEngineCache::setWindowWaitLimit(1000);
        if (stalls) {
            QTRY_VERIFY_WITH_TIMEOUT(messageLogged(QStringLiteral(
                                         "Control 127.000.000.001: /DSK0A/Data/img/slow.png: Connection timed out")),
                                     30000);
            QVERIFY(!QFileInfo::exists(local));
        } else {
            QVERIFY(!QFileInfo::exists(local));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local), 60000);
            // A reload finds the picture in the mirror.
            picture->setProperty("source", QUrl());
            picture->setProperty("source", source);
            QTRY_COMPARE(picture->property("status").toInt(), 1 /* Image.Ready */);
        }
        QVERIFY(m_handler->isConnected());
        QCOMPARE(connection.count(), 0);
        QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, mainBefore);
    }

    // A thread reads a control's files through the file engine, as the QML
    // engine's type loader does, while the GUI thread disconnects and
    // connects the control again and again: every read succeeds or fails as
    // a whole, none touches an FTP client that has gone (the sanitizers of the
    // test build watch), and the thread's client goes with the thread.
    void readWhileDisconnecting()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QVERIFY(setUp(FtpServerFixture::PyFtpdlib));
        QVERIFY(connectHandler(*m_handler));
        const QString app = "/" + kAddress + "/DSK0A/Zarvel/GUI/App";
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::atomic<int> served{0};
        std::atomic<int> wrong{0};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            for (int n = 0; !stop.load(); ++n) {
                // The listing and the probe of a new name reach the control
                // every time. A listing cut short by the disconnect holds
                // fewer names, never others.
                const QStringList expected{QStringLiteral("App.zgui"), QStringLiteral("Sibling.qml"),
                                           QStringLiteral("main.qml")};
                for (const QString &name : QDir(app).entryList(QDir::Files, QDir::Name)) {
                    if (!expected.contains(name))
                        ++wrong;
                }
                if (QFileInfo::exists(app + QStringLiteral("/none-%1.qml").arg(n)))
                    ++wrong;
                QFile file(app + "/Sibling.qml");
                if (file.open(QIODevice::ReadOnly)) {
                    if (file.readAll().contains("from the control"))
                        ++served;
                    else
                        ++wrong;
                }
                ++rounds;
            }
        }));
        reader->start();
        for (int cycle = 0; cycle < 40; ++cycle) {
            const int before = rounds.load();
            QTRY_VERIFY_WITH_TIMEOUT(rounds.load() > before, 20000);
            QVERIFY(m_handler->disconnectFromHost());
            QVERIFY(connectHandler(*m_handler));
        }
        const int before = served.load();
        QTRY_VERIFY_WITH_TIMEOUT(served.load() > before, 20000);
        stop = true;
        QVERIFY(reader->wait(30000));
        QCOMPARE(wrong.load(), 0);
        // The reader's clients went with its thread, on it; the session's
        // own connection stays.
        QTRY_COMPARE(m_handler->cache()->threadClientCount(), 1);
        QVERIFY(m_handler->disconnectFromHost());
        QCOMPARE(m_handler->cache()->threadClientCount(), 0);
    }

    // The QML engine loads a remote application on its loader thread while
    // the GUI thread disconnects the control: the load ends (with an error or
    // not), and once connected again the application loads.
    void qmlLoadWhileDisconnecting()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QVERIFY(setUp(FtpServerFixture::PyFtpdlib));
        const QUrl url = QUrl::fromLocalFile("/" + kAddress + "/DSK0A/Zarvel/GUI/App/main.qml");
        for (int cycle = 0; cycle < 15; ++cycle) {
            // An empty mirror: the loader has to fetch every file.
            QVERIFY(m_handler->cache()->clear());
            QVERIFY(connectHandler(*m_handler));
            QQmlEngine engine;
            QQmlComponent component(&engine);
            const qint64 before = QBlockingFtp::operationCounts().total();
            component.loadUrl(url, QQmlComponent::Asynchronous);
            // Every other time the loader first reaches the control.
            if (cycle % 2) {
                QTRY_VERIFY_WITH_TIMEOUT(QBlockingFtp::operationCounts().total() > before
                                             || !component.isLoading(),
                                         20000);
            }
            QVERIFY(m_handler->disconnectFromHost());
            QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 20000);
        }
        QVERIFY(connectHandler(*m_handler));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.loadUrl(url, QQmlComponent::Asynchronous);
        QTRY_VERIFY_WITH_TIMEOUT(!component.isLoading(), 20000);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }
};

ZARVEL_TEST_MAIN(tst_RemoteFileEngine)
#include "tst_remotefileengine.moc"
