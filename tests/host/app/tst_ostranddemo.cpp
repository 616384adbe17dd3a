// The demo as run.sh runs it, headless: the Pellex control simulator with the
// demo interface definition and ostrand with the demo GUI application. The
// simulator's log must show the polls and the demo's write; the grab of the
// panel window must show the front panel and the live values.

#include "demorun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class tst_OstrandDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRunsAgainstSimulator();
    void demoWithoutControl();
};

namespace {

// A copy of the demo in the work folder that looks for its control on port;
// empty when it cannot be written.
QString demoForPort(const QTemporaryDir &work, quint16 port)
{
    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray qml = source.readAll();
    if (!qml.contains("port: 20611"))
        return {};
    qml.replace("port: 20611", "port: " + QByteArray::number(port));
    const QString demo = work.filePath(QStringLiteral("main.qml"));
    QFile copy(demo);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(qml) != qml.size())
        return {};
    return demo;
}

// ostrand headless, with its settings in the work folder, quitting through its
// ready hook once the demo's property is true and leaving a grab of the panel
// at grab (any older one removed).
QProcessEnvironment demoEnvironment(const QTemporaryDir &work, const QString &readyProperty, const QString &grab)
{
    QDir().mkpath(QStringLiteral(GRAB_DIR));
    QFile::remove(grab);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), readyProperty);
    env.insert(QStringLiteral("OSTRAND_GRAB_FILE"), grab);
    return env;
}

} // namespace

void tst_OstrandDemo::demoRunsAgainstSimulator()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString bin = QStringLiteral(OSTRAND_BIN_DIR);

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(bin + QStringLiteral("/pellex-simulator"),
                    DemoRun::simulatorArguments(QStringLiteral(DEMO_DIR "/demo.xml"), 0));
    QVERIFY(simulator.waitForStarted());
    // However the test ends, the simulator does not outlive it.
    DemoRun::ProcessGuard stopSimulator{simulator};
    QByteArray log;
    const int port = DemoRun::waitForListening(simulator, &log);
    QVERIFY2(port > 0, log.constData());

    const QString demo = demoForPort(work, quint16(port));
    QVERIFY(!demo.isEmpty());

    const QString grab = QStringLiteral(GRAB_DIR "/ostrand-demo.png");
    QProcess ostrand;
    QProcessEnvironment env = demoEnvironment(work, QStringLiteral("demoSettled"), grab);
    // Runs on for a moment after the values arrived, so the demo's write
    // reaches the simulator before the program quits.
    env.insert(QStringLiteral("OSTRAND_GRAB_AFTER_MS"), QStringLiteral("2000"));
    ostrand.setProcessEnvironment(env);
    QByteArray output;
    const bool finished = DemoRun::runToEnd(ostrand, bin + QStringLiteral("/ostrand"), {demo}, &output);
    QVERIFY2(finished, output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY(output.contains("ready-ms "));

    // The simulator saw polls (read requests) and the pump switched on.
    QTRY_VERIFY2_WITH_TIMEOUT((log += simulator.readAll(), log.contains("written Demo.Pump")),
                              (log + "\n--- ostrand:\n" + output).constData(), 10000);
    QVERIFY2(log.count("request 0x") > 5, log.constData());

    // The grab: the front panel's bezel, the application and its live values.
    const QString problems = DemoRun::liveDemoProblems(QImage(grab));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// No control listens where the demo looks for it: the program shows the
// demo with the red live dot and the line that says why, and quits through
// its ready hook on the demo's own "no control shown" state.
void tst_OstrandDemo::demoWithoutControl()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString bin = QStringLiteral(OSTRAND_BIN_DIR);
    // A port nobody listens on: taken, then given back.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }

    const QString demo = demoForPort(work, quint16(port));
    QVERIFY(!demo.isEmpty());

    const QString grab = QStringLiteral(GRAB_DIR "/ostrand-demo-nocontrol.png");
    QProcess ostrand;
    const QProcessEnvironment env = demoEnvironment(work, QStringLiteral("noControlShown"), grab);
    ostrand.setProcessEnvironment(env);
    QByteArray output;
    const bool finished = DemoRun::runToEnd(ostrand, bin + QStringLiteral("/ostrand"), {demo}, &output);
    QVERIFY2(finished, output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("ready-ms "), output.constData());

    const QString problems = DemoRun::noControlDemoProblems(QImage(grab));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QTEST_GUILESS_MAIN(tst_OstrandDemo)
#include "tst_ostranddemo.moc"
