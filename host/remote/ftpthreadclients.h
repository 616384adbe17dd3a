#pragma once

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

class QBlockingFtp;
class QThread;

// The FTP clients of one control's mirror: an FTP client serves one thread, so
// every thread that works with the mirror has its own. The foreground client
// belongs to the thread that made the mirror (the GUI thread) and reports the
// connection's state; every other thread (the QML engine's type loader) gets
// a quiet client of its own on first use, and loses it when it finishes.
//
// A thread holds a share of its client for as long as an operation runs, so
// no client is ever deleted under its user: stopAll() asks every client to
// stop, on whatever thread it works, and lets go of them; each goes when its
// last operation has returned. A thread that asks for its client after that
// gets a new one.
class FtpThreadClients : public std::enable_shared_from_this<FtpThreadClients>
{
public:
    using Client = std::shared_ptr<QBlockingFtp>;

    struct Login
    {
        QString host;
        QString user;
        QString password;
    };

    explicit FtpThreadClients(QThread *foregroundThread);
    ~FtpThreadClients();
    FtpThreadClients(const FtpThreadClients &) = delete;
    FtpThreadClients &operator=(const FtpThreadClients &) = delete;

    // The foreground client; setting one lets go of the one before (which is
    // stopped).
    Client foreground() const;
    void setForeground(Client client);

    // The calling thread's client: the foreground one on the foreground
    // thread; on any other thread its own, made and logged in with login when
    // it has none or its last one is stopped or logged out. Null when it
    // cannot log in, or when stopAll() came while it did.
    Client forThisThread(const Login &login);

    // Changes with every stopAll(); a client a thread makes for itself
    // outside forThisThread() is watched from the count read before it was
    // made.
    quint64 generation() const;
    // Makes stopAll() reach a client its thread made for itself. False, with
    // the client stopped at once, when stopAll() came after generation.
    bool watch(const Client &client, quint64 generation);

    // Stops every client's operation, on every thread, and lets go of all of
    // them (the foreground one too). Called on the foreground thread; the
    // other threads may be in the middle of operations meanwhile.
    void stopAll();

    int threadClientCount() const;

    // A job on the calling (worker) thread, from beginJob() to endJob() on
    // it: the thread starts with a client of its own, which shows its
    // transfers' progress when showProgress says so, and stopJob() of that
    // thread, from any thread, stops its operation under way and refuses it
    // any client until endJob().
    void beginJob(bool showProgress);
    void stopJob(QThread *thread);
    void endJob();
    // Why the calling thread's last FTP operation failed; empty when it has
    // no client or the operation succeeded.
    QString errorStringForThisThread() const;

private:
    void forgetThread(QThread *thread);

    QThread *const m_foregroundThread;
    mutable QMutex m_mutex;
    Client m_foreground;
    // A thread stays listed (its client may be null) until it finishes: its
    // end is watched once.
    std::map<QThread *, Client> m_threads;
    std::vector<std::weak_ptr<QBlockingFtp>> m_watched;
    quint64 m_generation = 0;
    // Threads whose job was stopped, and threads whose job shows progress.
    std::set<QThread *> m_stoppedJobs;
    std::set<QThread *> m_progressJobs;
};
