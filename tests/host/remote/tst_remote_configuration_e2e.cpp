// End to end from a saved configuration, the way "ostrand -c N" starts: in a
// private network namespace a simulated control (KM service, FTP server with
// one user and a GUI application tree, Pellex control serving its interface
// definition) listens on its own address; the per-user settings hold the
// control in the control list, its credentials in the secret store and a
// configuration naming one of its applications. The host's two windows are
// built as the program builds them and the configuration is loaded: the
// application is mirrored from the control and runs in the panel window, its
// device written for 127.0.0.1 talks to the control's address, and the
// panel shows the control's value and follows it when it changes. A
// configuration whose control does not answer, or which names an
// application the control no longer has, ends with a clear message and
// nothing running.
#include "applicationview.h"
#include "configurationview.h"
#include "hostpaths.h"
#include "credentialstore.h"
#include "storewait.h"
#include "hosttestsupport.h"
#include "kmsimulator.h"
#include "messagebox.h"
#include "messagelog.h"
#include "pellexsimulator.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "hostwindowstestsupport.h"
#include "remotetestsupport.h"
#include "settingsmanager.h"
#include "simulatorapplication.h"
#include "usersettings.h"
#include "viewproperties.h"
#include "zguifixtures.h"
#include "windowtestmain.h"

#include <qzdeviceconnection.h>
#include <qzpellexproxy.h>

#include <QDir>
#include <QMetaMethod>
#include <QProcess>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace RemoteTest;

namespace {

const QString kLiveAddress = QStringLiteral("10.77.0.1");
const QString kOtherAddress = QStringLiteral("10.77.0.2");
const QString kSilentAddress = QStringLiteral("10.77.0.3");
const QString kNoControlAddress = QStringLiteral("10.77.0.4"); // no interface has it
const QString kApplication = QStringLiteral("Station");
const QColor kBarColour(QStringLiteral("#e05020"));
const QColor kBackgroundColour(QStringLiteral("#102030"));

// The message log's rows from the start of the current test on.
int g_logStart = 0;

QStringList logTexts()
{
    QStringList texts;
    MessageLog *log = MessageLog::instance();
    for (int row = g_logStart; row < log->rowCount(); ++row)
        texts << log->index(row, 0).data().toString();
    return texts;
}

bool logContains(const QString &text)
{
    const QStringList texts = logTexts();
    return std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &line) { return line.contains(text); });
}

// The credentials of a control as an earlier session of the host left them:
// stored by a process of their own, so that this one reads them from the
// secret store. Without a secret store they can only live in this session.
bool storeCredentials(const QString &address)
{
    const QString control = RemoteControl::normalizeIp(address);
    if (qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") != QLatin1String("real")) {
        StoreTest::store(control, {kUser, kPassword});
        return true;
    }
    return runChildJob(QStringLiteral("OSTRAND_E2E_STORE_CREDENTIALS"), control);
}

// The host's windows, built and joined as the program builds them.
struct Host : HostWindows
{
    // What "-c id" does once the windows exist.
    bool loadConfiguration(const QString &id)
    {
        configuration.show();
        return configuration.settingsManager()->loadSetting(id);
    }
};


// The colour drawn at a point of the application's root item.
QColor pixelAt(QQuickWindow *window, QQuickItem *item, const QPointF &point)
{
    const QImage image = window->grabWindow();
    if (image.isNull())
        return {};
    const QPoint at = (item->mapToScene(point) * image.devicePixelRatio()).toPoint();
    return image.rect().contains(at) ? image.pixelColor(at) : QColor();
}

} // namespace

class tst_RemoteConfigurationEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void configurationShowsLiveValues();
    void configurationFails_data();
    void configurationFails();
    void programStartsConfiguration();
    void programEndsDuringSlowDownload();
    void oldStoredPasswordOutlivesRunsWithoutStore();
    void oldStoredPasswordMovesIntoStore();
    void cleanupTestCase();

private:
    QByteArray m_zgui;
};

void tst_RemoteConfigurationEndToEnd::initTestCase()
{
    RemoteTest::requireNetworkNamespace();
    RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
    m_zgui = stationZgui();
    QVERIFY(!m_zgui.isEmpty());
}

void tst_RemoteConfigurationEndToEnd::init()
{
    clearHostSettings();
    g_logStart = MessageLog::instance()->rowCount();
    QZPellexProxy::clearProxyDefinitions();
}

void tst_RemoteConfigurationEndToEnd::configurationShowsLiveValues()
{
    SimulatedControl control;
    QVERIFY(control.start(kLiveAddress, QStringLiteral("Press 4"), {kApplication, QStringLiteral("Service")}, m_zgui));
    QSignalSpy pellexClients(&control.pellex, &PellexSimulator::clientConnected);
    QVERIFY(storeCredentials(kLiveAddress));
    writeControlList({kLiveAddress});
    writeConfiguration(QStringLiteral("2"), kLiveAddress, kApplication);

    Host host;
    QCOMPARE(host.configuration.settingsManager()->rowCount(), 1);
    QVERIFY(host.loadConfiguration(QStringLiteral("2")));
    // The control connects while the window goes on; the application runs
    // once it has.
    QTRY_VERIFY_WITH_TIMEOUT(host.configuration.runningApplication(), 30000);

    // The configuration's application of the known control runs, with the
    // control logged in with the stored user (the FTP server admits no other).
    auto *application = qobject_cast<RemoteApplication *>(host.configuration.runningApplication());
    QVERIFY(application);
    QCOMPARE(application->name(), kApplication);
    RemoteControl *remote = application->control();
    QVERIFY(remote);
    QCOMPARE(remote->ip(), QStringLiteral("010.077.000.001"));
    QTRY_COMPARE(remote->name(), QStringLiteral("Press 4"));
    QCOMPARE(host.configuration.controlManager()->count(), 1);
    QCOMPARE(host.configuration.controlManager()->control(0), remote);
    QVERIFY(remote->isConnected());
    QCOMPARE(remote->user(), kUser);
    QCOMPARE(remote->applicationCount(), 2);
    QCOMPARE(host.configuration.mode(), ConfigurationView::Remote);

    // Its files came from the control into the mirror.
    auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(remote->fileEngineHandler());
    QVERIFY(handler);
    const QString zguiPath = kGuiDir + QLatin1Char('/') + kApplication + QLatin1Char('/') + kApplication
        + QStringLiteral(".zgui");
    QCOMPARE(readFile(handler->cache()->localPath(zguiPath)), m_zgui);
    QCOMPARE(readFile(application->filePath()), m_zgui);
    QCOMPARE(readFile(application->path() + QStringLiteral("/custom_tags.ini")),
             QByteArray("[Tags]\nLevel=Tank level\n"));
    QCOMPARE(readFile(QStringLiteral("/DSK0A/App/ae_eventlog.csv")), QByteArray("2026-12-17;1;Started\n"));

    // The panel window shows the application; the configuration window made way.
    QTRY_VERIFY_WITH_TIMEOUT(host.panel.isVisible(), 20000);
    QVERIFY(!host.configuration.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(host.content(), 20000);
    QQuickItem *station = host.content();
    QCOMPARE(station->objectName(), QStringLiteral("station"));

    // Its device, written for 127.0.0.1, was sent to the control's address
    // without asking, and is connected there (nothing listens on 127.0.0.1).
    QVERIFY(!host.panel.overridesFailed());
    QVERIFY(!host.panel.overridesPopup()->isVisible());
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), kLiveAddress);
    QVERIFY(logContains(QStringLiteral("Overriding Press device IP (127.0.0.1) with control IP (010.077.000.001)")));
    QTRY_COMPARE_WITH_TIMEOUT(station->property("connectionState").toInt(), int(QZDeviceConnection::Connected),
                              30000);
    QVERIFY(!pellexClients.isEmpty());

    // The control's value is shown, as text and as the bar drawn for it.
    QQuickItem *level = HostTest::findItem(station, QStringLiteral("level"));
    QVERIFY(level);
    QTRY_COMPARE_WITH_TIMEOUT(level->property("text").toString(), QStringLiteral("40"), 30000);
    QVERIFY(!level->property("error").toBool());
    QTRY_VERIFY(host.panel.isExposed());
    // Bar from x = 10, twice the value wide, 40 high from y = 80.
    QTRY_COMPARE_WITH_TIMEOUT(pixelAt(&host.panel, station, QPointF(10 + 76, 100)), kBarColour, 10000);
    QCOMPARE(pixelAt(&host.panel, station, QPointF(10 + 84, 100)), kBackgroundColour);

    // The value changes on the control; the panel follows.
    QVERIFY(control.pellex.setValue(kLevelHandle, PellexSimulator::encodeInteger(130, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(level->property("text").toString(), QStringLiteral("130"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(pixelAt(&host.panel, station, QPointF(10 + 256, 100)), kBarColour, 10000);
    QCOMPARE(pixelAt(&host.panel, station, QPointF(10 + 264, 100)), kBackgroundColour);
    QCOMPARE(station->property("connectionState").toInt(), int(QZDeviceConnection::Connected));

    // The settings file names the control and never holds its password.
    QSettings settings;
    settings.sync();
    const QByteArray stored = readFile(settings.fileName());
    QVERIFY(stored.contains("010.077.000.001"));
    QVERIFY(!stored.contains(kPassword.toUtf8()));

    // Stopping closes the panel window and ends the serving.
    QVERIFY(host.configuration.stopApplication());
    QVERIFY(!host.panel.isVisible());
    QVERIFY(!host.configuration.runningApplication());
    QVERIFY(!QFile::exists(QStringLiteral("/DSK0A/App/ae_eventlog.csv")));
}

void tst_RemoteConfigurationEndToEnd::configurationFails_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("logged"); // what the log says before the failed start
    // A KM service that takes the connection and never answers.
    QTest::newRow("control silent") << kSilentAddress << true << kApplication
                                    << QStringLiteral("Unable to access applications data");
    // Nothing at the address, and the control is not in the list either.
    QTest::newRow("control unreachable") << kNoControlAddress << false << kApplication
                                         << QStringLiteral("Unable to access applications data");
    // The control answers but no longer has the application.
    QTest::newRow("application gone") << kOtherAddress << true << QStringLiteral("Retired")
                                      << QStringLiteral("Loaded 2 applications");
}

void tst_RemoteConfigurationEndToEnd::configurationFails()
{
    QFETCH(QString, address);
    QFETCH(bool, known);
    QFETCH(QString, application);
    QFETCH(QString, logged);

    SimulatedControl control;
    if (address == kOtherAddress) {
        QVERIFY(control.start(address, QStringLiteral("Press 5"), {kApplication, QStringLiteral("Service")}, m_zgui));
    } else if (address == kSilentAddress) {
        for (const int command : {3, 18, 35, 1000})
            control.km.setFault(command, KmSimulator::WithholdReply);
        QVERIFY(control.km.listen(address, 667));
    }
    QVERIFY(storeCredentials(address));
    writeControlList(known ? QStringList{address} : QStringList{});
    writeConfiguration(QStringLiteral("5"), address, application);

    Host host;
    QSignalSpy started(&host.configuration, &ConfigurationView::runningApplicationChanged);
    host.loadConfiguration(QStringLiteral("5"));

    // Once the connection has ended: what happened and the failed start are
    // in the log, nothing runs and the configuration window stays.
    QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("\"%1\" application start failed").arg(application)), 30000);
    QVERIFY2(logContains(logged), qPrintable(logTexts().join(QLatin1Char('\n'))));
    QVERIFY(!host.configuration.runningApplication());
    QVERIFY(started.isEmpty());
    QVERIFY(host.configuration.isVisible());
    QVERIFY(!host.panel.isVisible());
    QVERIFY(!host.content());
    // The configuration is still offered, and the control is known now.
    QCOMPARE(host.configuration.settingsManager()->rowCount(), 1);
    QVERIFY(host.configuration.controlManager()->control(RemoteControl::normalizeIp(address)));
}

// The program itself started with "-c N": it finds the configuration, the
// control and (in the secret store) the password on its own, and its
// automated-run hooks end it once the panel showed the control's first level
// and then the changed one; the grab shows the bar drawn for the new level.
void tst_RemoteConfigurationEndToEnd::programStartsConfiguration()
{
    if (qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") != QLatin1String("real"))
        QSKIP("another process reaches the stored password through a secret store only");
    SimulatedControl control;
    QVERIFY(control.start(kLiveAddress, QStringLiteral("Press 4"), {kApplication}, m_zgui));
    QSignalSpy pellexClients(&control.pellex, &PellexSimulator::clientConnected);
    QVERIFY(storeCredentials(kLiveAddress));
    writeControlList({kLiveAddress});
    writeConfiguration(QStringLiteral("3"), kLiveAddress, kApplication);

    // The device asks for one thing at a time: its second read of the level
    // comes after the first answer is on the panel. Then the level changes.
    int levelReads = 0;
    const QByteArray levelHandle = PellexSimulator::encodeInteger(kLevelHandle, 4);
    connect(&control.pellex, &PellexSimulator::requestReceived, this,
            [&](quint8 opcode, const QByteArray &arguments) {
                if ((opcode != PellexSimulator::ReadValueId && opcode != PellexSimulator::ReadMultipleId)
                    || !arguments.contains(levelHandle) || ++levelReads != 2)
                    return;
                control.pellex.setValue(kLevelHandle, PellexSimulator::encodeInteger(130, 4));
            });

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString grab = work.filePath(QStringLiteral("panel.png"));
    QProcess ostrand;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("changedLevelShown"));
    environment.insert(QStringLiteral("OSTRAND_GRAB_FILE"), grab);
    // A sanitizer build checks this path for leaks in process (above): the
    // program's own exit leaves the texture of the configuration window's
    // image to Qt's software scene graph, which frees it only at a next frame.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    ostrand.setProcessEnvironment(environment);
    ostrand.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&ostrand, &QProcess::finished);
    // However the test ends, the program does not outlive it, and a failed
    // run keeps the program's grab and output.
    QByteArray output;
    struct Cleanup
    {
        QProcess &process;
        QString grab;
        QByteArray &output;
        ~Cleanup()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
            if (!QTest::currentTestFailed())
                return;
            const QString kept = QStringLiteral(GRAB_DIR "/programStartsConfiguration");
            QDir().mkpath(QStringLiteral(GRAB_DIR));
            QFile::remove(kept + QStringLiteral("-panel.png"));
            if (QFile::exists(grab))
                QFile::copy(grab, kept + QStringLiteral("-panel.png"));
            QFile log(kept + QStringLiteral("-output.txt"));
            if (log.open(QIODevice::WriteOnly))
                log.write(output + process.readAll());
        }
    } cleanup{ostrand, grab, output};
    ostrand.start(QStringLiteral(OSTRAND_BIN), {QStringLiteral("-c"), QStringLiteral("3")});
    QVERIFY(ostrand.waitForStarted(30000));
    // The simulated control lives in this process: wait with the event loop running.
    QTRY_VERIFY2_WITH_TIMEOUT((output += ostrand.readAll(), !finished.isEmpty()), output.constData(), 60000);
    output += ostrand.readAll();
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("ready-ms "), output.constData());
    QVERIFY2(output.contains("Loading \"3\" configuration"), output.constData());
    QVERIFY2(output.contains("Overriding Press device IP (127.0.0.1) with control IP (010.077.000.001)"),
             output.constData());
    // Only the control's address listens for the device.
    QVERIFY(!pellexClients.isEmpty());
    QVERIFY(levelReads >= 2);

    // The bar for 130 is 260 by 40 pixels; the one for 40 would be 80 wide.
    QImage image(grab);
    QVERIFY(!image.isNull());
    image = image.convertToFormat(QImage::Format_ARGB32);
    int barPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            barPixels += image.pixelColor(x, y) == kBarColour ? 1 : 0;
    }
    QVERIFY2(barPixels >= 260 * 40 - 100 && barPixels <= 260 * 40 + 100, qPrintable(QString::number(barPixels)));
}

// The program ends while an application's files still come at 1 KiB/s (a
// 2 MiB file: half an hour): it quits promptly, and the transfer stops with
// it (the file is never sent whole). The program is told to end from within,
// by its automated-run hook, some seconds after its start, when the download
// is under way: its output shows that the download had begun and that no
// application was loaded.
void tst_RemoteConfigurationEndToEnd::programEndsDuringSlowDownload()
{
    if (qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") != QLatin1String("real"))
        QSKIP("another process reaches the stored password through a secret store only");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString sent = work.filePath(QStringLiteral("sent.log"));
    SimulatedControl control;
    control.applicationFiles = {{QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'x')}};
    control.rate = 1024;
    control.transferLog = sent;
    QVERIFY(control.start(kLiveAddress, QStringLiteral("Press 4"), {kApplication}, m_zgui));
    QVERIFY(storeCredentials(kLiveAddress));
    writeControlList({kLiveAddress});
    writeConfiguration(QStringLiteral("4"), kLiveAddress, kApplication);

    QProcess ostrand;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTRAND_GRAB_FILE"), work.filePath(QStringLiteral("panel.png")));
    environment.insert(QStringLiteral("OSTRAND_GRAB_AFTER_MS"), QStringLiteral("15000"));
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    ostrand.setProcessEnvironment(environment);
    ostrand.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&ostrand, &QProcess::finished);
    const auto kill = qScopeGuard([&ostrand] {
        if (ostrand.state() != QProcess::NotRunning) {
            ostrand.kill();
            ostrand.waitForFinished(10000);
        }
    });
    QByteArray output;
    ostrand.start(QStringLiteral(OSTRAND_BIN), {QStringLiteral("-c"), QStringLiteral("4")});
    QVERIFY(ostrand.waitForStarted(30000));
    // The simulated control lives in this process: wait with the event loop
    // running. The download alone would take half an hour.
    QTRY_VERIFY2_WITH_TIMEOUT((output += ostrand.readAll(), !finished.isEmpty()), output.constData(), 120000);
    output += ostrand.readAll();
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(output.contains("Downloading application definition"), output.constData());
    QVERIFY2(!output.contains("Application definition loaded"), output.constData());
    QVERIFY2(output.contains("cancelled"), output.constData());
    QVERIFY(!readFile(sent).contains("big.bin"));
}

// Credentials kept in the earlier form ("Control/ID" in the settings file)
// and no secret store: the program, started twice in a row with "-c N",
// logs in both times (the FTP server admits that user only), and the entry
// stays in the file as it was, with one warning a run.
// The control's credentials in the old scrambled form of the settings file,
// with no entry in the secret store: the file's entry is all there is.
static QString oldFormEntry()
{
    RemoteControl source(kLiveAddress, QString());
    source.setCredentials(kUser, kPassword);
    const QString id = source.scrambleCredentials();
    StoreTest::remove(source.ip());
    return id;
}

void tst_RemoteConfigurationEndToEnd::oldStoredPasswordOutlivesRunsWithoutStore()
{
    SimulatedControl control;
    QVERIFY(control.start(kLiveAddress, QStringLiteral("Press 4"), {kApplication}, m_zgui));
    const QString id = oldFormEntry();
    writeControlList({kLiveAddress});
    writeConfiguration(QStringLiteral("4"), kLiveAddress, kApplication);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("ControlList/control/1/Control/ID"), id);
        settings.sync();
    }

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No session bus, so no secret store, for the program.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + work.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("levelShown"));
    // As above: the program's exit leaves a texture to the scene graph.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    for (int run = 1; run <= 2; ++run) {
        QProcess ostrand;
        ostrand.setProcessEnvironment(environment);
        ostrand.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy finished(&ostrand, &QProcess::finished);
        ostrand.start(QStringLiteral(OSTRAND_BIN), {QStringLiteral("-c"), QStringLiteral("4")});
        QVERIFY(ostrand.waitForStarted(30000));
        // The simulated control lives in this process: wait with the event loop running.
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += ostrand.readAll(), !finished.isEmpty()), output.constData(), 60000);
        output += ostrand.readAll();
        const QByteArray text = "Run " + QByteArray::number(run) + ":\n" + output;
        QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, text.constData());
        QVERIFY2(output.contains("ready-ms "), text.constData());
        QVERIFY2(output.contains("Loaded 1 application"), text.constData());
        QVERIFY2(!output.contains("application(s)"), text.constData());
        QCOMPARE(output.count("stays in the settings file until a secret store takes it"), 1);
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("ControlList/control/1/Control/ID")).toString(), id);
    }
    // The file holds the scrambled entry, never the password itself.
    QSettings settings;
    QVERIFY(!readFile(settings.fileName()).contains(kPassword.toUtf8()));
}

// The same earlier form kept in the saved configuration's own control record
// ("Configurations/7/Control/ID"), the control listed without one, and a
// secret store with nothing for it: "-c 7" logs in with that password, and
// when the run ends, right after its application showed the control's
// value, the store holds the password and the settings file no longer has
// the entry that gives it back.
void tst_RemoteConfigurationEndToEnd::oldStoredPasswordMovesIntoStore()
{
    if (qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE") != QLatin1String("real"))
        QSKIP("needs a secret store that another process can reach");
    SimulatedControl control;
    QVERIFY(control.start(kLiveAddress, QStringLiteral("Press 4"), {kApplication}, m_zgui));
    const QString address = RemoteControl::normalizeIp(kLiveAddress);
    const QString id = oldFormEntry();
    writeControlList({kLiveAddress});
    writeConfiguration(QStringLiteral("7"), kLiveAddress, kApplication);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Configurations/7/Control/ID"), id);
        settings.sync();
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("levelShown"));
    // As above: the program's exit leaves a texture to the scene graph.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    QProcess ostrand;
    ostrand.setProcessEnvironment(environment);
    ostrand.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&ostrand, &QProcess::finished);
    const auto kill = qScopeGuard([&ostrand] {
        if (ostrand.state() != QProcess::NotRunning) {
            ostrand.kill();
            ostrand.waitForFinished(10000);
        }
    });
    ostrand.start(QStringLiteral(OSTRAND_BIN), {QStringLiteral("-c"), QStringLiteral("7")});
    QVERIFY(ostrand.waitForStarted(30000));
    // The simulated control lives in this process: wait with the event loop running.
    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += ostrand.readAll(), !finished.isEmpty()), output.constData(), 60000);
    output += ostrand.readAll();
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("ready-ms "), output.constData());
    QVERIFY2(!output.contains("stays in the settings file"), output.constData());

    QSettings settings;
    settings.sync();
    QVERIFY(!settings.contains(QStringLiteral("Configurations/7/Control/ID")));
    QCOMPARE(settings.value(QStringLiteral("Configurations/7/Control/IP")).toString(), address);
    const QByteArray file = readFile(settings.fileName());
    QVERIFY(!file.contains(id.toLatin1()));
    QVERIFY(!file.contains(kPassword.toUtf8()));
    // Read back from the store by this process, which has no copy of its own.
    QCOMPARE(StoreTest::load(address).password, kPassword);
    StoreTest::remove(address);
}

void tst_RemoteConfigurationEndToEnd::cleanupTestCase()
{
    QVERIFY(releaseSceneGraphTextures());
}

namespace {
// A child run of this program (see storeCredentials) stores one control's
// credentials in the secret store and exits: 0 when they reached it.
std::optional<int> storeCredentialsChild(int argc, char *argv[])
{
    const QString storeFor = qEnvironmentVariable("OSTRAND_E2E_STORE_CREDENTIALS");
    if (storeFor.isEmpty())
        return std::nullopt;
    QCoreApplication app(argc, argv);
    UserSettings::applyApplicationNames();
    return StoreTest::store(storeFor, {kUser, kPassword}) ? 0 : 1;
}

// OSTRAND_E2E_CASES=others runs every test function but the program's own
// start: CTest runs that one as a test of its own, listed as skipped where no
// secret store can be had.
QStringList testArguments(const QStringList &programArguments, QObject *test)
{
    QStringList arguments = programArguments;
    if (qEnvironmentVariable("OSTRAND_E2E_CASES") != QLatin1String("others"))
        return arguments;
    const QMetaObject *meta = test->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" || name == "init"
            || name == "cleanup" || name == "programStartsConfiguration")
            continue;
        arguments << QString::fromLatin1(name);
    }
    return arguments;
}

WindowTest::MainOptions mainOptions()
{
    WindowTest::MainOptions options;
    options.child = storeCredentialsChild;
    options.arguments = testArguments;
    return options;
}
} // namespace

ZARVEL_WINDOW_TEST_MAIN_WITH(tst_RemoteConfigurationEndToEnd, mainOptions())

#include "tst_remote_configuration_e2e.moc"
