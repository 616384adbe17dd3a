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
    {
        QMutexLocker lock(&m_mutex);
        if (current == m_foregroundThread)
            return m_foreground;
        const auto it = m_threads.find(current);
        if (it != m_threads.end() && it->second && it->second->isLoggedIn())
            return it->second;
        generation = m_generation;
    }
    auto client = std::make_shared<QBlockingFtp>(login.host, login.user, login.password, 0, true);
    Client old;
    bool firstUse = false;
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation)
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
    return generation == m_generation ? client : Client();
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
