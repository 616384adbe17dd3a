#ifndef FUZZEVENTDISPATCHER_H
#define FUZZEVENTDISPATCHER_H

#include <QAbstractEventDispatcher>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>

/*
 * An event dispatcher for fuzzing code that runs on timers and sockets.
 *
 * Sockets are real: each pass polls the registered notifiers without waiting
 * and delivers their activations. Time is not: timers fire only when the
 * driver advances the clock, so a five-second request time-out costs nothing
 * and every run of one input takes the same path. On loopback a byte written
 * by one side is readable by the other once the write has returned, so a
 * pass that finds nothing to do means the exchange is quiet.
 *
 * Install it with QCoreApplication::setEventDispatcher() before the
 * application object is made.
 *
 * Timers fire on time whatever their type, unless setCoarseTimersEarly() asks
 * for the worst that Qt's own dispatchers allow a timer that is not
 * Qt::PreciseTimer: a coarse timer then fires 5% early, a very coarse one
 * almost a second early, so a test can show which timers keep their promise.
 */
class FuzzEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    FuzzEventDispatcher();
    ~FuzzEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

    // Virtual milliseconds since start.
    qint64 now() const { return m_now; }
    // Runs passes (posted events, ready sockets, due timers) until one finds
    // nothing to do or the pass limit is reached. True when it went quiet.
    bool settle(int passLimit = 2000);
    // Settles, then moves the clock forward by ms, firing each timer at its
    // due time on the way.
    void advance(qint64 ms);
    // Timers still registered (a teardown check).
    int timerCount() const { return int(m_timers.size()); }
    // Timers armed after this fire as early as their type allows (see above).
    void setCoarseTimersEarly(bool early) { m_coarseEarly = early; }
    // The types of the timers registered now with this interval.
    QList<Qt::TimerType> timerTypes(qint64 interval) const;

private:
    struct Timer {
        int id;
        qint64 interval;
        qint64 due;
        QObject *object;
        Qt::TimerType type;
    };

    // How long until a timer of this interval and type fires.
    qint64 delayOf(qint64 interval, Qt::TimerType type) const;

    bool pass();
    bool pollSockets();
    bool fireDueTimers();

    QList<Timer> m_timers;
    QList<QPointer<QSocketNotifier>> m_notifiers;
    qint64 m_now = 0;
    bool m_coarseEarly = false;
    std::atomic<bool> m_woken{false};
};

#endif // FUZZEVENTDISPATCHER_H
