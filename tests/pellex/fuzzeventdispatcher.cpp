#include "fuzzeventdispatcher.h"

#include <QCoreApplication>
#include <QEvent>

#include <poll.h>

#include <vector>

FuzzEventDispatcher::FuzzEventDispatcher() = default;

FuzzEventDispatcher::~FuzzEventDispatcher() = default;

bool FuzzEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    const bool did = pass();
    // A nested loop that waits for something would wait for ever on a
    // stopped clock: let time pass for it instead.
    if (!did && (flags & QEventLoop::WaitForMoreEvents)) {
        qint64 next = -1;
        for (const Timer &timer : std::as_const(m_timers)) {
            if (next < 0 || timer.due < next)
                next = timer.due;
        }
        if (next > m_now)
            m_now = next;
        return pass();
    }
    return did;
}

bool FuzzEventDispatcher::pass()
{
    Q_EMIT awake();
    bool did = m_woken.exchange(false);
    QCoreApplication::sendPostedEvents();
    did = pollSockets() || did;
    did = fireDueTimers() || did;
    return did;
}

bool FuzzEventDispatcher::settle(int passLimit)
{
    for (int i = 0; i < passLimit; ++i) {
        if (!pass())
            return true;
    }
    return false;
}

void FuzzEventDispatcher::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (int guard = 0; guard < 100000; ++guard) {
        settle();
        qint64 next = -1;
        for (const Timer &timer : std::as_const(m_timers)) {
            if (timer.due <= target && (next < 0 || timer.due < next))
                next = timer.due;
        }
        if (next < 0)
            break;
        m_now = qMax(m_now, next);
    }
    m_now = qMax(m_now, target);
    settle();
}

bool FuzzEventDispatcher::pollSockets()
{
    std::vector<pollfd> fds;
    QList<QPointer<QSocketNotifier>> watched;
    for (const QPointer<QSocketNotifier> &notifier : std::as_const(m_notifiers)) {
        if (!notifier || !notifier->isEnabled())
            continue;
        short events = 0;
        switch (notifier->type()) {
        case QSocketNotifier::Read:
            events = POLLIN;
            break;
        case QSocketNotifier::Write:
            events = POLLOUT;
            break;
        case QSocketNotifier::Exception:
            events = POLLPRI;
            break;
        }
        fds.push_back(pollfd{int(notifier->socket()), events, 0});
        watched.append(notifier);
    }
    if (fds.empty() || ::poll(fds.data(), nfds_t(fds.size()), 0) <= 0)
        return false;
    bool did = false;
    for (size_t i = 0; i < fds.size(); ++i) {
        const short ready = fds[i].revents;
        const QPointer<QSocketNotifier> &notifier = watched.at(qsizetype(i));
        // Errors and hang-ups wake every direction, as they do in Qt's own loops.
        if (!ready || !notifier || !notifier->isEnabled() || !m_notifiers.contains(notifier))
            continue;
        if ((ready & (fds[i].events | POLLERR | POLLHUP | POLLNVAL)) == 0)
            continue;
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        did = true;
    }
    return did;
}

bool FuzzEventDispatcher::fireDueTimers()
{
    // Each timer fires at most once per pass, so a zero-interval timer that
    // keeps itself going cannot stall the pass.
    QList<int> due;
    for (const Timer &timer : std::as_const(m_timers)) {
        if (timer.due <= m_now)
            due.append(timer.id);
    }
    for (int id : std::as_const(due)) {
        QObject *object = nullptr;
        for (Timer &timer : m_timers) {
            if (timer.id == id) {
                timer.due = m_now + qMax<qint64>(delayOf(timer.interval, timer.type), 1);
                object = timer.object;
                break;
            }
        }
        if (!object)
            continue; // killed by an earlier timer of this pass
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
    }
    return !due.isEmpty();
}

void FuzzEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    m_notifiers.append(QPointer<QSocketNotifier>(notifier));
}

void FuzzEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    m_notifiers.removeIf([notifier](const QPointer<QSocketNotifier> &p) { return !p || p == notifier; });
}

qint64 FuzzEventDispatcher::delayOf(qint64 interval, Qt::TimerType type) const
{
    if (!m_coarseEarly || type == Qt::PreciseTimer)
        return interval;
    // Qt keeps a coarse timer within 5% of its interval, either way, and
    // treats one of 20 ms or less as precise, one of 20 s or more as very
    // coarse. A very coarse timer counts its interval in whole seconds
    // (rounded) and fires on a whole second of the clock: up to a second
    // less than that.
    if (type == Qt::CoarseTimer && interval < 20000)
        return interval > 20 ? interval - interval / 20 : interval;
    return qMax<qint64>((interval + 500) / 1000 * 1000 - 999, 0);
}

void FuzzEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    m_timers.append(Timer{timerId, interval, m_now + delayOf(interval, timerType), object, timerType});
}

bool FuzzEventDispatcher::unregisterTimer(int timerId)
{
    return m_timers.removeIf([timerId](const Timer &t) { return t.id == timerId; }) > 0;
}

bool FuzzEventDispatcher::unregisterTimers(QObject *object)
{
    return m_timers.removeIf([object](const Timer &t) { return t.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo> FuzzEventDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> list;
    for (const Timer &timer : m_timers) {
        if (timer.object == object)
            list.append(TimerInfo(timer.id, int(timer.interval), timer.type));
    }
    return list;
}

QList<Qt::TimerType> FuzzEventDispatcher::timerTypes(qint64 interval) const
{
    QList<Qt::TimerType> types;
    for (const Timer &timer : m_timers) {
        if (timer.interval == interval)
            types.append(timer.type);
    }
    return types;
}

int FuzzEventDispatcher::remainingTime(int timerId)
{
    for (const Timer &timer : std::as_const(m_timers)) {
        if (timer.id == timerId)
            return int(qMax<qint64>(timer.due - m_now, 0));
    }
    return -1;
}

void FuzzEventDispatcher::wakeUp()
{
    m_woken = true;
}

void FuzzEventDispatcher::interrupt()
{
    m_woken = true;
}
