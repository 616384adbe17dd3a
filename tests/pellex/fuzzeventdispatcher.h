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

private:
    struct Timer {
        int id;
        qint64 interval;
        qint64 due;
        QObject *object;
    };

    bool pass();
    bool pollSockets();
    bool fireDueTimers();

    QList<Timer> m_timers;
    QList<QPointer<QSocketNotifier>> m_notifiers;
    qint64 m_now = 0;
    std::atomic<bool> m_woken{false};
};

#endif // FUZZEVENTDISPATCHER_H
