#include "pellexsoak.h"
#include "pellexsimwire.h"

#include "qzsidinteger.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <optional>

/*
 * Time-outs the client states in milliseconds (a request's, the link's
 * connection time-out, the reconnect delay) are kept to the millisecond: each
 * runs on a precise timer. The test runs on the virtual clock with every
 * timer that is not precise firing as early as Qt allows it to (5% for a
 * coarse timer), and a peer that answers at 96% of the time-out: the answer
 * counts, and the reconnection waits its whole delay. Each time-out is given
 * an interval no other timer of the client has, so the clock can tell which
 * timer it is.
 */
class tst_PellexTimeouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void replyJustInTime();
    void handshakeJustInTime();
    void reconnectWaitsItsDelay();
};

namespace {

constexpr int RequestTimeout = 1100;
constexpr int ConnectionTimeout = 1300;
constexpr int ReconnectInterval = 1700;
constexpr int UpdateRate = 200;

// 96% of a time-out: after the 95% a coarse timer may fire at.
constexpr int justInTime(int timeout)
{
    return timeout * 96 / 100;
}

bool allPrecise(const QList<Qt::TimerType> &types)
{
    return !types.isEmpty() && std::all_of(types.cbegin(), types.cend(), [](Qt::TimerType type) {
        return type == Qt::PreciseTimer;
    });
}

} // namespace

void tst_PellexTimeouts::init()
{
    qobject_cast<FuzzEventDispatcher *>(QCoreApplication::eventDispatcher())->setCoarseTimersEarly(true);
}

void tst_PellexTimeouts::cleanup()
{
    qobject_cast<FuzzEventDispatcher *>(QCoreApplication::eventDispatcher())->setCoarseTimersEarly(false);
}

// A batch read answered at 96% of the request time-out is answered, not
// timed out: its value lands and the link stays.
void tst_PellexTimeouts::replyJustInTime()
{
    PellexSoakRig rig(QStringLiteral("TIME"), ReconnectInterval, UpdateRate);
    QVERIFY(rig.isListening());
    rig.conn.setRequestTimeout(RequestTimeout);
    rig.sim.addVariable(QStringLiteral("v"), 1, PellexSimWire::Signed32, PellexSimulator::encodeInteger(1, 4));
    auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v"), 1));
    rig.bind(v);
    v->setActive(true);
    QVERIFY(rig.conn.open());
    QVERIFY(rig.advanceUntil([v]() { return v->getValue() == 1; }, 5000));

    QSignalSpy links(&rig.sim, &PellexSimulator::clientConnected);
    QStringList errors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&errors, &rig]() { errors.append(rig.conn.getError().getMessage()); });
    // The types of the timers of the request's time-out, taken while it runs.
    std::optional<QList<Qt::TimerType>> requestTimers;
    connect(&rig.sim, &PellexSimulator::requestReceived, this, [&requestTimers, &rig](quint8 opcode) {
        if (opcode == PellexSimulator::ReadMultipleId && !requestTimers)
            requestTimers = rig.clock->timerTypes(RequestTimeout);
    });
    rig.sim.setLateReply(PellexSimulator::ReadMultipleId, justInTime(RequestTimeout));
    rig.sim.setValue(1, PellexSimulator::encodeInteger(2, 4));
    QVERIFY(rig.advanceUntil([v]() { return v->getValue() == 2; }, 3 * RequestTimeout));
    QCOMPARE(int(v->getError().getCode()), 0);
    QVERIFY2(errors.filter(QStringLiteral("timed out")).isEmpty(), qPrintable(errors.join(QLatin1String("; "))));
    QCOMPARE(links.size(), 0);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QVERIFY(requestTimers);
    QVERIFY(allPrecise(*requestTimers));
}

// A control that answers the connection message at 96% of the connection
// time-out is reached.
void tst_PellexTimeouts::handshakeJustInTime()
{
    PellexSoakRig rig(QStringLiteral("TIME"), ReconnectInterval, UpdateRate);
    QVERIFY(rig.isListening());
    rig.conn.setRequestTimeout(4 * ConnectionTimeout);
    rig.conn.setHost(QStringLiteral("127.0.0.1"), rig.sim.serverPort(), ConnectionTimeout);
    // Every reply comes this late, the handshake's first.
    rig.sim.setReplyDelay(justInTime(ConnectionTimeout));
    QStringList errors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&errors, &rig]() { errors.append(rig.conn.getError().getMessage()); });
    QSignalSpy handshakes(&rig.sim, &PellexSimulator::handshakeReceived);
    QVERIFY(rig.conn.open());
    QVERIFY(rig.advanceUntil([&handshakes]() { return !handshakes.isEmpty(); }, ConnectionTimeout));
    const QList<Qt::TimerType> connectionTimers = rig.clock->timerTypes(ConnectionTimeout);
    QVERIFY(rig.advanceUntil([&rig]() { return rig.conn.getState() == QZDeviceConnection::Connected; },
                             10 * ConnectionTimeout));
    QVERIFY2(errors.filter(QStringLiteral("timed out")).isEmpty(), qPrintable(errors.join(QLatin1String("; "))));
    QCOMPARE(handshakes.size(), 1);
    QVERIFY(allPrecise(connectionTimers));
}

// A lost link is made anew no sooner than the reconnect delay after it was
// lost.
void tst_PellexTimeouts::reconnectWaitsItsDelay()
{
    PellexSoakRig rig(QStringLiteral("TIME"), ReconnectInterval, UpdateRate);
    QVERIFY(rig.isListening());
    QVERIFY(rig.conn.open());
    QVERIFY(rig.advanceUntil([&rig]() { return rig.conn.getState() == QZDeviceConnection::Connected; }, 5000));

    qint64 lostAt = -1;
    qint64 reconnectedAt = -1;
    connect(&rig.conn, &QZDeviceConnection::stateChanged, this, [&rig, &lostAt]() {
        if (lostAt < 0 && rig.conn.getState() == QZDeviceConnection::Disconnected)
            lostAt = rig.clock->now();
    });
    connect(&rig.sim, &PellexSimulator::clientConnected, this, [&rig, &reconnectedAt]() {
        if (reconnectedAt < 0)
            reconnectedAt = rig.clock->now();
    });
    rig.sim.dropConnections();
    QVERIFY(rig.advanceUntil([&lostAt]() { return lostAt >= 0; }, 1000));
    const QList<Qt::TimerType> reconnectTimers = rig.clock->timerTypes(ReconnectInterval);
    QVERIFY(rig.advanceUntil([&reconnectedAt]() { return reconnectedAt >= 0; }, 3 * ReconnectInterval));
    QVERIFY2(reconnectedAt - lostAt >= ReconnectInterval,
             qPrintable(QStringLiteral("reconnected %1 ms after the loss").arg(reconnectedAt - lostAt)));
    QVERIFY(allPrecise(reconnectTimers));
    QVERIFY(rig.advanceUntil([&rig]() { return rig.conn.getState() == QZDeviceConnection::Connected; }, 5000));
}

PELLEX_SOAK_MAIN(tst_PellexTimeouts)
#include "tst_pellextimeouts.moc"
