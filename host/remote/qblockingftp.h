#pragma once

#include "ftpurlinfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QIODevice;
class QTimer;

// Synchronous FTP operations for the file-engine layer: each call returns only
// when its commands have completed, failed, been stopped, or stalled for longer
// than the inactivity time-out. While it waits, the calling thread sleeps in
// libcurl's own poll in short steps and runs none of its events, whichever
// thread it is. One instance serves one thread, one
// operation at a time; it keeps its control connection between operations and
// can keep it alive with NOOPs. Any thread may ask it to stop.
class QBlockingFtp : public QObject
{
    Q_OBJECT
public:
    enum Status { Idle = 0, Running = 1, Failed = 2, Aborted = 3 };

    QBlockingFtp(const QString &host, const QString &user, const QString &password,
                 int keepAliveInterval, bool quiet, QObject *parent = nullptr);
    ~QBlockingFtp() override;

    bool connectToHost();
    // expectedSize: the file's size as a listing just reported it, or -1.
    // Given, the download goes without the SIZE round trip and shows it as
    // the total; should the length differ (the file changed since it was
    // listed, or the transfer was cut short), the file is fetched once more
    // the ordinary way, which checks the length against SIZE.
    // maxBytes: the most the download may write (-1: no limit); a longer
    // file stops the transfer and the call fails with sizeLimitExceeded().
    bool get(const QString &remoteFile, QIODevice *device, qint64 expectedSize = -1, qint64 maxBytes = -1);
    // Whether the last get() stopped at its byte limit.
    bool sizeLimitExceeded() const { return m_sizeLimitExceeded; }
    bool put(const QString &remoteFile, QIODevice *device);
    QList<FtpUrlInfo> list(const QString &directory);
    FtpUrlInfo statRemotePath(const QString &path);
    bool keepAlive();

    // Ends the operation under way within one wait step, on whatever thread it
    // runs, and makes every later one fail at once: a stopped client is done
    // with. Safe to call from any thread while the client's own thread uses
    // it.
    void requestStop();
    bool stopped() const { return m_stopRequested.load(); }

    bool isLoggedIn() const { return m_loggedIn && !stopped(); }
    int status() const { return m_status; }
    // Why the last operation failed, in words for the user: the file or
    // folder it concerned (none for a log-in), then the cause; empty after a
    // success.
    QString errorString() const { return m_errorString; }
    // The same, led by the control: what the message log shows.
    QString describedError() const;
    // The file or folder the last failed operation concerned.
    QString errorSubject() const { return m_errorSubject; }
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
        // it without running its events (the window's thread: a file read
        // through the file engines, a keep-alive).
        qint64 mainThreadOperations = 0;
        qint64 total() const { return connects + gets + puts + lists + stats; }
    };
    static Counts operationCounts();

Q_SIGNALS:
    void connectionStateChanged(bool connected);

protected Q_SLOTS:
    void onDataTransferProgress(qint64 done, qint64 total);
    void onStateChanged(int state);

private:
    struct Request;
    struct KeepAliveTask;
    // Takes the command lock (false when another operation holds it or the
    // client is stopped); quietly: nothing of this command reaches the
    // message log.
    bool beginCommand(bool quietly = false);
    void endCommand();
    bool sendKeepAlive(bool quietly);
    bool perform(Request &request);
    void resetConnection();
    void setLoggedIn(bool loggedIn);
    // Starts or stops the keep-alive timer as the login state says; on this
    // object's own thread only.
    void updateKeepAliveTimer();
    // The server's own URL; requests name their paths absolute in it.
    QString serverUrl() const;
    // The URL of a path on the server.
    QString urlFor(const QString &path) const;
    // A request of raw commands only, no transfer.
    Request commandRequest(const QStringList &commands) const;
    // Deletes a file a failed operation left, errors unreported.
    void removeQuietly(const QString &path);
    void logError(const QString &text);
    void setError(const QString &subject, const QString &cause);
    void onKeepAliveTimer();
    void noteActivity()
    {
        m_lastActivity.restart();
        ++m_callbacks;
    }

    QString m_host;
    QString m_errorString;
    QString m_errorSubject;
    QString m_user;
    QString m_password;
    QMutex m_commandLock;
    // Set while a keep-alive holds the command lock: an operation that comes
    // meanwhile waits for it instead of failing.
    std::atomic<bool> m_keepAliveHoldsLock{false};
    // The keep-alive's NOOP runs on a pool thread; the task reaches this
    // client through it, and the destructor cuts it off.
    std::shared_ptr<KeepAliveTask> m_keepAliveTask;
    int m_status = Idle;
    int m_timeout;
    int m_keepAliveInterval;
    quint16 m_port;
    bool m_quiet;
    bool m_quietBeforeCommand = false;
    bool m_ignoreErrors = false;
    // Written by whichever thread runs an operation (a connection's worker
    // logs in a client that lives on the GUI thread), read by any.
    std::atomic<bool> m_loggedIn{false};
    QString m_entryPath;
    QTimer *m_keepAliveTimer = nullptr;
    QElapsedTimer m_lastActivity;
    quint64 m_callbacks = 0; // data and reply callbacks, for the wait loop
    QElapsedTimer m_progressShown;
    qint64 m_lastDone = -1;
    bool m_sizeLimitExceeded = false;
    std::atomic<bool> m_stopRequested{false};

    struct CurlHandles;
    std::unique_ptr<CurlHandles> m_curl;

    friend struct QBlockingFtpCallbacks;
};
