// Start-up benchmark: ostrand with the demo GUI application, from process
// start to the first frame that shows live values from the simulated control,
// against the minimal QQuickView program loading the same QML with the Zarvel
// module. Both run in turn against one simulator; the figures are medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

namespace {
struct Run
{
    qint64 wallMs = -1;
    qint64 readyMs = -1;
};

Run runOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.wallMs = timer.elapsed();
    static const QRegularExpression ready(QStringLiteral("ready-ms (\\d+)"));
    const auto match = ready.match(QString::fromLatin1(process.readAllStandardOutput()));
    if (match.hasMatch() && process.exitCode() == 0)
        run.readyMs = match.captured(1).toLongLong();
    else
        run.wallMs = -1;
    return run;
}

qint64 median(QList<qint64> values)
{
    values.removeAll(-1);
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = qMax(1, qEnvironmentVariableIntValue("HOST_STARTUP_ROUNDS") ?: 5);
    QTemporaryDir work;

    QProcess simulator;
    simulator.start(QStringLiteral(BIN_DIR "/pellex-simulator"),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sid"), QStringLiteral(DEMO_DIR "/demo.xml"),
                     QStringLiteral("--vary"), QStringLiteral("Demo.Temperature"), QStringLiteral("--vary-interval"),
                     QStringLiteral("50")});
    QByteArray log;
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    QRegularExpressionMatch match;
    for (int i = 0; i < 200 && !match.hasMatch(); ++i) {
        simulator.waitForReadyRead(100);
        log += simulator.readAllStandardOutput();
        match = listening.match(QString::fromLatin1(log));
    }
    if (!match.hasMatch()) {
        out << "simulator did not start\n";
        return 1;
    }
    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    source.open(QIODevice::ReadOnly);
    QByteArray qml = source.readAll();
    qml.replace("port: 20611", "port: " + match.captured(1).toLatin1());
    const QString demo = work.filePath(QStringLiteral("main.qml"));
    QFile copy(demo);
    copy.open(QIODevice::WriteOnly);
    copy.write(qml);
    copy.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("liveReady"));

    QList<qint64> hostWall, hostReady, viewerWall, viewerReady;
    // One warm-up of each, so that both find the libraries in the page cache.
    runOnce(QStringLiteral(BIN_DIR "/ostrand"), {demo}, env);
    runOnce(QStringLiteral(VIEWER), {demo}, env);
    for (int i = 0; i < rounds; ++i) {
        const Run host = runOnce(QStringLiteral(BIN_DIR "/ostrand"), {demo}, env);
        const Run viewer = runOnce(QStringLiteral(VIEWER), {demo}, env);
        hostWall << host.wallMs;
        hostReady << host.readyMs;
        viewerWall << viewer.wallMs;
        viewerReady << viewer.readyMs;
    }
    simulator.terminate();
    simulator.waitForFinished(5000);

    const qint64 hw = median(hostWall), hr = median(hostReady), vw = median(viewerWall), vr = median(viewerReady);
    out << "host start-up to first live frame, median of " << rounds << " runs (platform "
        << env.value(QStringLiteral("QT_QPA_PLATFORM")) << ")\n";
    out << "  ostrand      : ready " << hr << " ms, process " << hw << " ms\n";
    out << "  minimal view : ready " << vr << " ms, process " << vw << " ms\n";
    if (hr > 0 && vr > 0)
        out << "  ratio ready  : " << QString::number(double(hr) / double(vr), 'f', 2) << " (target <= 1.5)\n";
    return hr > 0 && vr > 0 ? 0 : 1;
}
