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
//
// The installed ostrand (the prefix bench.sh installs the optimised build
// into) runs the installed demo, whose compiled QML lies beside it as
// installed, first with an empty cache and then with a warm one: what a new
// user's first start costs when nothing is compiled at start. The installed
// demo talks to its own fixed port, so the benchmark runs in a private network
// namespace where that port is free (or uses it on loopback when no namespace
// can be made); without a prefix, or with the port taken, those lines are
// skipped.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <vector>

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

// The port the demo's device connects to.
constexpr int InstalledDemoPort = 20611;

// Runs this program again in a private network namespace with loopback up,
// once, where the namespace can be made; returns only when it cannot.
void reenterPrivateNetwork(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("HOST_STARTUP_NETNS"))
        return;
    static const char script[] = "ip link set lo up && exec \"$0\" \"$@\"";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                      QStringLiteral("ip link set lo up")})
        != 0)
        return;
    qputenv("HOST_STARTUP_NETNS", "1");
    QByteArray self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toLocal8Bit();
    std::vector<char *> arguments = {const_cast<char *>("unshare"), const_cast<char *>("-rn"),
                                     const_cast<char *>("sh"), const_cast<char *>("-c"),
                                     const_cast<char *>(script), self.data()};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp("unshare", arguments.data());
}

// Starts the simulator on the port (0: any free one); returns the port it
// listens on, or 0.
int startSimulator(QProcess &simulator, int port)
{
    simulator.start(QStringLiteral(BIN_DIR "/pellex-simulator"),
                    {QStringLiteral("--port"), QString::number(port), QStringLiteral("--sid"),
                     QStringLiteral(DEMO_DIR "/demo.xml"), QStringLiteral("--vary"), QStringLiteral("Demo.Temperature"),
                     QStringLiteral("--vary-interval"), QStringLiteral("50")});
    QByteArray log;
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    QRegularExpressionMatch match;
    for (int i = 0; i < 200 && !match.hasMatch() && simulator.state() != QProcess::NotRunning; ++i) {
        simulator.waitForReadyRead(100);
        log += simulator.readAllStandardOutput();
        match = listening.match(QString::fromLatin1(log));
    }
    if (match.hasMatch())
        return match.captured(1).toInt();
    simulator.kill();
    simulator.waitForFinished();
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    const QString installedHost = QStringLiteral(INSTALL_PREFIX "/" INSTALL_BINDIR "/ostrand");
    const QString installedDemo = QStringLiteral(INSTALL_PREFIX "/" INSTALL_DATADIR "/demo/main.qml");
    bool installed = QFileInfo(installedHost).isExecutable() && QFileInfo::exists(installedDemo);
    if (installed)
        reenterPrivateNetwork(argc, argv);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = qMax(1, qEnvironmentVariableIntValue("HOST_STARTUP_ROUNDS") ?: 5);
    QTemporaryDir work;

    QProcess simulator;
    int port = installed ? startSimulator(simulator, InstalledDemoPort) : 0;
    QString skipped;
    if (!installed)
        skipped = QStringLiteral("no installed prefix at " INSTALL_PREFIX " (bench.sh installs one)");
    else if (port == 0)
        skipped = QStringLiteral("port %1, which the installed demo uses, is taken").arg(InstalledDemoPort);
    if (port == 0) {
        installed = false;
        port = startSimulator(simulator, 0);
    }
    if (port == 0) {
        out << "simulator did not start\n";
        return 1;
    }
    // The build tree's demo: a copy (with no compiled QML beside it) that
    // connects to the simulator's port.
    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    source.open(QIODevice::ReadOnly);
    QByteArray qml = source.readAll();
    qml.replace("port: " + QByteArray::number(InstalledDemoPort), "port: " + QByteArray::number(port));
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
        QString demo;
        QProcessEnvironment env;
        // A new user: an empty cache and a new home at every run.
        bool freshCache = false;
        QList<qint64> wall, ready;
    };
    const QString host = QStringLiteral(BIN_DIR "/ostrand");
    const auto withCache = [&work](QProcessEnvironment environment, const QString &name) {
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), work.filePath(name));
        return environment;
    };
    QProcessEnvironment off = withCache(env, QStringLiteral("cache-off"));
    off.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
    // The installed program finds its libraries, module and data from where
    // it lies, as a user starts it.
    QProcessEnvironment installedEnv = env;
    for (const char *name : {"LD_LIBRARY_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH", "QT_PLUGIN_PATH"})
        installedEnv.remove(QString::fromLatin1(name));
    const auto label = [](const char *text) { return QString::fromLatin1(text).leftJustified(48); };
    QList<Variant> variants = {
        {label("ostrand, first start (empty QML cache)"), host, demo, env, true, {}, {}},
        {label("ostrand, later start (warm QML cache)"), host, demo, withCache(env, QStringLiteral("cache-warm")),
         false, {}, {}},
        {label("ostrand, QML cache off"), host, demo, off, false, {}, {}},
        {label("minimal view (warm QML cache)"), QStringLiteral(VIEWER), demo,
         withCache(env, QStringLiteral("cache-viewer")), false, {}, {}},
    };
    const int installedFirst = variants.size();
    if (installed) {
        variants.append({label("installed ostrand, first start (empty QML cache)"), installedHost, installedDemo,
                         installedEnv, true, {}, {}});
        variants.append({label("installed ostrand, later start (warm QML cache)"), installedHost, installedDemo,
                         withCache(installedEnv, QStringLiteral("cache-installed-warm")), false, {}, {}});
    }
    const auto runEnvironment = [&work, &variants](int index, const QString &run) {
        const Variant &variant = variants.at(index);
        if (!variant.freshCache)
            return variant.env;
        QProcessEnvironment environment = variant.env;
        const QString home = work.filePath(QStringLiteral("home-%1-%2").arg(index).arg(run));
        QDir().mkpath(home);
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        return environment;
    };
    // One warm-up of each, so that all find the libraries in the page cache
    // and the warm caches hold the compiled QML.
    QList<int> order;
    for (int index = 0; index < variants.size(); ++index) {
        runOnce(variants.at(index).program, {variants.at(index).demo}, runEnvironment(index, QStringLiteral("warm-up")));
        order << index;
    }
    for (int i = 0; i < rounds; ++i) {
        for (int index : std::as_const(order)) {
            Variant &variant = variants[index];
            const Run run = runOnce(variant.program, {variant.demo}, runEnvironment(index, QString::number(i)));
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
    if (!skipped.isEmpty())
        out << "  installed ostrand skipped: " << skipped << "\n";
    const qint64 hr = median(variants[1].ready), vr = median(variants[3].ready), cold = median(variants[0].ready);
    if (hr > 0 && vr > 0)
        out << "  ratio ready, later start / minimal view: " << QString::number(double(hr) / double(vr), 'f', 2)
            << " (target <= 1.5)\n";
    if (hr > 0 && cold > 0)
        out << "  first start costs " << cold - hr << " ms more than a later one\n";
    bool installedRan = true;
    if (installed) {
        const qint64 installedCold = median(variants[installedFirst].ready);
        const qint64 installedWarm = median(variants[installedFirst + 1].ready);
        installedRan = installedCold > 0 && installedWarm > 0;
        if (installedRan)
            out << "  installed (compiled QML): first start minus later start " << installedCold - installedWarm
                << " ms; build tree's first start minus installed first start " << cold - installedCold << " ms\n";
    }
    return hr > 0 && vr > 0 && installedRan ? 0 : 1;
}
