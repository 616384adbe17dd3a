// The libraries' threading rule: a connection, its devices and their
// variables live on one thread. Two connections on two threads, each with its
// own control, device and variables, activate, poll and destroy variables
// side by side, many times (run under the sanitizers, this shows any state
// the two share without a lock); a variable handed to a connection from
// another thread is refused with a warning.

#include "pellexsimulator.h"
#include "pellexsimwire.h"
#include "pellextestsupport.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzsidinteger.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

constexpr int ControlVariables = 40;

// One connection's whole life on the thread that runs it.
class ConnectionThread : public QThread
{
public:
    ConnectionThread(int rounds, quint32 seed)
        : m_rounds(rounds)
        , m_seed(seed)
    {
    }

    // The results, once published(): read them only after wait() returned.
    int roundsDone = 0;
    int valuesTaken = 0;
    int variablesDestroyedInFlight = 0;
    QString failure;

    // True once run() is over. The thread publishes its results with this
    // release store and the waiting thread acquires them through it: Qt's
    // QThread::wait() orders them too, but through a futex ThreadSanitizer
    // cannot see, so without it the results read as a race.
    bool published() const { return m_published.load(std::memory_order_acquire); }

protected:
    void run() override
    {
        runRounds();
        m_published.store(true, std::memory_order_release);
    }

private:
    void runRounds()
    {
        QRandomGenerator random(m_seed);
        PellexSimulator sim;
        if (!sim.listen()) {
            failure = QStringLiteral("the control does not listen");
            return;
        }
        sim.setApplicationIdentifier(QStringLiteral("APP1"));
        for (quint32 h = 1; h <= ControlVariables; ++h)
            sim.addVariable(QStringLiteral("v%1").arg(h), h, PellexSimWire::Signed32,
                            PellexSimulator::encodeInteger(h, 4));
        TestPellexConnection conn;
        conn.setRequestTimeout(2000);
        conn.setUpdateRate(0);
        conn.setApplicationIdentifier(QStringLiteral("APP1"));
        conn.setHost(QStringLiteral("127.0.0.1"), sim.serverPort());
        QZDevice device;
        device.setConnection(&conn);
        if (!conn.open()
            || !QTest::qWaitFor([&conn]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000)) {
            failure = QStringLiteral("not connected");
            return;
        }

        int batches = 0;
        QList<QPointer<QZSidVariable>> doomed;
        QObject::connect(&sim, &PellexSimulator::requestReceived, &sim, [&](quint8 opcode) {
            if (opcode != PellexSimulator::ReadMultipleId)
                return;
            ++batches;
            // A variable destroyed while a batch that holds it is in flight.
            if (!doomed.isEmpty()) {
                if (QZSidVariable *v = doomed.takeFirst()) {
                    delete v;
                    ++variablesDestroyedInFlight;
                }
            }
        });

        for (int round = 0; round < m_rounds; ++round) {
            QList<QPointer<QZSidVariable>> variables;
            for (int i = 0; i < 24; ++i) {
                const quint32 handle = 1 + random.bounded(ControlVariables);
                QZSidVariable *v = makeInteger(QStringLiteral("v%1").arg(handle), handle);
                v->setParent(&device);
                v->setDevice(&device);
                QObject::connect(v, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
                QObject::connect(v, &QZSidVariable::valueChanged, &device, [this]() { ++valuesTaken; });
                v->setActive(true);
                // Some twice: their second entry stays listed when they go.
                if (random.bounded(4) == 0)
                    Q_EMIT v->activeChanged(v);
                variables.append(v);
            }
            for (int i = 0; i < variables.size(); i += 3)
                doomed.append(variables.at(i));
            const int until = batches + 3;
            if (!QTest::qWaitFor([&batches, until]() { return batches >= until; }, 10000)) {
                failure = QStringLiteral("no polling in round %1").arg(round);
                return;
            }
            for (int i = 0; i < variables.size(); ++i) {
                QZSidVariable *v = variables.at(i);
                if (!v)
                    continue;
                if (i % 2 == 0)
                    v->setActive(false);
                if (i % 5 == 0)
                    v->deleteLater();
                else
                    delete v;
            }
            doomed.clear();
            ++roundsDone;
        }
        conn.pxDisconnect();
        device.setConnection(nullptr);
    }

    int m_rounds;
    quint32 m_seed;
    std::atomic<bool> m_published{false};
};

} // namespace

class tst_PellexThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoConnectionsOnTwoThreads();
    void variableFromAnotherThreadRefused();
};

void tst_PellexThreads::twoConnectionsOnTwoThreads()
{
    constexpr int Rounds = 40;
    ConnectionThread first(Rounds, 1);
    ConnectionThread second(Rounds, 2);
    first.start();
    second.start();
    QVERIFY(first.wait(120000));
    QVERIFY(second.wait(120000));
    for (const ConnectionThread *thread : {&first, &second}) {
        QVERIFY(thread->published());
        QVERIFY2(thread->failure.isEmpty(), qPrintable(thread->failure));
        QCOMPARE(thread->roundsDone, Rounds);
        QVERIFY(thread->valuesTaken > 0);
        QVERIFY(thread->variablesDestroyedInFlight > 0);
    }
}

void tst_PellexThreads::variableFromAnotherThreadRefused()
{
    TestPellexConnection conn;
    std::unique_ptr<QZSidVariable> here(makeInteger(QStringLiteral("here"), 1));
    here->setActive(true);
    // Handed over from another thread, or living on one: refused.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "activeChanged refused: a connection, its devices and their variables live on one thread")));
    std::unique_ptr<QThread> caller(QThread::create([&conn, &here]() { conn.activeChanged(here.get()); }));
    caller->start();
    QVERIFY(caller->wait(10000));
    QCOMPARE(conn.getReadQueueSize(), 0);

    QThread elsewhere;
    std::unique_ptr<QZSidVariable> away(makeInteger(QStringLiteral("away"), 2));
    away->setActive(true);
    away->moveToThread(&elsewhere);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("activeChanged refused")));
    conn.activeChanged(away.get());
    QCOMPARE(conn.getReadQueueSize(), 0);

    // On the connection's own thread it is taken.
    conn.activeChanged(here.get());
    QCOMPARE(conn.getReadQueueSize(), 1);
}

QTEST_GUILESS_MAIN(tst_PellexThreads)
#include "tst_pellexthreads.moc"
