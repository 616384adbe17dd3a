// The configuration window driven by mouse and keys against a simulated
// control in a private network namespace (its KM service, an FTP server that
// admits one user and its Pellex control), once with a real secret store and once with none:
// a control is added by its address, connected with a typed user and
// password, its applications are listed, scrolled, picked and run; only a
// password the control accepted is ever stored. Saved configurations that
// name a control's application end with exactly one record, owned by the
// control or by nobody.
#include "applicationview.h"
#include "configurationview.h"
#include "credentialstore.h"
#include "storewait.h"
#include "hosttestsupport.h"
#include "messagebox.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "remotecontrolmanager.h"
#include "hostwindowstestsupport.h"
#include "kmsimulator.h"
#include "qblockingftp.h"
#include "remotetestsupport.h"
#include "simulatorapplication.h"
#include "usersettings.h"
#include "zguifixtures.h"
#include "nestedloopwatcher.h"
#include "windowtestmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cstdio>

#include <memory>
#include <optional>

using namespace RemoteTest;

namespace {

const QString kAddress = QStringLiteral("10.77.0.1");
const QString kControlKey = QStringLiteral("010.077.000.001");

bool realStore()
{
    return qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") == QLatin1String("real");
}

// What the secret store holds for the control, as another process of the
// host would read it; without a store, what this session keeps.
CredentialStore::Credentials storedCredentials()
{
    // What the host stores reaches the store when it answers: wait for that.
    StoreTest::settle();
    if (!realStore())
        return StoreTest::load(kControlKey);
    QByteArray output;
    if (!runChildJob(QStringLiteral("OSTRAND_CW_READ_CREDENTIALS"), kControlKey, &output))
        return {};
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    return lines.size() >= 2 ? CredentialStore::Credentials{lines.at(0), lines.at(1)} : CredentialStore::Credentials{};
}

// The host's two windows as the program builds them, the configuration
// window at its smallest size, driven by mouse and keys.
struct Host : HostWindows
{
    Host() { configuration.resize(configuration.minimumSize()); }

    bool show()
    {
        configuration.show();
        return QTest::qWaitForWindowExposed(&configuration) && configuration.size() == QSize(800, 600);
    }
    QQuickItem *item(const QString &name) const { return HostTest::findItem(configuration.rootObject(), name); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool click(const QString &name) { return HostTest::clickItem(&configuration, configuration.rootObject(), name); }
    bool type(const QString &name, const QString &text)
    {
        return HostTest::typeInto(&configuration, configuration.rootObject(), name, text);
    }
    RemoteControl *control() const { return configuration.controlManager()->control(kControlKey); }

    // Adds the control by its address, as the user types it.
    bool addControl()
    {
        return click(QStringLiteral("modeRemote")) && type(QStringLiteral("controlAddress"), kAddress)
            && click(QStringLiteral("addControlButton")) && control();
    }
    // Types user and password and clicks Connect; true once it has ended.
    bool connectWith(const QString &user, const QString &password)
    {
        if (!type(QStringLiteral("controlUser"), user))
            return false;
        if (!(password.isEmpty() ? type(QStringLiteral("controlPassword"), QString())
                                 : type(QStringLiteral("controlPassword"), password)))
            return false;
        return startConnecting(user, password)
            && QTest::qWaitFor([this] { return control() && !control()->isConnecting(); }, 60000);
    }
    // Types user and password and clicks Connect; true once it has started.
    bool startConnecting(const QString &user, const QString &password)
    {
        return type(QStringLiteral("controlUser"), user) && type(QStringLiteral("controlPassword"), password)
            && click(QStringLiteral("connectButton")) && control() && control()->isConnecting();
    }
    bool enabled(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->property("enabled").toBool();
    }
    bool doubleClick(const QString &name)
    {
        QQuickItem *target = item(name);
        if (!target || !target->isVisible())
            return false;
        QTest::mouseDClick(&configuration, Qt::LeftButton, Qt::NoModifier, HostTest::centreOf(target));
        return true;
    }
    // Connects with the one user and picks the station application.
    bool connectAndPick()
    {
        return addControl() && connectWith(kUser, kPassword) && control()->isConnected()
            && QTest::qWaitFor([this] { return item(QStringLiteral("application_Station")) != nullptr; })
            && click(QStringLiteral("application_Station"))
            && configuration.selectedApplication() == control()->application(QStringLiteral("Station"));
    }
    // Runs the picked application with the Run button or by a double-click
    // on it; true once its start is under way (the click has returned).
    bool startRunning(bool byDoubleClick)
    {
        const bool clicked = byDoubleClick ? doubleClick(QStringLiteral("application_Station"))
                                           : click(QStringLiteral("runButton"));
        return clicked && configuration.isStarting();
    }
};

// The states of a control the window acts on.
enum class ControlState { Idle, ConnectingSlowKm, ConnectingSlowFtpLogin, ConnectingSlowFtp, Connected, Running,
                          Failed };
enum class Action { Remove, Disconnect, ConnectAgain, CloseWindow, Quit };
// What the user does while an application's files come.
enum class StartAction { Remove, Cancel, Disconnect, CloseWindow, Quit, RunAgain };

int g_logStart = 0;

// The station's control, slow in the way a connecting state names: a KM
// service that never answers the log-in, an FTP server that never answers
// the log-in (USER names the one user), or one that never answers the
// listing of the applications (its folder names "Zarvel"). While it lives,
// the FTP clients give up on a silent server only after ftpTimeout ms.
struct SlowControl
{
    SlowControl(ControlState state, int ftpTimeout) : m_savedTimeout(QBlockingFtp::defaultTimeout())
    {
        if (state == ControlState::ConnectingSlowKm)
            simulated.km.setFault(3, KmSimulator::WithholdReply);
        else if (state == ControlState::ConnectingSlowFtpLogin)
            simulated.stall = kUser;
        else if (state == ControlState::ConnectingSlowFtp)
            simulated.stall = QStringLiteral("Zarvel");
        QBlockingFtp::setDefaultTimeout(ftpTimeout);
    }
    ~SlowControl() { QBlockingFtp::setDefaultTimeout(m_savedTimeout); }
    Q_DISABLE_COPY_MOVE(SlowControl)

    bool start(const QByteArray &zgui)
    {
        return simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")}, zgui);
    }

    SimulatedControl simulated;

private:
    const int m_savedTimeout;
};

bool isConnectingState(ControlState state)
{
    return state == ControlState::ConnectingSlowKm || state == ControlState::ConnectingSlowFtpLogin
        || state == ControlState::ConnectingSlowFtp;
}

bool logContains(const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int row = g_logStart; row < log->rowCount(); ++row) {
        if (log->index(row, 0).data().toString().contains(text))
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(ControlState)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(StartAction)
Q_DECLARE_METATYPE(SimulatedControl::EventLog)

class tst_ConfigurationWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void connectWithTypedCredentials();
    void applicationsScrolledPickedAndRun();
    void savedApplicationOwned_data();
    void savedApplicationOwned();
    void actionsInEveryState_data();
    void actionsInEveryState();
    void windowStaysResponsive_data();
    void windowStaysResponsive();
    void stoppedListingEndsPromptly_data();
    void stoppedListingEndsPromptly();
    void actionsWhileStarting_data();
    void actionsWhileStarting();
    void noNestedLoopWhileStarting();
    void startsWithoutEventLog_data();
    void startsWithoutEventLog();
    void failedStartSaysWhy();
    void addressPopupOnScreen_data();
    void addressPopupOnScreen();
    void cleanupTestCase();

private:
    QByteArray m_zgui;
};

void tst_ConfigurationWindow::initTestCase()
{
    RemoteTest::requireNetworkNamespace();
    RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
    m_zgui = stationZgui();
    QVERIFY(!m_zgui.isEmpty());
}

void tst_ConfigurationWindow::init()
{
    clearHostSettings();
    StoreTest::remove(kControlKey);
    g_logStart = MessageLog::instance()->rowCount();
}

void tst_ConfigurationWindow::cleanup()
{
    StoreTest::remove(kControlKey);
}

void tst_ConfigurationWindow::connectWithTypedCredentials()
{
    SimulatedControl simulated;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")}, m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.addControl());
    RemoteControl *control = host.control();
    QTRY_VERIFY(host.text(QStringLiteral("controlState")).endsWith(QStringLiteral(": Not connected")));
    QVERIFY(host.text(QStringLiteral("controlState")).startsWith(kControlKey));

    // A wrong password: refused in words, and nothing reaches the store.
    QVERIFY(host.connectWith(kUser, QStringLiteral("wrong-one")));
    QVERIFY(!control->isConnected());
    QQuickItem *password = host.item(QStringLiteral("controlPassword"));
    QVERIFY(password);
    QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
    const QString shown = password->property("input").value<QQuickItem *>()->property("displayText").toString();
    QVERIFY2(!shown.contains(QStringLiteral("wrong")), qPrintable(shown));
    QCOMPARE(shown.size(), 9);
    QTRY_COMPARE(host.text(QStringLiteral("controlError")),
                 QStringLiteral("Unable to access applications: The control refused the user or password"));
    QVERIFY(host.text(QStringLiteral("controlState")).endsWith(QStringLiteral(": Not connected")));
    QVERIFY(storedCredentials().isEmpty());
    QVERIFY(control->user().isEmpty());

    // The right one, given with Return: connected, listed, stored.
    QVERIFY(host.type(QStringLiteral("controlPassword"), kPassword));
    QTest::keyClick(&host.configuration, Qt::Key_Return);
    QTRY_VERIFY(control->isConnected());
    QTRY_VERIFY(host.text(QStringLiteral("controlState")).endsWith(QStringLiteral(": Connected")));
    QCOMPARE(host.text(QStringLiteral("controlError")), QString());
    QTRY_COMPARE(host.item(QStringLiteral("remoteApplicationList"))->property("count").toInt(), 1);
    QCOMPARE(host.text(QStringLiteral("controlPassword")), QString());
    QCOMPARE(control->user(), kUser);
    CredentialStore::Credentials stored = storedCredentials();
    QCOMPARE(stored.user, kUser);
    QCOMPARE(stored.password, kPassword);
    QTRY_COMPARE(logContains(QStringLiteral("No secret store available")), !realStore());
    QSettings settings;
    settings.sync();
    QVERIFY(!readFile(settings.fileName()).contains(kPassword.toUtf8()));

    // Disconnected, a mistyped password fails again and the stored one stays.
    QVERIFY(host.click(QStringLiteral("disconnectButton")));
    QTRY_VERIFY(!control->isConnected());
    QVERIFY(host.connectWith(kUser, QStringLiteral("wrong-two")));
    QVERIFY(!control->isConnected());
    QVERIFY(host.text(QStringLiteral("controlError")).contains(QStringLiteral("refused the user or password")));
    stored = storedCredentials();
    QCOMPARE(stored.user, kUser);
    QCOMPARE(stored.password, kPassword);

    // An empty password field connects with the stored password.
    QCOMPARE(host.item(QStringLiteral("controlPassword"))->property("hint").toString(), QStringLiteral("Stored password"));
    QVERIFY(host.connectWith(kUser, QString()));
    QVERIFY(control->isConnected());
    QCOMPARE(host.text(QStringLiteral("controlError")), QString());
}

void tst_ConfigurationWindow::applicationsScrolledPickedAndRun()
{
    QStringList names;
    for (int i = 1; i <= 14; ++i)
        names << QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0'));
    SimulatedControl simulated;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), names, m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.addControl());
    QVERIFY(host.connectWith(kUser, kPassword));
    QVERIFY(host.control()->isConnected());

    // Fourteen applications in a list that shows a few: it scrolls.
    QQuickItem *list = host.item(QStringLiteral("remoteApplicationList"));
    QQuickItem *frame = host.item(QStringLiteral("remoteApplicationFrame"));
    QQuickItem *messages = host.item(QStringLiteral("messagePanel"));
    QVERIFY(list && frame && messages);
    QTRY_COMPARE(list->property("count").toInt(), 14);
    const QRectF frameRect = frame->mapRectToScene(frame->boundingRect());
    QVERIFY(QRectF(0, 0, 800, 600).contains(frameRect));
    QVERIFY(!frameRect.intersects(messages->mapRectToScene(messages->boundingRect())));
    QVERIFY(frameRect.height() >= 3 * 24);
    QVERIFY(HostTest::findItem(frame, QStringLiteral("scrollBar"))->isVisible());

    // A click picks the first; the arrow keys walk down to the last, which
    // scrolls into view.
    QVERIFY(host.click(QStringLiteral("application_Line01")));
    QTRY_COMPARE(host.configuration.selectedApplication(), host.control()->application(QStringLiteral("Line01")));
    for (int i = 1; i < 14; ++i)
        QTest::keyClick(&host.configuration, Qt::Key_Down);
    RemoteApplication *picked = host.control()->application(QStringLiteral("Line14"));
    QTRY_COMPARE(host.configuration.selectedApplication(), picked);
    QTRY_VERIFY(list->property("contentY").toDouble() > 0);
    QQuickItem *last = host.item(QStringLiteral("application_Line14"));
    QVERIFY(last);
    QTRY_VERIFY(frameRect.contains(last->mapRectToScene(last->boundingRect()).center()));
    QTRY_VERIFY(host.text(QStringLiteral("selectedLabel")).startsWith(QStringLiteral("Line14")));

    // Run: its files come over with the transfer's fraction shown.
    QList<float> fractions;
    const QMetaObject::Connection watching =
        connect(MessageLog::instance(), &MessageLog::progressChanged, this, [&fractions](float value) {
            if (value > 0 && value <= 1)
                fractions << value;
        });
    // The list is this function's: the watch must not outlive it.
    const auto stopWatching = qScopeGuard([watching] { QObject::disconnect(watching); });
    QVERIFY(host.click(QStringLiteral("runButton")));
    QTRY_COMPARE_WITH_TIMEOUT(host.configuration.runningApplication(), picked, 30000);
    QVERIFY2(!fractions.isEmpty(), "no transfer fraction was shown");
    QTRY_VERIFY(host.panel.isVisible());

    // Back in the window: the running application shows as such.
    QVERIFY(host.show());
    QTRY_COMPARE(host.text(QStringLiteral("runningLabel")), QStringLiteral("Running: Line14"));
    QQuickItem *mark = HostTest::findItem(host.item(QStringLiteral("application_Line14")), QStringLiteral("runningMark"));
    QVERIFY(mark && mark->isVisible());
    // The control of a running application is not removed.
    QVERIFY(host.click(QStringLiteral("removeControlButton")));
    QVERIFY(host.control());
    QVERIFY(logContains(QStringLiteral("runs the application \"Line14\": stop it first")));
    QVERIFY(host.click(QStringLiteral("stopButton")));
    QTRY_VERIFY(!host.configuration.runningApplication());
    QTRY_COMPARE(host.text(QStringLiteral("runningLabel")), QStringLiteral("Nothing running"));
    QVERIFY(!host.panel.isVisible());
}

void tst_ConfigurationWindow::savedApplicationOwned_data()
{
    QTest::addColumn<bool>("listed");      // the control is in the control list
    QTest::addColumn<int>("controlType");  // the saved control's type number
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("selected");    // an application results
    QTest::addColumn<bool>("controlsOwn"); // it is the control's own record from its list
    const int ftpControl = RemoteControlKMServiceNonCyberSecure::RecordType;
    QTest::newRow("the control's own record") << true << ftpControl << QStringLiteral("Station") << true << true;
    QTest::newRow("unlisted control joins the list") << false << ftpControl << QStringLiteral("Station") << true << true;
    QTest::newRow("record the control lacks") << true << ftpControl << QStringLiteral("Retired") << true << false;
    QTest::newRow("no control type") << true << 99999 << QStringLiteral("Station") << false << false;
    QTest::newRow("not a control type") << true << int(Application::RecordType) << QStringLiteral("Station")
                                         << false << false;
}

// A saved remote application ends as exactly one record: the control's
// own, the saved one handed to the control, or none; the window keeps no
// stray record (a leak shows in the sanitizer build).
void tst_ConfigurationWindow::savedApplicationOwned()
{
    QFETCH(bool, listed);
    QFETCH(int, controlType);
    QFETCH(QString, application);
    QFETCH(bool, selected);
    QFETCH(bool, controlsOwn);
    SimulatedControl simulated;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station"), QStringLiteral("Other")}, m_zgui));
    QVERIFY(StoreTest::store(kControlKey, {kUser, kPassword}) || !realStore());
    QSettings settings;
    if (listed) {
        settings.beginGroup(QStringLiteral("ControlList"));
        settings.beginWriteArray(QStringLiteral("control"));
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControlKMServiceNonCyberSecure::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), kControlKey);
        settings.endArray();
        settings.endGroup();
    }
    settings.beginGroup(QStringLiteral("Configurations/7"));
    settings.setValue(QStringLiteral("Application/Type"), int(RemoteApplication::RecordType));
    settings.setValue(QStringLiteral("Application/Name"), application);
    settings.setValue(QStringLiteral("Application/FilePath"), QLatin1Char('/') + kControlKey + kGuiDir + QLatin1Char('/')
                                                                   + application + QLatin1Char('/') + application
                                                                   + QStringLiteral(".zgui"));
    settings.setValue(QStringLiteral("Control/Type"), controlType);
    settings.setValue(QStringLiteral("Control/IP"), kControlKey);
    settings.sync();

    Host host;
    QCOMPARE(host.configuration.controlManager()->count(), listed ? 1 : 0);
    QSignalSpy modeChanged(&host.configuration, &ConfigurationView::modeChanged);
    host.configuration.setMode(ConfigurationView::Local);
    host.configuration.deserialize(&settings);

    // A configuration without a mode gets the one its application implies.
    QCOMPARE(settings.value(QStringLiteral("Mode")).toInt(), selected ? 1 : 0);
    QCOMPARE(host.configuration.mode(), selected ? ConfigurationView::Remote : ConfigurationView::Local);
    // The control connects while the window goes on; the saved record
    // takes its place once it has.
    if (RemoteControl *connecting = host.control())
        QTRY_VERIFY_WITH_TIMEOUT(!connecting->isConnecting(), 30000);
    auto *record = qobject_cast<RemoteApplication *>(host.configuration.selectedApplication());
    QCOMPARE(record != nullptr, selected);
    // No record stays with the window itself.
    QCOMPARE(host.configuration.findChildren<Application *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
    RemoteControl *control = host.control();
    if (controlType != RemoteControlKMServiceNonCyberSecure::RecordType) {
        QCOMPARE(host.configuration.controlManager()->count(), 1);
        return;
    }
    QVERIFY(control);
    QCOMPARE(host.configuration.controlManager()->count(), 1);
    QVERIFY(control->isConnected());
    QCOMPARE(record->control(), control);
    QCOMPARE(record->parent(), control);
    QCOMPARE(control->application(application), record);
    QCOMPARE(control->applicationCount(), controlsOwn ? 2 : 3);
    const QList<RemoteApplication *> named = control->findChildren<RemoteApplication *>();
    QCOMPARE(int(std::count_if(named.cbegin(), named.cend(),
                               [&](RemoteApplication *held) { return held->name() == application; })),
             1);
}

void tst_ConfigurationWindow::actionsInEveryState_data()
{
    QTest::addColumn<ControlState>("state");
    QTest::addColumn<Action>("action");
    const QList<QPair<const char *, ControlState>> states = {
        {"idle", ControlState::Idle},
        {"connecting, slow KM service", ControlState::ConnectingSlowKm},
        {"connecting, slow FTP log-in", ControlState::ConnectingSlowFtpLogin},
        {"connecting, slow FTP server", ControlState::ConnectingSlowFtp},
        {"connected", ControlState::Connected},
        {"application running", ControlState::Running},
        {"failed", ControlState::Failed},
    };
    const QList<QPair<const char *, Action>> actions = {
        {"remove", Action::Remove},
        {"disconnect", Action::Disconnect},
        {"connect again", Action::ConnectAgain},
        {"close window", Action::CloseWindow},
        {"quit", Action::Quit},
    };
    for (const auto &state : states) {
        for (const auto &action : actions)
            QTest::addRow("%s: %s", state.first, action.first) << state.second << action.second;
    }
}

// Every action on a control is safe in every state of it: clicked in the
// real window, it is done, refused with a message, or its button is off;
// nothing is deleted under work that still runs, and the window's work
// never outlives the window.
void tst_ConfigurationWindow::actionsInEveryState()
{
    QFETCH(ControlState, state);
    QFETCH(Action, action);
    // The clients' time-outs are far longer than the test, so a slow control
    // stays connecting until an action (or the test's end) stops it, however
    // slow the machine.
    SlowControl slow(state, 600000);
    QVERIFY(slow.start(m_zgui));

    auto host = std::make_unique<Host>();
    QVERIFY(host->show());
    QVERIFY(host->addControl());
    QPointer<RemoteControl> control = host->control();
    auto *kmControl = qobject_cast<RemoteControlKMService *>(control.data());
    QVERIFY(kmControl && kmControl->kmConnection());
    kmControl->kmConnection()->setReplyTimeout(600000);

    switch (state) {
    case ControlState::Idle:
        break;
    case ControlState::ConnectingSlowKm:
        QVERIFY(host->startConnecting(kUser, kPassword));
        QTRY_VERIFY(slow.simulated.km.requests().contains(3));
        break;
    case ControlState::ConnectingSlowFtpLogin: {
        const qint64 logins = QBlockingFtp::operationCounts().connects;
        QVERIFY(host->startConnecting(kUser, kPassword));
        QTRY_VERIFY(QBlockingFtp::operationCounts().connects > logins);
        QVERIFY(control->isConnecting());
        break;
    }
    case ControlState::ConnectingSlowFtp:
        QVERIFY(host->startConnecting(kUser, kPassword));
        QTRY_VERIFY(logContains(QStringLiteral("Loading applications")));
        QVERIFY(control->isConnecting());
        break;
    case ControlState::Connected:
    case ControlState::Running:
        QVERIFY(host->connectWith(kUser, kPassword));
        QVERIFY(control->isConnected());
        break;
    case ControlState::Failed:
        QVERIFY(host->connectWith(kUser, QStringLiteral("wrong-one")));
        QVERIFY(!control->lastError().isEmpty());
        break;
    }
    if (state == ControlState::Running) {
        QTRY_VERIFY(host->item(QStringLiteral("application_Station")));
        QVERIFY(host->click(QStringLiteral("application_Station")));
        QVERIFY(host->click(QStringLiteral("runButton")));
        QTRY_VERIFY_WITH_TIMEOUT(host->configuration.runningApplication(), 30000);
        QVERIFY(host->show());
    }
    const bool connecting = isConnectingState(state);
    const bool running = state == ControlState::Running;
    QCOMPARE(control->isConnecting(), connecting);
    // Connect makes sense only for a control neither connected nor
    // connecting; Disconnect (Cancel while connecting) only for those.
    QCOMPARE(host->enabled(QStringLiteral("connectButton")), !connecting && !control->isConnected());
    QCOMPARE(host->enabled(QStringLiteral("disconnectButton")), connecting || control->isConnected());
    QVERIFY(host->enabled(QStringLiteral("removeControlButton")));
    const bool connectedBefore = control->isConnected();

    switch (action) {
    case Action::Remove:
        QVERIFY(host->click(QStringLiteral("removeControlButton")));
        if (running) {
            QVERIFY(logContains(QStringLiteral("stop it first")));
            QCOMPARE(host->control(), control.data());
            QVERIFY(control->isConnected());
        } else {
            QVERIFY(!host->control());
            QTRY_VERIFY(!control);
        }
        break;
    case Action::Disconnect:
        QVERIFY(host->click(QStringLiteral("disconnectButton")));
        if (running) {
            QVERIFY(logContains(QStringLiteral("stop it first")));
            QVERIFY(control->isConnected());
            QVERIFY(host->configuration.runningApplication());
        } else {
            QTRY_VERIFY(!control->isConnecting());
            QTRY_VERIFY(!control->isConnected());
            if (connecting)
                QVERIFY(logContains(QStringLiteral("cancelled")));
        }
        break;
    case Action::ConnectAgain:
        QVERIFY(host->click(QStringLiteral("connectButton")));
        if (connecting || connectedBefore) {
            // Off: nothing new starts; a connection under way goes on.
            QCOMPARE(control->isConnecting(), connecting);
            QCOMPARE(control->isConnected(), connectedBefore);
        } else {
            QVERIFY(control->isConnecting());
        }
        break;
    case Action::CloseWindow:
        host->configuration.close();
        QVERIFY(control);
        break;
    case Action::Quit:
        // What the program does as it ends: the windows go with their work.
        host.reset();
        QVERIFY(!control);
        QCOMPARE(MessageLog::instance()->progress(), float(MessageLog::Done));
        return;
    }
    // Whatever still runs can be stopped, and the window is still usable.
    if (control && control->isConnecting()) {
        QVERIFY(host->show());
        QVERIFY(host->click(QStringLiteral("disconnectButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!control->isConnecting(), 30000);
    }
    if (running && control)
        QVERIFY(host->configuration.stopApplication());
    host.reset();
    QVERIFY(!control);
}

void tst_ConfigurationWindow::windowStaysResponsive_data()
{
    QTest::addColumn<ControlState>("state");
    QTest::newRow("slow KM service") << ControlState::ConnectingSlowKm;
    QTest::newRow("slow FTP log-in") << ControlState::ConnectingSlowFtpLogin;
    QTest::newRow("slow FTP server") << ControlState::ConnectingSlowFtp;
}

// While a control answers slowly, the window's event loop keeps running: a
// timer on its thread gets its turns while the control is being waited on,
// and never from inside a nested wait of the connection's; no FTP operation
// waits on the window's thread at all (the FTP log-in and the listing run on
// workers). (How long it waits for its turn depends on the machine; it is
// printed, not checked.)
void tst_ConfigurationWindow::windowStaysResponsive()
{
    QFETCH(ControlState, state);
    SlowControl slow(state, 3000);
    QVERIFY(slow.start(m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.addControl());
    RemoteControl *control = host.control();

    NestedLoopWatcher watch([control] { return control->isConnecting(); });
    qint64 largestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (control->isConnecting() && sinceTick.isValid())
            largestGap = std::max(largestGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();
    const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
    QVERIFY(host.startConnecting(kUser, kPassword));
    QVERIFY(host.text(QStringLiteral("controlState")).endsWith(QStringLiteral("Connecting\u2026")));
    QTRY_VERIFY_WITH_TIMEOUT(!control->isConnecting(), 30000);
    ticker.stop();
    watch.stop();
    const QBlockingFtp::Counts after = QBlockingFtp::operationCounts();
    QVERIFY(!control->isConnected());
    QVERIFY(watch.turns() > 0);
    QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    QCOMPARE(after.mainThreadOperations, before.mainThreadOperations);
    if (state == ControlState::ConnectingSlowFtpLogin) {
        // The log-in itself was waited on, and given up after its time-out.
        QVERIFY(after.connects > before.connects);
        QCOMPARE(control->lastError(), QStringLiteral("Unable to access applications: Connection timed out"));
    }
    qInfo("%d turns of the window's timer while connecting, the longest wait %lld ms", watch.turns(), largestGap);
}

void tst_ConfigurationWindow::stoppedListingEndsPromptly_data()
{
    QTest::addColumn<ControlState>("state");
    QTest::addColumn<Action>("action");
    const QList<QPair<const char *, ControlState>> states = {
        {"log-in", ControlState::ConnectingSlowFtpLogin},
        {"listing", ControlState::ConnectingSlowFtp},
    };
    for (const auto &state : states) {
        QTest::addRow("%s: cancel", state.first) << state.second << Action::Disconnect;
        QTest::addRow("%s: remove", state.first) << state.second << Action::Remove;
        QTest::addRow("%s: quit", state.first) << state.second << Action::Quit;
    }
}

// An FTP log-in or a listing the control never answers is stopped as soon as
// the connection is cancelled, the control removed or the program ends: its
// worker is done long before the FTP time-out, so nothing (the program's end
// among them) waits on it.
void tst_ConfigurationWindow::stoppedListingEndsPromptly()
{
    QFETCH(ControlState, state);
    QFETCH(Action, action);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    // Far longer than the test may run: only the stop itself can end the worker.
    SlowControl slow(state, 600000);
    QVERIFY(slow.start(m_zgui));
    auto host = std::make_unique<Host>();
    QVERIFY(host->show());
    QVERIFY(host->addControl());
    QPointer<RemoteControl> control = host->control();
    const qint64 logins = QBlockingFtp::operationCounts().connects;
    QVERIFY(host->startConnecting(kUser, kPassword));
    if (state == ControlState::ConnectingSlowFtp)
        QTRY_VERIFY(logContains(QStringLiteral("Loading applications")));
    else
        QTRY_VERIFY(QBlockingFtp::operationCounts().connects > logins);
    // One worker waits on the control: the listing's on a pool thread (the
    // log-in's may still be handing over to it), the log-in's on the mirror's
    // own session thread, with its FTP client.
    const auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control->fileEngineHandler());
    QVERIFY(handler);
    QSharedPointer<RemoteControlFtpFileEngineCache> cache = handler->cache();
    if (state == ControlState::ConnectingSlowFtp)
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
    else
        QTRY_COMPARE(cache->threadClientCount(), 1);
    QVERIFY(control->isConnecting());

    switch (action) {
    case Action::Disconnect:
        QVERIFY(host->click(QStringLiteral("disconnectButton")));
        QTRY_VERIFY(!control->isConnecting());
        break;
    case Action::Remove:
        QVERIFY(host->click(QStringLiteral("removeControlButton")));
        QTRY_VERIFY(!control);
        break;
    default:
        host.reset();
        QVERIFY(!control);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 60000);
    // A log-in was stopped; the mirror's end waits for its session thread,
    // which a log-in still waiting on the control would hold for the far
    // time-out.
    if (state == ControlState::ConnectingSlowFtpLogin)
        QTRY_COMPARE(cache->threadClientCount(), 0);
    host.reset();
    cache.reset();
}

void tst_ConfigurationWindow::actionsWhileStarting_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<StartAction>("action");
    QTest::newRow("Run button: remove") << false << StartAction::Remove;
    QTest::newRow("double-click: remove") << true << StartAction::Remove;
    QTest::newRow("Run button: cancel") << false << StartAction::Cancel;
    QTest::newRow("double-click: cancel") << true << StartAction::Cancel;
    QTest::newRow("Run button: disconnect") << false << StartAction::Disconnect;
    QTest::newRow("Run button: close window") << false << StartAction::CloseWindow;
    QTest::newRow("Run button: quit") << false << StartAction::Quit;
    QTest::newRow("double-click: run again") << true << StartAction::RunAgain;
}

// While an application's files come (a 2 MiB file at about 100 KiB/s), the
// window stays usable and every action on the start is safe: Remove,
// Cancel, Disconnect, closing the window and the program's end stop the
// download at once (the file is never sent whole: the control goes, or the
// start ends, before it could be), Run and Load wait, and nothing is deleted
// under the work.
void tst_ConfigurationWindow::actionsWhileStarting()
{
    QFETCH(bool, doubleClick);
    QFETCH(StartAction, action);
    QTemporaryDir transfers;
    QVERIFY(transfers.isValid());
    const QString sent = transfers.filePath(QStringLiteral("sent.log"));
    SimulatedControl simulated;
    simulated.applicationFiles = {{QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'x')}};
    simulated.rate = 100 * 1024;
    simulated.transferLog = sent;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")}, m_zgui));
    writeConfiguration(QStringLiteral("7"), kAddress, QStringLiteral("Station"));

    auto host = std::make_unique<Host>();
    QVERIFY(host->show());
    QVERIFY(host->connectAndPick());
    QPointer<RemoteControl> control = host->control();
    QPointer<RemoteApplication> application = control->application(QStringLiteral("Station"));
    QVERIFY(host->enabled(QStringLiteral("runButton")));
    QVERIFY(!host->enabled(QStringLiteral("cancelStartButton")));
    QVERIFY(host->enabled(QStringLiteral("loadConfiguration")));

    QVERIFY(host->startRunning(doubleClick));
    QVERIFY(control->isStarting());
    QVERIFY(control->isBusy());
    // The big file is on its way.
    QTRY_VERIFY_WITH_TIMEOUT(MessageLog::instance()->progressMessage().contains(QStringLiteral(" of 2.00 MB")), 30000);
    QVERIFY(logContains(QStringLiteral("Downloading application definition")));
    QVERIFY(host->configuration.isStarting());
    QVERIFY(!host->configuration.runningApplication());
    QTRY_VERIFY(!host->enabled(QStringLiteral("runButton")));
    QVERIFY(!host->enabled(QStringLiteral("loadConfiguration")));
    QVERIFY(host->enabled(QStringLiteral("cancelStartButton")));
    QVERIFY(host->enabled(QStringLiteral("disconnectButton")));
    QVERIFY(host->enabled(QStringLiteral("removeControlButton")));
    const auto bigFileSent = [&sent] { return readFile(sent).contains("big.bin"); };

    switch (action) {
    case StartAction::Remove:
        QVERIFY(host->click(QStringLiteral("removeControlButton")));
        QVERIFY(!host->control());
        // The control goes only once its download has returned.
        QTRY_VERIFY(!control);
        QVERIFY(!application);
        QVERIFY(!bigFileSent());
        QVERIFY(!host->configuration.isStarting());
        QVERIFY(logContains(QStringLiteral("cancelled")));
        break;
    case StartAction::Cancel:
        QVERIFY(host->click(QStringLiteral("cancelStartButton")));
        QTRY_VERIFY(!host->configuration.isStarting());
        QVERIFY(!bigFileSent());
        QVERIFY(control->isConnected());
        QVERIFY(!control->isBusy());
        QVERIFY(logContains(QStringLiteral("\"Station\" application start failed: the start was stopped")));
        QTRY_VERIFY(host->enabled(QStringLiteral("runButton")));
        QVERIFY(!host->enabled(QStringLiteral("cancelStartButton")));
        break;
    case StartAction::Disconnect:
        QVERIFY(host->click(QStringLiteral("disconnectButton")));
        QTRY_VERIFY(!host->configuration.isStarting());
        QTRY_VERIFY(!control->isConnected());
        QVERIFY(!bigFileSent());
        break;
    case StartAction::CloseWindow:
        host->configuration.close();
        QTRY_VERIFY(!host->configuration.isStarting());
        QVERIFY(!bigFileSent());
        QVERIFY(!host->panel.isVisible());
        QVERIFY(control->isConnected());
        break;
    case StartAction::Quit:
        // What the program does as it ends: the windows go, and with them the
        // controls and their download, at once.
        host.reset();
        QVERIFY(!control);
        QVERIFY(!bigFileSent());
        QCOMPARE(MessageLog::instance()->progress(), float(MessageLog::Done));
        return;
    case StartAction::RunAgain:
        // A second double-click is refused in words; one start goes on.
        QVERIFY(host->doubleClick(QStringLiteral("application_Station")));
        QVERIFY(logContains(QStringLiteral("\"Station\" is starting: wait for it or cancel it first")));
        QVERIFY(host->configuration.isStarting());
        QVERIFY(host->click(QStringLiteral("cancelStartButton")));
        QTRY_VERIFY(!host->configuration.isStarting());
        break;
    }
    QVERIFY(!host->configuration.runningApplication());
    QCOMPARE(host->text(QStringLiteral("runningLabel")), QStringLiteral("Nothing running"));
    QTRY_COMPARE(MessageLog::instance()->progress(), float(MessageLog::Done));
    host.reset();
    QVERIFY(!control);
}

// An application's start runs no event loop inside a call: the window's
// timer gets its turns while the files come, never from a nested loop, and
// no FTP operation waits on the window's thread from the click on Run until
// the application runs.
void tst_ConfigurationWindow::noNestedLoopWhileStarting()
{
    SimulatedControl simulated;
    simulated.applicationFiles = {{QStringLiteral("data.bin"), QByteArray(256 * 1024, 'd')}};
    simulated.rate = 128 * 1024;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")}, m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.connectAndPick());
    RemoteApplication *application = host.control()->application(QStringLiteral("Station"));

    NestedLoopWatcher watch([&host] { return host.configuration.isStarting(); });
    const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
    QVERIFY(host.startRunning(false));
    QTRY_COMPARE_WITH_TIMEOUT(host.configuration.runningApplication(), application, 60000);
    watch.stop();
    QVERIFY(watch.turns() > 0);
    QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    QCOMPARE(QBlockingFtp::operationCounts().mainThreadOperations, before.mainThreadOperations);
    QVERIFY(host.configuration.stopApplication());
}

void tst_ConfigurationWindow::startsWithoutEventLog_data()
{
    QTest::addColumn<SimulatedControl::EventLog>("eventLog");
    QTest::addColumn<QString>("note");
    QTest::newRow("no event-log folder") << SimulatedControl::WithoutEventLogFolder
                                         << QStringLiteral("has no folder /DSK0A/App: its event log is empty");
    QTest::newRow("no event-log file") << SimulatedControl::WithoutEventLogFile
                                       << QStringLiteral("has no file /DSK0A/App/ae_eventlog.csv: its event log is empty");
}

// A control without the event log file, or without its folder, runs its
// application with an empty event log, and says so.
void tst_ConfigurationWindow::startsWithoutEventLog()
{
    QFETCH(SimulatedControl::EventLog, eventLog);
    QFETCH(QString, note);
    SimulatedControl simulated;
    simulated.eventLog = eventLog;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")}, m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.connectAndPick());
    RemoteApplication *application = host.control()->application(QStringLiteral("Station"));
    QVERIFY(host.click(QStringLiteral("runButton")));
    QTRY_COMPARE_WITH_TIMEOUT(host.configuration.runningApplication(), application, 30000);
    QVERIFY(logContains(note));
    QVERIFY(!logContains(QStringLiteral("application start failed")));
    QTRY_VERIFY(host.panel.isVisible());
    QVERIFY(host.configuration.stopApplication());
}

void tst_ConfigurationWindow::addressPopupOnScreen_data()
{
    QTest::addColumn<bool>("fromSavedConfiguration");
    QTest::newRow("double-click") << false;
    QTest::newRow("saved configuration") << true;
}

// A control's application whose device has an address of its own, run by a
// double-click or from a saved configuration: the address pop-up is drawn on
// the screen (on an X server, its pixels as the server holds them), and the
// application loads once it is answered.
void tst_ConfigurationWindow::addressPopupOnScreen()
{
    QFETCH(bool, fromSavedConfiguration);
    QFile rcc(QStringLiteral(ADDRESSAPP_RCC));
    QVERIFY(rcc.open(QIODevice::ReadOnly));
    SimulatedControl simulated;
    QVERIFY(simulated.start(kAddress, QStringLiteral("Press 4"), {QStringLiteral("Station")},
                            ZguiFixtures::toGuiDefinition(rcc.readAll())));
    if (fromSavedConfiguration)
        writeConfiguration(QStringLiteral("7"), kAddress, QStringLiteral("Station"));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.connectAndPick());
    if (fromSavedConfiguration)
        QVERIFY(host.click(QStringLiteral("loadConfiguration")));
    else
        QVERIFY(host.startRunning(true));
    QTRY_VERIFY_WITH_TIMEOUT(host.panel.isLoadingOverrides(), 60000);
    QQuickView *popup = host.panel.overridesPopup();
    QTRY_VERIFY(popup->isExposed());
    QString why;
    QTRY_VERIFY2(HostTest::addressPopupDrawn(popup, &why), qPrintable(why));
    QVERIFY(HostTest::answerAddressPopup(popup, QStringLiteral("10.77.0.3")));
    QTRY_VERIFY(!host.panel.isLoadingOverrides());
    QVERIFY(!host.panel.overridesFailed());
    QTRY_VERIFY(host.content());
    QCOMPARE(host.content()->objectName(), QStringLiteral("addressApplication"));
    QVERIFY(host.configuration.stopApplication());
}

// A start that fails says which file of which control failed, and why.
void tst_ConfigurationWindow::failedStartSaysWhy()
{
    // The control never answers for one file of the application; the FTP
    // clients give up on it after 3 s.
    SlowControl slow(ControlState::Idle, 3000);
    slow.simulated.applicationFiles = {{QStringLiteral("stuck.bin"), QByteArray(1024, 's')}};
    slow.simulated.stall = QStringLiteral("stuck");
    QVERIFY(slow.start(m_zgui));
    Host host;
    QVERIFY(host.show());
    QVERIFY(host.connectAndPick());
    QVERIFY(host.startRunning(false));
    QTRY_VERIFY_WITH_TIMEOUT(!host.configuration.isStarting(), 60000);
    QVERIFY(!host.configuration.runningApplication());
    QVERIFY(logContains(QStringLiteral("\"Station\" application start failed: Downloading the application folder "
                                       "/DSK0A/Zarvel/GUI/Station from 010.077.000.001 failed: ")));
    QVERIFY(host.control()->isConnected());
    QTRY_VERIFY(host.enabled(QStringLiteral("runButton")));
}

void tst_ConfigurationWindow::cleanupTestCase()
{
    QVERIFY(releaseSceneGraphTextures());
}

// A child run of this program reads one control's stored credentials from
// the secret store and prints user and password on two lines.
namespace {
std::optional<int> readCredentialsChild(int argc, char *argv[])
{
    const QString readFor = qEnvironmentVariable("OSTRAND_CW_READ_CREDENTIALS");
    if (readFor.isEmpty())
        return std::nullopt;
    QCoreApplication app(argc, argv);
    UserSettings::applyApplicationNames();
    const CredentialStore::Credentials stored = StoreTest::load(readFor);
    std::printf("%s\n%s\n", stored.user.toUtf8().constData(), stored.password.toUtf8().constData());
    return 0;
}

WindowTest::MainOptions mainOptions()
{
    WindowTest::MainOptions options;
    options.child = readCredentialsChild;
    return options;
}
} // namespace

ZARVEL_WINDOW_TEST_MAIN_WITH(tst_ConfigurationWindow, mainOptions())

#include "tst_configurationwindow.moc"
