// A worker thread logs a burst of lines while the GUI thread runs a 1 ms
// timer: prints how long until every row is in the model, how many model
// updates that took, and the longest the GUI thread went without its timer.
#include "messagelog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.messages.info=false"));

    for (int lines : {10000, 100000, 1000000}) {
        MessageLog log;
        int inserts = 0;
        QObject::connect(&log, &QAbstractItemModel::rowsInserted, &log, [&inserts] { ++inserts; });

        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &log, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = qMax(longestGap, now - lastTick);
            lastTick = now;
        });

        std::unique_ptr<QThread> worker(QThread::create([&log, lines] {
            for (int i = 0; i < lines; ++i)
                log.logMessage(QString::number(i));
        }));
        clock.start();
        ticker.start();
        worker->start();
        while (log.rowCount() < lines)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 elapsed = clock.nsecsElapsed();
        worker->wait();
        std::printf("%8d lines: %8.1f ms until all rows shown, %6d model updates, longest GUI gap %6.2f ms\n",
                    lines, elapsed / 1e6, inserts, longestGap / 1e6);
    }
    return 0;
}
