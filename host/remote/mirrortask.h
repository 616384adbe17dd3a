#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <type_traits>

// Work for a pool thread that its owner can call off while it still waits in
// the pool's queue, and wait for without ever running it itself:
// QFuture::waitForFinished() on a QtConcurrent task that has not started yet
// runs it on the waiting thread, which for the mirror's work would be a
// log-in on the window's thread, inside a destructor.
template <typename T>
class MirrorTask
{
public:
    template <typename Work>
    static MirrorTask start(Work work, QThreadPool *pool = QThreadPool::globalInstance())
    {
        MirrorTask task;
        task.m_state = std::make_shared<State>();
        task.m_state->promise.start();
        task.m_future = task.m_state->promise.future();
        pool->start([state = task.m_state, work = std::move(work)]() mutable {
            int queued = Queued;
            if (!state->phase.compare_exchange_strong(queued, Running))
                return; // called off: its future has ended already
            if constexpr (std::is_void_v<T>)
                work();
            else
                state->promise.addResult(work());
            state->promise.finish();
        });
        return task;
    }

    QFuture<T> future() const { return m_future; }
    // Waiting in the queue or running.
    bool isActive() const { return m_state && !m_future.isFinished(); }
    // Whether the work has left the queue to run (it may have ended since).
    bool hasStarted() const { return m_state && m_state->phase.load() == Running; }
    // Calls the work off unless it has started: it never runs, and its
    // future ends at once (with a value-initialised result).
    void cancel()
    {
        if (!m_state)
            return;
        int queued = Queued;
        if (m_state->phase.compare_exchange_strong(queued, Cancelled)) {
            if constexpr (!std::is_void_v<T>)
                m_state->promise.addResult(T());
            m_state->promise.finish();
        }
    }
    // Waits until work that has started ends on its pool thread; never runs
    // it here (its future has no task to take over).
    void wait()
    {
        if (m_state)
            m_future.waitForFinished();
    }

private:
    enum Phase { Queued, Running, Cancelled };
    struct State
    {
        std::atomic<int> phase{Queued};
        QPromise<T> promise;
    };
    std::shared_ptr<State> m_state;
    QFuture<T> m_future;
};
