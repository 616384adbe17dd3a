#pragma once

#include "ftpurlinfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QIODevice;
class QThread;

// What one FTP operation gave: whether it succeeded and, when not, why, in
// words for the user. Each call returns its own, so no other thread ever
// reads a text an operation is still writing.
struct FtpResult
{
    bool ok = false;
    // The file or folder the operation concerned (none for a log-in), then
    // the cause; empty after a success.
    QString error;
    // The same, led by the control: what the message log shows.
    QString described;
    // The file or folder it concerned.
    QString subject;
    // The control connection went with the failure (a time-out, a cut
    // connection, a stop); the next operation logs in again.
    bool connectionLost = false;
    // A download stopped at its byte limit.
    bool sizeLimitExceeded = false;
    // Ended by requestStop().
    bool stopped = false;

    explicit operator bool() const { return ok; }
};

// Synchronous FTP operations for the mirror: each call returns only when its
// commands have completed, failed, been stopped, or stalled for longer than
// the inactivity time-out. While it waits, the calling thread sleeps in
// libcurl's own poll in short steps and runs none of its events.
//
// A client belongs to the thread that made it, for its whole life, as a
// socket does: only that thread runs its operations (one from any other
// thread is refused at once) and lets it go. It keeps its control connection
// between operations; keepAlive() sends a NOOP when its thread has nothing
// else to do. Any thread may ask it to stop.
class QBlockingFtp
{
    Q_DECLARE_TR_FUNCTIONS(QBlockingFtp)
public:
    QBlockingFtp(const QString &host, const QString &user, const QString &password, bool quiet);
    ~QBlockingFtp();
    QBlockingFtp(const QBlockingFtp &) = delete;
    QBlockingFtp &operator=(const QBlockingFtp &) = delete;

    FtpResult connectToHost();
    // expectedSize: the file's size as a listing just reported it, or -1.
    // Given, the download goes without the SIZE round trip and shows it as
    // the total; should the length differ (the file changed since it was
    // listed, or the transfer was cut short), the file is fetched once more
    // the ordinary way, which checks the length against SIZE.
    // maxBytes: the most the download may write (-1: no limit); a longer
    // file stops the transfer and the result says sizeLimitExceeded.
    FtpResult get(const QString &remoteFile, QIODevice *device, qint64 expectedSize = -1, qint64 maxBytes = -1);
    FtpResult put(const QString &remoteFile, QIODevice *device);
    QList<FtpUrlInfo> list(const QString &directory, FtpResult *result = nullptr);
    FtpUrlInfo statRemotePath(const QString &path, FtpResult *result = nullptr);
    FtpResult keepAlive();

    // Ends the operation under way within one wait step, on whatever thread it
    // runs, and makes every later one fail at once: a stopped client is done
    // with. Safe to call from any thread.
    void requestStop() { m_stop->store(true); }
    bool stopped() const { return m_stop->load(); }
    // The flag requestStop() sets: whoever keeps it can stop this client
    // from any thread without reaching the client itself, which may be gone.
    using StopFlag = std::shared_ptr<std::atomic<bool>>;
    StopFlag stopFlag() const { return m_stop; }

    bool isLoggedIn() const { return m_loggedIn.load() && !stopped(); }
    // Whether the calling thread is the one this client belongs to.
    bool isOwnThread() const;
    QString host() const { return m_host; }
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // A failure's cause in words, from libcurl's code and its own text.
    static QString causeOf(int curlCode, const QString &detail);

    void setPort(quint16 port) { m_port = port; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // The FTP port and inactivity time-out new clients start with (21 and
    // 20000 ms); tests move them to servers on free ports.
    static void setDefaultPort(quint16 port);
    static void setDefaultTimeout(int milliseconds);
    static int defaultTimeout();

    // The progress value and text shown for a transfer of done of total bytes
    // (total <= 0: unknown).
    static QString progressText(qint64 done, qint64 total, float *value);

    // True for a path that can go into an FTP command unchanged.
    static bool isSafeRemotePath(const QString &path);

    // Operations that reached the network since the start of the process, by
    // kind (all clients together); benchmarks and tests read them.
    struct Counts
    {
        qint64 connects = 0;
        qint64 gets = 0;
        qint64 puts = 0;
        qint64 lists = 0;
        qint64 stats = 0;
        // Not network operations: waits that slept a whole step without
        // socket activity.
        qint64 fullWaits = 0;
        // Operations that waited on the application's main thread, blocking
        // it without running its events. The mirror never runs one there.
        qint64 mainThreadOperations = 0;
        qint64 total() const { return connects + gets + puts + lists + stats; }
    };
    static Counts operationCounts();

private:
    struct Request;
    // Whether an operation may start: on the client's own thread, not
    // stopped, not inside another.
    bool beginCommand(FtpResult *result, const QString &subject, bool quietly = false);
    // beginCommand for an operation on a path: refused with REFUSAL when the
    // path or device is not USABLE, or when not logged in.
    bool beginPathCommand(FtpResult *result, const QString &subject, bool usable, const QString &refusal);
    void endCommand();
    bool perform(Request &request, FtpResult *result);
    void resetConnection();
    void setLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; if (!loggedIn) resetConnection(); }
    // The server's own URL; requests name their paths absolute in it.
    QString serverUrl() const;
    // The URL of a path on the server.
    QString urlFor(const QString &path) const;
    // A request of raw commands only, no transfer.
    Request commandRequest(const QStringList &commands) const;
    // Deletes a file a failed operation left, errors unreported.
    void removeQuietly(const QString &path);
    void logError(const QString &text);
    void setError(FtpResult *result, const QString &subject, const QString &cause) const;
    void onDataTransferProgress(qint64 done, qint64 total);
    void noteActivity()
    {
        m_lastActivity.restart();
        ++m_callbacks;
    }

    QString m_host;
    QString m_user;
    QString m_password;
    QThread *const m_thread;
    // Only identifies this client's progress in the message log; made and
    // deleted with the client, on its thread.
    QObject m_progressOwner;
    bool m_busy = false;
    int m_timeout;
    quint16 m_port;
    bool m_quiet;
    bool m_quietBeforeCommand = false;
    bool m_ignoreErrors = false;
    std::atomic<bool> m_loggedIn{false};
    QString m_entryPath;
    QElapsedTimer m_lastActivity;
    quint64 m_callbacks = 0; // data and reply callbacks, for the wait loop
    QElapsedTimer m_progressShown;
    qint64 m_lastDone = -1;
    const StopFlag m_stop = std::make_shared<std::atomic<bool>>(false);

    struct CurlHandles;
    std::unique_ptr<CurlHandles> m_curl;

    friend struct QBlockingFtpCallbacks;
};
