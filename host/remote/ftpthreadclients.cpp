#include "ftpthreadclients.h"

#include "qblockingftp.h"

#include <QThread>

#include <algorithm>
#include <utility>

FtpThreadClients::FtpThreadClients(QThread *foregroundThread) : m_foregroundThread(foregroundThread) { }

FtpThreadClients::~FtpThreadClients() = default;

FtpThreadClients::Client FtpThreadClients::foreground() const
{
    QMutexLocker lock(&m_mutex);
    return m_foreground;
}

void FtpThreadClients::setForeground(Client client)
{
    Client old;
    {
        QMutexLocker lock(&m_mutex);
        old = std::exchange(m_foreground, std::move(client));
    }
    if (old)
        old->requestStop();
}

quint64 FtpThreadClients::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

FtpThreadClients::Client FtpThreadClients::forThisThread(const Login &login)
{
    QThread *const current = QThread::currentThread();
    quint64 generation;
    bool quiet = true;
    {
        QMutexLocker lock(&m_mutex);
        if (current == m_foregroundThread)
            return m_foreground;
        if (m_stoppedJobs.count(current))
            return {};
        const auto it = m_threads.find(current);
        if (it != m_threads.end() && it->second && it->second->isLoggedIn())
            return it->second;
        generation = m_generation;
        quiet = !m_progressJobs.count(current);
    }
    auto client = std::make_shared<QBlockingFtp>(login.host, login.user, login.password, 0, quiet);
    Client old;
    bool firstUse = false;
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation || m_stoppedJobs.count(current))
            return {};
        // Listed before it logs in, so that stopAll() reaches the login too.
        const auto [it, inserted] = m_threads.try_emplace(current);
        firstUse = inserted;
        old = std::exchange(it->second, client);
    }
    // This thread's last client goes here, on its own thread.
    old.reset();
    if (firstUse) {
        // Its client goes with the thread; the list may be gone by then.
        QObject::connect(current, &QThread::finished,
                         [weak = weak_from_this(), current] {
                             if (const auto self = weak.lock())
                                 self->forgetThread(current);
                         });
    }
    // The login takes a round trip, or a time-out: outside the lock, so that
    // neither the other threads nor stopAll() wait for it.
    if (!client->connectToHost())
        return {};
    QMutexLocker lock(&m_mutex);
    return generation == m_generation && !m_stoppedJobs.count(current) ? client : Client();
}

bool FtpThreadClients::watch(const Client &client, quint64 generation)
{
    if (!client)
        return false;
    QMutexLocker lock(&m_mutex);
    if (generation != m_generation) {
        client->requestStop();
        return false;
    }
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(),
                                   [](const std::weak_ptr<QBlockingFtp> &w) { return w.expired(); }),
                    m_watched.end());
    m_watched.push_back(client);
    return true;
}

void FtpThreadClients::stopAll()
{
    std::vector<Client> released;
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        if (m_foreground)
            released.push_back(std::move(m_foreground));
        m_foreground.reset();
        for (auto &entry : m_threads) {
            if (entry.second)
                released.push_back(std::move(entry.second));
            entry.second.reset();
        }
        for (const std::weak_ptr<QBlockingFtp> &weak : m_watched) {
            if (Client client = weak.lock())
                released.push_back(std::move(client));
        }
        m_watched.clear();
        for (const Client &client : released)
            client->requestStop();
    }
    // A client no operation uses goes here; one in use goes when its
    // operation has returned, on its own thread.
}

int FtpThreadClients::threadClientCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_threads.begin(), m_threads.end(),
                             [](const auto &entry) { return bool(entry.second); }));
}

void FtpThreadClients::beginJob(bool showProgress)
{
    QThread *const current = QThread::currentThread();
    Client old;
    {
        QMutexLocker lock(&m_mutex);
        m_stoppedJobs.erase(current);
        if (showProgress)
            m_progressJobs.insert(current);
        else
            m_progressJobs.erase(current);
        // A client of the thread's earlier work would not show the job's
        // progress (or would show what is not the job's): the job makes its
        // own on first use.
        const auto it = m_threads.find(current);
        if (it != m_threads.end())
            old = std::exchange(it->second, nullptr);
    }
    // Released here, on its own thread.
}

void FtpThreadClients::stopJob(QThread *thread)
{
    QMutexLocker lock(&m_mutex);
    m_stoppedJobs.insert(thread);
    const auto it = m_threads.find(thread);
    if (it != m_threads.end() && it->second)
        it->second->requestStop();
}

void FtpThreadClients::endJob()
{
    QThread *const current = QThread::currentThread();
    Client old;
    {
        QMutexLocker lock(&m_mutex);
        m_stoppedJobs.erase(current);
        if (m_progressJobs.erase(current)) {
            // Later work of this thread is quiet again.
            const auto it = m_threads.find(current);
            if (it != m_threads.end())
                old = std::exchange(it->second, nullptr);
        }
    }
}

QString FtpThreadClients::errorStringForThisThread() const
{
    QThread *const current = QThread::currentThread();
    Client client;
    {
        QMutexLocker lock(&m_mutex);
        if (current == m_foregroundThread) {
            client = m_foreground;
        } else {
            const auto it = m_threads.find(current);
            if (it != m_threads.end())
                client = it->second;
        }
    }
    return client ? client->errorString() : QString();
}

void FtpThreadClients::forgetThread(QThread *thread)
{
    Client client;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_threads.find(thread);
        if (it == m_threads.end())
            return;
        client = std::move(it->second);
        m_threads.erase(it);
    }
    // Released on the finishing thread itself.
}
