// Controls reached through their KM service, against simulated services and
// a real FTP server on the controls' fixed ports in a private network
// namespace.
#include "kmsimulator.h"
#include "hosttranslation.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "remotecontrolkmservice.h"
#include "connectjob.h"
#include "mirrortestsupport.h"
#include "remotetestsupport.h"
#include "simulatorapplication.h"
#include "nestedloopwatcher.h"

Q_DECLARE_METATYPE(KmSimulator::Fault)

#include <QAbstractEventDispatcher>
#include <QtCore/private/qabstractfileengine_p.h>

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <functional>

using namespace RemoteTest;

namespace {

// Calls a function with every event the object receives.
class EventRecorder : public QObject
{
public:
    EventRecorder(QObject *watched, std::function<void(QEvent *)> record)
        : m_record(std::move(record))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_record(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_record;
};

const QString kAddress = QStringLiteral("10.77.0.1");
const QString kNormal = QStringLiteral("010.077.000.001");

void fillControl(Server &server)
{
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/App.zgui"), "zgui");
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/main.qml"), "import QtQuick 2.0\nItem {}\n");
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/trace.log"), "not fetched");
    writeFile(server.path("/DSK0A/Zarvel/GUI/Beta/Beta.zgui"), "zgui");
    writeFile(server.path("/DSK0A/App/ae_eventlog.csv"), "1;2;3\n");
}

// The control of fillControl, with a file of the application App that comes
// slowly (a 1 MiB file at 16 KiB/s: more than a minute).
void fillSlowControl(Server &server)
{
    fillControl(server);
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/big.bin"), QByteArray(1024 * 1024, 'b'));
}

// The control of fillControl without the control-application folder, and so
// without an event log.
void fillControlWithoutEventLog(Server &server)
{
    fillControl(server);
    QFile::remove(server.path("/DSK0A/App/ae_eventlog.csv"));
    QDir(server.path("/DSK0A/App")).removeRecursively();
}

FtpServerFixture::Options controlOptions()
{
    FtpServerFixture::Options options;
    options.address = kAddress;
    options.port = 21;
    options.user = QStringLiteral("user");
    options.password = QStringLiteral("pw");
    return options;
}

} // namespace

class tst_RemoteControlKMService : public QObject
{
    Q_OBJECT

    std::unique_ptr<KmSimulator> m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        RemoteTest::requireNetworkNamespace();
        QStandardPaths::setTestModeEnabled(true);
        SimulatorApplication::registerTypes();
        MessageLog::instance();
        // The plural forms of the texts the controls log ("Loaded 2 applications").
        QVERIFY(HostTranslation::installEnglishBase());
    }

    void init()
    {
        m_sim = std::make_unique<KmSimulator>();
        QVERIFY(m_sim->listen(kAddress, 667));
    }
    void cleanup() { m_sim.reset(); }

    void mountDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mount");
        QTest::newRow("control app") << "/DATA/App" << "/DATA";
        QTest::newRow("gui") << "/DSK0A/Zarvel/GUI" << "/DSK0A/Zarvel";
        QTest::newRow("top level") << "/GUI" << "/GUI";
        QTest::newRow("trailing") << "/DATA/App/" << "/DATA";
        QTest::newRow("empty") << "" << "";
    }
    void mountDirectory()
    {
        QFETCH(QString, path);
        QFETCH(QString, mount);
        QCOMPARE(RemoteControlKMService::mountDirectory(path), mount);
    }

    void checkOnAddress()
    {
        RemoteControlKMService control(kAddress);
        QCOMPARE(control.ip(), kNormal);
        QTRY_COMPARE(control.name(), QStringLiteral("ctrl1"));
        // The closing Terminate follows the answer: the service reads it a
        // moment later.
        QTRY_COMPARE(m_sim->requests(), QList<int>({35, 18}));
        QCOMPARE(control.replyFlags() & 1, 1);
    }

    void login()
    {
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QVERIFY(loginAndWait(&control));
        QCOMPARE(control.remoteAppPath(), QStringLiteral("/DSK0A/Zarvel/GUI"));
        QCOMPARE(control.remoteTBXAppPath(), QStringLiteral("/DSK0A/App"));
        QCOMPARE(control.mountedAppDir(), QStringLiteral("/DSK0A/Zarvel"));
        QCOMPARE(control.mountedTBXDir(), QStringLiteral("/DSK0A"));
        QStringList roots = control.fileEngineHandler()->roots();
        roots.sort();
        QCOMPARE(roots, QStringList({"/DSK0A", "/DSK0A/Zarvel"}));
        QTRY_VERIFY(m_sim->requests().mid(m_sim->requests().size() - 3) == QList<int>({3, 1000, 18}));
    }

    void loginFaults_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<KmSimulator::Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("gui dir error") << 1000 << KmSimulator::ErrorCode << "";
        QTest::newRow("app dir error") << 3 << KmSimulator::ErrorCode << "";
        QTest::newRow("gui dir short") << 1000 << KmSimulator::ShortReply << "Malformed reply to KM request 1000";
        QTest::newRow("app dir garbage") << 3 << KmSimulator::Garbage << "Malformed reply";
        QTest::newRow("closed") << 3 << KmSimulator::CloseConnection << "";
        QTest::newRow("withheld") << 1000 << KmSimulator::WithholdReply << "No reply from the KM service";
    }
    void loginFaults()
    {
        QFETCH(int, command);
        QFETCH(KmSimulator::Fault, fault);
        QFETCH(QString, message);
        m_sim->setFault(command, fault);
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QVERIFY(!loginAndWait(&control));
        if (!message.isEmpty())
            QVERIFY(messageLogged(message));
        // A failed login never counts as a known folder.
        const QFuture<bool> fileSystem = control.connectFileSystem({}, {}, std::make_shared<WorkStopper>());
        QVERIFY(!fileSystem.result() || !control.remoteAppPath().isEmpty());
    }

    void splitRepliesStillLogIn()
    {
        m_sim->setFault(3, KmSimulator::SplitReply);
        m_sim->setFault(1000, KmSimulator::SplitReply);
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QVERIFY(loginAndWait(&control));
        QCOMPARE(control.remoteAppPath(), QStringLiteral("/DSK0A/Zarvel/GUI"));
    }

    // With no service the login ends on the connection's error, while its
    // guard still runs: first the connection's error, then loginFinished(false),
    // and the guard the login started never fires.
    void noService()
    {
        m_sim.reset();
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QSignalSpy finished(&control, &RemoteControl::loginFinished);
        QSignalSpy errors(control.kmConnection(), &KMServiceConnection::error);
        QTRY_VERIFY(!errors.isEmpty()); // the name check of the new control

        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        const auto timerIds = [dispatcher, &control] {
            QList<int> ids;
            for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(&control))
                ids << timer.timerId;
            return ids;
        };
        const QList<int> before = timerIds();
        QStringList order;
        connect(control.kmConnection(), &KMServiceConnection::error, this, [&order] { order << QStringLiteral("error"); });
        connect(&control, &RemoteControl::loginFinished, this, [&order](bool ok) {
            order << (ok ? QStringLiteral("logged in") : QStringLiteral("login failed"));
        });
        control.login(QString(), QString());
        // The guard: the one timer the login started.
        QList<int> started = timerIds();
        for (int id : before)
            started.removeOne(id);
        QCOMPARE(started.size(), 1);
        const int guard = started.first();
        EventRecorder guardFired(&control, [guard, &order](QEvent *event) {
            if (event->type() == QEvent::Timer && static_cast<QTimerEvent *>(event)->timerId() == guard)
                order << QStringLiteral("guard");
        });

        QVERIFY(finished.wait(30000)); // against a hang only
        QVERIFY2(order.size() >= 2 && order.first() == QStringLiteral("error")
                     && order.last() == QStringLiteral("login failed") && !order.contains(QStringLiteral("guard")),
                 qPrintable(order.join(QStringLiteral(", "))));
        QCOMPARE(finished.count(), 1);
        // It ended the guard with the login.
        QVERIFY(!timerIds().contains(guard));
        RemoteControlKMService empty;
        QVERIFY(!loginAndWait(&empty));
    }

    void addressChange()
    {
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QTRY_COMPARE(control.name(), QStringLiteral("ctrl1"));
        KMServiceConnection *first = control.kmConnection();
        auto *firstHandler = control.fileEngineHandler();
        Q_UNUSED(firstHandler);
        KmSimulator other;
        other.name = QStringLiteral("ctrl2");
        QVERIFY(other.listen(QStringLiteral("10.77.0.2"), 667));
        control.setIp(QStringLiteral("10.77.0.2"));
        QVERIFY(control.kmConnection() != first);
        QCOMPARE(control.replyFlags() & 1, 0);
        QTRY_COMPARE(control.name(), QStringLiteral("ctrl2"));
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control.fileEngineHandler());
        QVERIFY(handler);
        QCOMPARE(handler->cache()->key(), QStringLiteral("010.077.000.002"));
    }

    void settingsDefaults()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
        settings.setValue("Control/Type", RecordTypes::typeId("RemoteControlKMServiceNonCyberSecure"));
        settings.setValue("Control/IP", kNormal);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(&settings));
        auto *km = qobject_cast<RemoteControlKMServiceNonCyberSecure *>(control.get());
        QVERIFY(km);
        QCOMPARE(km->keepAliveTimeout(), 60000);
        QCOMPARE(km->validateTimeout(), 20000);
        km->serialize(&settings);
        QCOMPARE(settings.value("Control/KeepAliveTimeout").toInt(), 60000);
        QCOMPARE(settings.value("Control/ValidateTimeout").toInt(), 20000);
        QVERIFY(!settings.contains("Control/ID"));
    }

    void connectAndStart()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        FtpServerFixture::Options options;
        options.address = kAddress;
        options.port = 21;
        options.user = QStringLiteral("user");
        options.password = QStringLiteral("pw");
        auto server = startServer(FtpServerFixture::PyFtpdlib, fillControl, options);
        QVERIFY(server);
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QSignalSpy connected(&control, &RemoteControl::connectedChanged);
        QVERIFY(connectAndWait(&control, QStringLiteral("user"), QStringLiteral("pw")));
        QVERIFY(control.isConnected());
        QCOMPARE(connected.count(), 1);
        QVERIFY(messageLogged(QStringLiteral("Loaded 2 applications")));
        QCOMPARE(control.applicationCount(), 2);
        RemoteApplication *app = control.application(QStringLiteral("App"));
        QVERIFY(app);
        QCOMPARE(app->filePath(), "/" + kNormal + "/DSK0A/Zarvel/GUI/App/App.zgui");
        QCOMPARE(control.extraFiles(), QStringList({"/DSK0A/App/ae_eventlog.csv"}));
        QVERIFY(!control.connect()); // already connected

        QVERIFY(RemoteTest::startAndWait(app));
        QVERIFY(messageLogged(QStringLiteral("Downloading application definition")));
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control.fileEngineHandler());
        QVERIFY(handler->isActive());
        const auto cache = handler->cache();
        QVERIFY(QFile::exists(cache->localPath("/DSK0A/Zarvel/GUI/App/main.qml")));
        QVERIFY(!QFile::exists(cache->localPath("/DSK0A/Zarvel/GUI/App/trace.log")));
        QCOMPARE(readFile(cache->localPath("/DSK0A/App/ae_eventlog.csv")), QByteArray("1;2;3\n"));
        // While it runs, bare control paths resolve too.
        QVERIFY(QFile::exists("/DSK0A/Zarvel/GUI/App/main.qml"));
        QVERIFY(app->stop());
        QVERIFY(!handler->isActive());

        QVERIFY(control.disconnect());
        QVERIFY(!control.isConnected());
        QCOMPARE(connected.count(), 2);
    }

    // The start as the window runs it: a job whose files come on a worker.
    // Meanwhile the control is busy and refuses a second start and a new
    // listing; the job ends once, after returning, with the files in place
    // and served. The switchover's activation brings only the event log.
    void startJob()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = startServer(FtpServerFixture::PyFtpdlib, fillControl, controlOptions());
        QVERIFY(server);
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QVERIFY(connectAndWait(&control, QStringLiteral("user"), QStringLiteral("pw")));
        RemoteApplication *app = control.application(QStringLiteral("App"));
        QVERIFY(app);
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control.fileEngineHandler());
        const auto cache = handler->cache();
        QSignalSpy finished(&control, &RemoteControl::applicationStartFinished);
        QSignalSpy starting(&control, &RemoteControl::startingChanged);

        QVERIFY(!control.beginApplicationStart(nullptr));
        QVERIFY(control.beginApplicationStart(app));
        QVERIFY(control.isStarting());
        QVERIFY(control.isBusy());
        QCOMPARE(control.startingApplication(), app);
        QVERIFY(!control.beginApplicationStart(app));
        QVERIFY(!control.refreshApplications());
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).value<RemoteApplication *>(), app);
        QVERIFY(finished.first().at(1).toBool());
        QCOMPARE(finished.first().at(2).toString(), QString());
        QCOMPARE(starting.count(), 2);
        QVERIFY(!control.isBusy());
        QVERIFY(handler->isActive());
        QVERIFY(QFile::exists(cache->localPath("/DSK0A/Zarvel/GUI/App/main.qml")));
        QVERIFY(!QFile::exists(cache->localPath("/DSK0A/Zarvel/GUI/App/trace.log")));
        QCOMPARE(readFile(cache->localPath("/DSK0A/App/ae_eventlog.csv")), QByteArray("1;2;3\n"));
        control.stopApplication(app);
        QVERIFY(!handler->isActive());

        // The event log changed on the control: activation brings it anew.
        writeFile(server->path("/DSK0A/App/ae_eventlog.csv"), "1;2;3\n4;5;6\n");
        QVERIFY(control.beginApplicationActivation(app));
        QVERIFY(finished.wait(30000));
        QVERIFY(finished.last().at(1).toBool());
        QVERIFY(handler->isActive());
        QCOMPARE(readFile(cache->localPath("/DSK0A/App/ae_eventlog.csv")), QByteArray("1;2;3\n4;5;6\n"));
        control.stopApplication(app);

        // Not connected: no job.
        QVERIFY(control.disconnect());
        QVERIFY(!control.beginApplicationStart(app));
        QVERIFY(!control.isBusy());
    }

    void startJobStopped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("disconnect") << QStringLiteral("disconnect");
        QTest::newRow("removal") << QStringLiteral("removal");
        QTest::newRow("destruction") << QStringLiteral("destruction");
    }

    // A start whose files come slowly is stopped at once: by a cancel, a
    // disconnect, the control's removal (it goes only once its job has
    // returned) or its destruction (which waits for the stopped worker). The
    // slow file is never sent whole: the job ended before it could be.
    void startJobStopped()
    {
        QFETCH(QString, how);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QTemporaryDir transfers;
        QVERIFY(transfers.isValid());
        FtpServerFixture::Options options = controlOptions();
        options.rate = 16 * 1024;
        options.transferLog = transfers.filePath("sent.log");
        auto server = startServer(FtpServerFixture::PyFtpdlib, fillSlowControl, options);
        QVERIFY(server);
        auto owner = std::make_unique<RemoteControlKMServiceNonCyberSecure>(kAddress);
        RemoteControlKMServiceNonCyberSecure *const control = owner.get();
        QPointer<RemoteControl> guard(control);
        QVERIFY(connectAndWait(control, QStringLiteral("user"), QStringLiteral("pw")));
        RemoteApplication *app = control->application(QStringLiteral("App"));
        QVERIFY(app);
        QSignalSpy finished(control, &RemoteControl::applicationStartFinished);
        QVERIFY(control->beginApplicationStart(app));
        QTRY_VERIFY_WITH_TIMEOUT(MessageLog::instance()->progressMessage().contains(QStringLiteral(" of 1024.00 KB")),
                                 30000);
        const auto bigFileSent = [&options] { return readFile(options.transferLog).contains("big.bin"); };

        if (how == QLatin1String("destruction")) {
            owner.reset();
            QVERIFY(!bigFileSent());
            QCOMPARE(finished.count(), 0);
            return;
        }
        if (how == QLatin1String("cancel"))
            control->cancelApplicationStart();
        else if (how == QLatin1String("disconnect"))
            QVERIFY(control->disconnect());
        else
            owner.release()->deleteWhenIdle();
        // Nothing goes before the worker has returned.
        QVERIFY(guard);
        QVERIFY(control->isStarting());
        QVERIFY(finished.wait(30000));
        QVERIFY(!bigFileSent());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().at(1).toBool());
        QCOMPARE(finished.first().at(2).toString(), QStringLiteral("the start was stopped"));
        QVERIFY(messageLogged(QStringLiteral("Starting \"App\" on 010.077.000.001 cancelled")));
        if (how == QLatin1String("removal")) {
            QTRY_VERIFY(!guard);
            return;
        }
        QVERIFY(!control->isBusy());
        QCOMPARE(control->isConnected(), how == QLatin1String("cancel"));
        QVERIFY(!qobject_cast<RemoteControlFtpFileEngineHandler *>(control->fileEngineHandler())->isActive());
    }

    void startWithoutEventLog_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("note");
        QTest::newRow("no folder") << QStringLiteral("folder")
                                   << QStringLiteral("010.077.000.001 has no folder /DSK0A/App: its event log is empty");
        QTest::newRow("no file") << QStringLiteral("file")
                                 << QStringLiteral("010.077.000.001 has no file /DSK0A/App/ae_eventlog.csv: its event "
                                                   "log is empty");
        QTest::newRow("a folder in place of the file")
            << QStringLiteral("folder in place")
            << QStringLiteral("010.077.000.001 has a folder in place of the file /DSK0A/App/ae_eventlog.csv: its "
                              "event log is empty");
    }

    // A control without its event log (no control-application folder, no
    // file, a folder where the file should be): its applications start all
    // the same, with an empty event log, and the message log says why.
    void startWithoutEventLog()
    {
        QFETCH(QString, missing);
        QFETCH(QString, note);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto server = startServer(
            FtpServerFixture::PyFtpdlib,
            [missing](Server &s) {
                if (missing == QLatin1String("folder")) {
                    fillControlWithoutEventLog(s);
                    return;
                }
                fillControl(s);
                QFile::remove(s.path("/DSK0A/App/ae_eventlog.csv"));
                if (missing == QLatin1String("folder in place"))
                    QDir().mkpath(s.path("/DSK0A/App/ae_eventlog.csv/old"));
            },
            controlOptions());
        QVERIFY(server);
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        QVERIFY(connectAndWait(&control, QStringLiteral("user"), QStringLiteral("pw")));
        RemoteApplication *app = control.application(QStringLiteral("App"));
        QVERIFY(app);
        QVERIFY(RemoteTest::startAndWait(app));
        QVERIFY2(messageLogged(note), qPrintable(note));
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control.fileEngineHandler());
        QVERIFY(handler->isActive());
        QVERIFY(!QFileInfo(handler->cache()->localPath("/DSK0A/App/ae_eventlog.csv")).isFile());
        QVERIFY(app->stop());
    }

    // A KM reply that names a folder of this computer (any existing folder,
    // the host's own mirrors among them) as the control's application folder
    // never hides that folder's files: the folder is refused with a message,
    // the file-engine layer claims nothing under it, and a file there reads
    // its own content, also while the control's FTP server serves the same
    // path with other content.
    void localFolderNeverShadowed_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::newRow("local folder") << false;
        QTest::newRow("mirror folder") << true;
    }
    void localFolderNeverShadowed()
    {
        QFETCH(bool, mirror);
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        RemoteControlKMServiceNonCyberSecure control(kAddress);
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control.fileEngineHandler());
        QVERIFY(handler);
        // The mirror folder of another control, beside this control's own.
        const QString base = mirror ? QFileInfo(handler->cache()->root()).path() + QStringLiteral("/010.077.000.009")
                                    : temporary.path();
        const QString file = base + QStringLiteral("/GUI/App/main.qml");
        QVERIFY(writeFile(file, "local content"));
        m_sim->guiAppDir = base + QStringLiteral("/GUI");
        m_sim->controlAppDir = base + QStringLiteral("/App");
        FtpServerFixture::Options options;
        options.address = kAddress;
        options.port = 21;
        options.user = QStringLiteral("user");
        options.password = QStringLiteral("pw");
        auto server = startServer(
            FtpServerFixture::PyFtpdlib,
            [&](Server &s) {
                writeFile(s.path(file), "control content");
                writeFile(s.path(base + QStringLiteral("/App/ae_eventlog.csv")), "1;2;3\n");
            },
            options);
        QVERIFY(server);

        QVERIFY(!connectAndWait(&control, QStringLiteral("user"), QStringLiteral("pw")));
        QVERIFY(messageLogged(QStringLiteral("names %1 as an application folder").arg(base)));
        QVERIFY(messageLogged(QStringLiteral("Unable to access applications")));
        QVERIFY(!handler->roots().contains(base));
        QCOMPARE(control.applicationCount(), 0);

        // Even with the mirror connected and the bare prefix claimed, as
        // while an application runs, the local file is the machine's own.
        QVERIFY(MirrorTest::connectHandler(*handler, QStringLiteral("user"), QStringLiteral("pw")));
        handler->activate();
        QVERIFY(!std::unique_ptr<QAbstractFileEngine>(handler->create(file)));
        QVERIFY(!std::unique_ptr<QAbstractFileEngine>(handler->create(QStringLiteral("/") + kNormal + file)));
        QCOMPARE(readFile(file), QByteArray("local content"));
        handler->deactivate();
        handler->disconnectFromHost();
        if (mirror)
            QDir(base).removeRecursively();
    }

    // The login waits for replies without blocking: the control may go
    // while it waits, and nothing of it is touched afterwards.
    void deletedWhileLoggingIn()
    {
        m_sim->setFault(3, KmSimulator::WithholdReply);
        QPointer<RemoteControlKMServiceNonCyberSecure> control(
            new RemoteControlKMServiceNonCyberSecure(kAddress));
        QVERIFY(control->connect(QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(control->isConnecting());
        QTRY_VERIFY(m_sim->requests().contains(3));
        control->deleteWhenIdle();
        QTRY_VERIFY(!control);
    }

    // Deleting a control hands the KM connection's Terminate to the socket
    // and returns: the service reads it only after the caller has gone on
    // (it answers on this thread, so a close that ran the event loop while
    // it waited would let it read the Terminate inside the call), and no
    // event loop runs inside the call.
    void closingIsQuick()
    {
        m_sim->setFault(18, KmSimulator::WithholdReply);
        auto control = std::make_unique<RemoteControlKMService>(kAddress);
        QTRY_COMPARE(control->name(), QStringLiteral("ctrl1"));
        control->kmConnection()->sendRequest(KMServiceRequest::getAppDir());
        // The connection may first have to come back after the name check
        // closed it: bounds against a hang only.
        QTRY_COMPARE_WITH_TIMEOUT(control->kmConnection()->state(), int(KMServiceConnection::Connected), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->requests().contains(3), 30000);
        m_sim->resetLog();

        QStringList order;
        connect(m_sim.get(), &KmSimulator::requestReceived, this,
                [&order](int command) { order << QStringLiteral("service read %1").arg(command); });
        NestedLoopWatcher watch;
        watch.during([&control] { control.reset(); });
        order << QStringLiteral("close returned");
        QTRY_VERIFY(m_sim->requests().contains(18));
        QCOMPARE(order.first(), QStringLiteral("close returned"));
        QVERIFY(order.contains(QStringLiteral("service read 18")));
        QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    }
};

ZARVEL_TEST_MAIN(tst_RemoteControlKMService)
#include "tst_remotecontrolkmservice.moc"
