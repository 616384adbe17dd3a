#pragma once

#include "qblockingftp.h"

#include <mutex>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QThread;

// The FTP clients of one control's mirror. An FTP connection belongs to one
// thread for its whole life, as a socket does: every thread that works with
// the mirror (a connection's worker, the QML engine's type loader, a job's
// worker, the mirror's readers) makes its own client on first use, keeps it in
// that thread's own storage, and lets go of it there (when it is replaced,
// when the thread next finds it stopped, or when the thread ends).
//
// What other threads may touch is only a client's stop flag: stopAll() and
// stopJob() set flags, never reach a client, so no client is ever used,
// closed or deleted by a thread it does not belong to.
class FtpThreadClients : public std::enable_shared_from_this<FtpThreadClients>
{
public:
    struct Login
    {
        QString host;
        QString user;
        QString password;
    };

    FtpThreadClients();
    ~FtpThreadClients();
    FtpThreadClients(const FtpThreadClients &) = delete;
    FtpThreadClients &operator=(const FtpThreadClients &) = delete;

    // The calling thread's client, logged in with login: made when the
    // thread has none, logged in again when its connection went, made anew
    // when the last one was stopped. Null, with why in failure, when it
    // cannot log in, when stopAll() came meanwhile, or while the thread's
    // job is stopped. Valid on the calling thread until its next call.
    QBlockingFtp *forThisThread(const Login &login, FtpResult *failure = nullptr);

    // Changes with every stopAll(); a client a thread makes for itself
    // outside forThisThread() is watched from the count read before it was
    // made.
    quint64 generation() const;
    // Makes stopAll() reach a client its thread made for itself. False, with
    // the client stopped at once, when stopAll() came after generation.
    bool watch(const QBlockingFtp::StopFlag &stop, quint64 generation);

    // Stops every client's operation, on every thread, and makes each
    // thread log in anew on its next use. Any thread may call it; the other
    // threads may be in the middle of operations meanwhile.
    void stopAll();

    // Clients alive now, on any thread.
    int threadClientCount() const;

    // A job on the calling (worker) thread, from beginJob() to endJob() on
    // it: its client shows its transfers' progress when showProgress says
    // so, and stopJob() of that thread, from any thread, stops its operation
    // under way and refuses it any client until endJob().
    void beginJob(bool showProgress);
    void stopJob(QThread *thread);
    void endJob();

    // Why the calling thread's last failed work on the mirror failed; the
    // mirror notes it, the thread reads it back.
    void setThreadError(const QString &error);
    QString threadError() const;

    // Private to the thread storage: a client's registration, by the
    // storage entry that holds it.
    void registerClient(const void *entry, QThread *thread, const QBlockingFtp::StopFlag &stop);
    void unregisterClient(const void *entry);

private:
    struct Registered
    {
        QThread *thread = nullptr;
        QBlockingFtp::StopFlag stop;
    };

    const quint64 m_id;
    mutable std::mutex m_mutex;
    std::map<const void *, Registered> m_clients;
    std::vector<std::weak_ptr<std::atomic<bool>>> m_watched;
    quint64 m_generation = 0;
    // Threads whose job was stopped, and threads whose job shows progress.
    std::set<QThread *> m_stoppedJobs;
    std::set<QThread *> m_progressJobs;
};
