#include "ftpthreadclients.h"

#include <mutex>
#include <QAtomicInteger>
#include <QThread>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

QAtomicInteger<quint64> s_nextId = 1;

// One mirror's client on one thread, in that thread's storage.
struct ThreadEntry
{
    std::weak_ptr<FtpThreadClients> owner;
    std::unique_ptr<QBlockingFtp> client;
    quint64 generation = 0;
    bool progress = false;
    QString lastError;

    ThreadEntry() = default;
    ThreadEntry(const ThreadEntry &) = delete;
    ThreadEntry &operator=(const ThreadEntry &) = delete;
    ~ThreadEntry() { release(); }

    // Lets go of the client, here, on its own thread.
    void release()
    {
        if (!client)
            return;
        if (const auto clients = owner.lock())
            clients->unregisterClient(this);
        client.reset();
    }
};

// The calling thread's clients, by mirror; they go with the thread, on it.
struct ThreadStorage
{
    std::unordered_map<quint64, std::unique_ptr<ThreadEntry>> entries;

    // Entries of mirrors that are gone, and stopped clients, go here.
    void sweep()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            ThreadEntry &entry = *it->second;
            if (entry.owner.expired()) {
                it = entries.erase(it);
                continue;
            }
            if (entry.client && entry.client->stopped())
                entry.release();
            ++it;
        }
    }
};

ThreadStorage &threadStorage()
{
    thread_local ThreadStorage storage;
    return storage;
}

} // namespace

FtpThreadClients::FtpThreadClients() : m_id(s_nextId.fetchAndAddRelaxed(1)) { }

FtpThreadClients::~FtpThreadClients()
{
    // Clients still alive on other threads are stopped; each thread lets go
    // of its own when it next looks, or when it ends.
    stopAll();
}

quint64 FtpThreadClients::generation() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void FtpThreadClients::registerClient(const void *entry, QThread *thread, const QBlockingFtp::StopFlag &stop)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_clients[entry] = Registered{thread, stop};
}

void FtpThreadClients::unregisterClient(const void *entry)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_clients.erase(entry);
}

QBlockingFtp *FtpThreadClients::forThisThread(const Login &login, FtpResult *failure)
{
    FtpResult ignored;
    FtpResult *why = failure ? failure : &ignored;
    *why = FtpResult();
    QThread *const current = QThread::currentThread();
    ThreadStorage &storage = threadStorage();
    storage.sweep();
    std::unique_ptr<ThreadEntry> &slot = storage.entries[m_id];
    if (!slot) {
        slot = std::make_unique<ThreadEntry>();
        slot->owner = weak_from_this();
    }
    ThreadEntry &entry = *slot;
    quint64 generation;
    bool progress;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stoppedJobs.count(current)) {
            why->error = QBlockingFtp::tr("The operation was stopped");
            why->stopped = true;
            return nullptr;
        }
        generation = m_generation;
        progress = m_progressJobs.count(current) > 0;
    }
    // A client of an earlier session, or one that shows (or hides) what the
    // thread's work now does not, is replaced.
    if (entry.client && (entry.generation != generation || entry.progress != progress))
        entry.release();
    if (!entry.client) {
        entry.client = std::make_unique<QBlockingFtp>(login.host, login.user, login.password, !progress);
        entry.generation = generation;
        entry.progress = progress;
        // Listed before it logs in, so that stopAll() reaches the login too.
        registerClient(&entry, current, entry.client->stopFlag());
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation)
            entry.client->requestStop();
    }
    QBlockingFtp *const client = entry.client.get();
    if (!client->isLoggedIn()) {
        // The login takes a round trip, or a time-out: outside the lock, so
        // that neither the other threads nor stopAll() wait for it.
        *why = client->connectToHost();
        if (!why->ok)
            return nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || m_stoppedJobs.count(current)) {
        why->ok = false;
        why->error = QBlockingFtp::tr("The operation was stopped");
        why->stopped = true;
        return nullptr;
    }
    return client;
}

bool FtpThreadClients::watch(const QBlockingFtp::StopFlag &stop, quint64 generation)
{
    if (!stop)
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation) {
        stop->store(true);
        return false;
    }
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(),
                                   [](const std::weak_ptr<std::atomic<bool>> &w) { return w.expired(); }),
                    m_watched.end());
    m_watched.push_back(stop);
    return true;
}

void FtpThreadClients::stopAll()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    for (const auto &entry : m_clients)
        entry.second.stop->store(true);
    for (const std::weak_ptr<std::atomic<bool>> &weak : m_watched) {
        if (const auto stop = weak.lock())
            stop->store(true);
    }
    m_watched.clear();
    // Each client goes on its own thread, when that thread next looks or
    // ends.
}

int FtpThreadClients::threadClientCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [](const auto &entry) { return !entry.second.stop->load(); }));
}

void FtpThreadClients::beginJob(bool showProgress)
{
    QThread *const current = QThread::currentThread();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stoppedJobs.erase(current);
    // The thread's client follows on its next use: one of the thread's
    // earlier work would not show the job's progress.
    if (showProgress)
        m_progressJobs.insert(current);
    else
        m_progressJobs.erase(current);
}

void FtpThreadClients::stopJob(QThread *thread)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stoppedJobs.insert(thread);
    for (const auto &entry : m_clients) {
        if (entry.second.thread == thread)
            entry.second.stop->store(true);
    }
}

void FtpThreadClients::endJob()
{
    QThread *const current = QThread::currentThread();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stoppedJobs.erase(current);
    // Later work of this thread is quiet again.
    m_progressJobs.erase(current);
}

void FtpThreadClients::setThreadError(const QString &error)
{
    std::unique_ptr<ThreadEntry> &slot = threadStorage().entries[m_id];
    if (!slot) {
        slot = std::make_unique<ThreadEntry>();
        slot->owner = weak_from_this();
    }
    slot->lastError = error;
}

QString FtpThreadClients::threadError() const
{
    const ThreadStorage &storage = threadStorage();
    const auto it = storage.entries.find(m_id);
    return it == storage.entries.end() ? QString() : it->second->lastError;
}
