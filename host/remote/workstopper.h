#pragma once

#include <mutex>

#include <functional>

// Stops work that runs on another thread on the owner's word: the worker
// hands over how to stop what it waits on, and the owner's stop() runs it,
// whichever comes first.
class WorkStopper
{
public:
    // Keeps how to stop the work under way; false (nothing kept) when stop()
    // came already. The worker clears it before that work goes.
    bool setStop(std::function<void()> stop);
    void clear();
    // Stops the work under way, and any that is handed over later.
    void stop();
    bool isStopped() const;

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_stop;
    bool m_stopped = false;
};
