#include "nestedloopwatcher.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The watcher sees every kind of nested loop, inside a call under test and
// inside a slot the loop runs, and nothing in the test's own waits.
class tst_NestedLoopWatcher : public QObject
{
    Q_OBJECT

public:
    enum Kind { NoLoop, ProcessEventsOnce, ProcessEventsSpin, EventLoop, WaitingEventLoop };
    Q_ENUM(Kind)

private:
    // What a faulty call does: runs the event loop in one of the ways until a
    // queued call it made has run, or not at all.
    static void runLoop(Kind kind)
    {
        switch (kind) {
        case NoLoop: {
            // Events sent, not queued, are no loop.
            QObject child;
            QObject parent;
            child.setParent(&parent);
            child.setParent(nullptr);
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&parent, &event);
            break;
        }
        case ProcessEventsOnce:
            // Nothing of its own to do: the watcher's pending event shows it.
            QCoreApplication::processEvents();
            break;
        case ProcessEventsSpin: {
            bool done = false;
            QTimer::singleShot(0, QCoreApplication::instance(), [&done] { done = true; });
            while (!done)
                QCoreApplication::processEvents();
            break;
        }
        case EventLoop: {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        }
        case WaitingEventLoop: {
            // Waits for a timer, so the dispatcher blocks and wakes.
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        }
        }
    }

    static void rows(bool withSingleTurn)
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("nested");
        QTest::newRow("no loop") << NoLoop << false;
        if (withSingleTurn)
            QTest::newRow("one processEvents") << ProcessEventsOnce << true;
        QTest::newRow("processEvents spin") << ProcessEventsSpin << true;
        QTest::newRow("QEventLoop") << EventLoop << true;
        QTest::newRow("QEventLoop that waits") << WaitingEventLoop << true;
    }

private Q_SLOTS:
    void insideCall_data() { rows(true); }
    void insideCall()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, nested);
        NestedLoopWatcher watcher;
        watcher.during([kind] { runLoop(kind); });
        QCOMPARE(watcher.nested() > 0, nested);
        // The watcher's own event never reaches the loop after the call.
        const int after = watcher.nested();
        QCoreApplication::processEvents();
        QCOMPARE(watcher.nested(), after);
    }

    // The same loops run by a slot of the event loop's: what the loop then
    // delivers from inside the slot is counted; the test's own waits are not.
    // (A single processEvents() that finds nothing to do delivers nothing:
    // only the pending event of a call under test shows it.)
    void insideSlot_data() { rows(false); }
    void insideSlot()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, nested);
        bool ran = false;
        NestedLoopWatcher watcher([&ran] { return !ran; });
        QTimer::singleShot(10, this, [kind, &ran] {
            runLoop(kind);
            ran = true;
        });
        QTRY_VERIFY(ran);
        QVERIFY(watcher.turns() > 0);
        QVERIFY2((watcher.nested() > 0) == nested, qPrintable(watcher.report()));
    }

    // The test's own waiting, by every means, with queued calls and timers
    // delivered on the way, is no nested loop.
    void testWaitsAreNotNested()
    {
        NestedLoopWatcher watcher([] { return true; });
        int calls = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&calls] { ++calls; });
        timer.start();
        QMetaObject::invokeMethod(this, [&calls] { ++calls; }, Qt::QueuedConnection);
        QTRY_VERIFY(calls > 3);
        QVERIFY(QTest::qWaitFor([&calls] { return calls > 6; }));
        QSignalSpy spy(&timer, &QTimer::timeout);
        QVERIFY(spy.wait());
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(watcher.turns() > 0);
        QVERIFY2(watcher.nested() == 0, qPrintable(watcher.report()));
    }
};

QTEST_GUILESS_MAIN(tst_NestedLoopWatcher)
#include "tst_nestedloopwatcher.moc"
