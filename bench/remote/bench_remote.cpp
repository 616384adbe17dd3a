// Figures for the remote file layer:
//  1. mirroring a GUI application tree (200 files, 5 MB) from pyftpdlib on
//     loopback through the mirror cache, against a plain libcurl loop that
//     fetches the same files over one connection;
//  2. the traffic of a refresh pass over the unchanged tree;
//  3. the cost of serving mirrored paths through the file-engine layer.
#include "ftpserverfixture.h"
#include "qblockingftp.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <curl/curl.h>

#include <algorithm>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 20;
constexpr int kFileSize = 5 * 1024 * 1024 / (kFolders * kFilesPerFolder);
constexpr int kRounds = 5;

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

size_t writeToFile(char *data, size_t size, size_t count, void *user)
{
    return size_t(static_cast<QFile *>(user)->write(data, qint64(size * count)));
}

// Every file over one connection, written to disk like the mirror does.
double plainCurlLoop(quint16 port, const QStringList &files, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    CURL *easy = curl_easy_init();
    for (const QString &path : files) {
        const QString local = target + path;
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile file(local);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray url = (QStringLiteral("ftp://127.0.0.1:%1/").arg(port) + QStringLiteral("%2F") + path.mid(1)).toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &file);
        if (curl_easy_perform(easy) != CURLE_OK)
            qFatal("plain libcurl transfer of %s failed", qPrintable(path));
    }
    curl_easy_cleanup(easy);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same loop on libcurl's multi interface, driven the way the blocking
// client drives it (poll at most 10 ms, perform again), still one connection.
double plainCurlMultiLoop(quint16 port, const QStringList &files, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    CURLM *multi = curl_multi_init();
    CURL *easy = curl_easy_init();
    for (const QString &path : files) {
        const QString local = target + path;
        QDir().mkpath(QFileInfo(local).absolutePath());
        QFile file(local);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray url = (QStringLiteral("ftp://127.0.0.1:%1/").arg(port) + QStringLiteral("%2F") + path.mid(1)).toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &file);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        while (running) {
            curl_multi_perform(multi, &running);
            if (running)
                curl_multi_poll(multi, nullptr, 0, 10, nullptr);
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
                qFatal("plain libcurl transfer of %s failed", qPrintable(path));
        }
        curl_multi_remove_handle(multi, easy);
    }
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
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

    QList<double> plain;
    QList<double> plainMulti;
    QList<double> mirror;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir target;
        if (round < 2) // slow and steady: two rounds tell enough
            plain << plainCurlLoop(server.port(), files, target.path());
        QTemporaryDir targetMulti;
        plainMulti << plainCurlMultiLoop(server.port(), files, targetMulti.path());

        RemoteControlFtpFileEngineCache cache(QStringLiteral("127.000.000.001"), 0, 0);
        QElapsedTimer timer;
        timer.start();
        if (!cache.connectToHost({}, {}) || !cache.fetchTree(QStringLiteral("/GUI/App"), {}, true))
            qFatal("mirroring failed");
        mirror << double(timer.nsecsElapsed()) / 1e6;
    }
    const double plainMs = median(plainMulti);
    const double plainEasyMs = median(plain);
    const double mirrorMs = median(mirror);
    out << "tree: " << files.size() << " files, " << (files.size() * kFileSize) / 1024 << " KiB in "
        << kFolders << " folders" << Qt::endl;
    out << "plain libcurl easy loop (one connection, curl_easy_perform): "
        << QString::number(plainEasyMs, 'f', 1) << " ms" << Qt::endl;
    out << "plain libcurl multi loop (one connection): " << QString::number(plainMs, 'f', 1)
        << " ms (median of " << kRounds << ")" << Qt::endl;
    out << "mirror cache fetchTree (connect included): " << QString::number(mirrorMs, 'f', 1) << " ms"
        << Qt::endl;
    out << "ratio mirror/plain multi loop: " << QString::number(mirrorMs / plainMs, 'f', 2)
        << " (target <= 1.30); mirror/plain easy loop: " << QString::number(mirrorMs / plainEasyMs, 'f', 2)
        << Qt::endl;

    // A refresh pass over the unchanged, fully mirrored tree.
    RemoteControl control(QStringLiteral("127.0.0.1"), QStringLiteral("/GUI"));
    auto *handler = new RemoteControlFtpFileEngineHandler(&control, 0, 0);
    control.setFileEngineHandler(handler);
    handler->addRoot(QStringLiteral("/GUI"));
    if (!handler->connectToHost({}, {}) || !handler->cache()->fetchTree(QStringLiteral("/GUI/App"), {}, true))
        qFatal("mirroring failed");
    const QBlockingFtp::Counts before = QBlockingFtp::operationCounts();
    QElapsedTimer refreshTimer;
    refreshTimer.start();
    handler->cache()->refreshCache();
    const double refreshMs = double(refreshTimer.nsecsElapsed()) / 1e6;
    const QBlockingFtp::Counts after = QBlockingFtp::operationCounts();
    out << "refresh of the unchanged tree: " << QString::number(refreshMs, 'f', 1) << " ms, "
        << (after.lists - before.lists) << " listings for " << kFolders << " folders, "
        << (after.gets - before.gets) << " downloads, " << (after.stats - before.stats) << " probes"
        << Qt::endl;

    // Serving every mirrored file through QFile.
    const qint64 opsBefore = QBlockingFtp::operationCounts().total();
    QElapsedTimer serveTimer;
    serveTimer.start();
    qint64 bytes = 0;
    for (const QString &path : files) {
        QFile file(QStringLiteral("/127.000.000.001") + path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("serving %s failed", qPrintable(path));
        bytes += file.readAll().size();
    }
    const double serveMs = double(serveTimer.nsecsElapsed()) / 1e6;
    out << "serving " << files.size() << " mirrored files through QFile: "
        << QString::number(serveMs * 1000 / files.size(), 'f', 1) << " us per file, " << bytes / 1024
        << " KiB, " << (QBlockingFtp::operationCounts().total() - opsBefore) << " network operations"
        << Qt::endl;
    curl_global_cleanup();
    return 0;
}
