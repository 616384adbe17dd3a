// A redundant pair end to end, in a private network namespace: two simulated
// controls (KM service, FTP server, Pellex control) on two addresses of the
// namespace, a GUI application stored on both whose device is the pair. The
// host runs the application from the first control, as a saved configuration
// starts it; the second control's Pellex service comes up only once the pair
// runs on the first. Then the first control stops answering. The pair
// switches to the second control, the running application moves there with
// it (its files now come from the second control's FTP server) and the panel
// shows the second control's value. A pool that only looks like the control's
// address (a longer address that begins the same) moves nothing. No secret
// store runs here: the credentials live in the session.
#include "credentialstore.h"
#include "storewait.h"
#include "hosttestsupport.h"
#include "remoteapplication.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "hostwindowstestsupport.h"
#include "simulatorapplication.h"
#include "usersettings.h"
#include "zguifixtures.h"
#include "nestedloopwatcher.h"
#include "windowtestmain.h"

#include <qzdeviceconnection.h>
#include <qzpellexproxy.h>
#include <qzswitchoverevent.h>

#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace RemoteTest;

namespace {

const QString kFirstAddress = QStringLiteral("10.77.0.1");
const QString kSecondAddress = QStringLiteral("10.77.0.2");
const QString kApplication = QStringLiteral("Pair");

// The GUI definition file of the pair application (built from data/pairapp
// by the resource compiler).
QByteArray pairZgui()
{
    QFile rcc(QStringLiteral(PAIRAPP_RCC));
    return rcc.open(QIODevice::ReadOnly) ? ZguiFixtures::toGuiDefinition(rcc.readAll()) : QByteArray();
}

QStringList linesOf(const QString &path)
{
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_RemoteSwitchoverEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void applicationMovesWithThePair();
    void cleanupTestCase();

private:
    QByteArray m_zgui;
};

void tst_RemoteSwitchoverEndToEnd::initTestCase()
{
    RemoteTest::requireNetworkNamespace();
    RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
    m_zgui = pairZgui();
    QVERIFY(!m_zgui.isEmpty());
    clearHostSettings();
    QZPellexProxy::clearProxyDefinitions();
}

void tst_RemoteSwitchoverEndToEnd::applicationMovesWithThePair()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    SimulatedControl first;
    first.transferLog = work.filePath(QStringLiteral("first-ftp.log"));
    first.level = 40;
    SimulatedControl second;
    second.transferLog = work.filePath(QStringLiteral("second-ftp.log"));
    second.level = 70;
    second.tags = "[Tags]\nLevel=Second tank\n";
    QVERIFY(first.start(kFirstAddress, QStringLiteral("Press A"), {kApplication}, m_zgui));
    QVERIFY(second.start(kSecondAddress, QStringLiteral("Press B"), {kApplication}, m_zgui));
    // A pair whose current member drops for a moment (it closes after its
    // definition download) takes whichever member is connected then, and
    // keeps it while it stays connected: with both controls answering from
    // the start the pair could settle on either. The partner's Pellex
    // service is down until the pair runs on the first control.
    second.pellex.close();
    StoreTest::store(RemoteControl::normalizeIp(kFirstAddress), {kUser, kPassword});
    writeControlList({kFirstAddress});
    writeConfiguration(QStringLiteral("7"), kFirstAddress, kApplication);

    HostWindows host;
    // The partner's address is offered in the address pop-up; the user
    // confirms it.
    bool offered = false;
    HostTest::whenPopupShown(&host.panel, [&offered](QQuickView *popup) {
        offered = true;
        HostTest::clickItem(popup, QStringLiteral("confirmButton"));
    });
    host.configuration.show();
    QVERIFY(host.configuration.settingsManager()->loadSetting(QStringLiteral("7")));
    QTRY_VERIFY_WITH_TIMEOUT(host.configuration.runningApplication(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(offered, 30000);
    auto *application = qobject_cast<RemoteApplication *>(host.configuration.runningApplication());
    QVERIFY(application);
    QVERIFY(application->control());
    QCOMPARE(application->control()->ip(), QStringLiteral("010.077.000.001"));
    QTRY_VERIFY_WITH_TIMEOUT(host.content(), 20000);
    QQuickItem *station = host.content();
    QQuickItem *level = HostTest::findItem(station, QStringLiteral("level"));
    QVERIFY(level);
    // The pair runs on the first control, and so does the application.
    QTRY_COMPARE_WITH_TIMEOUT(station->property("connectionState").toInt(), int(QZDeviceConnection::Connected),
                              30000);
    QCOMPARE(station->property("currentIp").toString(), kFirstAddress);
    QTRY_COMPARE(host.configuration.pendingSwitchovers(), 0);
    QCOMPARE(application->control()->ip(), QStringLiteral("010.077.000.001"));
    QTRY_COMPARE_WITH_TIMEOUT(level->property("text").toString(), QStringLiteral("40"), 30000);
    RemoteControlManager *manager = host.configuration.controlManager();
    QCOMPARE(manager->count(), 1);

    // The partner comes up (its member retries every few seconds) and the
    // pair stays where it is: a member as good as the current one does not
    // take over.
    QVERIFY(second.pellex.listen(QHostAddress(kSecondAddress), kPellexPort));
    QTRY_COMPARE_WITH_TIMEOUT(station->property("partnerState").toInt(), int(QZDeviceConnection::Connected), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(station->property("currentIp").toString(), kFirstAddress);
    QCOMPARE(host.configuration.pendingSwitchovers(), 0);
    QCOMPARE(application->control()->ip(), QStringLiteral("010.077.000.001"));

    // A pool naming 10.77.0.10, which merely begins like the running
    // control's address, is not its pair: nothing moves.
    QZSwitchoverEvent lookalike(QStringLiteral("10.77.0.10;10.77.0.2;"), kSecondAddress);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &lookalike);
    QTRY_COMPARE(host.configuration.pendingSwitchovers(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(application->control()->ip(), QStringLiteral("010.077.000.001"));
    QCOMPARE(manager->count(), 1);

    // The first control stops answering: Pellex, FTP and KM service.
    QTRY_VERIFY(linesOf(first.transferLog).contains(QStringLiteral("/DSK0A/Zarvel/GUI/Pair/Pair.zgui")));
    QVERIFY(linesOf(second.transferLog).isEmpty());
    for (const int command : {3, 18, 35, 1000})
        first.km.setFault(command, KmSimulator::WithholdReply);
    first.ftp.reset();
    first.pellex.close();

    // The pair switches over, and the running application moves with it.
    // While the second control logs in, the window's own event loop runs,
    // never a nested one that waits for the switchover.
    NestedLoopWatcher watch([manager] {
        const RemoteControl *second = manager->control(QStringLiteral("010.077.000.002"));
        return second && second->isConnecting() && !second->isConnected();
    });
    QTRY_COMPARE_WITH_TIMEOUT(station->property("currentIp").toString(), kSecondAddress, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(application->control() ? application->control()->ip() : QString(),
                              QStringLiteral("010.077.000.002"), 60000);
    watch.stop();
    QVERIFY(watch.turns() > 0);
    QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    QCOMPARE(host.configuration.runningApplication(), application);
    QCOMPARE(application->name(), kApplication); // the second control has it too
    QCOMPARE(application->filePath(), QStringLiteral("/010.077.000.002/DSK0A/Zarvel/GUI/Pair/Pair.zgui"));
    QCOMPARE(manager->count(), 2);
    RemoteControl *secondControl = manager->control(QStringLiteral("010.077.000.002"));
    QVERIFY(secondControl);
    QVERIFY(secondControl->isConnected());
    QCOMPARE(application->control(), secondControl);
    // The first control keeps a record of its own copy.
    RemoteControl *firstControl = manager->control(QStringLiteral("010.077.000.001"));
    QVERIFY(firstControl);
    QVERIFY(firstControl->application(kApplication));
    QCOMPARE(firstControl->application(kApplication)->filePath(),
             QStringLiteral("/010.077.000.001/DSK0A/Zarvel/GUI/Pair/Pair.zgui"));

    // Its files come from the second control now: the event log was fetched
    // at a move, and what the application reads is the second control's.
    QTRY_VERIFY(linesOf(second.transferLog).contains(QStringLiteral("/DSK0A/App/ae_eventlog.csv")));
    QCOMPARE(readFile(application->path() + QStringLiteral("/custom_tags.ini")), second.tags);
    // (The server notes a file once its transfer has ended.)
    QTRY_VERIFY(linesOf(second.transferLog).contains(QStringLiteral("/DSK0A/Zarvel/GUI/Pair/custom_tags.ini")));
    QCOMPARE(readFile(application->filePath()), m_zgui);

    // The panel shows the second control's value.
    QTRY_COMPARE_WITH_TIMEOUT(level->property("text").toString(), QStringLiteral("70"), 30000);
    QVERIFY(!level->property("error").toBool());
    QVERIFY(host.panel.isVisible());

    QVERIFY(host.configuration.stopApplication());
    QVERIFY(!host.configuration.runningApplication());
}

void tst_RemoteSwitchoverEndToEnd::cleanupTestCase()
{
    QVERIFY(releaseSceneGraphTextures());
}

ZARVEL_WINDOW_TEST_MAIN(tst_RemoteSwitchoverEndToEnd)

#include "tst_remote_switchover_e2e.moc"
