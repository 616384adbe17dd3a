#include "pellexsoak.h"
#include "pellexsimwire.h"

#include "qzsidinteger.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

/*
 * Soak of stale replies: the simulated control repeats replies so that the
 * copy reaches the client after the client wrote its next request (split over
 * several segments), among the other faults it can script (delays, withheld
 * replies, dropped links, split and joined frames) while variables are
 * activated, deactivated and written.
 *
 * The protocol carries no request tag, so the client recognises a stale reply
 * only by its length: a read reply of other values or another batch size, a
 * write's bare result byte, a handle or an identifier reply that cannot be the
 * awaited request's. It then drops the frame, applies nothing of it, ends the
 * awaited request as timed out and reconnects. A stale reply exactly as long as
 * the awaited one stays undetectable: a read of as many values of the same
 * sizes (the same batch again, or another batch of the same layouts), a write
 * answered by another write's result byte, an identifier of the same length.
 * After one of those the client may stay one reply behind for as long as the
 * lengths keep agreeing. The simulator marks the connection that was sent such
 * a reply; values landing on another variable are allowed only while such a
 * connection is open, and every other one is a fault.
 *
 * Each variable's value carries its handle (value % 64), so a value that lands
 * on another variable shows. The run lasts ZARVEL_SOAK_SECONDS (default 20)
 * over all seeds, bounded in requests too.
 */
class tst_PellexStaleReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soak_data();
    void soak();
};

namespace {

constexpr int HandleCount = 60;
constexpr int Residue = 64;

// Handles divisible by 3 are 16-bit, the others 32-bit, so batches of one size
// differ in length with their make-up.
int sizeOf(quint32 handle)
{
    return handle % 3 == 0 ? 2 : 4;
}

qint64 encoded(quint32 handle, int step)
{
    return qint64(step) * Residue + handle;
}

int soakMilliseconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZARVEL_SOAK_SECONDS", &ok);
    return (ok && seconds > 0 ? seconds : 20) * 1000;
}

struct Ledger {
    int values = 0;
    int misplaced = 0;       // landed on another variable, no misleading reply on the link
    int misplacedExcused = 0; // the same after an undetectable stale reply
    int outOfStep = 0;
};

} // namespace

void tst_PellexStaleReplies::soak_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 7") << 7u;
    QTest::newRow("seed 20261217") << 20261217u;
}

void tst_PellexStaleReplies::soak()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const int duration = soakMilliseconds() / 2;

    PellexSoakRig rig(QStringLiteral("STALE"), 50, 5);
    QVERIFY(rig.isListening());
    PellexSimulator &sim = rig.sim;
    TestPellexConnection &conn = rig.conn;
    for (quint32 h = 1; h <= HandleCount; ++h) {
        const int size = sizeOf(h);
        sim.addVariable(QStringLiteral("v%1").arg(h), h,
                        size == 2 ? PellexSimWire::Signed16 : PellexSimWire::Signed32,
                        PellexSimulator::encodeInteger(encoded(h, 0), size));
    }

    Ledger ledger;
    connect(&conn, &QZDeviceConnection::errorChanged, this, [&ledger, &conn]() {
        if (conn.getError().getMessage().contains(QLatin1String("out of step")))
            ++ledger.outOfStep;
    });

    QList<QPointer<QZSidInteger>> vars;
    for (quint32 h = 1; h <= HandleCount; ++h) {
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v%1").arg(h), h, sizeOf(h)));
        rig.bind(v);
        connect(v, &QZSidVariable::valueChanged, this, [&ledger, &sim, v, h]() {
            if (v->getWriteInProgress())
                return; // the value set locally for a write
            // 0: the value a variable shows while its link is down.
            if (v->getValue() == 0)
                return;
            ++ledger.values;
            if (v->getValue() % Residue == qint64(h))
                return;
            if (sim.hasMisledClient())
                ++ledger.misplacedExcused;
            else
                ++ledger.misplaced;
        });
        // Two of three active at first; more than one batch of 30.
        if (random.bounded(3) != 0)
            v->setActive(true);
        vars.append(v);
    }

    QVERIFY(conn.open());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration && sim.totalRequestCount() < 200000) {
        // The soak's pace: the connection runs for a slice of time between
        // two random actions, so the wait is the point here.
        QTest::qWait(10);
        const int action = random.bounded(1000);
        if (action < 40) {
            sim.setStaleDuplicates(1 + random.bounded(2));
        } else if (action < 200) {
            QZSidInteger *v = vars.value(random.bounded(vars.size()));
            if (v && !v->getWriteInProgress() && conn.getState() == QZDeviceConnection::Connected) {
                const quint32 h = v->getPellexHandle();
                const int steps = sizeOf(h) == 2 ? 400 : 1000000;
                rig.write(v, int(encoded(h, 1 + random.bounded(steps))));
            }
        } else if (action < 300) {
            QZSidInteger *v = vars.value(random.bounded(vars.size()));
            if (v)
                v->setActive(!v->getActive());
        } else if (action < 340) {
            sim.setReplyDelay(random.bounded(20));
        } else if (action < 342) {
            sim.dropConnections();
        } else if (action < 345) {
            sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, true);
        } else if (action < 400) {
            sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
        } else if (action < 415) {
            sim.setSplitFrames(random.bounded(8) == 0);
        } else if (action < 430) {
            sim.setJoinFrames(random.bounded(2) == 0);
        }
    }

    // Calm down: every write ends and the link recovers.
    QVERIFY(rig.calmDown(vars));
    const WriteTally &writes = rig.writes;
    qInfo("seed %u: %d requests, %d values, %d stale duplicates (%d as long as the awaited reply), "
          "%d links out of step; misplaced values: %d, %d after an undetectable one; writes %d: %d confirmed, "
          "%d rolled back",
          seed, sim.totalRequestCount(), ledger.values, sim.staleDuplicatesSent(), sim.sameLengthStaleDuplicates(),
          ledger.outOfStep, ledger.misplaced, ledger.misplacedExcused, writes.started, writes.confirmed,
          writes.rolledBack);
    QCOMPARE(ledger.misplaced, 0);
    QVERIFY(sim.staleDuplicatesSent() > 0);
    QVERIFY(ledger.outOfStep > 0);
    QCOMPARE(writes.silent, 0);
    QCOMPARE(writes.confirmed + writes.rolledBack, writes.started);
}

QTEST_GUILESS_MAIN(tst_PellexStaleReplies)
#include "tst_pellexstalereplies.moc"
