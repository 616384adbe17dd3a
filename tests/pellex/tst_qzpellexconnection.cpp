/*
 * Drives a Pellex connection over loopback against a control played by the test itself, and checks
 * what both ends see: states, errors, messages, variable values and the requests that arrive. Most
 * tests use Rig, whose simulator keeps variables and passwords and can be told to misbehave;
 * FakeRig and FakeControl answer from a handler, byte by byte, where a test needs a reply the
 * simulator does not make. Everything moves on by events, so the tests wait with QTRY macros and
 * signal spies. Logged messages are gathered in one global list that is emptied before each test
 * and each data row.
 */
#include "pellextestsupport.h"
#include "pellexsimulator.h"
#include "pellexsimwire.h"

#include "qzdevice.h"
#include "qzpellexproxy.h"
#include "qzsidevent.h"
#include "qzsideventconstdata.h"
#include "qzsidinteger.h"
#include "setsecuritylevel.h"

#include <QtTest>


// The request kinds and wire helpers are internal to the library.
using namespace QZPellexInternal;

namespace {

// Holds the bare texts logged since init() last cleared it, without type or category, so a count
// taken from it covers the running data row only.
QStringList g_messages;
// The handler that was in place when initTestCase() ran. QTest installs its own before that, so
// this is normally QTest's.
QtMessageHandler g_previousHandler = nullptr;

// Debug, info and warning messages end here and do not show in the test output. Critical and fatal
// ones are passed on to QTest's handler as well; without that, the QTest::ignoreMessage() in
// chunkWithoutBytesFailsDownload() would never see its message and the test would fail.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages.append(text);
    if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg && g_previousHandler)
        g_previousHandler(type, context, text);
}

// Most significant byte first, the order of numbers on the wire: -2 gives FF FF FF FE. The value
// is made unsigned before it is shifted, and shift has to be signed, as the loop ends when it
// reaches -8.
QByteArray be32(qint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

// Appends the error code a variable shows whenever one of its writes ends.
void recordWriteEnds(QObject *context, QZSidVariable *variable, QList<int> *ends)
{
    // The signal comes at the start and at the end of a write, and the flag tells which. Reading
    // the code here relies on the variable's error being set before the flag falls.
    QObject::connect(variable, &QZSidVariable::writeInProgressChanged, context, [ends, variable]() {
        if (!variable->getWriteInProgress())
            ends->append(int(variable->getError().getCode()));
    });
}

// Appends the message of every connection error as it is set.
void recordErrors(QObject *context, QZDeviceConnection *connection, QStringList *errors)
{
    // The message is read inside the signal because the next good reply may clear the error before
    // a test looks. Clearing signals too, so the list also receives the message of the cleared
    // error.
    QObject::connect(connection, &QZDeviceConnection::errorChanged, context,
                     [errors, connection]() { errors->append(connection->getError().getMessage()); });
}

} // namespace

// One simulated control and one connection to it, with a device that binds
// variables the way the QML layer does.
struct Rig {
    Rig()
    {
        // The simulator must listen before setHost() below asks for its port.
        sim.listen();
        sim.setControlIdentifier(QStringLiteral("CTRL-1"));
        sim.setApplicationIdentifier(QStringLiteral("APP1"));
        // Much shorter than the defaults that settings() checks (5000 for the time-out, 200 for
        // the update rate), so that tests of time-outs and reconnects end quickly. Tests that need
        // a long pause after a pass raise the update rate themselves.
        conn.setRequestTimeout(400);
        conn.setReconnectInterval(100);
        conn.setUpdateRate(20);
        // Must equal the simulator's identifier above, or the link is refused as in
        // wrongApplicationIdentifier().
        conn.setApplicationIdentifier(QStringLiteral("APP1"));
        conn.setHost(QStringLiteral("127.0.0.1"), sim.serverPort());
        device.setConnection(&conn);
        // Notes each request as the simulator receives it. A batch request carries four bytes per
        // handle, so 120 argument bytes are a batch of 30 variables.
        QObject::connect(&sim, &PellexSimulator::requestReceived, &sim,
                         [this](quint8 opcode, const QByteArray &arguments) {
                             opcodes.append(opcode);
                             if (opcode == PellexSimulator::ReadMultipleId)
                                 batchSizes.append(arguments.size() / 4);
                         });
    }

    QZSidVariable *bind(QZSidVariable *variable, bool active = true)
    {
        // The device becomes the parent and deletes the variable, so callers keep plain pointers
        // and need not free them.
        variable->setParent(&device);
        variable->setDevice(&device);
        // Both connections must stand before setActive() below: activeChanged is what puts the
        // variable on the connection's read list, and a signal sent earlier would be lost, leaving
        // the variable never polled.
        QObject::connect(variable, &QZSidVariable::valueStored, &conn, &QZPellexConnection::valueChanged);
        QObject::connect(variable, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
        variable->setActive(active);
        return variable;
    }

    // A signed 32-bit variable known to the control and to the client.
    QZSidVariable *addInt(quint32 handle, qint32 value)
    {
        // Name, handle and size are the same on both sides. The value is given to the simulator
        // only, so the client shows it once it has been read.
        sim.addVariable(QStringLiteral("v%1").arg(handle), handle, PellexSimWire::Signed32, be32(value));
        return bind(makeInteger(QStringLiteral("v%1").arg(handle), handle));
    }

    bool connectNow()
    {
        // open() refuses while a link is already open or opening, so this may be called again only
        // after the connection was closed.
        if (!conn.open())
            return false;
        return QTest::qWaitFor([this]() { return conn.getState() == QZDeviceConnection::Connected; }, 5000);
    }

    // Destroyed in reverse order of declaration: the device with its variables goes before the
    // connection they are bound to, and the connection before the simulator it talks to.
    PellexSimulator sim;
    TestPellexConnection conn;
    QZDevice device;
    MessageRecorder messages;
    // The requests of all links in order of arrival. A reconnect does not empty the list, so
    // counts taken from it include earlier links.
    QList<quint8> opcodes;
    QList<int> batchSizes;
};

// A scripted control and a connection to it (application "A1") that polls one
// signed 32-bit variable of handle 5, with the values the variable showed.
struct FakeRig {
    // Sets no handler: a test must give control one before it opens the connection. The time-out
    // of 2000 is long compared with the replies here, so an error that comes sooner was caused by
    // a reply and not by waiting.
    explicit FakeRig(int updateRate)
    {
        conn.setRequestTimeout(2000);
        conn.setUpdateRate(updateRate);
        conn.setApplicationIdentifier(QStringLiteral("A1"));
        conn.setHost(QStringLiteral("127.0.0.1"), control.port());
        device.setConnection(&conn);
        v = makeInteger(QStringLiteral("v"), 5);
        v->setParent(&device);
        v->setDevice(&device);
        // Only activeChanged is connected, so a value set on v is not written to the control
        // unless the test connects valueStored itself, as unfitWriteReplyEndsTheWrite() does.
        QObject::connect(v, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
        v->setActive(true);
        QObject::connect(v, &QZSidVariable::valueChanged, &device,
                         [this]() { seen.append(v->getValueAsQVariant().toInt()); });
    }

    FakeControl control;
    TestPellexConnection conn;
    QZDevice device;
    QZSidVariable *v = nullptr;
    // Takes each value v changes to, including the 0 it can show while the link is down, so tests
    // have to allow for 0.
    QList<int> seen;
};

class tst_QZPellexConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void freshConnection();
    void wrongApplicationIdentifier();
    void controlIdentifierChanged();
    void silentHandshake();
    void oversizedRequestRefused();
    void unsendableWriteEndsAtOnce();
    void pauseAfterFullPass();
    void deactivationRestartsPass();
    void readListBookkeeping();
    void batches_data();
    void batches();
    void valuesOfMixedKinds_data();
    void valuesOfMixedKinds();
    void variableDeletedWhileBatchInFlight();
    void writeConfirmed();
    void writeRefused_data();
    void writeRefused();
    void writeOutsideConnectedIgnored();
    void closeEndsQueuedWrites();
    void closeFromWriteStart();
    void timeoutDropsAndReconnects();
    void repliesPairedWithTheirRequests_data();
    void repliesPairedWithTheirRequests();
    void staleReplyOfPreviousRequestDropped_data();
    void staleReplyOfPreviousRequestDropped();
    void unfitReplyChecksTheLink_data();
    void unfitReplyChecksTheLink();
    void unfitWriteReplyEndsTheWrite();
    void frameWithoutRequestDropped();
    void failingResultReportedThenCleared();
    void closeFromErrorSignal_data();
    void closeFromErrorSignal();
    void pxDisconnectStopsReconnecting();
    void settings();
    void levelLogin_data();
    void levelLogin();
    void accountLogin_data();
    void accountLogin();
    void loginWithoutReply_data();
    void loginWithoutReply();
    void passwordsNeverLogged();
    void eventListOnStateChange();
    void eventListCutShort_data();
    void eventListCutShort();
    void download_data();
    void download();
    void downloadWithoutLink();
    void downloadCopiedOnceToItsRequester_data();
    void downloadCopiedOnceToItsRequester();
    void downloadLinkLost();
    void ipOverride();
    void emptyReplyRollsBackWrite();
    void chunkWithoutBytesFailsDownload_data();
    void chunkWithoutBytesFailsDownload();
};

void tst_QZPellexConnection::initTestCase()
{
    // Installed once for the whole run. Installed again for each test, captureMessages would
    // become its own previous handler and call itself without end on a critical message.
    g_previousHandler = qInstallMessageHandler(captureMessages);
}

void tst_QZPellexConnection::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void tst_QZPellexConnection::init()
{
    // QTest calls this before every data row, not just every function, so tests can compare
    // message counts with exact numbers.
    g_messages.clear();
}

// Follows a first opening step by step. The three requests must come in this order, since the
// identifiers decide whether the link is kept before anything else is asked.
void tst_QZPellexConnection::freshConnection()
{
    Rig rig;
    QSignalSpy states(&rig.conn, &QZDeviceConnection::stateChanged);
    QSignalSpy controlId(&rig.conn, &QZPellexConnection::controlIdReceived);
    QVERIFY(rig.conn.open());
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Pending);
    // No event has been processed since open(), so both state changes happened inside that call.
    QCOMPARE(states.size(), 2);
    // A second open() while the first is still pending is refused and must not disturb it.
    QVERIFY(!rig.conn.open());
    QTRY_COMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(rig.conn.getSecurityLevel(), 0);
    // Connected does not promise that the function query has gone out or been answered, so the
    // third request and the function list are waited for separately.
    QTRY_VERIFY(rig.opcodes.size() >= 3);
    QCOMPARE(rig.opcodes.mid(0, 3), (QList<quint8>{PellexSimulator::GetControlIdentifierId, PellexSimulator::GetApplicationIdentifierId,
                                      PellexSimulator::QuerySupportedFunctionsId}));
    QCOMPARE(controlId.size(), 1);
    QCOMPARE(rig.conn.getControlId(), QStringLiteral("CTRL-1"));
    QTRY_VERIFY(!rig.conn.getSupportedFunctions().isEmpty());
    QVERIFY(rig.messages.messages.isEmpty()); // a first open restores nothing
}

// A control that runs another application must never reach Connected. The connection drops the
// link and keeps trying, with the error telling both identifiers, but the warning is logged only
// for the first of the repeated refusals.
void tst_QZPellexConnection::wrongApplicationIdentifier()
{
    Rig rig;
    rig.sim.setApplicationIdentifier(QStringLiteral("APP2"));
    QSignalSpy clients(&rig.sim, &PellexSimulator::clientConnected);
    QVERIFY(rig.conn.open());
    QTRY_COMPARE(int(rig.conn.getError().getCode()), 2);
    QCOMPARE(rig.conn.getError().getMessage(),
             QStringLiteral("Wrong Application Identifier. Expected: APP1, Received: APP2"));
    QVERIFY(!rig.conn.isApplicationIdValid());
    QCOMPARE(g_messages.filter(QStringLiteral("Wrong Application Identifier:")).size(), 1);
    QVERIFY(g_messages.contains(QStringLiteral("\t expected: APP1")));
    QVERIFY(g_messages.contains(QStringLiteral("\t received: APP2")));
    // The link is dropped and tried again; the same refusal warns no more.
    QTRY_VERIFY_WITH_TIMEOUT(clients.size() >= 3, 5000);
    QCOMPARE(g_messages.filter(QStringLiteral("Wrong Application Identifier:")).size(), 1);
    QVERIFY(rig.conn.getState() != QZDeviceConnection::Connected);
    // "Connection lost" belongs to a link that was Connected; these never were, so however many
    // are dropped, nothing is told.
    QVERIFY(rig.messages.messages.isEmpty());
}

// The control identifier is asked again during a link, here every 100. Another answer means that
// another control is at the far end, so the link is given up and a new one starts without the old
// expectation.
void tst_QZPellexConnection::controlIdentifierChanged()
{
    Rig rig;
    rig.conn.setIdentifierPeriod(100);
    QVERIFY(rig.connectNow());
    // Created after the first link is up, so the single signal counted below is that of the second
    // link.
    QSignalSpy controlId(&rig.conn, &QZPellexConnection::controlIdReceived);
    QStringList errors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&]() { errors.append(rig.conn.getError().getMessage()); });
    rig.sim.setControlIdentifier(QStringLiteral("CTRL-2"));
    QTRY_VERIFY(errors.contains(QStringLiteral("Control Identifier changed. Expected: CTRL-1, Received: CTRL-2")));
    QCOMPARE(g_messages.filter(QStringLiteral("Control Identifier changed!")).size(), 1);
    QVERIFY(g_messages.contains(QStringLiteral("\t received: CTRL-2")));
    QCOMPARE(rig.messages.messages.value(0), QStringLiteral("127.0.0.1/Pellex: Connection lost."));
    // Over a new link the new identifier is the link's own.
    QTRY_COMPARE_WITH_TIMEOUT(rig.conn.getState(), QZDeviceConnection::Connected, 5000);
    QCOMPARE(rig.conn.getControlId(), QStringLiteral("CTRL-2"));
    QCOMPARE(controlId.size(), 1);
    QCOMPARE(rig.messages.messages.value(1), QStringLiteral("127.0.0.1/Pellex: Connection restored."));
}

// A handshake that gets no answer ends the attempt with code 6 and the state Disconnected. Trying
// again is the connection's own work: when the simulator answers once more, Connected is reached
// without a second open().
void tst_QZPellexConnection::silentHandshake()
{
    Rig rig;
    rig.conn.setHost(QStringLiteral("127.0.0.1"), rig.sim.serverPort(), 200);
    rig.sim.setAnswerHandshake(false);
    QList<int> codes;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&]() { codes.append(int(rig.conn.getError().getCode())); });
    QVERIFY(rig.conn.open());
    QTRY_VERIFY(codes.contains(6));
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    QVERIFY(rig.messages.messages.isEmpty()); // it never was connected
    rig.sim.setAnswerHandshake(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.conn.getState(), QZDeviceConnection::Connected, 5000);
    // The error of the failed attempts must not outlive a successful one.
    QCOMPARE(int(rig.conn.getError().getCode()), 0);
}

// A login too long for one frame is refused on the client's side: the simulator never sees it, yet
// the caller still gets loginFailed. A request that cannot be sent must therefore finish like any
// other, or the caller would wait forever.
void tst_QZPellexConnection::oversizedRequestRefused()
{
    Rig rig;
    QVERIFY(rig.connectNow());
    QStringList errors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&]() { errors.append(rig.conn.getError().getMessage()); });
    QSignalSpy failed(&rig.conn, &QZDeviceConnection::loginFailed);
    rig.conn.login(QString(70000, QLatin1Char('u')), QStringLiteral("pw"));
    QTRY_VERIFY(errors.contains(QStringLiteral("Error sending request 0x61.")));
    QCOMPARE(rig.opcodes.count(PellexSimulator::AccountSecurityLoginId), 0);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    // The login ends at once as failed; the level query behind it still goes
    // out, and the link carries on.
    QTRY_COMPARE(failed.size(), 1);
    QTRY_COMPARE(rig.opcodes.count(PellexSimulator::QueryAccountSecurityLevelId), 1);
    // Counted again at the end: the refused request is not put back and tried once more.
    QCOMPARE(errors.count(QStringLiteral("Error sending request 0x61.")), 1);
}

// A write whose value does not fit a frame ends at once, not confirmed and
// with its error; it leaves the write queue, so polling goes on and the next
// write is sent.
void tst_QZPellexConnection::unsendableWriteEndsAtOnce()
{
    Rig rig;
    QZSidVariable *polled = rig.addInt(1, 5);
    auto *number = qobject_cast<QZSidInteger *>(rig.addInt(3, 0));
    rig.sim.addVariable(QStringLiteral("s"), 2, PellexSimWire::String, PellexSimulator::encodeString(QString()));
    // Bound inactive, so it is never polled, and the only request that can concern it is the write
    // below.
    QZSidVariable *text = rig.bind(makeString(QStringLiteral("s"), 2, 100000), false);
    QList<int> ends; // the error code when each write ended
    recordWriteEnds(this, text, &ends);
    QStringList errors;
    recordErrors(this, &rig.conn, &errors);
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(polled->getValueAsQVariant().toInt(), 5);
    QSignalSpy stored(&rig.sim, &PellexSimulator::valueWritten);

    text->setValueFromQVariant(QString(70000, QLatin1Char('x')));
    QTRY_COMPARE(ends, QList<int>{int(QZSidError::WriteValueFailed)});
    QVERIFY(errors.contains(QStringLiteral("Error sending request 0x25.")));
    // A small write after the failed one shows that the queue moved on; had the failed write
    // stayed at its head, this one would never arrive.
    number->setValue(42);
    QTRY_COMPARE(stored.size(), 1);
    QTRY_VERIFY(!number->getWriteInProgress());
    QCOMPARE(int(number->getError().getCode()), 0);
    // Changed on the control's side only, so the client can learn of the 6 only from a later poll.
    rig.sim.setValue(1, be32(6));
    QTRY_COMPARE(polled->getValueAsQVariant().toInt(), 6);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(errors.count(QStringLiteral("Error sending request 0x25.")), 1);
    // The one write that arrived is that of number; the oversized one never left the client.
    QCOMPARE(rig.opcodes.count(PellexSimulator::WriteValueId), 1);
    QCOMPARE(ends.size(), 1);
}

// After a full pass the connection rests for the update rate, which is set here far beyond the
// length of the test. 35 variables make a pass of two batches, 30 and 5, and nothing more may
// follow except a write.
void tst_QZPellexConnection::pauseAfterFullPass()
{
    Rig rig;
    rig.conn.setUpdateRate(100000);
    QList<QZSidVariable *> vars;
    for (int i = 0; i < 35; ++i)
        vars.append(rig.addInt(quint32(500 + i), i));
    QVERIFY(rig.connectNow());
    // The last variable is in the second batch, so its value 34 shows that the pass is complete
    // and the pause has begun.
    QTRY_COMPARE(vars.last()->getValueAsQVariant().toInt(), 34);
    // The pause holds everything back, identifier re-checks included...
    QSignalSpy requests(&rig.sim, &PellexSimulator::requestReceived);
    QVERIFY(!requests.wait(400));
    QCOMPARE(rig.batchSizes, (QList<int>{30, 5}));
    // ...but a write, which goes out at once.
    QSignalSpy written(&rig.sim, &PellexSimulator::valueWritten);
    // Handle 500 is the first variable's. The write cannot have waited for the pause, which
    // outlasts the wait below.
    qobject_cast<QZSidInteger *>(vars.first())->setValue(77);
    QVERIFY(written.wait());
    QCOMPARE(written.at(0).at(0).toUInt(), 500u);
}

// Taking a variable off the read list in the middle of a pass starts the pass again from the first
// one. Reads 1 and 2 go out, variable 4 is switched off while read 2 is at the control, and the
// new pass then reads 1, 2, 3 and 5.
void tst_QZPellexConnection::deactivationRestartsPass()
{
    Rig rig;
    rig.conn.setReadMultiple(false);
    // With this pause no second pass follows, so the reads stop at six: two of the broken pass and
    // four of the new one.
    rig.conn.setUpdateRate(100000);
    QList<QZSidVariable *> vars;
    for (int i = 1; i <= 5; ++i)
        vars.append(rig.addInt(quint32(i), i));
    QList<quint32> reads;
    connect(&rig.sim, &PellexSimulator::requestReceived, this, [&](quint8 opcode, const QByteArray &arguments) {
        if (opcode != PellexSimulator::ReadValueId)
            return;
        // Byte 3 is the lowest byte of the four-byte handle, which is enough for handles 1 to 5.
        reads.append(quint32(quint8(arguments.at(3))));
        if (reads.size() == 2)
            vars.at(3)->setActive(false);
    });
    QVERIFY(rig.connectNow());
    QTRY_VERIFY(reads.size() >= 6);
    QCOMPARE(reads.mid(0, 6), (QList<quint32>{1, 2, 1, 2, 3, 5}));
}

// activeChanged() looks at the variable's active flag: set, it adds one entry; not set, it removes
// one. It does not look for an entry already there, so a signal that comes twice counts twice and
// needs two removals. No link is needed for any of this.
void tst_QZPellexConnection::readListBookkeeping()
{
    TestPellexConnection conn;
    std::unique_ptr<QZSidVariable> a(makeInteger(QStringLiteral("a"), 1));
    std::unique_ptr<QZSidVariable> b(makeInteger(QStringLiteral("b"), 2));
    a->setActive(true);
    b->setActive(true);
    conn.activeChanged(a.get());
    conn.activeChanged(b.get());
    conn.activeChanged(a.get()); // twice: two reads per pass
    QCOMPARE(conn.getReadQueueSize(), 3);
    conn.close(); // closing keeps the read list for the next link
    QCOMPARE(conn.getReadQueueSize(), 3);
    // Variable a has two entries, so the first call leaves 2 entries in the list, the second
    // leaves 1, and the third finds nothing and must not touch the entry of b.
    a->setActive(false);
    conn.activeChanged(a.get());
    QCOMPARE(conn.getReadQueueSize(), 2);
    conn.activeChanged(a.get());
    QCOMPARE(conn.getReadQueueSize(), 1);
    conn.activeChanged(a.get()); // nothing left to remove
    QCOMPARE(conn.getReadQueueSize(), 1);
    b->setActive(false);
    conn.activeChanged(b.get());
    QCOMPARE(conn.getReadQueueSize(), 0);
    // A null variable is ignored.
    conn.activeChanged(nullptr);
    QCOMPARE(conn.getReadQueueSize(), 0);
}

// Batches need both the control's offer and the client's setting; with either missing, each
// variable is read by a request of its own.
void tst_QZPellexConnection::batches_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("readMultiple");
    QTest::newRow("batches") << true << true;
    QTest::newRow("setting off") << true << false;
    QTest::newRow("not offered") << false << true;
}

void tst_QZPellexConnection::batches()
{
    QFETCH(bool, offered);
    QFETCH(bool, readMultiple);
    Rig rig;
    rig.sim.setReadMultipleSupported(offered);
    rig.conn.setReadMultiple(readMultiple);
    rig.conn.setUpdateRate(100000); // one pass only
    QList<QZSidVariable *> vars;
    // Each variable gets a value of its own, i * 3, so a value that lands on the wrong variable
    // shows in the comparison below.
    for (int i = 0; i < 65; ++i)
        vars.append(rig.addInt(quint32(100 + i), i * 3));
    QVERIFY(rig.connectNow());
    QCOMPARE(rig.conn.getReadQueueSize(), 65);
    QTRY_COMPARE_WITH_TIMEOUT(vars.last()->getValueAsQVariant().toInt(), 64 * 3, 10000);
    for (int i = 0; i < 65; ++i)
        QCOMPARE(vars.at(i)->getValueAsQVariant().toInt(), i * 3);
    if (offered && readMultiple) {
        // A batch holds at most 30 variables, so 65 are read as 30, 30 and 5.
        QCOMPARE(rig.batchSizes, (QList<int>{30, 30, 5}));
        QCOMPARE(rig.opcodes.count(PellexSimulator::ReadValueId), 0);
    } else {
        QCOMPARE(rig.opcodes.count(PellexSimulator::ReadMultipleId), 0);
        QCOMPARE(rig.opcodes.count(PellexSimulator::ReadValueId), 65);
    }
}

void tst_QZPellexConnection::valuesOfMixedKinds_data()
{
    // 0 is an undisturbed link, 1 sends frames in pieces, 2 sends several together. The client has
    // to find the frame limits by itself, as a stream keeps none.
    QTest::addColumn<int>("fault");
    QTest::newRow("plain") << 0;
    QTest::newRow("split frames") << 1;
    QTest::newRow("joined frames") << 2;
}

// Variables of different sizes share one batch reply, so each value must take exactly its own
// bytes or all those after it shift. The bytes FF FE appear twice on purpose: -2 when signed,
// 65534 when unsigned.
void tst_QZPellexConnection::valuesOfMixedKinds()
{
    QFETCH(int, fault);
    Rig rig;
    rig.sim.setSplitFrames(fault == 1);
    rig.sim.setJoinFrames(fault == 2);
    rig.sim.addVariable(QStringLiteral("a"), 1, PellexSimWire::Signed16, hex("FF FE"));
    // A length of 6 takes in the terminating zero of the literal, which belongs to the string on
    // the wire.
    rig.sim.addVariable(QStringLiteral("s"), 2, PellexSimWire::String, QByteArray("HELLO", 6));
    rig.sim.addVariable(QStringLiteral("f"), 3, PellexSimWire::Float32, hex("3F C0 00 00"));
    rig.sim.addVariable(QStringLiteral("u"), 4, PellexSimWire::Unsigned16, hex("FF FE"));
    QZSidVariable *a = rig.bind(makeInteger(QStringLiteral("a"), 1, 2));
    QZSidVariable *s = rig.bind(makeString(QStringLiteral("s"), 2));
    QZSidVariable *f = rig.bind(makeFloat(QStringLiteral("f"), 3));
    QZSidVariable *u = rig.bind(makeUnsigned(QStringLiteral("u"), 4, 2));
    QVERIFY(rig.connectNow());
    // u was bound last and so stands last in the reply; once it shows its value, the others have
    // theirs.
    QTRY_COMPARE(u->getValueAsQVariant().toLongLong(), 65534LL);
    QCOMPARE(a->getValueAsQVariant().toInt(), -2);
    QCOMPARE(s->getValueAsQVariant().toString(), QStringLiteral("HELLO"));
    QCOMPARE(f->getValueAsQVariant().toDouble(), 1.5);
    QVERIFY(rig.opcodes.contains(PellexSimulator::ReadMultipleId));
}

// A batch asks for handles 1, 2 and 3, and the variable of handle 2 is deleted before the reply
// comes. The reply still holds its value 22, which has to be stepped over: dropped without that,
// the third variable would show 22 instead of 33.
void tst_QZPellexConnection::variableDeletedWhileBatchInFlight()
{
    Rig rig;
    rig.conn.setUpdateRate(100000);
    QZSidVariable *first = rig.addInt(1, 11);
    // A QPointer turns null when the variable is deleted, so the handler below cannot delete it
    // twice.
    QPointer<QZSidVariable> middle = rig.addInt(2, 22);
    QZSidVariable *last = rig.addInt(3, 33);
    // The delay keeps the reply back after the request has been seen, so the variable is gone
    // while the batch is still unanswered.
    rig.sim.setReplyDelay(100);
    QObject::connect(&rig.sim, &PellexSimulator::requestReceived, middle, [&](quint8 opcode) {
        if (opcode == PellexSimulator::ReadMultipleId && middle)
            delete middle.data();
    });
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(last->getValueAsQVariant().toInt(), 33);
    QCOMPARE(first->getValueAsQVariant().toInt(), 11);
    QVERIFY(middle.isNull());
    QCOMPARE(int(last->getError().getCode()), 0);
    // The deleted variable took its read list entry with it; an entry left behind would point to
    // freed memory in the next pass.
    QCOMPARE(rig.conn.getReadQueueSize(), 2);
}

// A write is in progress from the call of setValue() until the control's reply. The new value is
// then kept, with no error.
void tst_QZPellexConnection::writeConfirmed()
{
    Rig rig;
    auto *v = qobject_cast<QZSidInteger *>(rig.addInt(7, 1));
    QSignalSpy written(&rig.sim, &PellexSimulator::valueWritten);
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(v->getValue(), 1);
    v->setValue(-2);
    QVERIFY(v->getWriteInProgress());
    // The write cannot have arrived before this wait, because no event was processed since
    // setValue().
    QVERIFY(written.wait());
    QCOMPARE(written.at(0).at(0).toUInt(), 7u);
    QCOMPARE(written.at(0).at(1).toByteArray().toHex(' '), hex("FF FF FF FE").toHex(' '));
    QTRY_VERIFY(!v->getWriteInProgress());
    QCOMPARE(v->getValue(), -2);
    QCOMPARE(int(v->getError().getCode()), 0);
}

// Maps the result byte of a refused write to the protocol error the client reports. An unlisted
// result such as 9 becomes 16, the same code that emptyReplyRollsBackWrite() expects for a reply
// with no result byte at all.
void tst_QZPellexConnection::writeRefused_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("protocolCode");
    QTest::newRow("1") << 1 << 3;
    QTest::newRow("2") << 2 << 5;
    QTest::newRow("3") << 3 << 7;
    QTest::newRow("4") << 4 << 8;
    QTest::newRow("5") << 5 << 9;
    QTest::newRow("6") << 6 << 10;
    QTest::newRow("9 unknown") << 9 << 16;
    QTest::newRow("254") << 254 << 11;
    QTest::newRow("255") << 255 << 12;
}

// A refusal shows in two places: the variable gets code 7 and the connection code 1, both carrying
// the protocol error inside. The variable then returns to the control's value.
void tst_QZPellexConnection::writeRefused()
{
    QFETCH(int, result);
    QFETCH(int, protocolCode);
    Rig rig;
    auto *v = qobject_cast<QZSidInteger *>(rig.addInt(7, 0));
    rig.sim.setWriteResult(7, result);
    QVERIFY(rig.connectNow());
    QSignalSpy errors(v, &QZSidVariable::errorChanged);
    QList<int> codes;
    QList<int> inner;
    // Both lists grow together in this one handler, so the position of code 7 in codes also finds
    // its protocol error in inner.
    connect(v, &QZSidVariable::errorChanged, this, [&]() {
        codes.append(int(v->getError().getCode()));
        inner.append(int(v->getError().getInternalError().getCode()));
    });
    QList<int> connectionInner;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this, [&]() {
        // Good replies to later polls clear the connection's error and signal that too; only
        // errors of code 1 are kept, so that the list can be compared as a whole.
        if (rig.conn.getError().getCode() == 1)
            connectionInner.append(int(rig.conn.getError().getInternalError().getCode()));
    });
    v->setValue(5);
    QTRY_VERIFY(!v->getWriteInProgress());
    QVERIFY(codes.contains(7));
    QCOMPARE(inner.at(codes.indexOf(7)), protocolCode);
    // The 5 was shown only while the write ran. The refusal brings back the 0 from before it.
    QCOMPARE(v->getValue(), 0);
    QCOMPARE(rig.sim.value(7).toHex(' '), hex("00 00 00 00").toHex(' '));
    QCOMPARE(connectionInner, QList<int>{protocolCode});
}

// valueChanged() is called directly here, as the signal would call it. Without a finished link no
// write is started, so the variable is not left waiting for a reply, and no write has reached the
// control by the time the link is up.
void tst_QZPellexConnection::writeOutsideConnectedIgnored()
{
    Rig rig;
    QZSidVariable *v = rig.addInt(7, 0);
    rig.conn.valueChanged(v); // Disconnected
    QVERIFY(!v->getWriteInProgress());
    QVERIFY(rig.conn.open());
    rig.conn.valueChanged(v); // Pending
    QVERIFY(!v->getWriteInProgress());
    QTRY_COMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(rig.opcodes.count(PellexSimulator::WriteValueId), 0);
}

// Replies are withheld, so neither write can finish, and with one request on the link at a time at
// least one of them still waits in the queue. close() must end both before it returns, since no
// reply can do so afterwards.
void tst_QZPellexConnection::closeEndsQueuedWrites()
{
    Rig rig;
    auto *a = qobject_cast<QZSidInteger *>(rig.addInt(1, 0));
    auto *b = qobject_cast<QZSidInteger *>(rig.addInt(2, 0));
    QVERIFY(rig.connectNow());
    rig.sim.setWithholdReplies(true);
    a->setValue(4);
    b->setValue(5);
    QVERIFY(a->getWriteInProgress());
    QVERIFY(b->getWriteInProgress());
    rig.conn.close();
    QVERIFY(!a->getWriteInProgress());
    QVERIFY(!b->getWriteInProgress());
    // Unconfirmed values are rolled back; the control was never heard to accept 4 or 5.
    QCOMPARE(a->getValue(), 0);
    QCOMPARE(b->getValue(), 0);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
}

// A handler that closes as soon as a write starts ends that write too: it is
// rolled back and never sent on the next link.
void tst_QZPellexConnection::closeFromWriteStart()
{
    Rig rig;
    auto *a = qobject_cast<QZSidInteger *>(rig.addInt(1, 0));
    QVERIFY(rig.connectNow());
    // This runs inside setValue(), at the moment the write is announced, so the connection is
    // closed beneath the code that is just queueing it.
    connect(a, &QZSidVariable::writeInProgressChanged, this, [&]() {
        if (a->getWriteInProgress())
            rig.conn.close();
    });
    a->setValue(4);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    QVERIFY(!a->getWriteInProgress());
    QCOMPARE(a->getValue(), 0);
    QVERIFY(rig.connectNow());
    // Three read requests give a write left in the queue the chance to go out, since a write goes
    // ahead of polling. The list of opcodes spans both links.
    QTRY_VERIFY(rig.opcodes.count(PellexSimulator::ReadMultipleId) + rig.opcodes.count(PellexSimulator::ReadValueId)
                >= 3);
    QVERIFY(!rig.opcodes.contains(PellexSimulator::WriteValueId));
    QVERIFY(!a->getWriteInProgress());
}

// One unanswered request costs the link. The variables of the batch get code 5, the connection
// code 4 with the request named in its message, and the reconnect then follows by itself.
void tst_QZPellexConnection::timeoutDropsAndReconnects()
{
    Rig rig;
    QZSidVariable *v = rig.addInt(1, 9);
    QList<int> codes;
    // Collected as they come, since the variable's error may have been replaced by the time the
    // test looks.
    connect(v, &QZSidVariable::errorChanged, this, [&]() { codes.append(int(v->getError().getCode())); });
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(v->getValueAsQVariant().toInt(), 9);
    // Only batch reads go unanswered; the identifiers still are, so the link breaks because of the
    // read and not of the handshake.
    rig.sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, true);
    QTRY_COMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    QVERIFY(codes.contains(5));
    QCOMPARE(int(rig.conn.getError().getCode()), 4);
    QCOMPARE(rig.conn.getError().getMessage(), QStringLiteral("Request 28 timed out."));
    QCOMPARE(rig.messages.messages, QStringList{QStringLiteral("127.0.0.1/Pellex: Connection lost.")});
    rig.sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.conn.getState(), QZDeviceConnection::Connected, 5000);
    QCOMPARE(rig.messages.messages.last(), QStringLiteral("127.0.0.1/Pellex: Connection restored."));
    // Connected alone does not clear the error, so this is waited for.
    QTRY_COMPARE(int(rig.conn.getError().getCode()), 0);
}

void tst_QZPellexConnection::repliesPairedWithTheirRequests_data()
{
    QTest::addColumn<bool>("readMultiple");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<bool>("join");
    QTest::addColumn<int>("replyDelay");
    // 0 means that no reply is late. Otherwise this is the request whose reply comes only after
    // the client has given it up.
    QTest::addColumn<int>("lateOpcode");
    QTest::newRow("duplicated replies in one segment, single reads") << false << -1 << false << 0 << 0;
    QTest::newRow("duplicated replies in one segment, batches") << true << -1 << false << 0 << 0;
    QTest::newRow("duplicated replies, control still busy") << false << -1 << false << 30 << 0;
    QTest::newRow("duplicated replies, joined frames") << false << -1 << true << 0 << 0;
    QTest::newRow("one duplicated reply") << false << 4 << false << 0 << 0;
    QTest::newRow("late reply after the time-out") << false << 0 << false << 0 << int(PellexSimulator::ReadValueId);
    QTest::newRow("late batch reply after the time-out") << true << 0 << false << 0 << int(PellexSimulator::ReadMultipleId);
}

// A reply delivered twice, or too late, must never be taken as the answer to
// the request after it: each variable only ever shows its own value, and the
// control never has more than one request to work on.
void tst_QZPellexConnection::repliesPairedWithTheirRequests()
{
    QFETCH(bool, readMultiple);
    QFETCH(int, duplicates);
    QFETCH(bool, join);
    QFETCH(int, replyDelay);
    QFETCH(int, lateOpcode);
    Rig rig;
    rig.conn.setReadMultiple(readMultiple);
    // Four values that differ, so a reply taken for the wrong request shows up as a neighbour's
    // value.
    const QList<qint32> values{111, 222, 333, 444};
    QList<QZSidVariable *> vars;
    QList<QList<int>> seen(values.size());
    for (int i = 0; i < values.size(); ++i) {
        QZSidVariable *v = rig.addInt(quint32(10 + i), values.at(i));
        connect(v, &QZSidVariable::valueChanged, this,
                [&seen, i, v]() { seen[i].append(v->getValueAsQVariant().toInt()); });
        vars.append(v);
    }
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(vars.last()->getValueAsQVariant().toInt(), values.last());
    // Counting starts after the first pass, so the requests counted below were made while the
    // fault was on. With single reads, 12 requests are three passes over the four variables.
    rig.sim.resetRequestCounts();
    // Created after the first link, so a size of 0 means that this link has held all along.
    QSignalSpy clients(&rig.sim, &PellexSimulator::clientConnected);
    rig.sim.setJoinFrames(join);
    rig.sim.setReplyDelay(replyDelay);
    rig.sim.setDuplicateReplies(duplicates);
    if (lateOpcode)
        rig.sim.setLateReply(quint8(lateOpcode), 3 * rig.conn.getRequestTimeout());

    const quint8 readOpcode = readMultiple ? PellexSimulator::ReadMultipleId : PellexSimulator::ReadValueId;
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requestCount(readOpcode) >= 12, 20000);
    if (lateOpcode) {
        // The late reply cost the link; the new one polls on.
        QVERIFY(clients.size() >= 1);
        // Eight more reads show that polling goes on over the new link and did not just finish
        // what the old one had begun.
        const int before = rig.sim.requestCount(readOpcode);
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requestCount(readOpcode) >= before + 8, 20000);
        QTRY_COMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    } else {
        QCOMPARE(clients.size(), 0);
        QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
        QCOMPARE(int(rig.conn.getError().getCode()), 0);
    }
    // The protocol pairs replies with requests by order only, so a second request before the first
    // is answered would leave the pairing to chance.
    QCOMPARE(rig.sim.maxRequestsInFlight(), 1);
    for (int i = 0; i < values.size(); ++i) {
        // While the link is down the variables are locked and show 0.
        for (int value : std::as_const(seen.at(i))) {
            if (value != 0 || !lateOpcode)
                QCOMPARE(value, values.at(i));
        }
        QCOMPARE(vars.at(i)->getValueAsQVariant().toInt(), values.at(i));
    }
    // Matches both "Dropped" and "dropped". Without such a message the duplicates may never have
    // reached the client, and the row would have shown nothing.
    if (duplicates != 0)
        QVERIFY(!g_messages.filter(QStringLiteral("ropped")).isEmpty());
}

void tst_QZPellexConnection::staleReplyOfPreviousRequestDropped_data()
{
    QTest::addColumn<int>("repeated"); // the reply the control repeats late
    QTest::addColumn<int>("awaiting"); // the request it then arrives after
    QTest::newRow("write's result byte after a batch request")
            << int(PellexSimulator::WriteValueId) << int(PellexSimulator::ReadMultipleId);
    QTest::newRow("batch reply after a write") << int(PellexSimulator::ReadMultipleId) << int(PellexSimulator::WriteValueId);
}

// A repeated reply that reaches the client after its next request (split over
// segments) cannot be that request's reply by its length, and repeats the
// previous reply: it is dropped, nothing of it is applied, and the awaited
// reply is still taken. The link goes on; a write is confirmed by its own
// reply only.
void tst_QZPellexConnection::staleReplyOfPreviousRequestDropped()
{
    QFETCH(int, repeated);
    QFETCH(int, awaiting);
    Rig rig;
    const QList<qint32> values{111, 222, 333};
    QList<QZSidVariable *> vars;
    QList<QList<int>> seen(values.size());
    for (int i = 0; i < values.size(); ++i) {
        QZSidVariable *v = rig.addInt(quint32(10 + i), values.at(i));
        // During a write the variable already shows the new value although it is not confirmed, so
        // those changes are left out.
        connect(v, &QZSidVariable::valueChanged, this, [&seen, i, v]() {
            if (!v->getWriteInProgress())
                seen[i].append(v->getValueAsQVariant().toInt());
        });
        vars.append(v);
    }
    auto *written = qobject_cast<QZSidInteger *>(vars.first());
    QList<int> writeEnds; // the error code when the write ended
    recordWriteEnds(this, written, &writeEnds);
    QStringList errors;
    recordErrors(this, &rig.conn, &errors);
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(vars.last()->getValueAsQVariant().toInt(), values.last());
    QSignalSpy clients(&rig.sim, &PellexSimulator::clientConnected);
    QSignalSpy stored(&rig.sim, &PellexSimulator::valueWritten);

    // Armed by the first matching request after polling has started, and only once, so that
    // exactly one reply is repeated.
    bool armed = false;
    connect(&rig.sim, &PellexSimulator::requestReceived, this, [&](quint8 opcode) {
        if (armed || opcode != repeated)
            return;
        armed = true;
        rig.sim.setStaleDuplicates(1);
        // Set while the batch is at the control, the write waits in the queue and becomes the very
        // next request, the one the repeated batch reply then runs into.
        if (repeated == PellexSimulator::ReadMultipleId)
            written->setValue(555); // goes out right after this batch's reply
    });
    if (repeated == PellexSimulator::WriteValueId)
        written->setValue(555);

    // The opcode appears in hexadecimal in the message, hence the base 16.
    QTRY_VERIFY(!g_messages.filter(QStringLiteral("answers the previous request %1").arg(repeated, 0, 16)).isEmpty());
    QTRY_COMPARE(writeEnds.size(), 1);
    // Code 0 means the write ended well. The repeated frame arriving first must neither confirm
    // nor fail it.
    QCOMPARE(writeEnds.first(), 0);
    QCOMPARE(stored.size(), 1);
    const int reads = rig.sim.requestCount(PellexSimulator::ReadMultipleId);
    QTRY_VERIFY(rig.sim.requestCount(PellexSimulator::ReadMultipleId) > reads + 3);
    QCOMPARE(clients.size(), 0);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(rig.sim.staleDuplicatesSent(), 1);
    // The simulator's own check of the setup: a repeat as long as the awaited reply could not be
    // told apart by length, and the row would test something else.
    QCOMPARE(rig.sim.sameLengthStaleDuplicates(), 0);
    QVERIFY(errors.filter(QStringLiteral("out of step")).isEmpty());
    QVERIFY(g_messages.filter(QStringLiteral("link out of step")).isEmpty());
    // No value of the stale frame landed anywhere.
    for (int i = 1; i < values.size(); ++i) {
        for (int value : std::as_const(seen.at(i)))
            QCOMPARE(value, values.at(i));
    }
    QCOMPARE(written->getValueAsQVariant().toInt(), 555);
    Q_UNUSED(awaiting);
}

void tst_QZPellexConnection::unfitReplyChecksTheLink_data()
{
    QTest::addColumn<bool>("everyTime");  // the control cuts every reply to the read, not just one
    // The unfit frame comes on top of the read's own reply, which comes
    // after the client's next request (the link is out of step): that reply.
    QTest::addColumn<QByteArray>("lateReply");
    // A reply to this read is five bytes, the result and a four-byte value. The cut one has only
    // four, so its length gives it away.
    QTest::newRow("cut once") << false << QByteArray();
    QTest::newRow("cut every time") << true << QByteArray();
    // The late reply is a whole one for the read, with the value 8, but it arrives when the
    // identifier is awaited. The value 8 must therefore never be shown.
    QTest::newRow("extra frame, then the reply late") << false << hex("00 00 00 00 08");
    // 0x41424300 reads as the identifier text "ABC".
    QTest::newRow("extra frame, then a reply late that reads as an identifier") << false << hex("00 41 42 43 00");
}

// A reply that fits neither the awaited read nor the previous request is
// never applied, and the read is given up without marking its variable. The
// control identifier is then asked: answered as ever, the link is in step,
// and the frame was the control's answer; it stays up. When the control
// answers the read so every time, the read fails with an error that names
// the variable and a message says so once. When the frame came on top of the
// read's own reply, that reply answers the identifier check: the link is out
// of step and made anew, and no value of either frame lands.
void tst_QZPellexConnection::unfitReplyChecksTheLink()
{
    QFETCH(bool, everyTime);
    QFETCH(QByteArray, lateReply);
    const bool extraFrame = !lateReply.isEmpty();
    FakeRig rig(20);
    int reads = 0;
    // Set once the read has been answered with the extra frame only. The read's true reply is then
    // sent at the next identifier request, ahead of that request's own answer.
    bool replyOwed = false;
    FakeControl &control = rig.control;
    rig.control.setHandler([&reads, &replyOwed, &control, everyTime, extraFrame,
                            lateReply](const QByteArray &request) -> QByteArray {
        switch (quint8(request.at(0))) {
        case PellexSimulator::GetControlIdentifierId:
            // std::exchange() reads the flag and clears it in one step, so the owed reply is sent
            // a single time and the identifier checks of the new link are answered normally.
            if (std::exchange(replyOwed, false))
                control.raw(FakeControl::frame(lateReply));
            return hex("00 43 31 00");
        case PellexSimulator::GetApplicationIdentifierId: return hex("00 41 31 00");
        // Offers 23 only, the single read, so the client does not use batches and each reply
        // belongs to one variable.
        case PellexSimulator::QuerySupportedFunctionsId: return hex("00 23");
        case PellexSimulator::ReadValueId:
            ++reads;
            // Sends a frame of four bytes with the value 9 cut short, and returns a null array
            // because the read's own reply is owed until later.
            if (reads == 1 && extraFrame) {
                control.raw(FakeControl::frame(hex("00 00 00 09")));
                replyOwed = true;
                return QByteArray();
            }
            // The first read is cut, or every read in the row that cuts each time. All others give
            // the value 7.
            return reads == 1 || everyTime ? hex("00 00 00 07") : hex("00 00 00 00 07");
        }
        return hex("FF");
    });
    TestPellexConnection &conn = rig.conn;
    conn.setReconnectInterval(100);
    QZSidVariable *v = rig.v;
    const QList<int> &seen = rig.seen;
    MessageRecorder messages;
    QStringList errors;
    recordErrors(this, &conn, &errors);
    QStringList variableErrors;
    // A cleared error signals as well; only real errors are kept, so an empty list means that the
    // variable was never marked.
    connect(v, &QZSidVariable::errorChanged, this, [v, &variableErrors]() {
        if (v->hasError())
            variableErrors.append(v->getError().getMessage());
    });
    QVERIFY(conn.open());
    QTRY_VERIFY(reads >= 6);
    QTRY_COMPARE(conn.getState(), QZDeviceConnection::Connected);
    const QStringList lost = messages.messages.filter(QStringLiteral("Connection lost"));
    // Only the rows with an extra frame lose the link, and only once: the cut replies leave
    // requests and replies in step, so dropping the link would gain nothing.
    QCOMPARE(lost.size(), extraFrame ? 1 : 0);
    QCOMPARE(errors.count(QStringLiteral("Reply to request 23 out of step.")), extraFrame ? 1 : 0);
    QVERIFY2(errors.filter(QStringLiteral("timed out")).isEmpty(), qPrintable(errors.join(QLatin1String("; "))));
    if (everyTime) {
        QCOMPARE(int(v->getError().getCode()), int(QZSidError::ReadValueFailed));
        QCOMPARE(v->getError().getMessage(), QStringLiteral("Reply of 4 bytes does not fit v"));
        const QStringList told = messages.messages.filter(QStringLiteral("does not fit"));
        // At least six reads have failed by now, yet the user is told once and not on every pass.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QLatin1String(" v ")), qPrintable(told.first()));
        // The 7 in the cut frames must not have been shown; a 0 may have been.
        QVERIFY(seen.isEmpty() || seen == QList<int>{0});
    } else {
        QTRY_COMPARE(v->getValueAsQVariant().toInt(), 7);
        QCOMPARE(int(v->getError().getCode()), 0);
        QVERIFY2(variableErrors.isEmpty(), qPrintable(variableErrors.join(QLatin1String("; "))));
        QVERIFY(messages.messages.filter(QStringLiteral("does not fit")).isEmpty());
        // Leaves out 8 and 9, the values in the late and extra frames, and 0x41424300. The failure
        // text is hexadecimal so that the frame a value came from can be recognised.
        for (int value : seen)
            QVERIFY2(value == 0 || value == 7, qPrintable(QString::number(value, 16)));
    }
}

// A write answered with a frame that fits neither it nor the previous
// request: the link is out of step (the control may have stored the value or
// not), so the write ends not confirmed with what happened, never as a
// time-out, and the link is made anew; the value read back is the control's.
void tst_QZPellexConnection::unfitWriteReplyEndsTheWrite()
{
    FakeRig rig(20);
    int writes = 0;
    rig.control.setHandler([&writes](const QByteArray &request) -> QByteArray {
        switch (quint8(request.at(0))) {
        case PellexSimulator::GetControlIdentifierId: return hex("00 43 31 00");
        case PellexSimulator::GetApplicationIdentifierId: return hex("00 41 31 00");
        case PellexSimulator::QuerySupportedFunctionsId: return hex("00 23 25");
        case PellexSimulator::ReadValueId: return hex("00 00 00 00 07");
        // A write is answered by a single result byte. The first answer has two, and although its
        // first byte would read as success it must not confirm the write.
        case PellexSimulator::WriteValueId: return ++writes == 1 ? hex("00 00") : hex("00");
        }
        return hex("FF");
    });
    TestPellexConnection &conn = rig.conn;
    conn.setReconnectInterval(100);
    auto *v = qobject_cast<QZSidInteger *>(rig.v);
    // FakeRig does not relay stored values, so the connection is made here, or setValue() would
    // send nothing.
    connect(v, &QZSidVariable::valueStored, &conn, &QZPellexConnection::valueChanged);
    MessageRecorder messages;
    QStringList errors;
    recordErrors(this, &conn, &errors);
    QList<int> writeEnds;
    recordWriteEnds(this, v, &writeEnds);
    QVERIFY(conn.open());
    QTRY_COMPARE(v->getValue(), 7);
    v->setValue(9);
    QTRY_COMPARE(writeEnds.size(), 1);
    QCOMPARE(writeEnds.first(), int(QZSidError::WriteValueFailed));
    QCOMPARE(v->getError().getMessage(), QStringLiteral("Reply to request 25 out of step"));
    QTRY_VERIFY(errors.contains(QStringLiteral("Reply to request 25 out of step.")));
    QVERIFY2(errors.filter(QStringLiteral("timed out")).isEmpty(), qPrintable(errors.join(QLatin1String("; "))));
    QTRY_COMPARE(conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(messages.messages.filter(QStringLiteral("Connection lost")).size(), 1);
    // The scripted control answers 7 whatever is written, so v returns to 7 by polling on the new
    // link.
    QTRY_COMPARE(v->getValue(), 7);
    // The write is not sent again on the new link: the control may have carried it out already,
    // and a second time would go beyond what the user asked for.
    QCOMPARE(writes, 1);
}

// A frame that arrives while nothing is asked (here in the pause after a
// pass) is dropped with a diagnostic and answers nothing later.
void tst_QZPellexConnection::frameWithoutRequestDropped()
{
    // The pass is one variable long, so a pause of 400 begins right after the first reply, and the
    // stray frame sent 50 after the read falls inside it.
    FakeRig rig(400);
    FakeControl &control = rig.control;
    int reads = 0;
    // Only the first read sets off a stray frame. Its last byte 63 is 99 in decimal, the value
    // that must not appear in seen.
    control.setHandler([&control, &reads](const QByteArray &request) -> QByteArray {
        switch (quint8(request.at(0))) {
        case PellexSimulator::GetControlIdentifierId: return hex("00 43 31 00");
        case PellexSimulator::GetApplicationIdentifierId: return hex("00 41 31 00");
        case PellexSimulator::QuerySupportedFunctionsId: return hex("00 23");
        case PellexSimulator::ReadValueId:
            if (++reads == 1) {
                // The reply, then a stray frame as a separate segment later.
                QTimer::singleShot(50, &control, [&control]() { control.raw(FakeControl::frame(hex("00 00 00 00 63"))); });
            }
            return hex("00 00 00 00 07");
        }
        return hex("FF");
    });
    TestPellexConnection &conn = rig.conn;
    QZSidVariable *v = rig.v;
    const QList<int> &seen = rig.seen;
    QVERIFY(conn.open());
    // Waits for two more passes: a stray frame kept back instead of dropped would be taken as the
    // reply to one of those reads.
    QTRY_VERIFY(reads >= 3);
    QTRY_COMPARE(v->getValueAsQVariant().toInt(), 7);
    QVERIFY(!seen.contains(99));
    QVERIFY(!g_messages.filter(QStringLiteral("no request is waiting")).isEmpty());
    QCOMPARE(conn.getState(), QZDeviceConnection::Connected);
}

// A batch answered with result 255 is an error of the request, not of the link: the connection
// stays up, reports code 1 with protocol error 12, and clears both at the next good reply.
void tst_QZPellexConnection::failingResultReportedThenCleared()
{
    Rig rig;
    rig.addInt(1, 9);
    QSignalSpy protocolChanges(&rig.conn, &QZPellexConnection::protocolErrorChanged);
    QVERIFY(rig.connectNow());
    rig.sim.setResultOverride(PellexSimulator::ReadMultipleId, 255);
    QTRY_COMPARE(int(rig.conn.getError().getCode()), 1);
    QCOMPARE(rig.conn.getError().getMessage(), QStringLiteral("Unsupported function"));
    QCOMPARE(int(rig.conn.getProtocolError().getCode()), 12);
    rig.sim.clearResultOverrides();
    QTRY_COMPARE(int(rig.conn.getError().getCode()), 0);
    QCOMPARE(int(rig.conn.getProtocolError().getCode()), 0);
    // One change when the error is set and one when it is cleared; there may be more, because
    // every pass failed in between.
    QVERIFY(protocolChanges.size() >= 2);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
}

void tst_QZPellexConnection::closeFromErrorSignal_data()
{
    QTest::addColumn<bool>("afterTimeout");
    QTest::addColumn<bool>("fromProtocolError");
    QTest::addColumn<bool>("disconnect");
    QTest::newRow("failed reply, errorChanged, close") << false << false << false;
    QTest::newRow("failed reply, errorChanged, pxDisconnect") << false << false << true;
    QTest::newRow("failed reply, protocolErrorChanged, close") << false << true << false;
    QTest::newRow("failed reply, protocolErrorChanged, pxDisconnect") << false << true << true;
    QTest::newRow("time-out cleared by the next link's reply, close") << true << false << false;
    QTest::newRow("time-out cleared by the next link's reply, pxDisconnect") << true << false << true;
}

// The application may close the connection from any error signal, also
// while a reply is being read: the reply is dropped with its request, and the
// connection opens, polls and closes again as usual afterwards.
void tst_QZPellexConnection::closeFromErrorSignal()
{
    QFETCH(bool, afterTimeout);
    QFETCH(bool, fromProtocolError);
    QFETCH(bool, disconnect);
    Rig rig;
    QZSidVariable *v = rig.addInt(1, 9);
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(v->getValueAsQVariant().toInt(), 9);

    bool armed = false;
    int closes = 0;
    // Disarmed before closing, since closing may itself change the error and enter this handler
    // again.
    const auto closeOnce = [&]() {
        if (!armed)
            return;
        armed = false;
        ++closes;
        if (disconnect)
            rig.conn.pxDisconnect();
        else
            rig.conn.close();
    };
    if (fromProtocolError) {
        connect(&rig.conn, &QZPellexConnection::protocolErrorChanged, this, [&]() {
            if (rig.conn.getProtocolError().getCode() != QZPellexError::NoError)
                closeOnce();
        });
    } else {
        connect(&rig.conn, &QZDeviceConnection::errorChanged, this, [&]() {
            // In the time-out rows the moment wanted is the clearing of the error, which happens
            // while the first reply of the new link is being read. In the others it is the error
            // being set by the failed reply.
            const auto code = rig.conn.getError().getCode();
            if (afterTimeout ? code == QZDeviceConnectionError::NoError : code != QZDeviceConnectionError::NoError)
                closeOnce();
        });
    }

    if (afterTimeout) {
        rig.sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, true);
        QTRY_COMPARE(int(rig.conn.getError().getCode()), int(QZDeviceConnectionError::RequestTimedOut));
        rig.sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
        // The first reply on the new link clears the time-out.
        armed = true;
        QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 10000);
    } else {
        armed = true;
        rig.sim.setResultOverride(PellexSimulator::ReadMultipleId, 255);
        QTRY_COMPARE(closes, 1);
    }
    // The two ways to close end in different states: close() leaves Disconnected, pxDisconnect()
    // leaves Closed.
    const auto closedState = disconnect ? QZDeviceConnection::Closed : QZDeviceConnection::Disconnected;
    QCOMPARE(rig.conn.getState(), closedState);
    // Nothing follows by itself: no reconnect, no further request.
    QSignalSpy clients(&rig.sim, &PellexSimulator::clientConnected);
    // Five times the rig's reconnect interval of 100, so a retry left running would show.
    QVERIFY(!clients.wait(500));
    QCOMPARE(rig.conn.getState(), closedState);

    rig.sim.clearResultOverrides();
    // Changed from 9 to 17, so that the value seen next must come from the new link and not from
    // before the close.
    rig.sim.setValue(1, be32(17));
    QVERIFY(rig.connectNow());
    QTRY_COMPARE(v->getValueAsQVariant().toInt(), 17);
    QTRY_COMPARE(int(rig.conn.getError().getCode()), 0);
    QCOMPARE(int(rig.conn.getProtocolError().getCode()), 0);
    rig.conn.close();
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    // Closing and opening once more shows that the close made inside the signal left no
    // half-finished request behind.
    QVERIFY(rig.connectNow());
    QCOMPARE(closes, 1);
}

void tst_QZPellexConnection::pxDisconnectStopsReconnecting()
{
    Rig rig;
    // Longer than the rig's 100, so that pxDisconnect() below comes before the first attempt to
    // reconnect.
    rig.conn.setReconnectInterval(300);
    QVERIFY(rig.connectNow());
    QSignalSpy clients(&rig.sim, &PellexSimulator::clientConnected);
    rig.sim.dropConnections();
    QTRY_COMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    // The link is already down, so there is nothing to close; what has to stop is the pending
    // reconnect. The wait of 900 below covers three intervals.
    rig.conn.pxDisconnect();
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Closed);
    QVERIFY(!clients.wait(900));
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Closed);
}

// Defaults of a connection that was never given a host. A time-out of 0 is refused and the old
// value kept, since it would fail every request at once.
void tst_QZPellexConnection::settings()
{
    TestPellexConnection conn;
    QCOMPARE(conn.getUpdateRate(), 200);
    QCOMPARE(conn.getRequestTimeout(), 5000);
    QVERIFY(conn.getReadMultiple());
    QCOMPARE(conn.getAuthenticationMultiplier(), SetSecurityLevel::defaultAuthenticationMultiplier);
    // Client and simulator each have their own constant; were they to differ, every level login
    // here would be refused without a hint of the cause.
    QCOMPARE(SetSecurityLevel::defaultAuthenticationMultiplier, PellexSimulator::DefaultAuthenticationMultiplier);
    conn.setRequestTimeout(0);
    QCOMPARE(conn.getRequestTimeout(), 5000);
    conn.setRequestTimeout(700);
    QCOMPARE(conn.getRequestTimeout(), 700);
    // Fails in the call itself, with no host to connect to.
    QVERIFY(!conn.open()); // no link
    QCOMPARE(conn.getReadableName(), QStringLiteral("/Pellex"));
}

// The level password is accepted only if both sides use the same multiplier: 7919 on both works,
// 7919 against 31 is refused although the password is right.
void tst_QZPellexConnection::levelLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("queryOffered");
    QTest::addColumn<int>("clientMultiplier");
    QTest::addColumn<int>("controlMultiplier");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted with query") << "pw3" << true << 31 << 31 << 3 << true;
    QTest::newRow("accepted without query") << "pw3" << false << 31 << 31 << 3 << true;
    QTest::newRow("refused") << "wrong" << true << 31 << 31 << 0 << false;
    QTest::newRow("configured multiplier") << "pw3" << true << 7919 << 7919 << 3 << true;
    QTest::newRow("multipliers differ") << "pw3" << true << 7919 << 31 << 0 << false;
}

void tst_QZPellexConnection::levelLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, queryOffered);
    QFETCH(int, clientMultiplier);
    QFETCH(int, controlMultiplier);
    QFETCH(int, level);
    QFETCH(bool, accepted);
    Rig rig;
    rig.sim.setLevelPassword(3, QStringLiteral("pw3"));
    rig.sim.setAuthenticationMultiplier(controlMultiplier);
    rig.conn.setAuthenticationMultiplier(clientMultiplier);
    // Without the level query in its function list the control cannot be asked for the level, so
    // the client has to take the 3 from the login it made.
    if (!queryOffered) {
        QList<quint8> functions = rig.sim.supportedFunctions();
        functions.removeAll(PellexSimulator::QueryAccountSecurityLevelId);
        rig.sim.setSupportedFunctions(functions);
    }
    QVERIFY(rig.connectNow());
    // The function list decides whether the query is sent, so the login has to wait until the list
    // has arrived.
    QTRY_VERIFY(!rig.conn.getSupportedFunctions().isEmpty());
    QSignalSpy levels(&rig.conn, &QZDeviceConnection::securityLevelChanged);
    QSignalSpy success(&rig.conn, &QZDeviceConnection::loginSuccess);
    QSignalSpy failure(&rig.conn, &QZDeviceConnection::loginFailed);
    QStringList errors;
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&]() { errors.append(rig.conn.getError().getMessage()); });
    // The cast selects the overload that takes a level; the other one takes an account name.
    rig.conn.login(quint8(3), password);
    QTRY_COMPARE(success.size() + failure.size(), 1);
    QCOMPARE(success.size(), accepted ? 1 : 0);
    QTRY_COMPARE(rig.conn.getSecurityLevel(), level);
    if (accepted) {
        // The signal carries the level before the login, 0, while getSecurityLevel() already gives
        // the new one.
        QCOMPARE(levels.at(0).at(0).toInt(), 0);
    } else {
        QCOMPARE(errors.value(0), QStringLiteral("Login failure, inavlid level"));
    }
    // The level query follows the login's reply and may still be on its way.
    QTRY_COMPARE(rig.opcodes.count(PellexSimulator::QueryAccountSecurityLevelId), queryOffered ? 1 : 0);
}

// An account name says nothing of its level, so only the query can tell it. Where the query is not
// offered, the login succeeds and the level stays 0.
void tst_QZPellexConnection::accountLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("queryOffered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("level");
    QTest::newRow("accepted, level from query") << "secret" << true << true << 2;
    QTest::newRow("accepted, query not offered") << "secret" << false << true << 0;
    QTest::newRow("refused") << "nope" << true << false << 0;
}

void tst_QZPellexConnection::accountLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, queryOffered);
    QFETCH(bool, accepted);
    QFETCH(int, level);
    Rig rig;
    rig.sim.addAccount(QStringLiteral("op"), QStringLiteral("secret"), 2);
    if (!queryOffered) {
        QList<quint8> functions = rig.sim.supportedFunctions();
        functions.removeAll(PellexSimulator::QueryAccountSecurityLevelId);
        rig.sim.setSupportedFunctions(functions);
    }
    QVERIFY(rig.connectNow());
    QSignalSpy success(&rig.conn, &QZDeviceConnection::loginSuccess);
    QSignalSpy failure(&rig.conn, &QZDeviceConnection::loginFailed);
    QList<int> errors;
    // For an account login the reason is in the inner protocol error, 13 when the password is
    // refused.
    connect(&rig.conn, &QZDeviceConnection::errorChanged, this,
            [&]() { errors.append(int(rig.conn.getError().getInternalError().getCode())); });
    rig.conn.login(QStringLiteral("op"), password);
    QTRY_COMPARE(success.size() + failure.size(), 1);
    QCOMPARE(success.size(), accepted ? 1 : 0);
    // Sent in every row, even when the control does not offer it, unlike after a level login,
    // where it depends on the function list.
    QTRY_COMPARE(rig.opcodes.count(PellexSimulator::QueryAccountSecurityLevelId), 1);
    QTRY_COMPARE(rig.conn.getSecurityLevel(), level);
    if (!accepted)
        QCOMPARE(errors.value(0), 13);
}

void tst_QZPellexConnection::loginWithoutReply_data()
{
    QTest::addColumn<bool>("account");
    QTest::newRow("level") << false;
    QTest::newRow("account") << true;
}

// A login that times out must be reported as failed like a refused one, and once only. The link
// goes with it, as with any request that times out.
void tst_QZPellexConnection::loginWithoutReply()
{
    QFETCH(bool, account);
    Rig rig;
    rig.sim.setLevelPassword(3, QStringLiteral("pw3"));
    rig.sim.addAccount(QStringLiteral("op"), QStringLiteral("secret"), 2);
    QVERIFY(rig.connectNow());
    rig.sim.setWithholdOpcode(account ? PellexSimulator::AccountSecurityLoginId : PellexSimulator::SetSecurityLevelId,
                              true);
    QSignalSpy success(&rig.conn, &QZDeviceConnection::loginSuccess);
    QSignalSpy failure(&rig.conn, &QZDeviceConnection::loginFailed);
    if (account)
        rig.conn.login(QStringLiteral("op"), QStringLiteral("secret"));
    else
        rig.conn.login(quint8(3), QStringLiteral("pw3"));
    // The time-out reports the failed login and drops the link.
    QTRY_COMPARE(failure.size(), 1);
    QCOMPARE(success.size(), 0);
    QVERIFY(rig.conn.getState() != QZDeviceConnection::Connected);
    // Without a link there is no level, which -1 stands for; 0 is the level of a link nobody has
    // logged in to.
    QCOMPARE(rig.conn.getSecurityLevel(), -1);
    QCOMPARE(rig.messages.messages.value(0), QStringLiteral("127.0.0.1/Pellex: Connection lost."));
    rig.sim.setWithholdOpcode(account ? PellexSimulator::AccountSecurityLoginId : PellexSimulator::SetSecurityLevelId,
                              false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.conn.getState(), QZDeviceConnection::Connected, 5000);
    // The new link starts at level 0: the login is not repeated on reconnecting.
    QCOMPARE(rig.conn.getSecurityLevel(), 0);
    // Neither the lost link nor the new one may report the same login as failed again.
    QCOMPARE(failure.size(), 1);
}

// Both logins are made to fail, as failures are what gets reported in most detail. Every password
// used contains "Hidden-", so one search finds any of them, whole or wrong.
void tst_QZPellexConnection::passwordsNeverLogged()
{
    // Turns on all categories under this name, including debug output that is normally off, so the
    // check covers the most talkative setting.
    QLoggingCategory::setFilterRules(QStringLiteral("zarvel.*=true"));
    Rig rig;
    rig.sim.setLevelPassword(4, QStringLiteral("Hidden-Level-Pw"));
    rig.sim.addAccount(QStringLiteral("op"), QStringLiteral("Hidden-Account-Pw"), 2);
    QVERIFY(rig.connectNow());
    QSignalSpy done(&rig.conn, &QZDeviceConnection::loginFailed);
    // The password belongs to level 4, so at level 5 it is refused.
    rig.conn.login(quint8(5), QStringLiteral("Hidden-Level-Pw"));
    rig.conn.login(QStringLiteral("op"), QStringLiteral("Hidden-Account-Pw-wrong"));
    QTRY_COMPARE(done.size(), 2);
    // Filter rules hold for the whole process, so they are taken back before the tests that
    // follow.
    QLoggingCategory::setFilterRules(QString());
    for (const QString &line : std::as_const(g_messages))
        QVERIFY2(!line.contains(QStringLiteral("Hidden-")), qPrintable(line));
    QVERIFY(!rig.conn.getError().getFullTraceMessage().contains(QStringLiteral("Hidden-")));
}

// A change in the control's event list reaches the client in two steps: the event's state value is
// polled like a variable, and only when it changes is the list itself requested.
void tst_QZPellexConnection::eventListOnStateChange()
{
    Rig rig;
    rig.sim.addEventList(QStringLiteral("alarms"), 0x100, 0x101, 2);
    QList<QZSidEventConstData::EventConstData *> events{
        new QZSidEventConstData::EventConstData(1, QStringLiteral("one"), QString(), {}),
        new QZSidEventConstData::EventConstData(2, QStringLiteral("two"), QString(), {})};
    QExplicitlySharedDataPointer<QZSidEventConstData> record(new QZSidEventConstData(
            QStringLiteral("alarms"), QString(), QString(), 0x100, 0x101, 0, 0, 0, 0, {}, events, {}, {}, true));
    QZSidEvent *event = record->createObject();
    event->setParent(&rig.device);
    event->setDevice(&rig.device);
    connect(event, &QZSidEvent::activeChanged, &rig.conn, &QZPellexConnection::activeChanged);
    // The state value also changes when the event is locked, as it is without a link, and then
    // there is nothing to ask for. The test makes this relay itself, since the connection only
    // offers requestEventsUpdate().
    connect(event, &QZSidEvent::stateValueChanged, &rig.conn, [&rig](QZSidEvent *e) {
        if (!e->getReadSecurityLock())
            rig.conn.requestEventsUpdate(e);
    });
    event->setActive(true);
    QVERIFY(rig.connectNow());
    QSignalSpy listChanged(event, &QZSidEvent::activeEventListChanged);
    rig.sim.setActiveEvents(0x100, {PellexSimulator::ActiveEvent{2, QByteArray()}});
    QTRY_COMPARE(event->getActiveEventList().size(), 1);
    QCOMPARE(event->getActiveEventList().at(0)->getId(), 2u);
    // One change leads to one request for the list; connecting and polling ask for none.
    QCOMPARE(rig.opcodes.count(PellexSimulator::ReadArrayId), 1);
    QCOMPARE(int(event->getError().getCode()), 0);
}

void tst_QZPellexConnection::eventListCutShort_data()
{
    QTest::addColumn<QByteArray>("attributeBytes");
    QTest::addColumn<bool>("ok");
    // The attribute is an integer of four bytes, 00 00 00 2A being 42. The next rows end the reply
    // two and four bytes early.
    QTest::newRow("whole entry") << hex("00 00 00 2A") << true;
    QTest::newRow("cut inside the attribute") << hex("00 00") << false;
    QTest::newRow("attribute missing") << QByteArray() << false;
}

// An event list whose reply ends inside an entry fails as a short value
// reply does; it is never reported as read.
void tst_QZPellexConnection::eventListCutShort()
{
    QFETCH(QByteArray, attributeBytes);
    QFETCH(bool, ok);
    Rig rig;
    rig.sim.addEventList(QStringLiteral("alarms"), 0x100, 0x101, 1);
    QList<QZSidEventConstData::EventConstData *> events{
        new QZSidEventConstData::EventConstData(1, QStringLiteral("one"), QString(), {})};
    QList<QZSidEventConstData::AttributeConstData *> attributes{new QZSidEventConstData::AttributeConstData(
            QStringLiteral("count"), false, QString(), QStringLiteral("Integer"), 4)};
    QExplicitlySharedDataPointer<QZSidEventConstData> record(new QZSidEventConstData(
            QStringLiteral("alarms"), QString(), QString(), 0x100, 0x101, 0, 0, 0, 0, attributes, events, {}, {},
            true));
    QZSidEvent *event = record->createObject();
    event->setParent(&rig.device);
    event->setDevice(&rig.device);
    QVERIFY(rig.connectNow());
    // An earlier failure that a good list would clear.
    event->setError(QZSidError(QZSidError::ReadValueTimeout, QStringLiteral("earlier"), QString()));
    rig.sim.setActiveEvents(0x100, {PellexSimulator::ActiveEvent{1, attributeBytes}});
    QSignalSpy errors(event, &QZSidEvent::errorChanged);
    // Asked for directly. The event was never activated, so no polling takes part and the single
    // request counted below is this one.
    rig.conn.requestEventsUpdate(event);
    QTRY_COMPARE(rig.opcodes.count(PellexSimulator::ReadArrayId), 1);
    if (ok) {
        QTRY_COMPARE(int(event->getError().getCode()), 0);
        QCOMPARE(event->getActiveEventList().size(), 1);
        QCOMPARE(event->getActiveEventList().at(0)->getAttributesList()->value(0).toUInt(), 42u);
        QCOMPARE(int(rig.conn.getError().getCode()), 0);
    } else {
        // The short list replaces the earlier error by its own. Leaving the old one would hide
        // this failure, and clearing it would report the list as read.
        QTRY_COMPARE(int(event->getError().getCode()), int(QZSidError::ReadValueFailed));
        QCOMPARE(event->getError().getMessage(), QStringLiteral("Reply too short"));
        QCOMPARE(event->getActiveEventList().size(), 0);
        QCOMPARE(int(rig.conn.getError().getCode()), 1);
        QCOMPARE(int(rig.conn.getProtocolError().getCode()), int(QZPellexError::ResultNotKnown));
    }
    // A short reply still answered its own request, so the link stays up in both cases.
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Connected);
}

void tst_QZPellexConnection::download_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QByteArray>("stale");
    QTest::addColumn<bool>("received");
    // One request asks for the size and one follows for each chunk: 5000 bytes in chunks of 1000
    // take 1 + 5 = 6, 700 take 2, and 2500 take 1 + 3 = 4. The refused rows stop after the size,
    // at 1.
    QTest::addColumn<int>("readBytesRequests");
    QTest::newRow("5000 in chunks of 1000") << 5000 << 1000 << 1 << 0 << QByteArray() << true << 6;
    QTest::newRow("one chunk") << 700 << 1000 << 1 << 0 << QByteArray() << true << 2;
    // The old content is longer than what is served, so bytes left over at the end would make the
    // comparison fail.
    QTest::newRow("stale buffer emptied") << 2500 << 1000 << 1 << 0 << QByteArray(6000, 'x') << true << 4;
    QTest::newRow("data type 2") << 5000 << 1000 << 2 << 0 << QByteArray() << false << 1;
    // 5000 announced bytes exceed the limit of 4096, so not even the first chunk is requested.
    QTest::newRow("announced size too large") << 5000 << 1000 << 1 << 4096 << QByteArray() << false << 1;
    // A size of -1 makes the test remove the definition from the simulator.
    QTest::newRow("unknown value") << -1 << 1000 << 1 << 0 << QByteArray() << false << 1;
}

void tst_QZPellexConnection::download()
{
    QFETCH(int, size);
    QFETCH(int, chunk);
    QFETCH(int, dataType);
    QFETCH(int, maxSize);
    QFETCH(QByteArray, stale);
    QFETCH(bool, received);
    QFETCH(int, readBytesRequests);
    Rig rig;
    QByteArray served;
    // The bytes repeat every 256, and 1000 is no multiple of that, so a chunk lost, repeated or
    // out of place makes the result differ.
    for (int i = 0; i < qMax(size, 0); ++i)
        served.append(char(i * 7));
    if (size < 0)
        rig.sim.clearInterfaceDefinition();
    else
        rig.sim.setInterfaceDefinition(served);
    rig.sim.setSidChunkSize(chunk);
    rig.sim.setSidDataType(dataType);
    if (maxSize)
        rig.conn.setMaxInterfaceDefinitionSize(maxSize);
    // Differs from the simulator's identifier on purpose: a download must work before the client
    // knows which application the control runs.
    rig.conn.setApplicationIdentifier(QStringLiteral("SOMETHING-ELSE"));

    QByteArray buffer = stale;
    QSignalSpy ok(&rig.conn, &QZDeviceConnection::interfaceDefinitionReceived);
    QSignalSpy failed(&rig.conn, &QZDeviceConnection::interfaceDefinitionReceiveFailed);
    QSignalSpy states(&rig.conn, &QZDeviceConnection::stateChanged);
    // The link is opened for the download and closed before the result is reported, so Connected
    // can only be seen in passing.
    QList<int> seenStates;
    connect(&rig.conn, &QZDeviceConnection::stateChanged, this,
            [&]() { seenStates.append(int(rig.conn.getState())); });
    rig.conn.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE_WITH_TIMEOUT(ok.size() + failed.size(), 1, 10000);
    QCOMPARE(ok.size(), received ? 1 : 0);
    QCOMPARE(rig.conn.getState(), QZDeviceConnection::Disconnected);
    QVERIFY(seenStates.contains(int(QZDeviceConnection::Connected)));
    QCOMPARE(rig.opcodes.count(PellexSimulator::GetValueHandleId), 1);
    QCOMPARE(rig.opcodes.count(PellexSimulator::ReadBytesId), readBytesRequests);
    if (received)
        QCOMPARE(buffer, served);
    QVERIFY(!failed.wait(300)); // reported once, nothing follows
}

void tst_QZPellexConnection::downloadCopiedOnceToItsRequester_data()
{
    QTest::addColumn<bool>("requesterGone");
    QTest::newRow("requester stays") << false;
    QTest::newRow("requester destroyed during the download") << true;
}

// The connection collects the bytes itself: the requester's buffer is
// emptied at the start, filled once at the end, and never touched once its
// owner is gone.
void tst_QZPellexConnection::downloadCopiedOnceToItsRequester()
{
    QFETCH(bool, requesterGone);
    // Holds the buffer as a member, so destroying the owner frees the buffer with it.
    struct Owner : QObject {
        QByteArray buffer = QByteArrayLiteral("earlier bytes");
    };
    Rig rig;
    const QByteArray served = QByteArray(3000, 'x') + QByteArray(2000, 'y');
    rig.sim.setInterfaceDefinition(served);
    rig.sim.setSidChunkSize(1000);
    auto owner = std::make_unique<Owner>();
    QList<int> sizesSeen;
    connect(&rig.sim, &PellexSimulator::requestReceived, this, [&](quint8 opcode, const QByteArray &arguments) {
        // The arguments are handle, offset and length, four bytes each. A length of 0 is the
        // request for the size, which is left out here.
        if (opcode != PellexSimulator::ReadBytesId || arguments.right(4) == hex("00 00 00 00"))
            return;
        if (owner)
            sizesSeen.append(int(owner->buffer.size()));
        // Offset 07 D0 is 2000, the start of the third chunk after 0 and 1000, so the owner goes
        // while part of the data has already been collected.
        if (requesterGone && arguments.mid(4, 4) == hex("00 00 07 D0"))
            owner.reset(); // at the third chunk
    });
    QSignalSpy ok(&rig.conn, &QZDeviceConnection::interfaceDefinitionReceived);
    // Passing the owner is what lets the connection notice that the buffer is gone; the pointer to
    // the buffer alone could not tell.
    rig.conn.requestInterfaceDefinition(&owner->buffer, owner.get());
    QVERIFY(owner->buffer.isEmpty());
    QTRY_COMPARE(ok.size(), 1);
    // The size and five chunks: the download runs to its end and reports success even when nobody
    // is left to take the bytes.
    QCOMPARE(rig.opcodes.count(PellexSimulator::ReadBytesId), 6);
    QVERIFY(!sizesSeen.isEmpty());
    // The buffer was empty at every chunk, so a requester never sees part of a definition.
    for (int size : std::as_const(sizesSeen))
        QCOMPARE(size, 0);
    if (requesterGone)
        QVERIFY(!owner);
    else
        QCOMPARE(owner->buffer, served);
}

void tst_QZPellexConnection::downloadWithoutLink()
{
    TestPellexConnection conn;
    QByteArray buffer;
    QSignalSpy failed(&conn, &QZDeviceConnection::interfaceDefinitionReceiveFailed);
    // The failure is signalled inside this call, as there is no host to try, so the spy has to
    // exist before it.
    conn.requestInterfaceDefinition(&buffer);
    QCOMPARE(failed.size(), 1);
}

void tst_QZPellexConnection::downloadLinkLost()
{
    Rig rig;
    rig.sim.setInterfaceDefinition(QByteArray(5000, 'd'));
    rig.sim.setSidChunkSize(1000);
    // Identifiers, functions, handle, size and one chunk are answered; the
    // second chunk request drops the link.
    rig.sim.dropAfterRequests(6);
    QByteArray buffer;
    QSignalSpy ok(&rig.conn, &QZDeviceConnection::interfaceDefinitionReceived);
    QSignalSpy failed(&rig.conn, &QZDeviceConnection::interfaceDefinitionReceiveFailed);
    rig.conn.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(ok.size(), 0);
    // The size, the first chunk and the second chunk request that cost the link. The reconnects do
    // not take the download up again.
    QCOMPARE(rig.opcodes.count(PellexSimulator::ReadBytesId), 3);
    QCOMPARE(rig.messages.messages.value(0), QStringLiteral("127.0.0.1/Pellex: Connection lost."));
    QVERIFY(!failed.wait(500)); // reported once, also while reconnecting
    QCOMPARE(ok.size(), 0);
}

void tst_QZPellexConnection::ipOverride()
{
    Rig rig;
    // The domain .invalid is reserved and never resolves, so the link can only come about through
    // the override.
    QZPellexProxy::addProxyDefinition(QStringLiteral("pellex-connection.invalid"), QStringLiteral("127.0.0.1"));
    rig.conn.setHost(QStringLiteral("pellex-connection.invalid"), rig.sim.serverPort());
    QVERIFY(rig.connectNow());
    // The connection reports the address it really uses, not the name it was given.
    QCOMPARE(rig.conn.getIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(rig.conn.getReadableName(), QStringLiteral("127.0.0.1/Pellex"));
}

// Exchanges the simulator cannot produce, scripted byte by byte.
static QByteArray scriptedControl(const QByteArray &request)
{
    // The first byte of a request is its opcode and the first byte of a reply its result, 0 for
    // success. Functions 23 and 28 are not in the list offered, so this control does not serve
    // polling.
    switch (quint8(request.at(0))) {
    case PellexSimulator::GetControlIdentifierId: return hex("00 43 31 00");         // "C1"
    case PellexSimulator::GetApplicationIdentifierId: return hex("00 41 31 00");         // "A1"
    case PellexSimulator::QuerySupportedFunctionsId: return hex("00 20 25 2B");         // handle lookup, write, read bytes
    case PellexSimulator::WriteValueId: return QByteArray("");             // an empty reply
    case PellexSimulator::GetValueHandleId: return hex("00 00 00 00 09");      // handle 9
    case PellexSimulator::ReadBytesId:
        // The last four bytes of the request are the length, and 0 asks for the size instead of
        // data: 00 00 00 64 is 100.
        if (request.right(4) == hex("00 00 00 00"))
            return hex("00 00 00 00 64 00 00 00 01"); // 100 bytes, data type 1
        return hex("00");                          // a chunk with no bytes
    }
    // Result 255, which the client reports as an unsupported function.
    return hex("FF");
}

// A reply frame with nothing in it has no result byte, so it cannot count as success. The write
// fails with code 7 and the value goes back to 0, but the frame did answer the request, so the
// link is kept.
void tst_QZPellexConnection::emptyReplyRollsBackWrite()
{
    FakeControl control;
    control.setHandler(scriptedControl);
    TestPellexConnection conn;
    conn.setApplicationIdentifier(QStringLiteral("A1"));
    conn.setHost(QStringLiteral("127.0.0.1"), control.port());
    QZDevice device;
    device.setConnection(&conn);
    QVERIFY(conn.open());
    QTRY_COMPARE(conn.getState(), QZDeviceConnection::Connected);
    QCOMPARE(control.handshake.toHex(' '), hex("00 80 00 80").toHex(' '));
    auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("w"), 3, 2));
    v->setParent(&device);
    v->setDevice(&device);
    // The variable is bound but not activated, so no poll comes after the write to take its place
    // as the last request.
    connect(v, &QZSidVariable::valueStored, &conn, &QZPellexConnection::valueChanged);
    v->setValue(12);
    QVERIFY(v->getWriteInProgress());
    QTRY_VERIFY(!v->getWriteInProgress());
    QCOMPARE(v->getValue(), 0);
    QCOMPARE(int(v->getError().getCode()), 7);
    QCOMPARE(int(conn.getError().getCode()), 1);
    QCOMPARE(int(conn.getProtocolError().getCode()), 16);
    // The request starts with opcode 25 and handle 3 in four bytes, and ends with the value 12 in
    // two bytes, the size the variable was made with.
    QCOMPARE(control.requests.last().toHex(' '), hex("25 00 00 00 03 03 00 0C").toHex(' '));
    QCOMPARE(conn.getState(), QZDeviceConnection::Connected);
}

void tst_QZPellexConnection::chunkWithoutBytesFailsDownload_data()
{
    QTest::addColumn<QByteArray>("sizeReply");
    QTest::addColumn<QByteArray>("firstChunk");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("lastRead");
    // While the buffer is empty, a chunk without bytes ends the download as a
    // wrong data type does; later it would be asked for again forever.
    QTest::newRow("first chunk empty") << hex("00 00 00 00 64 00 00 00 01") << hex("00")
                                       << QByteArray("Unable to receive Interface definition: not supported data type.")
                                       << hex("2B 00 00 00 09 00 00 00 00 FF FF FF FF");
    // Even with size 0 announced the client asks for a first chunk, so this ends as the row above
    // does.
    QTest::newRow("size 0 announced") << hex("00 00 00 00 00 00 00 00 01") << hex("00")
                                      << QByteArray("Unable to receive Interface definition: not supported data type.")
                                      << hex("2B 00 00 00 09 00 00 00 00 FF FF FF FF");
    // The first chunk brings 40 bytes after its result byte, so the next request starts at offset
    // 28 hexadecimal. It gets no bytes, and the message differs because the buffer is no longer
    // empty.
    QTest::newRow("later chunk empty") << hex("00 00 00 00 64 00 00 00 01") << (hex("00") + QByteArray(40, 'x'))
                                       << QByteArray("Unable to receive Interface definition: no data received.")
                                       << hex("2B 00 00 00 09 00 00 00 28 FF FF FF FF");
}

void tst_QZPellexConnection::chunkWithoutBytesFailsDownload()
{
    QFETCH(QByteArray, sizeReply);
    QFETCH(QByteArray, firstChunk);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, lastRead);
    FakeControl control;
    control.setHandler([&](const QByteArray &request) {
        if (quint8(request.at(0)) != PellexSimulator::ReadBytesId)
            return scriptedControl(request);
        if (request.right(4) == hex("00 00 00 00"))
            return sizeReply;
        // The request still has its opcode in front, so the offset is at bytes 5 to 8, behind the
        // opcode and the four-byte handle.
        if (request.mid(5, 4) == hex("00 00 00 00"))
            return firstChunk;
        return hex("00"); // no bytes
    });
    TestPellexConnection conn;
    conn.setHost(QStringLiteral("127.0.0.1"), control.port());
    QByteArray buffer;
    QSignalSpy failed(&conn, &QZDeviceConnection::interfaceDefinitionReceiveFailed);
    // Must be announced before the download starts. QTest also fails the test if this exact
    // critical message does not come.
    QTest::ignoreMessage(QtCriticalMsg, message.constData());
    conn.requestInterfaceDefinition(&buffer);
    QVERIFY(failed.wait());
    QList<QByteArray> reads;
    for (const QByteArray &request : std::as_const(control.requests)) {
        if (quint8(request.at(0)) == PellexSimulator::ReadBytesId)
            reads.append(request);
    }
    // Size and first chunk make two reads. A third follows only if the first chunk held data, that
    // is, more than its result byte.
    QCOMPARE(reads.size(), firstChunk.size() > 1 ? 3 : 2);
    QCOMPARE(reads.at(0).toHex(' '), hex("2B 00 00 00 09 00 00 00 00 00 00 00 00").toHex(' '));
    // Chunks are asked for with the length FF FF FF FF, which leaves it to the control how much to
    // send; the client goes on from what it got.
    QCOMPARE(reads.at(1).toHex(' '), hex("2B 00 00 00 09 00 00 00 00 FF FF FF FF").toHex(' '));
    QCOMPARE(reads.last().toHex(' '), lastRead.toHex(' '));
    QVERIFY(!failed.wait(300));
    QCOMPARE(failed.size(), 1);
}

// Creates a QCoreApplication without a GUI; the links and timers of these tests need its event
// loop.
QTEST_GUILESS_MAIN(tst_QZPellexConnection)
#include "tst_qzpellexconnection.moc"
