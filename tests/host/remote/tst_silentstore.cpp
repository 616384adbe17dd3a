// The host's windows with a secret store that never answers (a service that
// owns the Secret Service's name and reads nothing, as a locked keyring whose
// prompt nobody answers looks), three controls in the list and one simulated
// control in a private network namespace: the window is up and answers the
// mouse while every control's stored credentials are still asked for; a
// typed password connects and the session keeps it; each call counts as no
// store once its bound expired; the store's late answer (the bus fails the
// calls when the service goes) harms nothing; no nested loop runs meanwhile.
#include "configurationview.h"
#include "credentialstore.h"
#include "hosttestsupport.h"
#include "hostwindowstestsupport.h"
#include "messagebox.h"
#include "messagelog.h"
#include "remotecontrol.h"
#include "remotecontrolmanager.h"
#include "remotetestsupport.h"
#include "simulatorapplication.h"
#include "usersettings.h"

#include <QQuickItem>
#include <QThread>
#include <QTimer>

#include <csignal>

using namespace RemoteTest;

namespace {

const QStringList kAddresses = {QStringLiteral("10.77.0.1"), QStringLiteral("10.77.0.2"),
                                QStringLiteral("10.77.0.3")};
// Far longer than the steps the test takes before it: that the store's
// answer is still awaited after them is the proof that they did not wait.
constexpr int kBoundMs = 20000;

struct Host : HostWindows
{
    Host() { configuration.resize(configuration.minimumSize()); }
    bool show()
    {
        configuration.show();
        return QTest::qWaitForWindowExposed(&configuration);
    }
    QQuickItem *item(const QString &name) const { return HostTest::findItem(configuration.rootObject(), name); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    bool click(const QString &name) { return HostTest::clickItem(&configuration, configuration.rootObject(), name); }
    bool type(const QString &name, const QString &text)
    {
        return HostTest::typeInto(&configuration, configuration.rootObject(), name, text);
    }
    RemoteControl *control(int i) const
    {
        return configuration.controlManager()->control(RemoteControl::normalizeIp(kAddresses.at(i)));
    }
    bool pick(int i)
    {
        return click(QStringLiteral("control_") + RemoteControl::normalizeIp(kAddresses.at(i)));
    }
};

bool logContains(int from, const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int row = from; row < log->rowCount(); ++row) {
        if (log->index(row, 0).data().toString().contains(text))
            return true;
    }
    return false;
}

} // namespace

class tst_SilentStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RemoteTest::requireNetworkNamespace();
        RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
        if (qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") != QLatin1String("silent"))
            QSKIP("needs the silent secret store (run-with-secret-store.sh silent)");
        CredentialStore::setAnswerBound(kBoundMs);
    }

    void windowWorksWhileStoreIsSilent()
    {
        const QByteArray zgui = stationZgui();
        QVERIFY(!zgui.isEmpty());
        SimulatedControl simulated;
        QVERIFY(simulated.start(kAddresses.first(), QStringLiteral("Press 4"), {QStringLiteral("Station")}, zgui));
        clearHostSettings();
        writeControlList(kAddresses);
        const int logStart = MessageLog::instance()->rowCount();
        HostTest::LoopWatch watch([] { return CredentialStore::pendingCalls() > 0; });

        // Start-up: the window reads the list and comes up at once; every
        // control's credentials are still asked for.
        Host host;
        for (int i = 0; i < kAddresses.size(); ++i) {
            QVERIFY(host.control(i));
            QVERIFY(host.control(i)->isLoadingCredentials());
        }
        QVERIFY(host.show());
        QVERIFY(host.click(QStringLiteral("modeRemote")));
        QVERIFY(host.pick(1));
        QTRY_VERIFY(host.text(QStringLiteral("controlState")).startsWith(host.control(1)->ip()));
        QVERIFY(host.control(1)->isLoadingCredentials());
        QVERIFY(host.control(2)->isLoadingCredentials());

        // A typed password connects; the session keeps it once accepted.
        QVERIFY(host.pick(0));
        QTRY_VERIFY(host.text(QStringLiteral("controlState")).startsWith(host.control(0)->ip()));
        QVERIFY(host.type(QStringLiteral("controlUser"), kUser));
        QVERIFY(host.type(QStringLiteral("controlPassword"), kPassword));
        QVERIFY(host.click(QStringLiteral("connectButton")));
        RemoteControl *control = host.control(0);
        QTRY_VERIFY_WITH_TIMEOUT(control->isConnected(), 60000);
        QTRY_COMPARE(control->applicationCount(), 1);
        QCOMPARE(CredentialStore::sessionCopy(control->ip()).password, kPassword);
        QVERIFY(host.control(2)->isLoadingCredentials());

        // Disconnected, an empty password field connects with the session's copy.
        QVERIFY(host.click(QStringLiteral("disconnectButton")));
        QTRY_VERIFY(!control->isConnected());
        QVERIFY(host.type(QStringLiteral("controlPassword"), QString()));
        QVERIFY(host.click(QStringLiteral("connectButton")));
        QTRY_VERIFY_WITH_TIMEOUT(control->isConnected(), 60000);
        QVERIFY(host.control(2)->isLoadingCredentials());

        // The bound expires: no store, said so; the window goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!host.control(2)->isLoadingCredentials(), 3 * kBoundMs);
        QVERIFY(!host.control(1)->isLoadingCredentials());
        QVERIFY(logContains(logStart, QStringLiteral("The secret store did not answer")));
        QVERIFY(host.control(2)->user().isEmpty());
        QVERIFY(CredentialStore::pendingCalls() > 0);

        // The store goes: the bus fails the calls it left pending, and their
        // late answers are dropped.
        const qint64 peer = qEnvironmentVariableIntValue("OSTRAND_TEST_SILENT_STORE_PID");
        QVERIFY(peer > 0);
        QCOMPARE(::kill(pid_t(peer), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(CredentialStore::pendingCalls(), 0, 60000);
        QVERIFY(host.pick(2));
        QTRY_VERIFY(host.text(QStringLiteral("controlState")).startsWith(host.control(2)->ip()));
        QVERIFY(control->isConnected());
        QCOMPARE(CredentialStore::sessionCopy(control->ip()).password, kPassword);

        QVERIFY(watch.turns > 0);
        QCOMPARE(watch.nested, 0);
    }

    void cleanupTestCase() { QVERIFY(releaseSceneGraphTextures()); }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    SimulatorApplication app(argc, argv);
    UserSettings::applyApplicationNames();
    app.setHelpOpener([](const QUrl &) {});
    setMessageBoxHandler([](const QString &text) { qWarning().noquote() << "message box:" << text; });
    tst_SilentStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    // Without the silent store every case skips: listed as skipped, not passed.
    return skipCodeWhenAllSkipped(QTest::qExec(&test, argc, argv));
}

#include "tst_silentstore.moc"
