#include "workstopper.h"

bool WorkStopper::setStop(std::function<void()> stop)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return false;
    m_stop = std::move(stop);
    return true;
}

void WorkStopper::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = nullptr;
}

void WorkStopper::stop()
{
    // Under the lock: the worker's clear() waits, so what m_stop reaches is
    // still there while it runs.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    if (m_stop)
        m_stop();
}

bool WorkStopper::isStopped() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}
