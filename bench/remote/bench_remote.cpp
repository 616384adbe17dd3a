// Figures for the remote file layer:
//  1. mirroring a GUI application tree (200 files, 5 MB) from pyftpdlib on
//     loopback through the mirror cache, against plain libcurl loops that
//     fetch the same files over one connection;
//  2. the traffic of a refresh pass over the unchanged tree;
//  3. the cost of serving mirrored paths through the file-engine layer.
//
// The variants run interleaved, round after round, each round in a rotated
// order, so that a busy moment of the machine hits all of them alike. Each
// figure is the median over the rounds with its spread (min-max); the ratios
// are taken per round (mirror against the reference of the same round) and
// summarised the same way.
//
// The loops send SIZE before every RETR (libcurl's way); the mirror takes each
// file's size from its folder's listing and sends none.
//
// Every file is a data connection that leaves a socket in TIME_WAIT for a
// minute. With tens of thousands of them on loopback (earlier runs of this
// benchmark, tests of other programs) each new connection costs milliseconds
// more and whole rounds run several times slower. So the benchmark runs in a
// network namespace of its own (unshare -rn) when the system allows it, and
// says which network it used.
//
// Usage: bench_remote [--rounds N] [--easy-rounds M] [--shared-network]
#include "ftpserverfixture.h"
#include "qblockingftp.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "roundstats.h"
#include "testfiles.h"
#include "workstopper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <curl/curl.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 20;
constexpr int kFileSize = 5 * 1024 * 1024 / (kFolders * kFilesPerFolder);
constexpr int kPollMs = 10;

QStringList makeTree(const QString &root)
{
    QStringList files;
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = QStringLiteral("/GUI/App/part%1").arg(f);
        QDir().mkpath(root + folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const QString path = folder + QStringLiteral("/file%1.qml").arg(i);
            QFile file(root + path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(kFileSize, char('a' + (i % 26))));
            files << path;
        }
    }
    return files;
}

// What a plain loop writes to and how often libcurl called back.
struct Sink
{
    QFile *file = nullptr;
    qint64 callbacks = 0;
};

size_t writeToFile(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    ++sink->callbacks;
    return size_t(sink->file->write(data, qint64(size * count)));
}

size_t countHeader(char *, size_t size, size_t count, void *user)
{
    ++static_cast<Sink *>(user)->callbacks;
    return size * count;
}

QByteArray urlOf(quint16 port, const QString &path)
{
    return (QStringLiteral("ftp://127.0.0.1:%1/").arg(port) + QStringLiteral("%2F") + path.mid(1))
        .toUtf8();
}

void setUp(CURL *easy, const QByteArray &url, Sink *sink)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &countHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, sink);
}

struct LoopResult
{
    double ms = 0;
    int stalls = 0; // easy: transfers of 0.5 s or more; multi: polls that slept the whole step
    double stalledMs = 0; // easy: time spent in the stalled transfers
};

// Every file over one connection: each is set up to be written to disk like
// the mirror does, then transfer(easy, path, sink, result) fetches it. The
// time is that of the whole loop.
template<typename Transfer>
LoopResult curlFileLoop(quint16 port, const QStringList &files, const QString &target, Transfer transfer)
{
    LoopResult result;
    QElapsedTimer timer;
    timer.start();
    CURL *easy = curl_easy_init();
    for (const QString &path : files) {
        const QString local = target + path;
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile file(local);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        Sink sink{&file};
        const QByteArray url = urlOf(port, path);
        setUp(easy, url, &sink);
        transfer(easy, path, sink, result);
    }
    curl_easy_cleanup(easy);
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

// Every file with curl_easy_perform.
LoopResult plainCurlLoop(quint16 port, const QStringList &files, const QString &target)
{
    return curlFileLoop(port, files, target, [](CURL *easy, const QString &path, Sink &, LoopResult &result) {
        QElapsedTimer one;
        one.start();
        if (curl_easy_perform(easy) != CURLE_OK)
            qFatal("plain libcurl transfer of %s failed", qPrintable(path));
        if (one.elapsed() >= 500) {
            ++result.stalls;
            result.stalledMs += double(one.nsecsElapsed()) / 1e6;
        }
    });
}

// The same loop on libcurl's multi interface, one connection: perform, then
// poll for at most 10 ms. With prompt set, libcurl gets another turn at once
// after any callback instead of a poll (the blocking client's way of waiting).
LoopResult plainCurlMultiLoop(quint16 port, const QStringList &files, const QString &target,
                              bool prompt)
{
    CURLM *multi = curl_multi_init();
    const LoopResult result = curlFileLoop(port, files, target, [multi, prompt](CURL *easy, const QString &path,
                                                                                Sink &sink, LoopResult &loop) {
        curl_multi_add_handle(multi, easy);
        int running = 1;
        while (running) {
            const qint64 before = sink.callbacks;
            curl_multi_perform(multi, &running);
            if (!running)
                break;
            if (prompt && sink.callbacks != before)
                continue;
            QElapsedTimer waited;
            waited.start();
            int ready = 0;
            curl_multi_poll(multi, nullptr, 0, kPollMs, &ready);
            if (ready == 0 && waited.elapsed() >= kPollMs - 1)
                ++loop.stalls;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
                qFatal("plain libcurl transfer of %s failed", qPrintable(path));
        }
        curl_multi_remove_handle(multi, easy);
    });
    curl_multi_cleanup(multi);
    return result;
}

// The blocking client alone, files written straight to disk.
LoopResult clientLoop(const QStringList &files, const QString &target)
{
    LoopResult result;
    const qint64 waitsBefore = QBlockingFtp::operationCounts().fullWaits;
    QElapsedTimer timer;
    timer.start();
    QBlockingFtp client(QStringLiteral("127.000.000.001"), QString(), QString(), false);
    if (!client.connectToHost())
        qFatal("client cannot connect");
    for (const QString &path : files) {
        const QString local = target + path;
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile file(local);
        file.open(QIODevice::WriteOnly);
        if (!client.get(path, &file))
            qFatal("client get failed");
    }
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.stalls = int(QBlockingFtp::operationCounts().fullWaits - waitsBefore);
    return result;
}

// Connects a mirror and waits for the session thread's work to end (its
// future never runs the work on this thread).
bool connectMirror(RemoteControlFtpFileEngineCache &cache)
{
    QFuture<bool> future = cache.startConnect({}, {}, std::make_shared<WorkStopper>());
    future.waitForFinished();
    return cache.finishConnect(future.result());
}

// One refresh pass on its pool thread, waited for; whether it completed.
bool refreshMirror(RemoteControlFtpFileEngineCache &cache)
{
    QSemaphore ended;
    std::atomic<bool> completed{false};
    const auto connection = QObject::connect(
        &cache, &RemoteControlFtpFileEngineCache::refreshFinished, &cache,
        [&](int, bool done) {
            completed = done;
            ended.release();
        },
        Qt::DirectConnection);
    const bool started = cache.startRefresh();
    if (started)
        ended.acquire();
    QObject::disconnect(connection);
    return started && completed;
}

// The whole tree into a fresh mirror, the connection included.
LoopResult mirrorTree()
{
    LoopResult result;
    const qint64 waitsBefore = QBlockingFtp::operationCounts().fullWaits;
    RemoteControlFtpFileEngineCache cache(QStringLiteral("127.000.000.001"), 0, 0);
    QElapsedTimer timer;
    timer.start();
    if (!connectMirror(cache) || !cache.fetchTree(QStringLiteral("/GUI/App"), {}, true))
        qFatal("mirroring failed");
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.stalls = int(QBlockingFtp::operationCounts().fullWaits - waitsBefore);
    return result;
}

struct Series
{
    QList<double> values;
    QList<int> stalls;
    QList<double> unstalled; // the time less the stalled transfers

    void add(const LoopResult &r)
    {
        values << r.ms;
        stalls << r.stalls;
        unstalled << r.ms - r.stalledMs;
    }
};

QString spread(const QList<double> &values, int decimals, const QString &unit)
{
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("median %1%4 (min %2, max %3, %5 rounds)")
        .arg(BenchRounds::medianOf(values), 0, 'f', decimals)
        .arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals)
        .arg(unit)
        .arg(values.size());
}

QString stallText(const QList<int> &stalls)
{
    QList<double> values;
    for (int s : stalls)
        values << s;
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("%1 (min %2, max %3)").arg(BenchRounds::medianOf(values)).arg(*low).arg(*high);
}

QList<double> perRoundRatios(const QList<double> &mirror, const QList<double> &reference)
{
    QList<double> ratios;
    for (int i = 0; i < std::min(mirror.size(), reference.size()); ++i)
        ratios << mirror.at(i) / reference.at(i);
    return ratios;
}

const char *const kNetnsVariable = "ZARVEL_BENCH_NETNS";

// Runs this program again in a private network namespace with loopback up;
// -1 when that is not possible, otherwise its exit code.
int runInOwnNetwork(const QStringList &arguments)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        return -1;
    QProcess inner;
    inner.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kNetnsVariable), QStringLiteral("1"));
    inner.setProcessEnvironment(environment);
    inner.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")}
                    + arguments);
    if (!inner.waitForFinished(-1) || inner.exitStatus() != QProcess::NormalExit)
        return 1;
    return inner.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds of every variant (default 9)."),
                                          QStringLiteral("n"), QStringLiteral("9"));
    const QCommandLineOption easyOption(
        QStringLiteral("easy-rounds"),
        QStringLiteral("Rounds that also run the curl_easy_perform loop (default 3)."),
        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption sharedOption(
        QStringLiteral("shared-network"),
        QStringLiteral("Stay in the system's network instead of a private namespace."));
    parser.addOptions({roundsOption, easyOption, sharedOption});
    parser.process(app);
    // The mirror's own thread here is no window: it waits for whole trees.
    RemoteControlFtpFileEngineCache::setWindowWaitLimit(600000);
    const bool inOwnNetwork = qEnvironmentVariableIsSet(kNetnsVariable);
    if (!inOwnNetwork && !parser.isSet(sharedOption)) {
        const int code = runInOwnNetwork(app.arguments());
        if (code >= 0)
            return code;
    }
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int easyRounds = std::clamp(parser.value(easyOption).toInt(), 0, rounds);

    if (!TestFiles::usePrivateHome())
        return 1;
    QTextStream out(stdout);
    const QString missing = FtpServerFixture::missingReason(FtpServerFixture::PyFtpdlib);
    if (!missing.isEmpty()) {
        out << "skipped: " << missing << Qt::endl;
        return 0;
    }
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    const QStringList files = makeTree(root);
    FtpServerFixture server(FtpServerFixture::PyFtpdlib);
    if (!server.start(root)) {
        out << "FTP server did not start: " << server.errorString() << Qt::endl;
        return 1;
    }
    QBlockingFtp::setDefaultPort(server.port());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const quint16 port = server.port();

    Series easy;
    Series multi;
    Series prompt;
    Series client;
    Series mirror;
    for (int round = 0; round < rounds; ++round) {
        QList<std::function<void()>> variants{
            [&] {
                QTemporaryDir target;
                multi.add(plainCurlMultiLoop(port, files, target.path(), false));
            },
            [&] {
                QTemporaryDir target;
                prompt.add(plainCurlMultiLoop(port, files, target.path(), true));
            },
            [&] {
                QTemporaryDir target;
                client.add(clientLoop(files, target.path()));
            },
            [&] { mirror.add(mirrorTree()); },
        };
        if (round < easyRounds) {
            variants.append([&] {
                QTemporaryDir target;
                easy.add(plainCurlLoop(port, files, target.path()));
            });
        }
        std::rotate(variants.begin(), variants.begin() + round % variants.size(), variants.end());
        for (const auto &variant : std::as_const(variants))
            variant();
    }

    out << "tree: " << files.size() << " files, " << (files.size() * kFileSize) / 1024 << " KiB in "
        << kFolders << " folders; " << rounds << " interleaved rounds; network: "
        << (inOwnNetwork ? "private namespace" : "shared with the system") << Qt::endl;
    if (!easy.values.isEmpty()) {
        out << "plain libcurl easy loop (curl_easy_perform, one connection): "
            << spread(easy.values, 1, QStringLiteral(" ms")) << "; transfers stalled >= 0.5 s: "
            << stallText(easy.stalls) << Qt::endl;
        out << "  the same less the stalled transfers: "
            << spread(easy.unstalled, 1, QStringLiteral(" ms")) << Qt::endl;
    }
    out << "plain libcurl multi loop (poll <= 10 ms, one connection): "
        << spread(multi.values, 1, QStringLiteral(" ms")) << "; full 10 ms polls: "
        << stallText(multi.stalls) << Qt::endl;
    out << "plain libcurl multi loop (another turn at once after a callback): "
        << spread(prompt.values, 1, QStringLiteral(" ms")) << "; full 10 ms polls: "
        << stallText(prompt.stalls) << Qt::endl;
    out << "blocking FTP client loop (one connection): "
        << spread(client.values, 1, QStringLiteral(" ms")) << "; full 10 ms waits: "
        << stallText(client.stalls) << Qt::endl;
    out << "mirror cache fetchTree (connect included): "
        << spread(mirror.values, 1, QStringLiteral(" ms")) << "; full 10 ms waits: "
        << stallText(mirror.stalls) << Qt::endl;
    if (!easy.values.isEmpty()) {
        out << "  (curl_easy_perform sleeps up to 1 s whenever libcurl parks a transfer with "
               "nothing to wait for, after a passive-mode reply that came in early)"
            << Qt::endl;
    }
    out << "  (the loops send SIZE before every RETR; the mirror has the sizes from the listings)"
        << Qt::endl;
    out << "ratio mirror/plain multi loop, per round: "
        << spread(perRoundRatios(mirror.values, multi.values), 2, QString())
        << " (target <= 1.30)" << Qt::endl;
    out << "ratio mirror/prompt multi loop, per round: "
        << spread(perRoundRatios(mirror.values, prompt.values), 2, QString()) << Qt::endl;
    out << "ratio mirror/client loop, per round: "
        << spread(perRoundRatios(mirror.values, client.values), 2, QString()) << Qt::endl;
    if (!easy.values.isEmpty()) {
        out << "ratio mirror/plain easy loop, per round: "
            << spread(perRoundRatios(mirror.values, easy.values), 2, QString()) << Qt::endl;
    }

    // A round more than twice as slow as the fastest of its variant means the
    // machine was busy during part of the run, or the variant stalled. (The
    // plain multi loop stalls by design; its stalls are counted above.)
    bool noisy = false;
    for (const Series *series : {&prompt, &client, &mirror}) {
        const auto [low, high] = std::minmax_element(series->values.cbegin(), series->values.cend());
        noisy = noisy || *high > 2 * *low;
    }
    if (noisy) {
        out << "note: some rounds ran more than twice as long as the fastest of their kind (a "
               "busy machine, or the 10 ms stalls counted above): the medians hold, the "
               "extremes do not"
            << Qt::endl;
    }

    // Refresh passes over the unchanged, fully mirrored tree.
    RemoteControl control(QStringLiteral("127.0.0.1"), QStringLiteral("/GUI"));
    auto *handler = new RemoteControlFtpFileEngineHandler(&control, 0, 0);
    control.setFileEngineHandler(handler);
    handler->addRoot(QStringLiteral("/GUI"));
    if (!connectMirror(*handler->cache())
        || !handler->cache()->fetchTree(QStringLiteral("/GUI/App"), {}, true))
        qFatal("mirroring failed");
    // Files are re-checked on every pass; every third pass also re-checks the
    // folder entries, which lists the folders above the tree's too.
    QList<double> refreshMs;
    QStringList listings;
    qint64 refreshGets = 0;
    qint64 refreshStats = 0;
    qint64 refreshConnects = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
        QElapsedTimer refreshTimer;
        refreshTimer.start();
        if (!refreshMirror(*handler->cache()))
            qFatal("refresh failed");
        refreshMs << double(refreshTimer.nsecsElapsed()) / 1e6;
        const QBlockingFtp::Counts after = QBlockingFtp::operationCounts();
        listings << QString::number(after.lists - before.lists);
        refreshGets += after.gets - before.gets;
        refreshStats += after.stats - before.stats;
        refreshConnects += after.connects - before.connects;
    }
    out << "refresh of the unchanged tree: " << spread(refreshMs, 1, QStringLiteral(" ms"))
        << "; listings per pass: " << listings.join(QStringLiteral(", ")) << " (" << kFolders
        << " folders hold the files; the third pass adds /, /GUI and /GUI/App); in all passes "
        << refreshGets << " downloads, " << refreshStats << " probes, " << refreshConnects
        << " logins" << Qt::endl;

    // Serving every mirrored file through QFile.
    QList<double> servePerFile;
    qint64 bytes = 0;
    const qint64 opsBefore = QBlockingFtp::operationCounts().total();
    for (int pass = 0; pass < 3; ++pass) {
        bytes = 0;
        QElapsedTimer serveTimer;
        serveTimer.start();
        for (const QString &path : files) {
            QFile file(QStringLiteral("/127.000.000.001") + path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("serving %s failed", qPrintable(path));
            bytes += file.readAll().size();
        }
        servePerFile << double(serveTimer.nsecsElapsed()) / 1e3 / files.size();
    }
    out << "serving " << files.size() << " mirrored files through QFile: "
        << spread(servePerFile, 1, QStringLiteral(" us per file")) << ", " << bytes / 1024
        << " KiB a pass, " << (QBlockingFtp::operationCounts().total() - opsBefore)
        << " network operations in all passes" << Qt::endl;
    curl_global_cleanup();
    return 0;
}
