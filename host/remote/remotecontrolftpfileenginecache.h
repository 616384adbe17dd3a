#pragma once

#include "ftpmirrorentries.h"
#include "ftpmirrorfolder.h"
#include "ftpurlinfo.h"
#include "mirrortask.h"

#include <QDir>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <mutex>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class FtpThreadClients;
class QBlockingFtp;
struct FtpResult;
class WorkStopper;

// The local mirror of the parts of one control's file system that the host
// has touched. It answers what lies at a remote path from a cache of probes,
// downloads a file into the mirror when it is missing or changed, writes
// changed files back, and keeps the mirror current with a refresh pass on a
// pool thread every validation interval.
//
// Remote paths are absolute control paths; every path is cleaned first, and a
// path that would leave the mirror (".." above the root) is refused. Any
// thread may use the mirror: each that reaches the control has an FTP client
// of its own (see FtpThreadClients). The mirror's own thread (the window's)
// never reaches the control: what the mirror cannot answer at once is handed
// to the mirror's readers, and the window's thread waits for them no longer
// than windowWaitLimit(); a read that takes longer fails for that read, and
// goes on in the background, so that a later read finds the file.
class RemoteControlFtpFileEngineCache : public QObject
{
    Q_OBJECT
public:
    RemoteControlFtpFileEngineCache(const QString &key, int keepAliveInterval, int validateInterval,
                                    QObject *parent = nullptr);
    ~RemoteControlFtpFileEngineCache() override;

    // Logs in and brings the mirror in line with the control, on the
    // mirror's session thread, whose future gives whether the control was
    // reached. Once it has ended, finishConnect() with that result, on this
    // object's thread, completes the connection. The stopper (or a
    // disconnect) ends the worker's wait at once; the connection then fails.
    QFuture<bool> startConnect(const QString &user, const QString &password,
                               const std::shared_ptr<WorkStopper> &stopper);
    bool finishConnect(bool reached);
    // Ends the connection: stops every FTP operation of this mirror on every
    // thread (a QML loader's read under way fails at once); each thread lets
    // go of its client itself. Called on the GUI thread, also while other
    // threads read through the mirror.
    bool disconnectFromHost();
    // Connected from a successful connection until a disconnect. A file that
    // cannot be read is that file's failure: the connection stays, and each
    // thread logs in again when its own connection went.
    bool isConnected() const;
    // Why the last connection failed, in words; empty after a success.
    QString errorString() const;

    // Work of a job on a worker thread (an application's download), between
    // beginJob() and endJob() on that thread: the thread's FTP client shows
    // its transfers' progress, and the stopper's stop() ends the thread's
    // operation under way at once and fails every later one, without
    // touching the connection or other threads. False, with nothing begun,
    // when the stopper has stopped already.
    bool beginJob(const std::shared_ptr<WorkStopper> &stopper);
    void endJob(const std::shared_ptr<WorkStopper> &stopper);
    // Why the calling thread's last work on the mirror failed; empty when none did.
    QString threadErrorString() const;

    bool fetch(const QString &remotePath, bool revalidate);
    bool fetchTree(const QString &remotePath, const QStringList &nameFilters, bool revalidate);
    bool upload(const QString &remotePath);
    FtpUrlInfo urlInfo(const QString &remotePath);
    // The names in a folder of the control, filtered as QDir filters a local
    // folder's: nameFilters are wildcards ("*.qml"), letter case ignored
    // unless filters include QDir::CaseSensitive, and QDir::AllDirs lets
    // every folder through. (fetchTree's filters are regular expressions.)
    QStringList entryList(const QString &remotePath, QDir::Filters filters,
                          const QStringList &nameFilters);
    // Whether a name passes QDir-style wildcard name filters.
    static bool matchesNameFilters(const QString &name, const QStringList &nameFilters,
                                   QDir::Filters filters);
    // Where the mirror keeps its files (see FtpMirrorFolder).
    QString localPath(const QString &remotePath) const { return m_folder.localPath(remotePath); }
    QString remotePathOf(const QString &localPath) const { return m_folder.remotePathOf(localPath); }
    QString temporaryPath(const QString &remotePath) const { return m_folder.temporaryPath(remotePath); }
    QString root() const { return m_folder.root(); }
    static QString cleanRemotePath(const QString &path) { return FtpMirrorFolder::cleanRemotePath(path); }
    // Forgets every entry and deletes the mirror's files.
    bool clear();

    // Downloads are bounded (see FtpMirrorFolder): a file over a limit is not
    // downloaded, a message says which limit, and nothing of it stays.
    static constexpr qint64 DefaultMaxFileBytes = FtpMirrorFolder::DefaultMaxFileBytes;
    static constexpr qint64 DefaultMaxMirrorBytes = FtpMirrorFolder::DefaultMaxMirrorBytes;
    qint64 maxFileBytes() const { return m_folder.maxFileBytes(); }
    qint64 maxMirrorBytes() const { return m_folder.maxMirrorBytes(); }
    // The bytes of the files in the mirror.
    qint64 mirrorBytes() { return m_folder.bytes(); }

    // The longest the mirror's own (the window's) thread waits for a read the
    // mirror cannot answer at once: 1000 ms. Tests move it.
    static int windowWaitLimit();
    static void setWindowWaitLimit(int milliseconds);
    // How long a path the control reported missing is taken as missing
    // without asking again, unless a refresh pass finds it first.
    static constexpr int AbsenceMemoryMs = 30000;

    QString key() const { return m_key; }
    // FTP clients alive now, on any thread.
    int threadClientCount() const;
    bool isValidated(const QString &remotePath) const;

    // Starts a refresh pass on a pool thread, as the timer does; false when
    // not connected or a pass is queued or running. The mirror's end calls
    // off a pass still in the pool's queue and waits for a running one, and
    // never runs one on its own thread. refreshFinished() tells its end.
    bool startRefresh();

Q_SIGNALS:
    void connectedChanged(bool connected);
    void refreshFinished(int pass, bool completed);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct PendingRead;
    // The work behind the public operations, on a thread that may wait on
    // the control (never the mirror's own).
    bool fetchHere(const QString &path, bool revalidate);
    bool fetchTreeHere(const QString &path, const QStringList &nameFilters, bool revalidate);
    bool uploadHere(const QString &path);
    FtpUrlInfo urlInfoHere(const QString &path);
    QStringList entryListHere(const QString &path, QDir::Filters filters, const QStringList &nameFilters);
    // Whether the mirror answers a fetch without the control: a current copy,
    // or a path recently reported missing.
    bool servedFromMirror(const QString &path, bool revalidate) const;
    // On the mirror's own thread: runs work on a reader and waits for it at
    // most windowWaitLimit(); false when it did not end in time (it goes on).
    template <typename T>
    bool waitForReader(const std::function<T()> &work, T *value);
    // On the mirror's own thread: runs work on a reader, or joins the one
    // under way for the same key, and waits for it at most
    // windowWaitLimit(); false, with the read going on, when it did not end
    // in time or the window gave up on it before.
    bool windowRead(const QString &key, const QString &path, const std::function<bool()> &work, bool *result);
    // Logs that a read on the window's thread gave up waiting.
    void windowReadPending(const QString &path) const;
    bool onOwnThread() const;

    // One refresh pass, on the calling thread; true when it completed.
    bool refreshCache();
    bool refreshEntry(QBlockingFtp *ftp, const QString &remotePath, QString *failure = nullptr);
    // Checks every mirrored copy against the control; on failure says which
    // path and why in failure. Copies not reached stay unvalidated.
    bool synchronize(QBlockingFtp *ftp, QString *failure = nullptr);
    bool download(QBlockingFtp *ftp, const QString &remotePath, FtpResult *result);
    bool refreshFolders(QBlockingFtp *ftp, const QHash<QString, FtpUrlInfo> &entries, bool withFolders,
                        bool stopWhenDisconnected, QString *failure = nullptr);
    // Logs why a fetch failed (logging category), led by the control and the
    // path, and notes it as the thread's last failure; returns false.
    bool fetchFailed(const QString &remotePath, const QString &reason) const;
    void applyProbe(QBlockingFtp *ftp, const QString &remotePath, const FtpUrlInfo &cached,
                    const FtpUrlInfo &probe, bool *ok, FtpResult *result);
    void removeLocalCopy(const QString &remotePath, bool onlyEmptyDir);
    void storeInfo(const QString &remotePath, const FtpUrlInfo &info);
    void validate(const QString &remotePath);
    void unvalidate(const QString &remotePath);
    void setConnected(bool connected);
    static bool isChanged(const FtpUrlInfo &probe, const FtpUrlInfo &cached);
    void runRefresh();
    void sendKeepAlive();
    QBlockingFtp *clientForThisThread(FtpResult *failure = nullptr);
    bool logInAndSynchronize();

    QString m_key;
    QString m_user;
    QString m_password;
    QString m_errorString;
    FtpMirrorFolder m_folder;
    // Every thread's FTP client of this mirror, one per thread.
    const std::shared_ptr<FtpThreadClients> m_clients;
    FtpMirrorEntries m_entries;
    // Guards the login, the state and the window's reads under way.
    mutable std::recursive_mutex m_mutex;
    int m_keepAliveInterval;
    int m_keepAliveTimer = 0;
    int m_validateTimer = 0;
    int m_validateInterval;
    int m_passCount = 0;
    // The session thread logs in, checks the mirror and keeps its connection
    // alive; the readers serve what the window's thread asks for. Their
    // threads hold their own FTP clients.
    QThreadPool m_sessionPool;
    QThreadPool m_readers;
    MirrorTask<void> m_refresh;
    MirrorTask<void> m_keepAlive;
    MirrorTask<bool> m_connect;
    // The session a finished connection belongs to: a disconnect or a newer
    // connection since makes it stale.
    quint64 m_connectGeneration = 0;
    bool m_connectPending = false;
    // Reads the window's thread stopped waiting for, by path: a new read of
    // the same path waits for the one under way instead of fetching again.
    QHash<QString, std::shared_ptr<PendingRead>> m_pendingReads;
    bool m_enabled = false;
};
