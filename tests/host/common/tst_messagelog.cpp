/*
 * Checks the three things MessageLog offers: a list model of time-stamped rows, a copy of each
 * message on the debug stream, and one progress value that owners take in turn. captureHandler()
 * diverts the log's own category into a list, which init() empties before each test, so a test can
 * compare rows and stream output. The progress tests follow the sequence of begin, log and end and
 * count the change signals. Tests on the global instance compare with an earlier row count,
 * because its rows stay from one test to the next.
 */
#include "messagelog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <qzmessageevent.h>

#include <memory>

namespace {

// A message handler runs in the thread that logs, and crossThreadBurst() logs from two, so the
// list is used only under this lock.
QMutex g_capturedMutex;
QStringList g_captured;
QtMessageHandler g_previousHandler = nullptr;

// Messages of the log's category are kept and go no further; all others are passed to the handler
// that was there before.
void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "ostrand.messages") == 0) {
        QMutexLocker locker(&g_capturedMutex);
        g_captured.append(message);
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class tst_MessageLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rowFormat();
    void severities_data();
    void severities();
    void debugOnlyOnDebugStream();
    void modelRoles();
    void progressSuspendAndResume();
    void progressLock();
    void progressWithoutOwner();
    void progressValuesUnchangedEmitNothing();
    void messageEventsBecomeRows();
    void crossThreadBurst();
    void globalFunctionsUseInstance();

private:
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // logging.
    QStringList captured() const
    {
        QMutexLocker locker(&g_capturedMutex);
        return g_captured;
    }
};

void tst_MessageLog::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(captureHandler);
    // Makes sure debug messages of this category are on, since severities() expects even those to
    // reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.messages.debug=true"));
}

void tst_MessageLog::init()
{
    QMutexLocker locker(&g_capturedMutex);
    g_captured.clear();
}

void tst_MessageLog::cleanupTestCase()
{
    // Put back before the program ends, so later messages go to the original handler again.
    qInstallMessageHandler(g_previousHandler);
}

void tst_MessageLog::rowFormat()
{
    // A line break becomes a no-break space (U+00A0), so a message of several lines stays one row.
    QCOMPARE(MessageLog::formatRow(QStringLiteral("a\nb"), QTime(14, 3, 7)),
             QString(QStringLiteral("14:03:07 a") + QChar(0x00A0) + QStringLiteral("b")));
    // An empty message still gets its time and the space after it.
    QCOMPARE(MessageLog::formatRow(QString(), QTime(0, 0, 0)), QStringLiteral("00:00:00 "));

    MessageLog log;
    const QTime before = QTime::currentTime();
    log.logMessage(QStringLiteral("x\ny\nz"));
    QCOMPARE(log.rowCount(), 1);
    const QString row = log.data(log.index(0)).toString();
    QVERIFY(row.endsWith(QString(QStringLiteral(" x") + QChar(0x00A0) + QStringLiteral("y") + QChar(0x00A0)
                                 + QStringLiteral("z"))));
    const QTime stamp = QTime::fromString(row.left(8), QStringLiteral("hh:mm:ss"));
    QVERIFY(stamp.isValid());
    // The clock can pass midnight between the two readings. From 23:59:59 to 00:00:01 is two
    // seconds, but secsTo() sees a distance of 86398, hence the second condition.
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2 || qAbs(stamp.secsTo(before)) >= 86398);
}

void tst_MessageLog::severities_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("rows");
    QTest::newRow("information") << int(MessageLog::Information) << 1;
    QTest::newRow("warning") << int(MessageLog::Warning) << 1;
    QTest::newRow("error") << int(MessageLog::Error) << 1;
    // Debug messages make no row; they go to the stream only.
    QTest::newRow("debug") << int(MessageLog::Debug) << 0;
}

void tst_MessageLog::severities()
{
    QFETCH(int, severity);
    QFETCH(int, rows);
    MessageLog log;
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    log.logMessage(QStringLiteral("hello"), MessageLog::Severity(severity));
    QCOMPARE(log.rowCount(), rows);
    // One insertion signal for each row, and none when no row is made.
    QCOMPARE(inserted.count(), rows);
    // Every severity reaches the debug stream.
    QCOMPARE(captured(), QStringList{QStringLiteral("hello")});
}

void tst_MessageLog::debugOnlyOnDebugStream()
{
    MessageLog log;
    log.logMessage(QStringLiteral("first"));
    log.logMessage(QStringLiteral("hidden"), MessageLog::Debug);
    log.logMessage(QStringLiteral("second"), MessageLog::Warning);
    QCOMPARE(log.rowCount(), 2);
    QVERIFY(log.data(log.index(0)).toString().endsWith(QStringLiteral(" first")));
    // The hidden message leaves no gap, so the third message sits in row 1, while the stream still
    // shows all three in order.
    QVERIFY(log.data(log.index(1)).toString().endsWith(QStringLiteral(" second")));
    QCOMPARE(captured(), (QStringList{QStringLiteral("first"), QStringLiteral("hidden"), QStringLiteral("second")}));
}

void tst_MessageLog::modelRoles()
{
    MessageLog log;
    log.logMessage(QStringLiteral("one"));
    // The model is a flat list, so a row has no children.
    QCOMPARE(log.rowCount(log.index(0)), 0);
    QVERIFY(!log.data(log.index(0), Qt::EditRole).isValid());
    QVERIFY(!log.data(log.index(0), Qt::ToolTipRole).isValid());
    // Index 1 lies past the only row; asking for its data gives an invalid value.
    QVERIFY(!log.data(log.index(1), Qt::DisplayRole).isValid());
    QVERIFY(log.data(log.index(0), Qt::DisplayRole).toString().endsWith(QStringLiteral("one")));
    QVERIFY(log.roleNames().values().contains("display"));
}

// Owners behave like a stack. A new one suspends the current one, and ending it brings back the
// suspended owner with its latest values.
void tst_MessageLog::progressSuspendAndResume()
{
    MessageLog log;
    QObject a, b;
    QSignalSpy changed(&log, &MessageLog::progressChanged);
    QCOMPARE(log.progress(), float(MessageLog::Done));
    QVERIFY(log.progressMessage().isEmpty());

    log.beginLogProgress(&a);
    // Beginning only registers the owner; without a new value there is nothing to announce.
    QCOMPARE(changed.count(), 0);
    log.logProgress(MessageLog::Busy, QStringLiteral("X"), &a);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(log.progress(), float(MessageLog::Busy));
    QCOMPARE(log.progressMessage(), QStringLiteral("X"));

    log.beginLogProgress(&b);
    QCOMPARE(changed.count(), 1);
    // B owns the progress now, but A's text stays visible until B reports something of its own.
    QCOMPARE(log.progressMessage(), QStringLiteral("X"));
    log.logProgress(MessageLog::Busy, QStringLiteral("Y"), &b);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(log.progressMessage(), QStringLiteral("Y"));

    // A's value is kept silently until A is resumed.
    log.logProgress(50, QStringLiteral("Z"), &a);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(log.progressMessage(), QStringLiteral("Y"));

    log.endLogProgress(&b);
    // One signal brings back A's latest state, 50 and "Z", and not the "X" that was showing when B
    // took over.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toFloat(), 50.0f);
    QCOMPARE(log.progress(), 50.0f);
    QCOMPARE(log.progressMessage(), QStringLiteral("Z"));

    log.endLogProgress(&a);
    QCOMPARE(changed.count(), 4);
    // With no owner left the value returns to -1 and the text is emptied.
    QCOMPARE(changed.last().at(0).toFloat(), -1.0f);
    QCOMPARE(log.progress(), -1.0f);
    QVERIFY(log.progressMessage().isEmpty());
}

// An owner that begins with the lock set cannot be displaced: B begins, reports and ends while A
// holds it, and nothing visible changes.
void tst_MessageLog::progressLock()
{
    MessageLog log;
    QObject a, b;
    QSignalSpy changed(&log, &MessageLog::progressChanged);
    log.beginLogProgress(&a, true);
    log.logProgress(MessageLog::Busy, QStringLiteral("moving"), &a);
    log.beginLogProgress(&b);
    log.logProgress(10, QStringLiteral("b"), &b);
    log.endLogProgress(&b);
    QCOMPARE(log.progress(), float(MessageLog::Busy));
    QCOMPARE(log.progressMessage(), QStringLiteral("moving"));
    // The one signal is from A's own report.
    QCOMPARE(changed.count(), 1);

    log.endLogProgress(&a);
    QCOMPARE(log.progress(), -1.0f);
    // The lock went with A, so B can now begin and its values show.
    log.beginLogProgress(&b);
    log.logProgress(10, QStringLiteral("b"), &b);
    QCOMPARE(log.progress(), 10.0f);
    QCOMPARE(log.progressMessage(), QStringLiteral("b"));

    // A null owner never begins.
    log.endLogProgress(&b);
    log.beginLogProgress(nullptr, true);
    log.logProgress(20, QString(), nullptr);
    // If the null owner had begun with its lock, the progress would be owned. The value is taken
    // because nobody owns it.
    QCOMPARE(log.progress(), 20.0f);
}

void tst_MessageLog::progressWithoutOwner()
{
    MessageLog log;
    QObject a;
    QSignalSpy changed(&log, &MessageLog::progressChanged);
    // With nobody owning the progress, a report without an owner is accepted.
    log.logProgress(MessageLog::Busy);
    QCOMPARE(log.progress(), float(MessageLog::Busy));
    QCOMPARE(changed.count(), 1);

    // While somebody owns the progress, a call without owner changes nothing.
    log.beginLogProgress(&a);
    log.logProgress(5, QStringLiteral("nobody"));
    QCOMPARE(log.progress(), float(MessageLog::Busy));
    QCOMPARE(changed.count(), 1);

    // Ending an owner that is neither current nor suspended changes nothing.
    QObject stranger;
    log.endLogProgress(&stranger);
    QCOMPARE(changed.count(), 1);
}

// A signal needs a change of value or text. The second identical report is silent, while a new
// text with the same value counts.
void tst_MessageLog::progressValuesUnchangedEmitNothing()
{
    MessageLog log;
    QObject a;
    QSignalSpy changed(&log, &MessageLog::progressChanged);
    log.beginLogProgress(&a);
    log.logProgress(3, QStringLiteral("t"), &a);
    log.logProgress(3, QStringLiteral("t"), &a);
    QCOMPARE(changed.count(), 1);
    log.logProgress(3, QStringLiteral("u"), &a);
    QCOMPARE(changed.count(), 2);
    log.endLogProgress(&a);
}

void tst_MessageLog::messageEventsBecomeRows()
{
    MessageLog *log = MessageLog::instance();
    QCOMPARE(MessageLog::instance(), log);
    // The instance is shared with globalFunctionsUseInstance(), so the test counts from here and
    // not from zero.
    const int before = log->rowCount();
    QZMessageEvent event(QStringLiteral("10.0.0.1/Pellex: Connection lost."));
    // sendEvent() delivers before it returns, so the row can be checked at once. The event goes to
    // the application object and still reaches the log.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    QCOMPARE(log->rowCount(), before + 1);
    QVERIFY(log->data(log->index(before)).toString().endsWith(QStringLiteral(" 10.0.0.1/Pellex: Connection lost.")));

    // Other events pass untouched and make no row.
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
    QCOMPARE(log->rowCount(), before + 1);
}

// Floods the log from a worker while the GUI thread logs and reads, then checks that no line is
// lost and that the event loop was not starved.
void tst_MessageLog::crossThreadBurst()
{
    // Keeps the 100,000 lines off the debug stream, which would take up most of the time. The last
    // line of the test turns debug output on again.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.messages.info=false\nostrand.messages.debug=false"));
    MessageLog log;
    QObject a;
    constexpr int lines = 100000;

    // The GUI thread keeps running its timers while the worker floods the log.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();

    std::unique_ptr<QThread> worker(QThread::create([&log, &a] {
        for (int i = 0; i < lines; ++i) {
            log.logMessage(QString::number(i));
            // Reports progress for every thousandth line, 100 times in all, with values from 0 to
            // 0.99.
            if (i % 1000 == 0)
                log.logProgress(float(i) / lines, QString(), &a);
        }
    }));
    QSignalSpy progress(&log, &MessageLog::progressChanged);
    // The owner is registered before the worker starts, so that its first report already counts as
    // coming from the current owner.
    log.beginLogProgress(&a);
    worker->start();
    // Meanwhile the GUI thread logs too and reads the model.
    for (int i = 0; i < 100; ++i) {
        log.logMessage(QStringLiteral("gui %1").arg(i));
        // A line logged in the GUI thread is in the model when the call returns, so after i + 1
        // calls there are at least that many rows.
        QVERIFY(log.rowCount() >= i + 1);
        // Lets timers and queued events run between the lines; the ticks are counted here and in
        // the waiting loops below.
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 120000);
    worker.reset();
    // Waits once more after the worker has ended, because its last lines may not be in the model
    // yet. The total is 100,000 from the worker plus 100 from this thread.
    QTRY_COMPARE_WITH_TIMEOUT(log.rowCount(), lines + 100, 60000);
    QVERIFY(ticks > 0);
    QVERIFY(progress.count() > 0);

    // Nothing lost, and the worker's lines keep their order.
    int expected = 0;
    for (int row = 0; row < log.rowCount(); ++row) {
        // Cuts off the time and the space after it, 8 + 1 characters, to get the bare text.
        const QString text = log.data(log.index(row)).toString().mid(9);
        if (text.startsWith(QLatin1String("gui ")))
            continue;
        // The lines of the two threads may mix, but with the GUI lines skipped the worker's
        // numbers must run from 0 without a gap.
        QCOMPARE(text, QString::number(expected));
        ++expected;
    }
    QCOMPARE(expected, lines);
    log.endLogProgress(&a);
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.messages.debug=true"));
}

// The static functions must act on the same object that instance() returns, for rows as well as
// for progress.
void tst_MessageLog::globalFunctionsUseInstance()
{
    MessageLog *log = MessageLog::instance();
    QObject a;
    const int before = log->rowCount();
    MessageLog::logGlobalMessage(QStringLiteral("global"), MessageLog::Error);
    QCOMPARE(log->rowCount(), before + 1);
    MessageLog::beginLogGlobalProgress(&a, true);
    MessageLog::logGlobalProgress(MessageLog::Busy, QStringLiteral("run"), &a);
    QCOMPARE(log->progress(), float(MessageLog::Busy));
    QCOMPARE(log->progressMessage(), QStringLiteral("run"));
    // Also frees the lock taken above, so the shared instance is left without an owner.
    MessageLog::endLogGlobalProgress(&a);
    QCOMPARE(log->progress(), float(MessageLog::Done));
}

QTEST_GUILESS_MAIN(tst_MessageLog)
#include "tst_messagelog.moc"
