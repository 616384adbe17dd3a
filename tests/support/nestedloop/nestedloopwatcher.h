#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>

#include <functional>
#include <utility>

// Notices the thread's event loop running where it must not: inside a call
// under test, or inside the delivery of another event. A nested QEventLoop,
// an exec() and a processEvents() spin all deliver what the loop delivers
// (timers, queued calls, socket notifications) from below a call that has not
// returned; QThread::loopLevel() sees only the first two.
//
// Two ways to watch, on the thread the watcher was made in (the application's
// main thread: an application's event filter sees that thread's events only):
// - during(call): the call runs with a queued event of the watcher's pending,
//   and anything the loop delivers before it returns is counted (the pending
//   event makes even a single processEvents() with nothing else to do show).
// - while the watcher lives, or while its condition holds when it has one:
//   whatever the loop delivers from inside the delivery of another event is
//   counted. The test's own waits (QTRY_*, QSignalSpy::wait, QTest::qWait)
//   run the loop from the test function, outside every delivery, and count
//   nothing.
// Given a condition, the watcher also counts the turns of its own timer (every
// 5 ms) while the condition holds, so that a test can show the loop did turn
// while what it waited for was under way.
class NestedLoopWatcher : public QObject
{
public:
    explicit NestedLoopWatcher(std::function<bool()> condition = {})
        : m_condition(std::move(condition))
        , m_threadData(QObjectPrivate::get(this)->threadData.loadRelaxed())
        , m_baseScope(m_threadData->scopeLevel)
        , m_baseLoops(QThread::currentThread()->loopLevel())
    {
        Q_ASSERT_X(QThread::currentThread() == QCoreApplication::instance()->thread(), "NestedLoopWatcher",
                   "watches the application's main thread only");
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            // A dispatcher that wakes from a wait it began inside a call or
            // inside a delivery ran a loop there, whatever it then delivered.
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
                if (m_depth > 0 || (m_threadData->scopeLevel > m_baseScope && watching()))
                    note(QStringLiteral("the event dispatcher woke from a wait"));
            });
        }
        if (m_condition) {
            m_ticker.setInterval(5);
            connect(&m_ticker, &QTimer::timeout, this, [this] {
                if (m_condition())
                    ++m_turns;
            });
            m_ticker.start();
        }
    }

    ~NestedLoopWatcher() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    // Runs the call; everything the event loop delivers before it returns is
    // counted as nested.
    template <class Call>
    void during(Call &&call)
    {
        ++m_depth;
        QCoreApplication::postEvent(this, new QEvent(heartbeatType()));
        std::forward<Call>(call)();
        QCoreApplication::removePostedEvents(this, heartbeatType());
        --m_depth;
    }

    // Events the loop delivered inside a call or inside another delivery.
    int nested() const { return m_nested; }
    // Turns of the watcher's timer while the condition held.
    int turns() const { return m_turns; }
    // What the first few nested deliveries were, for a failure message.
    QString report() const { return m_where.join(QStringLiteral("; ")); }
    void stop() { m_ticker.stop(); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == heartbeatType()) {
            note(QStringLiteral("a queued event was delivered"));
            return true;
        }
        return QObject::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!deliveredByLoopOnly(event->type()) || QThread::currentThread() != thread())
            return false;
        // The delivery of this event is one scope level; the test function
        // that waits is at the base level.
        const bool insideCall = m_depth > 0;
        const bool insideDelivery = m_threadData->scopeLevel > m_baseScope + 1;
        if (insideCall || (insideDelivery && watching())) {
            note(QStringLiteral("%1 to %2 (%3 scope levels, %4 event loops)")
                     .arg(eventName(event->type()), QString::fromLatin1(watched->metaObject()->className()))
                     .arg(m_threadData->scopeLevel - m_baseScope)
                     .arg(QThread::currentThread()->loopLevel() - m_baseLoops));
        }
        return false;
    }

private:
    static QEvent::Type heartbeatType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    // What only an event loop (exec() or processEvents()) delivers: never
    // sent from inside a call, unlike input, paint or child events.
    static bool deliveredByLoopOnly(QEvent::Type type)
    {
        return type == QEvent::Timer || type == QEvent::MetaCall || type == QEvent::SockAct
               || type == QEvent::SockClose;
    }

    static QString eventName(QEvent::Type type)
    {
        switch (type) {
        case QEvent::Timer:
            return QStringLiteral("a timer event");
        case QEvent::MetaCall:
            return QStringLiteral("a queued call");
        default:
            return QStringLiteral("a socket notification");
        }
    }

    bool watching() const { return !m_condition || m_condition(); }

    void note(const QString &what)
    {
        ++m_nested;
        if (m_where.size() < 5)
            m_where << what;
    }

    std::function<bool()> m_condition;
    QThreadData *m_threadData;
    const int m_baseScope;
    const int m_baseLoops;
    int m_depth = 0;
    int m_nested = 0;
    int m_turns = 0;
    QStringList m_where;
    QTimer m_ticker;
};
