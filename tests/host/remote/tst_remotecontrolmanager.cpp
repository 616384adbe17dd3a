// The list of known controls and the file switchover between controls, with
// simulated KM services and real FTP servers on the controls' fixed ports in
// a private network namespace.
#include "kmsimulator.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolkmservice.h"
#include "remotecontrolmanager.h"
#include "connectjob.h"
#include "remotetestsupport.h"
#include "simulatorapplication.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace RemoteTest;

namespace {

// A simulated control: KM service and FTP server on one address.
struct Control
{
    // Both members are owned here, so dropping the Control destroys its FTP server first and its
    // KM simulator second, the reverse of their declaration.
    std::unique_ptr<KmSimulator> km;
    std::unique_ptr<Server> ftp;
};

// stall: commands of the FTP server that name it get no reply.
std::unique_ptr<Control> startControl(const QString &address, const QString &name, bool withApp,
                                      const QString &stall = QString())
{
    // Gives null when either service fails to start; whatever was already built is destroyed on
    // that return, so a caller sees a complete control or none.
    auto control = std::make_unique<Control>();
    control->km = std::make_unique<KmSimulator>();
    control->km->name = name;
    // The KM and FTP ports are the same for every control, so the address alone keeps two running
    // controls apart. Two live controls must not share one.
    if (!control->km->listen(address, 667))
        return {};
    FtpServerFixture::Options options;
    options.address = address;
    options.port = 21;
    options.user = QStringLiteral("user");
    options.password = QStringLiteral("pw");
    options.stall = stall;
    control->ftp = startServer(
        FtpServerFixture::PyFtpdlib,
        [withApp](Server &s) {
            // Decides how a switchover to this host ends: with the file the application is found
            // there, without it the record is marked absent. Other.zgui is present either way, so
            // the host still has one application.
            if (withApp)
                writeFile(s.path("/DSK0A/Zarvel/GUI/App/App.zgui"), "zgui");
            writeFile(s.path("/DSK0A/Zarvel/GUI/Other/Other.zgui"), "zgui");
            writeFile(s.path("/DSK0A/App/ae_eventlog.csv"), "log\n");
        },
        options);
    if (!control->ftp)
        return {};
    return control;
}

// Starts a switchover and waits for its end: its result; false when it did
// not start or did not end.
bool switchoverAndWait(RemoteControlManager &manager, RemoteApplication *application, const QString &ip)
{
    // The spy has to exist before the call, otherwise an end signalled during the call would go
    // unseen and the check below could not catch it.
    QSignalSpy finished(&manager, &RemoteControlManager::switchoverFinished);
    if (!manager.switchoverApplication(application, ip))
        return false;
    // It ends from the event loop, never inside the call.
    if (!finished.isEmpty() || !finished.wait(30000) || finished.size() != 1)
        return false;
    // The signal carries the application and the success flag; an end reported for another
    // application counts as failure too.
    return finished.first().at(0).value<RemoteApplication *>() == application && finished.first().at(1).toBool();
}

} // namespace

// The tests share the stored settings and reuse the same addresses and ports. The settings are
// cleared before each test, and the servers are locals, so they are gone before the next test
// listens again.
class tst_RemoteControlManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RemoteTest::requireNetworkNamespace();
        RemoteTest::setUpHostApplication();
    }

    // Runs before each test function. The manager loads its list from these settings, so a list
    // left by an earlier test would break the row counts, starting with the expected 0 in
    // listAndStore.
    void init()
    {
        QSettings settings;
        settings.clear();
    }

    void listAndStore()
    {
        RemoteControlManager manager;
        QCOMPARE(manager.rowCount(), 0);
        RemoteControl *first = manager.addControl(QStringLiteral("10.77.0.1"));
        QVERIFY(first);
        QCOMPARE(first->ip(), QStringLiteral("010.077.000.001"));
        QVERIFY(!manager.addControl(QStringLiteral("10.77.0.1"))); // same control, normalised
        QVERIFY(!manager.control(QStringLiteral("10.77.0.1")));      // lookups compare text
        QCOMPARE(manager.control(QStringLiteral("010.077.000.001")), first);
        QVERIFY(manager.addControl(QStringLiteral("10.77.0.2")));
        QVERIFY(manager.addControl(QStringLiteral("10.77.0.3")));
        QCOMPARE(manager.data(manager.index(0), 0).toString(), QStringLiteral("010.077.000.001"));
        // The row text is the address alone until the control has a name, then address, colon and
        // name.
        first->setName(QStringLiteral("Line 1"));
        QCOMPARE(manager.data(manager.index(0), 0).toString(), QStringLiteral("010.077.000.001: Line 1"));
        // With three rows, row 7 is out of range: the model gives an invalid value and the lookup
        // by number gives null.
        QVERIFY(!manager.data(manager.index(7), 0).isValid());
        QVERIFY(!manager.control(7));
        QCOMPARE(manager.controlIndex(first), 0);

        manager.removeControl(1);
        QCOMPARE(manager.rowCount(), 2);
        QSettings settings;
        // The shortened list is already in the settings while the manager still lives, with no
        // separate save call. QSettings arrays count from 1 in their keys, so row 0 is stored
        // under control/1.
        QCOMPARE(settings.value("ControlList/control/size").toInt(), 2);
        QCOMPARE(settings.value("ControlList/control/1/Control/IP").toString(), QStringLiteral("010.077.000.001"));
        QCOMPARE(settings.value("ControlList/control/2/Control/IP").toString(), QStringLiteral("010.077.000.003"));
        // The stored number selects the class to create when the list is read back; the cast at
        // the end of this test checks that it does.
        QCOMPARE(settings.value("ControlList/control/1/Control/Type").toInt(),
                 RecordTypes::typeId("RemoteControlKMServiceNonCyberSecure"));
        // The list had three elements before the removal, so the old third one must be erased and
        // not just left beyond the new size.
        QVERIFY(!settings.contains("ControlList/control/3/Control/IP"));

        // A new manager reads the same list back.
        RemoteControlManager again;
        QCOMPARE(again.rowCount(), 2);
        QCOMPARE(again.control(1)->ip(), QStringLiteral("010.077.000.003"));
        QVERIFY(qobject_cast<RemoteControlKMServiceNonCyberSecure *>(again.control(0)));
    }

    // Stores three elements, of which the first has a type number that yields no control, the
    // second has no type and the third is complete. One control must come out.
    void unusableElementsSkipped()
    {
        {
            QSettings settings;
            settings.beginGroup("ControlList");
            settings.beginWriteArray("control");
            settings.setArrayIndex(0);
            settings.setValue("Control/Type", 4242);
            settings.setValue("Control/IP", "010.077.000.009");
            settings.setArrayIndex(1);
            settings.setValue("Control/IP", "010.077.000.008");
            settings.setArrayIndex(2);
            settings.setValue("Control/Type", RecordTypes::typeId("RemoteControlKMServiceNonCyberSecure"));
            settings.setValue("Control/IP", "010.077.000.007");
            // No size was given to beginWriteArray, so endArray writes it from the highest index
            // used: 2, hence size 3.
            settings.endArray();
            settings.endGroup();
        }
        RemoteControlManager manager;
        QCOMPARE(manager.rowCount(), 1);
        // Skipped elements leave no gap: the third stored element becomes row 0.
        QCOMPARE(manager.control(0)->ip(), QStringLiteral("010.077.000.007"));
    }

    // One continuous story, in which each step starts from the state the last one left: the
    // application goes from A to B, to C and back to B, and then stays on B through three
    // switchovers that fail or are cancelled.
    void switchover()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto a = startControl(QStringLiteral("10.77.0.1"), QStringLiteral("A"), true);
        auto b = startControl(QStringLiteral("10.77.0.2"), QStringLiteral("B"), true);
        auto c = startControl(QStringLiteral("10.77.0.3"), QStringLiteral("C"), false);
        QVERIFY(a && b && c);
        // Declared after the servers, so it is destroyed before them and its controls never
        // outlive the hosts they talk to.
        RemoteControlManager manager;
        // Only A is added by hand; the controls for B and C are created by the switchovers to
        // them.
        RemoteControl *controlA = manager.addControl(QStringLiteral("10.77.0.1"));
        QVERIFY(RemoteTest::connectAndWait(controlA, QStringLiteral("user"), QStringLiteral("pw")));
        RemoteApplication *app = controlA->application(QStringLiteral("App"));
        QVERIFY(app);
        QVERIFY(RemoteTest::startAndWait(app));
        const QString pathOnA = app->filePath();

        // The same address: nothing happens.
        QVERIFY(!manager.switchoverApplication(app, QStringLiteral("10.77.0.1")));
        QVERIFY(!manager.switchoverApplication(nullptr, QStringLiteral("10.77.0.2")));

        // To a host that has the application: nothing waits while it
        // connects; then the record moves and the paths swap.
        QSignalSpy finished(&manager, &RemoteControlManager::switchoverFinished);
        // A true result means only that the switchover has begun. The outcome arrives later
        // through switchoverFinished.
        QVERIFY(manager.switchoverApplication(app, QStringLiteral("10.77.0.2")));
        RemoteControl *controlB = manager.control(QStringLiteral("010.077.000.002"));
        QVERIFY(controlB);
        QVERIFY(controlB->isConnecting());
        QCOMPARE(app->control(), controlA);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).value<RemoteApplication *>(), app);
        QVERIFY(finished.first().at(1).toBool());
        QVERIFY(controlB->isConnected());
        QCOMPARE(app->control(), controlB);
        QVERIFY(app->filePath().startsWith(QStringLiteral("/010.077.000.002/")));
        // A still lists an App, but it is a different record that now holds A's path, while app
        // carries the path on B.
        RemoteApplication *left = controlA->application(QStringLiteral("App"));
        QVERIFY(left && left != app);
        QCOMPARE(left->filePath(), pathOnA);
        QVERIFY(QFile::exists(app->filePath()));

        // To a host without it: moved and marked absent; a plain copy stays.
        QVERIFY(switchoverAndWait(manager, app, QStringLiteral("10.77.0.3")));
        QCOMPARE(app->name(), QStringLiteral("~App"));
        QVERIFY(messageLogged(QStringLiteral("GUI application App not found on host 010.077.000.003")));
        RemoteApplication *copyOnB = controlB->application(QStringLiteral("App"));
        QVERIFY(copyOnB);
        QVERIFY(!copyOnB->applicationSourceNotPresent());
        // This control was created by the switchover, so it is fetched through the application
        // that moved to it.
        RemoteControl *controlC = app->control();
        QCOMPARE(controlC->ip(), QStringLiteral("010.077.000.003"));

        // Back while marked absent: the record that would return to C goes.
        QVERIFY(switchoverAndWait(manager, app, QStringLiteral("10.77.0.2")));
        // The mark is undone on arrival at a host that has the application: ~App becomes App
        // again.
        QCOMPARE(app->name(), QStringLiteral("App"));
        QCOMPARE(app->control(), controlB);
        QVERIFY(!controlC->application(QStringLiteral("App")));
        QVERIFY(!controlC->application(QStringLiteral("~App")));

        // Unreachable: nothing moves and the control made for it goes again.
        const int before = manager.rowCount();
        QVERIFY(!switchoverAndWait(manager, app, QStringLiteral("10.77.0.9")));
        QVERIFY(messageLogged(QStringLiteral("Switchover host filesystem not reachable 10.77.0.9")));
        QCOMPARE(app->control(), controlB);
        QCOMPARE(manager.rowCount(), before);

        // The control removed while it connects: the switchover fails and
        // nothing moves.
        QVERIFY(controlA->disconnect());
        QTRY_VERIFY(!controlA->isConnected());
        // This spy has also recorded the switchovers run through the helper, so it is emptied
        // before ends are counted again.
        finished.clear();
        QVERIFY(manager.switchoverApplication(app, QStringLiteral("10.77.0.1")));
        QVERIFY(controlA->isConnecting());
        // Turns null when the control is deleted. Deletion may come after removeControl returns,
        // so it is polled for at the end of this step, and controlA must not be used after the
        // removal.
        const QPointer<RemoteControl> removed(controlA);
        manager.removeControl(controlA);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.first().at(1).toBool());
        QCOMPARE(app->control(), controlB);
        QCOMPARE(manager.rowCount(), before - 1);
        QTRY_VERIFY(!removed);

        // Cancelled while it connects: no move and no end follow.
        QVERIFY(manager.switchoverApplication(app, QStringLiteral("10.77.0.3")));
        manager.cancelSwitchovers();
        // C was in the list before this switchover, so cancelling must leave it there; the lookup
        // is dereferenced without a check.
        QTRY_VERIFY(!manager.control(QStringLiteral("010.077.000.003"))->isConnecting());
        // Lets an end that is already queued arrive before the count is checked. The 1 expected
        // next is still the failure from the removed control, as the spy was not cleared since.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(app->control(), controlB);
    }

    // A switchover to a control that is busy bringing another application's
    // files is refused, and nothing moves: the application stays with its
    // control and reads that control's files. Once the control is idle the
    // same switchover goes through.
    void refusedSwitchoverMovesNothing()
    {
        REMOTE_SKIP_UNLESS(FtpServerFixture::PyFtpdlib);
        auto a = startControl(QStringLiteral("10.77.0.1"), QStringLiteral("A"), true);
        // B never answers for the folder of its application "Other".
        auto b = startControl(QStringLiteral("10.77.0.2"), QStringLiteral("B"), true, QStringLiteral("Other"));
        QVERIFY(a && b);
        RemoteControlManager manager;
        RemoteControl *controlA = manager.addControl(QStringLiteral("10.77.0.1"));
        // Both controls are connected beforehand, so the refusal below comes from B being busy and
        // not from a failed connection.
        RemoteControl *controlB = manager.addControl(QStringLiteral("10.77.0.2"));
        QVERIFY(RemoteTest::connectAndWait(controlA, QStringLiteral("user"), QStringLiteral("pw")));
        QVERIFY(RemoteTest::connectAndWait(controlB, QStringLiteral("user"), QStringLiteral("pw")));
        RemoteApplication *app = controlA->application(QStringLiteral("App"));
        QVERIFY(app);
        QVERIFY(RemoteTest::startAndWait(app));
        const QString pathOnA = app->filePath();
        // B's own record for App. It must stay untouched by the refusal, and its path is the one
        // app takes over when the switchover succeeds at the end.
        RemoteApplication *appOnB = controlB->application(QStringLiteral("App"));
        QVERIFY(appOnB);
        const QString pathOnB = appOnB->filePath();

        // Keeps B busy for as long as the test needs: the start waits for replies the stalled
        // server never sends.
        QVERIFY(controlB->beginApplicationStart(controlB->application(QStringLiteral("Other"))));
        QSignalSpy finished(&manager, &RemoteControlManager::switchoverFinished);
        // Even a refused switchover is accepted here and returns true; the refusal is reported by
        // the signal with a false flag.
        QVERIFY(manager.switchoverApplication(app, QStringLiteral("10.77.0.2")));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).value<RemoteApplication *>(), app);
        QVERIFY(!finished.first().at(1).toBool());
        QVERIFY(messageLogged(QStringLiteral("010.077.000.002 (B) is busy: the application's files were not brought")));
        // The refusal must not disturb the start that B was already busy with.
        QVERIFY(controlB->isStarting());
        QCOMPARE(app->control(), controlA);
        QCOMPARE(app->filePath(), pathOnA);
        QCOMPARE(controlA->application(QStringLiteral("App")), app);
        QCOMPARE(controlB->application(QStringLiteral("App")), appOnB);
        QCOMPARE(appOnB->filePath(), pathOnB);
        // Keeping the old path is not enough: A's file engine must still be active for the
        // application to read its files there.
        QVERIFY(qobject_cast<RemoteControlFtpFileEngineHandler *>(controlA->fileEngineHandler())->isActive());

        // Cancelling also ends in applicationStartFinished, and waiting for it ensures B is idle
        // before the second attempt. The spy is created first so the signal cannot be missed.
        QSignalSpy started(controlB, &RemoteControl::applicationStartFinished);
        controlB->cancelApplicationStart();
        QVERIFY(started.wait(30000));
        QVERIFY(switchoverAndWait(manager, app, QStringLiteral("10.77.0.2")));
        QCOMPARE(app->control(), controlB);
        QCOMPARE(app->filePath(), pathOnB);
    }
};

// The Q_OBJECT class lives in this source file, so the moc output is included after it; without
// that include its meta-object code would be missing at link time.
ZARVEL_TEST_MAIN(tst_RemoteControlManager)
#include "tst_remotecontrolmanager.moc"
