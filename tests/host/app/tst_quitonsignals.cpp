// SIGTERM and SIGINT end the host program as closing its window does: the
// event loop quits on its own turn and the program's cleanup runs.
#include "quitonsignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

class tst_QuitOnSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalEndsTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QuitOnSignals quitOnSignals;
        QVERIFY(quitOnSignals.isActive());
        QSignalSpy received(&quitOnSignals, &QuitOnSignals::received);
        // What main() cleans up after the loop: it runs, in this order.
        QStringList order;
        const auto cleanup = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [&order] { order << "cleanup"; });
        // The signal comes while the loop runs events; the process lives on
        // and the loop returns normally.
        QTimer::singleShot(0, this, [&order, signalNumber] {
            order << "signal";
            ::kill(::getpid(), signalNumber);
        });
        // A fallback so that a missing quit fails instead of hanging.
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, QCoreApplication::instance(), [&order] {
            order << "fallback";
            QCoreApplication::exit(3);
        });
        fallback.start(20000);
        const int code = QCoreApplication::exec();
        disconnect(cleanup);
        QCOMPARE(code, 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
        QVERIFY2(!order.contains(QStringLiteral("fallback")), qPrintable(order.join(", ")));
        QCOMPARE(order.first(), QStringLiteral("signal"));
        QCOMPARE(order.last(), QStringLiteral("cleanup"));
    }

    // Only one instance handles the signals at a time.
    void secondInstanceStaysInactive()
    {
        QuitOnSignals first;
        QVERIFY(first.isActive());
        QuitOnSignals second;
        QVERIFY(!second.isActive());
    }
};

QTEST_GUILESS_MAIN(tst_QuitOnSignals)
#include "tst_quitonsignals.moc"
