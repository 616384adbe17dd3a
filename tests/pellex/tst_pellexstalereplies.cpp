#include "pellexsoak.h"
#include "pellexsimwire.h"

#include "qzsidfloat.h"
#include "qzsidinteger.h"
#include "qzsidstring.h"

#include <algorithm>
#include <memory>

#include <QRandomGenerator>
#include <QSignalSpy>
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
 * awaited request's. A frame that repeats the previous reply, or has the
 * length the previous request's reply must have, is dropped and the awaited
 * reply still awaited; any other such frame puts the link out of step: nothing
 * of it is applied, the awaited request ends as timed out and the client
 * reconnects. A stale reply exactly as long as
 * the awaited one stays undetectable: a read of as many values of the same
 * sizes (the same batch again, or another batch of the same layouts), a write
 * answered by another write's result byte, an identifier of the same length.
 * After one of those the client may stay one reply behind for as long as the
 * lengths keep agreeing. The simulator marks the connection that was sent such
 * a reply; values landing on another variable are allowed only while such a
 * connection is open, and every other one is a fault.
 *
 * Each variable's value carries its handle (value % 64), so a value that lands
 * on another variable shows. The run lasts ZARVEL_SOAK_SECONDS (default 20) of
 * the virtual clock per row, in steps of 10 ms, bounded in requests too; a
 * seed replays its run. Each row reports the share of the time the link was up.
 */
class tst_PellexStaleReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soak_data();
    void soak();
    void controlCutsOneBatch_data();
    void controlCutsOneBatch();
    void oneVariableNeverFits_data();
    void oneVariableNeverFits();
    void unfitVariableIsolatedAtStart_data();
    void unfitVariableIsolatedAtStart();
    void stringLongerThanItsSizeRefused();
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

int g_repeatsDropped = 0;
QtMessageHandler g_previousHandler = nullptr;

void countRepeats(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("answers the previous request"))) {
        ++g_repeatsDropped;
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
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
    QTest::addColumn<bool>("staleDuplicates");
    QTest::newRow("seed 7") << 7u << true;
    QTest::newRow("seed 20261217") << 20261217u << true;
    QTest::newRow("seed 7, no stale duplicates") << 7u << false;
}

void tst_PellexStaleReplies::soak()
{
    QFETCH(quint32, seed);
    QFETCH(bool, staleDuplicates);
    QRandomGenerator random(seed);
    const int duration = soakMilliseconds();
    g_repeatsDropped = 0;
    g_previousHandler = qInstallMessageHandler(countRepeats);
    const auto restoreHandler = qScopeGuard([]() { qInstallMessageHandler(g_previousHandler); });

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
    for (int step = 0; step < duration / 10 && sim.totalRequestCount() < 2 * duration; ++step) {
        rig.advance(10);
        const int action = random.bounded(1000);
        if (action < 40) {
            if (staleDuplicates)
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

    const double upFraction = rig.upFraction();
    const qint64 elapsed = rig.elapsed();
    // Calm down: every write ends and the link recovers.
    QVERIFY(rig.calmDown(vars));
    const WriteTally &writes = rig.writes;
    qInfo("seed %u: %lld ms, link up %.1f%%, %d requests, %d values, %d stale duplicates (%d as long as the "
          "awaited reply), %d dropped as repeats, %d links out of step; misplaced values: %d, %d after an "
          "undetectable one; writes %d: %d confirmed, %d rolled back",
          seed, elapsed, 100 * upFraction, sim.totalRequestCount(), ledger.values, sim.staleDuplicatesSent(),
          sim.sameLengthStaleDuplicates(), g_repeatsDropped, ledger.outOfStep, ledger.misplaced,
          ledger.misplacedExcused, writes.started, writes.confirmed, writes.rolledBack);
    QCOMPARE(ledger.misplaced, 0);
    if (staleDuplicates) {
        QVERIFY(sim.staleDuplicatesSent() > 0);
        // Most repeats are told from the awaited reply and cost nothing.
        QVERIFY(g_repeatsDropped > 0);
    }
    QCOMPARE(writes.silent, 0);
    QCOMPARE(writes.confirmed + writes.rolledBack, writes.started);
}

void tst_PellexStaleReplies::controlCutsOneBatch_data()
{
    QTest::addColumn<int>("cutBatch"); // which batch of the pass is cut short
    QTest::newRow("first batch") << 0;
    QTest::newRow("second batch") << 1;
}

// A control that answers one batch read with the same reply cut short, every
// time, for a minute: the client tells it from a stale reply. It then reads
// that batch's variables one by one: the one whose own reply is cut (the
// control cuts replies that begin with its handle) shows an error that names
// the unfit reply, every other variable keeps updating, the link stays up
// most of the time, one message says so, and no value lands on another
// variable.
void tst_PellexStaleReplies::controlCutsOneBatch()
{
    QFETCH(int, cutBatch);
    constexpr int Count = 65; // batches of 30, 30 and 5
    constexpr int Window = 10000;
    constexpr int Residue128 = 128;
    PellexSoakRig rig(QStringLiteral("CUT"), QZPellexConnection::tcpRetryTimeout, 200);
    QVERIFY(rig.isListening());
    MessageRecorder messages;
    for (quint32 h = 1; h <= Count; ++h)
        rig.sim.addVariable(QStringLiteral("v%1").arg(h), h, PellexSimWire::Signed32,
                            PellexSimulator::encodeInteger(h, 4));
    const quint32 firstCut = quint32(1 + 30 * cutBatch);
    rig.sim.setCutReplies(PellexSimulator::ReadMultipleId, firstCut, 2);

    QList<QZSidInteger *> vars;
    QList<int> updates(Count + 1, 0);
    int misplaced = 0;
    for (quint32 h = 1; h <= Count; ++h) {
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v%1").arg(h), h));
        rig.bind(v);
        connect(v, &QZSidVariable::valueChanged, this, [&updates, &misplaced, v, h]() {
            if (v->getValue() == 0)
                return; // shown while the link is down
            if (v->getValue() % Residue128 != qint64(h))
                ++misplaced;
            ++updates[int(h)];
        });
        v->setActive(true);
        vars.append(v);
    }

    QVERIFY(rig.conn.open());
    int step = 0;
    for (int window = 0; window < 6; ++window) {
        std::fill(updates.begin(), updates.end(), 0);
        for (int t = 0; t < Window; t += 100) {
            ++step;
            for (quint32 h = 1; h <= Count; ++h)
                rig.sim.setValue(h, PellexSimulator::encodeInteger(qint64(step) * Residue128 + h, 4));
            rig.advance(100);
        }
        // After the first window the client knows the control's way.
        if (window == 0)
            continue;
        for (quint32 h = 1; h <= Count; ++h) {
            if (h != firstCut)
                QVERIFY2(updates.at(int(h)) > 0, qPrintable(QStringLiteral("v%1 in window %2").arg(h).arg(window)));
            else
                QCOMPARE(updates.at(int(h)), 0);
        }
    }
    qInfo("link up %.1f%% of %lld ms", 100 * rig.upFraction(), rig.elapsed());
    QVERIFY(rig.upFraction() > 0.8);
    QCOMPARE(misplaced, 0);
    const QZSidInteger *cut = vars.at(int(firstCut) - 1);
    QCOMPARE(int(cut->getError().getCode()), int(QZSidError::ReadMultipleValuesFailed));
    QVERIFY2(cut->getError().getMessage().contains(QLatin1String("does not fit")),
             qPrintable(cut->getError().getMessage()));
    QCOMPARE(messages.messages.filter(QStringLiteral("does not fit")).size(), 1);
}

namespace {

// Binds any variable as the QML layer does (the rig's bind() takes integers).
void bindVariable(PellexSoakRig &rig, QZSidVariable *variable)
{
    variable->setParent(&rig.device);
    variable->setDevice(&rig.device);
    QObject::connect(variable, &QZSidVariable::valueStored, &rig.conn, &QZPellexConnection::valueChanged);
    QObject::connect(variable, &QZSidVariable::activeChanged, &rig.conn, &QZPellexConnection::activeChanged);
}

} // namespace

void tst_PellexStaleReplies::oneVariableNeverFits_data()
{
    // The client's variable against what the control holds under its handle.
    QTest::addColumn<QString>("clientKind");
    QTest::addColumn<int>("clientSize");
    QTest::addColumn<int>("controlType");
    QTest::addColumn<QByteArray>("controlValue");

    QTest::newRow("string of size 10 holding 10 characters: one byte too many")
            << "string" << 10 << int(PellexSimWire::String) << QByteArray("abcdefghij");
    QTest::newRow("string of size 10 holding 26 characters")
            << "string" << 10 << int(PellexSimWire::String) << QByteArray("abcdefghijklmnopqrstuvwxyz");
    QTest::newRow("8-bit integer answered with 16 bits: one byte too many")
            << "integer" << 1 << int(PellexSimWire::Signed16) << QByteArray::fromHex("0102");
    QTest::newRow("16-bit integer answered with 8 bits: one byte too few")
            << "integer" << 2 << int(PellexSimWire::Signed8) << QByteArray::fromHex("05");
    QTest::newRow("double answered with a 16-bit integer: another kind")
            << "double" << 8 << int(PellexSimWire::Signed16) << QByteArray::fromHex("0007");
}

// A control that answers one variable with a value that can never fit it
// (the shipped simulator holds a text longer than the variable's size, or a
// value of another layout), forever, among 40 good ones polled in two
// batches: once the client knows the control's way, that variable shows an
// error naming the reply that does not fit, every other variable keeps
// updating and the link stays up.
void tst_PellexStaleReplies::oneVariableNeverFits()
{
    QFETCH(QString, clientKind);
    QFETCH(int, clientSize);
    QFETCH(int, controlType);
    QFETCH(QByteArray, controlValue);
    constexpr int Count = 40;
    constexpr quint32 FaultyHandle = 100;
    constexpr int Window = 5000;
    PellexSoakRig rig(QStringLiteral("UNFIT"), 1000, 200);
    QVERIFY(rig.isListening());
    MessageRecorder messages;
    for (quint32 h = 1; h <= Count; ++h)
        rig.sim.addVariable(QStringLiteral("v%1").arg(h), h, PellexSimWire::Signed32,
                            PellexSimulator::encodeInteger(h, 4));
    QVERIFY(rig.sim.addVariable(QStringLiteral("faulty"), FaultyHandle, quint8(controlType), controlValue));

    const QString name = QStringLiteral("faulty");
    QZSidVariable *faulty = clientKind == QLatin1String("string")   ? makeString(name, FaultyHandle, clientSize)
            : clientKind == QLatin1String("double") ? makeFloat(name, FaultyHandle, true)
                                                    : makeInteger(name, FaultyHandle, clientSize);
    QList<int> updates(Count + 1, 0);
    QList<QZSidInteger *> vars;
    for (quint32 h = 1; h <= Count; ++h) {
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v%1").arg(h), h));
        rig.bind(v);
        connect(v, &QZSidVariable::valueChanged, this, [&updates, v, h]() {
            if (v->getValue() != 0)
                ++updates[int(h)];
        });
        v->setActive(true);
        vars.append(v);
        if (h == 12) {
            // In the middle of the first batch.
            bindVariable(rig, faulty);
            faulty->setActive(true);
        }
    }

    QVERIFY(rig.conn.open());
    int step = 0;
    int lostAtStart = 0;
    for (int window = 0; window < 4; ++window) {
        std::fill(updates.begin(), updates.end(), 0);
        if (window == 2)
            lostAtStart = int(messages.messages.filter(QStringLiteral("Connection lost")).size());
        for (int t = 0; t < Window; t += 100) {
            ++step;
            for (quint32 h = 1; h <= Count; ++h)
                rig.sim.setValue(h, PellexSimulator::encodeInteger(qint64(step) * 64 + h, 4));
            rig.advance(100);
        }
        // The client learns the control's way in the first windows.
        if (window < 2)
            continue;
        QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
        for (quint32 h = 1; h <= Count; ++h)
            QVERIFY2(updates.at(int(h)) > 0, qPrintable(QStringLiteral("v%1 in window %2").arg(h).arg(window)));
        QCOMPARE(int(faulty->getError().getCode()), int(QZSidError::ReadMultipleValuesFailed));
        QVERIFY2(faulty->getError().getMessage().contains(QLatin1String("does not fit")),
                 qPrintable(faulty->getError().getMessage()));
        for (const QZSidInteger *v : std::as_const(vars))
            QCOMPARE(int(v->getError().getCode()), 0);
    }
    // The link stayed up once the control's way was known.
    QCOMPARE(int(messages.messages.filter(QStringLiteral("Connection lost")).size()), lostAtStart);
    QCOMPARE(messages.messages.filter(QStringLiteral("does not fit")).size(), 1);
    for (quint32 h = 1; h <= Count; ++h)
        QCOMPARE(vars.at(int(h) - 1)->getValue() % 64, qint64(h));
}

void tst_PellexStaleReplies::unfitVariableIsolatedAtStart_data()
{
    QTest::addColumn<QString>("clientKind");
    QTest::addColumn<int>("clientSize");
    QTest::addColumn<int>("controlType");
    QTest::addColumn<QByteArray>("controlValue");
    QTest::addColumn<int>("position"); // activated after this many good variables
    // Once the first batch has been answered, a good variable of it is
    // deactivated and activated again (a page switch), so the batches that
    // follow are made up otherwise.
    QTest::addColumn<bool>("pageSwitch");

    const QByteArray text("abcdefghij"); // 10 characters and the 0 byte: 11 bytes for a size of 10
    QTest::newRow("string one byte too long, first of all")
            << "string" << 10 << int(PellexSimWire::String) << text << 0 << false;
    QTest::newRow("string one byte too long, in the first batch")
            << "string" << 10 << int(PellexSimWire::String) << text << 12 << false;
    QTest::newRow("string one byte too long, in the second batch")
            << "string" << 10 << int(PellexSimWire::String) << text << 35 << false;
    QTest::newRow("string one byte too long, batches made up anew")
            << "string" << 10 << int(PellexSimWire::String) << text << 12 << true;
    QTest::newRow("8-bit integer answered with 16 bits, in the first batch")
            << "integer" << 1 << int(PellexSimWire::Signed16) << QByteArray::fromHex("0102") << 12 << false;
}

// A control that answers one variable with one byte too many, from the very
// first request, among 40 good ones. The client finds out which variable it
// is without dropping the link (the control's identifier, asked at once,
// shows the link in step): every good variable has its first value over the
// first link, no variable and no connection error speaks of a time-out that
// never happened, and once the variable is found out its error names it, one
// message names it, and the connection's and the device's errors stay put
// over many passes.
void tst_PellexStaleReplies::unfitVariableIsolatedAtStart()
{
    QFETCH(QString, clientKind);
    QFETCH(int, clientSize);
    QFETCH(int, controlType);
    QFETCH(QByteArray, controlValue);
    QFETCH(int, position);
    QFETCH(bool, pageSwitch);
    constexpr int Count = 40;
    constexpr quint32 FaultyHandle = 100;
    PellexSoakRig rig(QStringLiteral("UNFIT"), QZPellexConnection::tcpRetryTimeout, 200);
    QVERIFY(rig.isListening());
    MessageRecorder messages;
    QSignalSpy links(&rig.sim, &PellexSimulator::clientConnected);
    for (quint32 h = 1; h <= Count; ++h)
        rig.sim.addVariable(QStringLiteral("v%1").arg(h), h, PellexSimWire::Signed32,
                            PellexSimulator::encodeInteger(h, 4));
    QVERIFY(rig.sim.addVariable(QStringLiteral("Panel.Label"), FaultyHandle, quint8(controlType), controlValue));

    const QString name = QStringLiteral("Panel.Label");
    QZSidVariable *faulty = clientKind == QLatin1String("string") ? makeString(name, FaultyHandle, clientSize)
                                                                   : makeInteger(name, FaultyHandle, clientSize);
    QStringList variableErrors;
    const auto recordErrors = [this, &variableErrors](QZSidVariable *v) {
        connect(v, &QZSidVariable::errorChanged, this, [&variableErrors, v]() {
            if (v->hasError())
                variableErrors.append(v->getName() + QLatin1String(": ") + v->getError().getMessage());
        });
    };
    QList<int> updates(Count + 1, 0);
    QList<QZSidInteger *> vars;
    for (quint32 h = 1; h <= Count; ++h) {
        if (int(h) - 1 == position) {
            bindVariable(rig, faulty);
            recordErrors(faulty);
            faulty->setActive(true);
        }
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("v%1").arg(h), h));
        rig.bind(v);
        recordErrors(v);
        connect(v, &QZSidVariable::valueChanged, this, [&updates, v, h]() {
            if (v->getValue() != 0)
                ++updates[int(h)];
        });
        v->setActive(true);
        vars.append(v);
    }
    QStringList connectionErrors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this, [&connectionErrors, &rig]() {
        connectionErrors.append(rig.conn.getError().getMessage());
    });

    if (pageSwitch) {
        QZSidInteger *first = vars.first();
        auto batches = std::make_shared<int>(0);
        connect(&rig.sim, &PellexSimulator::requestReceived, this, [first, batches](quint8 opcode) {
            if (opcode != PellexSimulator::ReadMultipleId || ++*batches != 2)
                return;
            first->setActive(false);
            first->setActive(true);
        });
    }

    QVERIFY(rig.conn.open());
    // The first good values come over the first link.
    const auto allValued = [&updates]() {
        return std::all_of(updates.cbegin() + 1, updates.cend(), [](int n) { return n > 0; });
    };
    QVERIFY(rig.advanceUntil(allValued, 4 * QZPellexConnection::tcpRetryTimeout));
    QVERIFY2(links.size() == 1, qPrintable(QStringLiteral("%1 links").arg(links.size())));
    QVERIFY(rig.advanceUntil([faulty]() { return faulty->hasError(); }, QZPellexConnection::tcpRetryTimeout));
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(int(faulty->getError().getCode()), int(QZSidError::ReadMultipleValuesFailed));
    QVERIFY2(faulty->getError().getMessage().contains(QLatin1String("does not fit"))
                     && faulty->getError().getMessage().contains(name),
             qPrintable(faulty->getError().getMessage()));
    const QStringList told = messages.messages.filter(QStringLiteral("does not fit"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(name), qPrintable(told.first()));

    // Many passes with the variable found out: nothing comes and goes.
    const int linksBefore = int(links.size());
    const QZError deviceError = rig.device.getError();
    QSignalSpy deviceChanges(&rig.device, &QZDevice::errorChanged);
    QSignalSpy connectionChanges(&rig.conn, &QZDeviceConnection::errorChanged);
    const int polls = rig.sim.requestCount(PellexSimulator::ReadMultipleId);
    std::fill(updates.begin(), updates.end(), 0);
    for (int step = 1; step <= 100; ++step) {
        for (quint32 h = 1; h <= Count; ++h)
            rig.sim.setValue(h, PellexSimulator::encodeInteger(qint64(step) * 64 + h, 4));
        rig.advance(100);
    }
    QVERIFY(rig.sim.requestCount(PellexSimulator::ReadMultipleId) > polls + 40);
    QVERIFY(allValued());
    QCOMPARE(deviceChanges.size(), 0);
    QCOMPARE(connectionChanges.size(), 0);
    QCOMPARE(rig.device.getError().getMessage(), deviceError.getMessage());
    QCOMPARE(int(links.size()), linksBefore);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QVERIFY(messages.messages.filter(QStringLiteral("Connection lost")).isEmpty());
    QCOMPARE(messages.messages.filter(QStringLiteral("does not fit")).size(), 1);

    // Only the variable at fault ever had an error, and it never spoke of a
    // time-out; nor did the connection.
    for (const QString &error : std::as_const(variableErrors))
        QVERIFY2(error.startsWith(name + QLatin1String(": ")) && !error.contains(QLatin1String("timed out")),
                 qPrintable(error));
    for (const QString &error : std::as_const(connectionErrors))
        QVERIFY2(!error.contains(QLatin1String("timed out")), qPrintable(error));
    for (const QZSidInteger *v : std::as_const(vars))
        QCOMPARE(int(v->getError().getCode()), 0);
}

// The shipped simulator refuses, as a control does, a text longer than its
// variable holds: the write ends not confirmed with "Value out of range", the
// control keeps its value, and the link and the other variables go on. The
// client's definition here lets longer texts go (one older than the
// control's): a client with the control's own definition refuses such a text
// before it is sent.
void tst_PellexStaleReplies::stringLongerThanItsSizeRefused()
{
    PellexSoakRig rig(QStringLiteral("LONG"), 1000, 200);
    QVERIFY(rig.isListening());
    QVERIFY(rig.sim.loadDefinitionXml(
            "<ServiceInterfaceDefinition><DataItem Name=\"Name\" Access=\"ReadWrite\"><CommunicationProperties>"
            "<Pellex Handle=\"7\"/></CommunicationProperties><String MaximumSize=\"10\"/></DataItem>"
            "</ServiceInterfaceDefinition>"));
    rig.sim.addVariable(QStringLiteral("n"), 8, PellexSimWire::Signed32, PellexSimulator::encodeInteger(1, 4));
    auto *text = qobject_cast<QZSidString *>(makeString(QStringLiteral("Name"), 7, 32));
    auto *number = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("n"), 8));
    bindVariable(rig, text);
    rig.bind(number);
    text->setActive(true);
    number->setActive(true);
    QVERIFY(rig.conn.open());
    QVERIFY(rig.advanceUntil([number]() { return number->getValue() == 1; }, 5000));

    QSignalSpy written(&rig.sim, &PellexSimulator::valueWritten);
    text->setValue(QStringLiteral("abcdefghi")); // 9 characters and the 0 byte fit
    QVERIFY(rig.advanceUntil([text]() { return !text->getWriteInProgress(); }, 5000));
    QCOMPARE(int(text->getError().getCode()), 0);
    QCOMPARE(rig.sim.value(7), QByteArray("abcdefghi") + QByteArray(1, '\0'));

    text->setValue(QStringLiteral("abcdefghij")); // 11 bytes: one too many
    QVERIFY(rig.advanceUntil([text]() { return !text->getWriteInProgress(); }, 5000));
    QCOMPARE(int(text->getError().getCode()), int(QZSidError::WriteValueFailed));
    QCOMPARE(text->getError().getMessage(), QStringLiteral("Value out of range"));
    QCOMPARE(text->getValue(), QStringLiteral("abcdefghi"));
    QCOMPARE(rig.sim.value(7), QByteArray("abcdefghi") + QByteArray(1, '\0'));
    QCOMPARE(written.count(), 1);

    rig.sim.setValue(8, PellexSimulator::encodeInteger(2, 4));
    QVERIFY(rig.advanceUntil([number]() { return number->getValue() == 2; }, 5000));
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
}

PELLEX_SOAK_MAIN(tst_PellexStaleReplies)
#include "tst_pellexstalereplies.moc"
