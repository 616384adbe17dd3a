// The demo as run.sh runs it, headless: the Pellex control simulator with the
// demo interface definition and ostrand with the demo GUI application. The
// simulator's log must show the polls and the demo's write; the grab of the
// panel window must show the front panel and the live indicator.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class tst_OstrandDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRunsAgainstSimulator();
};

namespace {
int countNear(const QImage &image, const QColor &colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance && c.alpha() == 255)
                ++count;
        }
    }
    return count;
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
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sid"),
                     QStringLiteral(DEMO_DIR "/demo.xml"), QStringLiteral("--vary"), QStringLiteral("Demo.Temperature"),
                     QStringLiteral("--vary"), QStringLiteral("Demo.Pressure"), QStringLiteral("--vary"),
                     QStringLiteral("Demo.Alarm"), QStringLiteral("--vary-interval"), QStringLiteral("100"),
                     QStringLiteral("--event"), QStringLiteral("Demo.Events:1,4"), QStringLiteral("--event-time"),
                     QStringLiteral("--vary-events"),
                     QStringLiteral("--verbose")});
    QVERIFY(simulator.waitForStarted());
    // However the test ends, the simulator does not outlive it.
    struct StopProcess
    {
        QProcess &process;
        ~StopProcess()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    } stopSimulator{simulator};
    QByteArray log;
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((log += simulator.readAll(), match = listening.match(QString::fromLatin1(log))).hasMatch(),
                             20000);
    const QByteArray port = match.captured(1).toLatin1();

    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray qml = source.readAll();
    QVERIFY(qml.contains("port: 20611"));
    qml.replace("port: 20611", "port: " + port);
    const QString demo = work.filePath(QStringLiteral("main.qml"));
    QFile copy(demo);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(qml);
    copy.close();

    const QString grab = QStringLiteral(GRAB_DIR "/ostrand-demo.png");
    QDir().mkpath(QStringLiteral(GRAB_DIR));
    QFile::remove(grab);
    QProcess ostrand;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("demoSettled"));
    env.insert(QStringLiteral("OSTRAND_GRAB_FILE"), grab);
    // Runs on for a moment after the values arrived, so the demo's write
    // reaches the simulator before the program quits.
    env.insert(QStringLiteral("OSTRAND_GRAB_AFTER_MS"), QStringLiteral("2000"));
    ostrand.setProcessEnvironment(env);
    ostrand.setProcessChannelMode(QProcess::MergedChannels);
    ostrand.start(bin + QStringLiteral("/ostrand"), {demo});
    QVERIFY(ostrand.waitForStarted());
    const bool finished = ostrand.waitForFinished(120000);
    const QByteArray output = ostrand.readAll();
    if (!finished) {
        ostrand.kill();
        ostrand.waitForFinished(10000);
    }
    QVERIFY2(finished, output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY(output.contains("ready-ms "));

    // The simulator saw polls (read requests) and the pump switched on.
    QTRY_VERIFY2_WITH_TIMEOUT((log += simulator.readAll(), log.contains("written Demo.Pump")),
                              (log + "\n--- ostrand:\n" + output).constData(), 10000);
    QVERIFY2(log.count("request 0x") > 5, log.constData());

    // The grab: the front panel's bezel and the application's live indicator.
    QImage image(grab);
    QVERIFY(!image.isNull());
    image = image.convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(countNear(image, QColor(QStringLiteral("#30d050")), 6) > 40, "live indicator not green");
    QVERIFY2(countNear(image, QColor(QStringLiteral("#0d1b2a")), 4) > 10000, "application background missing");
    const QColor bezel = image.pixelColor(6, image.height() / 2); // between the edge and the soft keys
    QVERIFY2(bezel.alpha() == 255 && bezel.green() < 120 && bezel.green() > 40, qPrintable(bezel.name()));
}

QTEST_GUILESS_MAIN(tst_OstrandDemo)
#include "tst_ostranddemo.moc"
