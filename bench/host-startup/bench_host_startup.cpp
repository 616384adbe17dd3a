// Start-up benchmark: ostrand with the demo GUI application, from process
// start to the first frame that shows live values from the simulated control,
// against the minimal QQuickView program loading the same QML with the Zarvel
// module. Both run in turn against one simulator; the figures are medians.
//
// ostrand runs three ways, which differ only in the QML disk cache (compiled
// QML that Qt keeps per user under $XDG_CACHE_HOME/ostrand/qmlcache, and a
// "<file>.qmlc" beside a QML file, which it reads first): a first start with
// an empty cache (everything compiled, then written), a later start with the
// cache warm, and a start with the cache turned off (QML_DISABLE_DISK_CACHE).
// All variants run interleaved, each round in a rotated order.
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

QString spread(QList<qint64> values)
{
    values.removeAll(-1);
    if (values.isEmpty())
        return QStringLiteral("failed");
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("%1 ms (min %2, max %3)").arg(median(values)).arg(*low).arg(*high);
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

    struct Variant
    {
        QString name;
        QString program;
        QProcessEnvironment env;
        bool freshCache = false;
        QList<qint64> wall, ready;
    };
    const QString host = QStringLiteral(BIN_DIR "/ostrand");
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache-first-warm-up")));
    QProcessEnvironment warm = env;
    warm.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache-warm")));
    QProcessEnvironment off = env;
    off.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache-off")));
    off.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
    QProcessEnvironment viewerEnv = env;
    viewerEnv.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache-viewer")));
    const auto label = [](const char *text) { return QString::fromLatin1(text).leftJustified(38); };
    QList<Variant> variants = {
        {label("ostrand, first start (empty QML cache)"), host, first, true, {}, {}},
        {label("ostrand, later start (warm QML cache)"), host, warm, false, {}, {}},
        {label("ostrand, QML cache off"), host, off, false, {}, {}},
        {label("minimal view (warm QML cache)"), QStringLiteral(VIEWER), viewerEnv, false, {}, {}},
    };
    // One warm-up of each, so that all find the libraries in the page cache
    // and the warm caches hold the compiled QML.
    for (const Variant &variant : std::as_const(variants))
        runOnce(variant.program, {demo}, variant.env);
    QList<int> order = {0, 1, 2, 3};
    for (int i = 0; i < rounds; ++i) {
        for (int index : std::as_const(order)) {
            Variant &variant = variants[index];
            QProcessEnvironment runEnv = variant.env;
            if (variant.freshCache)
                runEnv.insert(QStringLiteral("XDG_CACHE_HOME"),
                              work.filePath(QStringLiteral("cache-first-%1").arg(i)));
            const Run run = runOnce(variant.program, {demo}, runEnv);
            variant.wall << run.wallMs;
            variant.ready << run.readyMs;
        }
        std::rotate(order.begin(), order.begin() + 1, order.end());
    }
    simulator.terminate();
    simulator.waitForFinished(5000);

    out << "host start-up to first live frame, " << rounds << " rounds, medians (platform "
        << env.value(QStringLiteral("QT_QPA_PLATFORM")) << ")\n";
    for (const Variant &variant : std::as_const(variants))
        out << "  " << variant.name << ": ready " << spread(variant.ready) << ", process " << spread(variant.wall)
            << "\n";
    const qint64 hr = median(variants[1].ready), vr = median(variants[3].ready), cold = median(variants[0].ready);
    if (hr > 0 && vr > 0)
        out << "  ratio ready, later start / minimal view: " << QString::number(double(hr) / double(vr), 'f', 2)
            << " (target <= 1.5)\n";
    if (hr > 0 && cold > 0)
        out << "  first start costs " << cold - hr << " ms more than a later one\n";
    return hr > 0 && vr > 0 ? 0 : 1;
}
