#include "pellexsoak.h"
#include "pellexsimwire.h"

#include "qzsidinteger.h"

#include <QRandomGenerator>
#include <QtTest>

// Runs one connection against a simulated control that misbehaves at random
// (seeded): delays, withheld replies, dropped links, split and joined frames,
// while variables come and go and values are written. Bounded in steps of the
// virtual clock and in requests, so a seed replays its run. Every write must
// end, confirmed or rolled back with an error.
class tst_PellexSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soak_data();
    void soak();
};

namespace {

QByteArray be32(qint32 value)
{
    return PellexSimulator::encodeInteger(value, 4);
}

} // namespace

void tst_PellexSoak::soak_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 20261217") << 20261217u;
}

void tst_PellexSoak::soak()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);

    PellexSoakRig rig(QStringLiteral("SOAK"), 60, 10);
    QVERIFY(rig.isListening());
    PellexSimulator &sim = rig.sim;
    TestPellexConnection &conn = rig.conn;
    const int handleCount = 40;
    for (int i = 1; i <= handleCount; ++i)
        sim.addVariable(QStringLiteral("v%1").arg(i), quint32(i), PellexSimWire::Signed32, be32(i));

    int abandoned = 0; // the variable was destroyed with its write under way
    QList<QPointer<QZSidInteger>> vars;
    auto addVariable = [&]() {
        const quint32 handle = quint32(random.bounded(handleCount) + 1);
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v%1").arg(handle), handle));
        rig.bind(v, true);
        v->setActive(true);
        vars.append(v);
    };
    for (int i = 0; i < 30; ++i)
        addVariable();

    QVERIFY(conn.open());
    // 200 steps of 20 virtual milliseconds.
    for (int step = 0; step < 200 && sim.totalRequestCount() < 6000; ++step) {
        rig.advance(20);
        const int action = random.bounded(1000);
        if (action < 300) {
            // A write to a variable that has none under way.
            QZSidInteger *v = vars.value(random.bounded(vars.size()));
            if (v && !v->getWriteInProgress() && conn.getState() == QZDeviceConnection::Connected
                && !v->getWriteSecurityLock())
                rig.write(v, v->getValue() + 1 + random.bounded(1000));
        } else if (action < 400) {
            sim.setReplyDelay(random.bounded(40));
        } else if (action < 405) {
            sim.dropConnections();
        } else if (action < 412) {
            sim.setWithholdOpcode(action % 2 ? PellexSimulator::WriteValueId : PellexSimulator::ReadMultipleId, true);
        } else if (action < 500) {
            sim.setWithholdOpcode(PellexSimulator::WriteValueId, false);
            sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
        } else if (action < 520) {
            sim.setSplitFrames(random.bounded(2) == 0);
        } else if (action < 540) {
            sim.setJoinFrames(random.bounded(2) == 0);
        } else if (action < 600) {
            // A variable goes away, another one comes.
            const int index = random.bounded(vars.size());
            if (vars.at(index) && vars.at(index)->getWriteInProgress())
                ++abandoned;
            delete vars.at(index).data();
            vars.removeAt(index);
            addVariable();
        } else if (action < 660) {
            QZSidInteger *v = vars.value(random.bounded(vars.size()));
            if (v)
                v->setActive(!v->getActive());
        } else if (action < 670) {
            conn.setReadMultiple(!conn.getReadMultiple());
        }
    }

    // Calm down: every write must come to an end and the link must recover.
    QVERIFY(rig.calmDown(vars));
    const WriteTally &writes = rig.writes;
    qInfo("seed %u: %d requests, %d writes: %d confirmed, %d rolled back; link up %.0f%% of %lld ms", seed,
          sim.totalRequestCount(), writes.started, writes.confirmed, writes.rolledBack, 100 * rig.upFraction(),
          rig.elapsed());
    QVERIFY(writes.started > 0);
    QCOMPARE(writes.silent, 0);
    QCOMPARE(writes.mismatched, 0);
    QCOMPARE(writes.confirmed + writes.rolledBack + abandoned, writes.started);
}

PELLEX_SOAK_MAIN(tst_PellexSoak)
#include "tst_pellexsoak.moc"
