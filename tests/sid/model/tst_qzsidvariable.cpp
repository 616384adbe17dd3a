// The variable base: records, activity, security locks that follow the bound
// connection, writes under way and errors, with their signal orders.

#include "modelfixtures.h"
#include "signalrecorder.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QSignalSpy>
#include <QTest>

using namespace Fixtures;

namespace {

// Records every generic signal of a variable.
void watchAll(SignalRecorder &recorder, QZSidVariable *variable)
{
    // The chained watch calls give each signal the name that the tests later compare as a list, in
    // the order the signals arrive. valueReceivedChanged is not watched here, so the exact lists
    // in most tests do not contain it; valueReceived() adds that watch itself.
    recorder.watch(variable, &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable, &QZSidVariable::valueUpdated, QStringLiteral("valueUpdated"))
        .watch(variable, &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable, &QZSidVariable::activeChanged, QStringLiteral("activeChanged"))
        .watch(variable, &QZSidVariable::readSecurityLockChanged, QStringLiteral("readSecurityLockChanged"))
        .watch(variable, &QZSidVariable::writeSecurityLockChanged, QStringLiteral("writeSecurityLockChanged"))
        .watch(variable, &QZSidVariable::writeInProgressChanged, QStringLiteral("writeInProgressChanged"))
        .watch(variable, &QZSidVariable::errorChanged, QStringLiteral("errorChanged"));
}

// An integer variable bound to a device whose connection is up.
struct ConnectedInteger
{
    ConnectedInteger()
    {
        // The link is up before the variable is bound, so binding finds a connected connection and
        // the variable starts unlocked. Binding first would lock it and then unlock it when the
        // state changed.
        connection.simulateState(QZDeviceConnection::Connected);
        device.setConnection(&connection);
        variable->setDevice(&device);
    }
    // Members are destroyed in reverse order, so the variable goes first, then the device it is
    // bound to, then the connection that device uses. Keep this order when adding members.
    TestConnection connection;
    TestDevice device;
    const std::unique_ptr<QZSidInteger> variable = make<QZSidInteger>(integerRecord());
};

// A variable of a kind by number: 0 integer, 1 unsigned integer, 2 boolean,
// 3 float, 4 string, 5 16-bit vector, 6 time.
std::unique_ptr<QZSidVariable> makeKind(int kind, QZSidFloat::Precision precision = QZSidFloat::DoublePrecision)
{
    // The numbers are the "kind" column of valueProperty_data() and valueReceived_data(), so
    // renumbering a case means changing those rows too. Numbers above 5 also end up as a time
    // variable. The precision matters for kind 3 alone.
    switch (kind) {
    case 0:
        return make<QZSidInteger>(integerRecord());
    case 1:
        return make<QZSidUInteger>(uintegerRecord());
    case 2:
        return make<QZSidBool>(boolRecord());
    case 3:
        return make<QZSidFloat>(floatRecord(precision));
    case 4:
        return make<QZSidString>(stringRecord());
    case 5:
        return make<QZSidBitVector>(bitVectorRecord(16));
    default:
        return make<QZSidZgTime>(timeRecord());
    }
}

} // namespace

// Qt Test runs each private slot as a test in the order declared, and a slot with a twin named
// _data once per row of that twin. The class has no members and no init or cleanup slots, so each
// test builds its own connection, device and variable and none depends on another having run.
class tst_QZSidVariable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLevels_data();
    void recordLevels();
    void recordByteSize();
    void nameOnlyObject();
    void accessTypeTexts_data();
    void accessTypeTexts();
    void activation_data();
    void activation();
    void writesUnderWay();
    void lowerAtZeroDoesNothing();
    void clearError_data();
    void clearError();
    void lockedWrite();
    void bindToDisconnectedConnection();
    void linkUpSequence();
    void linkLostSequence();
    void levelRaiseKeepsError();
    void localWriteSequence();
    void rebindClearsError();
    void connectionReplaced();
    void deviceDestroyed();
    void destructionLeavesPolling();
    void relayingDevice_data();
    void relayingDevice();
    void relayFollowsConnection();
    void manyBoundVariables();
    void typedSignalOrder();
    void valueProperty_data();
    void valueProperty();
    void valueReceived_data();
    void valueReceived();
    void valueReceivedForgotten();
};

// The record keeps its write level at or above its read level: read 3 with write 1 is stored as
// write 3, while read 1 with write 3 stays as given.
void tst_QZSidVariable::recordLevels_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("storedWrite");
    QTest::newRow("read above write") << 3 << 1 << 3;
    QTest::newRow("write above read") << 1 << 3 << 3;
    QTest::newRow("equal") << 2 << 2 << 2;
}

void tst_QZSidVariable::recordLevels()
{
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, storedWrite);
    const QZSidVariableConstData record(QStringLiteral("a"), QString(), QString(), 1, read, write,
                                        QZSidVariable::ReadOnly, true);
    QCOMPARE(record.m_readSecurityLevel, read);
    QCOMPARE(record.m_writeSecurityLevel, storedWrite);
}

// The expected sizes depend on the lengths of the strings in each record, so changing a name,
// description or unit here or in the fixtures changes the numbers.
void tst_QZSidVariable::recordByteSize()
{
    const QZSidVariableConstData record(QStringLiteral("ab"), QString(), QStringLiteral("xyz"), 1, 0, 0,
                                        QZSidVariable::ReadOnly, true);
    QCOMPARE(record.byteSize(), 56);
    // The base record belongs to no particular kind of value, so it has no object to create and
    // returns null.
    QCOMPARE(record.createObject(), nullptr);
    QCOMPARE(integerRecord()->byteSize(), 64);
    QCOMPARE(uintegerRecord()->byteSize(), 64);
    QCOMPARE(boolRecord()->byteSize(), 64);
    QCOMPARE(floatRecord()->byteSize(), 80);
    QCOMPARE(stringRecord()->byteSize(), 52);
    QCOMPARE(timeRecord()->byteSize(), 44);
    // 52 + 2 visibility bytes + 4 x 2 names + (2 x 3 + 2) + (2 x 1 + 2)
    QCOMPARE(bitVectorRecord(12, QByteArray(2, '\xff'), {QStringLiteral("abc"), QStringLiteral("d")})->byteSize(),
             52 + 2 + 8 + 8 + 4);
}

// A variable made from a name alone has no record behind it: it is not valid, its handle and
// levels read 0, and asking for activity has no visible effect.
void tst_QZSidVariable::nameOnlyObject()
{
    QZSidInteger variable(QStringLiteral("missing.item"));
    SignalRecorder recorder;
    watchAll(recorder, &variable);
    QVERIFY(!variable.getValid());
    // The request is remembered although it does not take effect: getActive() stays false because
    // the variable is not valid, yet the text below ends with "active: 1". That text shows the
    // request, not the resulting state.
    variable.setActive(true);
    QVERIFY(!variable.getActive());
    QCOMPARE(recorder.names(), QStringList());
    QCOMPARE(variable.toString(),
             QStringLiteral("QZSidVariable (name: missing.item ; description:  ; unit:  ; handle: 0 ; "
                            "readSecurityLevel: 0 ; writeSecurityLevel: 0 ; accessType: 0 ; valid: 0 ; active: 1)"));
    // The default minimum is one above the lowest 32-bit integer, which makes the range symmetric
    // around zero.
    QCOMPARE(variable.getMinValue(), -2147483647);
}

void tst_QZSidVariable::accessTypeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("ReadOnly") << 0 << "ReadOnly";
    QTest::newRow("ReadWrite") << 1 << "ReadWrite";
    QTest::newRow("DeviceOnlyWrite") << 2 << "DeviceOnlyWrite";
    QTest::newRow("HiddenWrite") << 3 << "HiddenWrite";
    QTest::newRow("HiddenRead") << 4 << "HiddenRead";
    QTest::newRow("Unknown") << 5 << "Unknown";
}

// Each text must convert to its number and back. Row 5 covers Unknown itself, so the fallback
// value also survives the round trip.
void tst_QZSidVariable::accessTypeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(QZSidVariable::accessTypeToString(QZSidVariable::AccessType(type)), text);
    QCOMPARE(int(QZSidVariable::stringToAccessType(text)), type);
    // 7 lies outside the named values 0 to 5, and such a number falls back to the text "Unknown"
    // instead of an empty one.
    QCOMPARE(QZSidVariable::accessTypeToString(QZSidVariable::AccessType(7)), QStringLiteral("Unknown"));
    // Matching is case-sensitive: "readonly" is not taken for "ReadOnly" but gives Unknown.
    QCOMPARE(QZSidVariable::stringToAccessType(text.toLower()), QZSidVariable::Unknown);
}

// Activity is announced when it really takes effect, which needs a valid record and no read lock.
// The last row is valid but asks for level 1, which the connection does not have, so it stays
// silent like the invalid one.
void tst_QZSidVariable::activation_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("readLevel");
    QTest::addColumn<bool>("announced");
    QTest::newRow("valid, unlocked") << true << 0 << true;
    QTest::newRow("not valid") << false << 0 << false;
    QTest::newRow("read-locked") << true << 1 << false;
}

void tst_QZSidVariable::activation()
{
    QFETCH(bool, valid);
    QFETCH(int, readLevel);
    QFETCH(bool, announced);

    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setConnection(&connection);
    // The read level is passed for the write level as well, so the rule that the write level is
    // never below the read level has nothing to adjust.
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
        QStringLiteral("x"), QString(), QString(), 1, readLevel, readLevel, QZSidVariable::ReadOnly, valid, 0, 0, 10,
        4, true, true, true, 0, false, false));
    const auto variable = make<QZSidInteger>(record);
    variable->setDevice(&device);

    QSignalSpy spy(variable.get(), &QZSidVariable::activeChanged);
    variable->setActive(true);
    QCOMPARE(variable->getActive(), announced);
    QCOMPARE(spy.size(), announced ? 1 : 0);
    // Asking again for a state already requested emits nothing, so the count stays at 1.
    variable->setActive(true);
    QCOMPARE(spy.size(), announced ? 1 : 0);
    // Switching off is announced only if switching on was. The two locked or invalid rows were
    // never effectively active, so their count remains 0.
    variable->setActive(false);
    QCOMPARE(spy.size(), announced ? 2 : 0);
    // The first argument of the signal is the variable itself, which lets one receiver serve many
    // variables.
    if (announced)
        QCOMPARE(spy.at(0).at(0).value<QZSidVariable *>(), variable.get());
}

// Writes under way are counted, not flagged. The count goes 1, 2, 1, 0 here, and
// writeInProgressChanged comes only on leaving and on reaching zero, which makes two signals for
// four calls.
void tst_QZSidVariable::writesUnderWay()
{
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setValue(5);
    SignalRecorder recorder;
    watchAll(recorder, variable.get());

    variable->setWriteInProgress(true, true);
    variable->setWriteInProgress(true, false);
    QVERIFY(variable->getWriteInProgress());
    // One write has failed but another is still running, so the count drops from 2 to 1 and the
    // value stays 5. A rollback waits until the last write has ended.
    variable->setWriteInProgress(false, false);
    QVERIFY(variable->getWriteInProgress());
    QCOMPARE(variable->getValue(), 5);
    variable->setWriteInProgress(false, true);
    QVERIFY(!variable->getWriteInProgress());
    QCOMPARE(recorder.names(), list({"writeInProgressChanged", "writeInProgressChanged"}));

    // 5 is confirmed now: a refused write of 7 goes back to 5.
    variable->setValue(7);
    variable->setWriteInProgress(true, true);
    recorder.clear();
    // The last write ends in failure, so the value returns from 7 to the confirmed 5. valueChanged
    // comes first, which means that a receiver of writeInProgressChanged already reads the
    // restored value.
    variable->setWriteInProgress(false, false);
    QCOMPARE(variable->getValue(), 5);
    QCOMPARE(recorder.names(), list({"valueChanged", "writeInProgressChanged"}));
}

// With no write counted, an end of a write is ignored whether it reports failure or success. The
// count does not go below zero, and the unconfirmed 3 is not rolled back.
void tst_QZSidVariable::lowerAtZeroDoesNothing()
{
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setValue(3);
    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    variable->setWriteInProgress(false, false);
    variable->setWriteInProgress(false, true);
    QCOMPARE(recorder.names(), QStringList());
    QCOMPARE(variable->getValue(), 3);
}

// Clearing by code removes an error only when the codes match, so clearing 9 leaves error 7 in
// place. Code 0 matches any error, but with no error set it emits nothing.
void tst_QZSidVariable::clearError_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("cleared");
    QTest::addColumn<bool>("clears");
    QTest::newRow("other code") << 7 << 9 << false;
    QTest::newRow("same code") << 7 << 7 << true;
    QTest::newRow("any code") << 7 << 0 << true;
    QTest::newRow("no error") << 0 << 0 << false;
}

void tst_QZSidVariable::clearError()
{
    QFETCH(int, current);
    QFETCH(int, cleared);
    QFETCH(bool, clears);
    QZSidInteger variable;
    // The error is set before the spy exists, so the spy counts just the signal of the clearing.
    // For the row without an error, the setter is skipped to leave the variable untouched.
    if (current)
        variable.setError(QZSidError(QZSidError::ErrorCode(current), QString()));
    QSignalSpy spy(&variable, &QZSidVariable::errorChanged);
    variable.clearError(QZSidError::ErrorCode(cleared));
    QCOMPARE(spy.size(), clears ? 1 : 0);
    QCOMPARE(int(variable.getError().getCode()), clears ? 0 : current);
}

void tst_QZSidVariable::lockedWrite()
{
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setConnection(&connection);
    // The last two arguments are read level 0 and write level 2, so the connection's level does
    // not reach what a write needs.
    const auto variable = make<QZSidInteger>(integerRecord(4, true, -2147483647, 2147483647, 0, 0, 2));
    variable->setDevice(&device);
    QVERIFY(variable->getWriteSecurityLock());

    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    variable->setValue(0); // the current value: nothing at all
    QCOMPARE(recorder.names(), QStringList());
    // The refused write sets the error first and then emits valueChanged although the value is
    // still 0. A view that already shows 4 is thereby told to read the value again. No valueStored
    // appears, so a client listening for it has nothing to send.
    variable->setValue(4);
    QCOMPARE(recorder.names(), list({"errorChanged", "valueChanged"}));
    QCOMPARE(variable->getValue(), 0);
    QCOMPARE(variable->getError().getCode(), QZSidError::WriteSecurityLockout);
    QCOMPARE(variable->getError().getMessage(), QStringLiteral("Write security lockout"));
    QVERIFY(variable->getError().getSource().isEmpty());
}

// An unbound variable has no locks, so it can be active. Binding it to a device whose connection
// is down sets both locks and takes the effective activity away.
void tst_QZSidVariable::bindToDisconnectedConnection()
{
    TestConnection connection;
    TestDevice device;
    device.setConnection(&connection);
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setActive(true);
    QVERIFY(variable->getActive());

    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    // The activity is announced before the two locks, and the write lock before the read lock.
    // linkUpSequence() expects the same order when the locks open.
    variable->setDevice(&device);
    QVERIFY(variable->getReadSecurityLock());
    QVERIFY(variable->getWriteSecurityLock());
    QVERIFY(!variable->getActive());
    QCOMPARE(recorder.names(), list({"activeChanged", "writeSecurityLockChanged", "readSecurityLockChanged"}));
}

// The variable was asked to be active while locked, so the request is waiting. When the link comes
// up, the variable becomes active without another setActive() call.
void tst_QZSidVariable::linkUpSequence()
{
    TestConnection connection;
    TestDevice device;
    device.setConnection(&connection);
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setDevice(&device);
    variable->setActive(true);
    variable->setError(QZSidError(QZSidError::ReadValueTimeout, QString()));

    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    // Pending is not yet a usable link: the locks stay closed, the error stays set, and nothing is
    // emitted.
    connection.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(recorder.names(), QStringList());
    // The old read timeout is cleared before anything else, so receivers of activeChanged already
    // see a variable without an error.
    connection.simulateState(QZDeviceConnection::Connected);
    QCOMPARE(recorder.names(),
             list({"errorChanged", "activeChanged", "writeSecurityLockChanged", "readSecurityLockChanged"}));
    QVERIFY(variable->getActive());
    QCOMPARE(variable->getError().getCode(), QZSidError::NoError);
}

void tst_QZSidVariable::linkLostSequence()
{
    ConnectedInteger bound;
    TestConnection &connection = bound.connection;
    QZSidInteger *variable = bound.variable.get();
    variable->setActive(true);
    variable->setValue(9);
    // Two writes are counted so that the loss of the link must drop the whole count. Taking off
    // just one would leave the variable showing a write under way.
    variable->setWriteInProgress(true, true);
    variable->setWriteInProgress(true, true);

    SignalRecorder recorder;
    watchAll(recorder, variable);
    // Both writes are dropped with a single writeInProgressChanged. Closing the read lock resets
    // the value from 9 to 0, which is why valueChanged stands between the two lock signals. No
    // valueStored is emitted, so the reset is not taken for a write.
    connection.simulateState(QZDeviceConnection::Disconnected);
    QCOMPARE(recorder.names(), list({"writeInProgressChanged", "activeChanged", "writeSecurityLockChanged",
                                     "valueChanged", "readSecurityLockChanged"}));
    QVERIFY(!variable->getWriteInProgress());
    QCOMPARE(variable->getValue(), 0);

    // The forgotten writes are neither confirmed nor rolled back.
    recorder.clear();
    // This is a late answer to a write already dropped. The count is zero, so it is ignored as in
    // lowerAtZeroDoesNothing().
    variable->setWriteInProgress(false, false);
    QCOMPARE(recorder.names(), QStringList());
}

// Both levels are 2, so the variable is locked on a connected link until the connection reaches
// level 2. Unlike a link coming up, a change of level leaves an existing error alone.
void tst_QZSidVariable::levelRaiseKeepsError()
{
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setConnection(&connection);
    const auto variable = make<QZSidInteger>(integerRecord(4, true, -2147483647, 2147483647, 0, 2, 2));
    variable->setDevice(&device);
    QVERIFY(variable->getReadSecurityLock());
    variable->setError(QZSidError(QZSidError::ReadValueFailed, QString()));

    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    // Level 2 is exactly the level needed, so reaching it is enough to open both locks.
    // activeChanged is missing from the list because the variable was never asked to be active.
    connection.simulateSecurityLevel(2);
    QCOMPARE(recorder.names(), list({"writeSecurityLockChanged", "readSecurityLockChanged"}));
    QVERIFY(!variable->getReadSecurityLock());
    QCOMPARE(variable->getError().getCode(), QZSidError::ReadValueFailed);
}

void tst_QZSidVariable::localWriteSequence()
{
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setConnection(&connection);
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setDevice(&device);
    SignalRecorder recorder;
    // The recorder is connected before the client's lambda. Qt calls receivers in the order they
    // were connected, so valueStored is noted before the writeInProgressChanged that the lambda
    // causes from inside it.
    watchAll(recorder, variable.get());
    // What a connected protocol client does on valueStored.
    connect(variable.get(), &QZSidVariable::valueStored, this,
            [](QZSidVariable *v) { v->setWriteInProgress(true, true); });
    // The store is announced before the change. The client therefore marks the write as under way
    // before receivers of valueChanged hear of 12, and they can already see that it is
    // unconfirmed.
    variable->setValue(12);
    QCOMPARE(recorder.names(), list({"valueStored", "writeInProgressChanged", "valueChanged"}));

    // A poll answer during the write changes nothing but is announced.
    recorder.clear();
    ReadStream in(QByteArray::fromHex("00000003"));
    // The control still answers with 3 while 12 is being written. Taking that over would make the
    // value jump back, so it stays 12 and valueUpdated reports merely that an answer came.
    QVERIFY(variable->setValueFromDataStream(in.stream));
    QCOMPARE(variable->getValue(), 12);
    QCOMPARE(recorder.names(), list({"valueUpdated"}));

    recorder.clear();
    // The confirmed value is the one already shown, so ending the write needs no valueChanged.
    variable->setWriteInProgress(false, true);
    QCOMPARE(recorder.names(), list({"writeInProgressChanged"}));
}

// An error belongs to the device it arose on. Binding to the same device again changes nothing and
// keeps the error; another device clears it. Neither device has a connection, so the change of
// device alone does this.
void tst_QZSidVariable::rebindClearsError()
{
    TestDevice first;
    TestDevice second;
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setDevice(&first);
    variable->setError(QZSidError(QZSidError::WriteValueFailed, QString()));
    QSignalSpy spy(variable.get(), &QZSidVariable::errorChanged);
    variable->setDevice(&first);
    QCOMPARE(spy.size(), 0);
    variable->setDevice(&second);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(variable->getError().getCode(), QZSidError::NoError);
    QCOMPARE(variable->getDevice(), &second);
    variable->setDevice(nullptr);
    QCOMPARE(variable->getDevice(), nullptr);
}

// The variable is bound to the device, not to a connection, and must move over when the device is
// given a new one without being bound again.
void tst_QZSidVariable::connectionReplaced()
{
    TestConnection oldConnection;
    oldConnection.simulateState(QZDeviceConnection::Connected);
    TestConnection newConnection;
    TestDevice device;
    device.setConnection(&oldConnection);
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setDevice(&device);
    QVERIFY(!variable->getReadSecurityLock());

    // The new connection is still down, so the variable locks at once instead of waiting for the
    // next state change.
    device.setConnection(&newConnection);
    QVERIFY(variable->getReadSecurityLock());
    // The old connection is no longer followed, the new one is.
    oldConnection.simulateState(QZDeviceConnection::Disconnected);
    oldConnection.simulateState(QZDeviceConnection::Connected);
    QVERIFY(variable->getReadSecurityLock());
    // The lock opens on the new connection's own signal. The old connection came up just before,
    // and that left the lock closed.
    newConnection.simulateState(QZDeviceConnection::Connected);
    QVERIFY(!variable->getReadSecurityLock());
    // Without a connection the locks keep their last values.
    device.setConnection(nullptr);
    QVERIFY(!variable->getReadSecurityLock());
}

void tst_QZSidVariable::deviceDestroyed()
{
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    const auto variable = make<QZSidInteger>(integerRecord());
    {
        // The inner scope destroys the device while the variable and the connection live on.
        TestDevice device;
        device.setConnection(&connection);
        variable->setDevice(&device);
    }
    QCOMPARE(variable->getDevice(), nullptr);
    // Losing the device clears the pointer but does not touch the locks. They are evaluated again
    // on the next change of the connection.
    QVERIFY(!variable->getReadSecurityLock());
    // Level 3 would be more than enough for this record, so the locks close because the device is
    // gone, not because of the level. This is also the last change the variable follows.
    connection.simulateSecurityLevel(3);
    QVERIFY(variable->getReadSecurityLock());
    QVERIFY(variable->getWriteSecurityLock());
    // Disconnected by then: further changes are not followed.
    QSignalSpy spy(variable.get(), &QZSidVariable::readSecurityLockChanged);
    connection.simulateSecurityLevel(0);
    QCOMPARE(spy.size(), 0);
}

// The three activity calls are switching on, leaving polling when the link is lost, and returning
// when it is back. A variable that is not valid relays nothing, not even its write.
void tst_QZSidVariable::relayingDevice_data()
{
    QTest::addColumn<bool>("relays");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("activityCalls");
    QTest::addColumn<int>("writeCalls");
    QTest::newRow("relaying device") << true << true << 3 << 1;
    QTest::newRow("relaying device, name-only variable") << true << false << 0 << 0;
    QTest::newRow("device that does not relay") << false << true << 0 << 0;
}

void tst_QZSidVariable::relayingDevice()
{
    QFETCH(bool, relays);
    QFETCH(bool, valid);
    QFETCH(int, activityCalls);
    QFETCH(int, writeCalls);

    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setRelaysVariables(relays);
    QCOMPARE(device.getRelaysVariables(), relays);
    device.setConnection(&connection);
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
        QStringLiteral("x"), QString(), QString(), 1, 0, 0, QZSidVariable::ReadWrite, valid, 0, 0, 10, 4, true, true,
        true, 0, false, false));
    auto variable = make<QZSidInteger>(record);
    variable->setDevice(&device);

    // The signals are emitted as ever; the connection hears of the write
    // after the generic stored signal's receivers and before the typed one's.
    QSignalSpy active(variable.get(), &QZSidVariable::activeChanged);
    QSignalSpy stored(variable.get(), &QZSidVariable::valueStored);
    // Starting at -1 tells a receiver that never ran from one that ran and counted 0 calls.
    int writesSeenByGeneric = -1;
    int writesSeenByTyped = -1;
    connect(variable.get(), &QZSidVariable::valueStored, this,
            [&] { writesSeenByGeneric = connection.callCount(TestConnection::CallType::ValueChanged); });
    connect(variable.get(), &QZSidInteger::intValueStored, this,
            [&] { writesSeenByTyped = connection.callCount(TestConnection::CallType::ValueChanged); });

    variable->setActive(true);
    variable->setValue(7);
    connection.simulateState(QZDeviceConnection::Disconnected); // leaves polling by the lock
    connection.simulateState(QZDeviceConnection::Connected);    // and comes back
    QCOMPARE(active.count(), valid ? 3 : 0);
    // valueStored is emitted once in each row, also where nothing is relayed. The reset caused by
    // the lost link does not count as a store.
    QCOMPARE(stored.count(), 1);
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), activityCalls);
    QCOMPARE(connection.callCount(TestConnection::CallType::ValueChanged), writeCalls);
    for (const TestConnection::Call &call : connection.calls())
        QCOMPARE(call.variable, variable.get());
    // In the relaying row the order is generic receivers, connection, typed receivers: the generic
    // one sees 0 calls and the typed one already sees 1.
    QCOMPARE(writesSeenByGeneric, 0);
    QCOMPARE(writesSeenByTyped, writeCalls);

    // Leaving polling on destruction reaches the connection too.
    connection.clearCalls();
    // The address is kept for the comparison after the reset and must not be dereferenced then.
    QZSidVariable *raw = variable.get();
    variable.reset();
    // The variable was active again after the reconnect, so its end brings one more ActiveChanged.
    // Where activity was never relayed, none comes.
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), activityCalls ? 1 : 0);
    if (activityCalls)
        QCOMPARE(connection.lastCall(TestConnection::CallType::ActiveChanged).variable, raw);
}

// Both connections are up, so changing between them does not close the locks, and the first one
// keeps its single activity call.
void tst_QZSidVariable::relayFollowsConnection()
{
    // The relay goes to the device's connection of the moment, and nowhere
    // once the variable is unbound.
    TestConnection first;
    first.simulateState(QZDeviceConnection::Connected);
    TestConnection second;
    second.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setRelaysVariables(true);
    device.setConnection(&first);
    const auto variable = make<QZSidInteger>(integerRecord());
    variable->setDevice(&device);
    variable->setActive(true);
    device.setConnection(&second);
    variable->setValue(3);
    variable->setDevice(nullptr);
    // The variable has no device any more. The write of 4 is local and reaches neither connection,
    // so the second one stays at the one call for 3.
    variable->setValue(4);
    QCOMPARE(first.callCount(TestConnection::CallType::ActiveChanged), 1);
    QCOMPARE(first.callCount(TestConnection::CallType::ValueChanged), 0);
    QCOMPARE(second.callCount(TestConnection::CallType::ValueChanged), 1);
}

void tst_QZSidVariable::manyBoundVariables()
{
    // Variables that bind, leave and go away in any order while the device
    // and its connection change keep following exactly what they are bound
    // to.
    TestConnection connection;
    TestDevice device;
    device.setRelaysVariables(true);
    device.setConnection(&connection);
    std::vector<std::unique_ptr<QZSidInteger>> variables;
    // The link is still down, so all 50 variables are locked and their activity is only requested.
    // No ActiveChanged reaches the connection yet.
    for (int i = 0; i < 50; ++i) {
        variables.push_back(make<QZSidInteger>(integerRecord()));
        variables.back()->setDevice(&device);
        variables.back()->setActive(true);
    }
    // Indexes 0, 3, up to 48 are destroyed, which is 17 variables. The next loop unbinds another
    // 17, from 1 to 49, and leaves 16 bound, from 2 to 47.
    for (int i = 0; i < 50; i += 3)
        variables[size_t(i)].reset();
    for (int i = 1; i < 50; i += 3)
        variables[size_t(i)]->setDevice(nullptr);
    // A variable gone while the others hear of the link coming up.
    connect(variables[2].get(), &QZSidVariable::activeChanged, this, [&] { variables[5].reset(); });
    // Variable 2 becoming active destroys variable 5 while the news is still being passed on. The
    // list of bound variables thus shrinks during the walk, and the rest must still be reached.
    connection.simulateState(QZDeviceConnection::Connected);
    int active = 0;
    for (const auto &variable : variables) {
        if (!variable)
            continue;
        // The unbound variables were locked when they left and no longer follow the connection, so
        // their requested activity stays without effect.
        QCOMPARE(variable->getActive(), variable->getDevice() != nullptr);
        active += variable->getActive() ? 1 : 0;
    }
    // 16 bound variables less variable 5 make 15. The equal number of calls below shows that 5
    // went before its own turn: had it become active first, it would have added calls of its own.
    QCOMPARE(active, 15);
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), 15);
    TestConnection other;
    // The other connection was never brought up, so each variable still bound must lock again.
    device.setConnection(&other);
    for (const auto &variable : variables) {
        if (variable && variable->getDevice())
            QVERIFY(variable->getReadSecurityLock());
    }
}

// An active variable announces that it leaves polling while it is being destroyed. At that moment
// the receiver can still call getActive(), which already returns false. No device is needed for
// this.
void tst_QZSidVariable::destructionLeavesPolling()
{
    auto variable = make<QZSidFloat>(floatRecord());
    variable->setActive(true);
    QZSidVariable *seen = nullptr;
    // It starts as true so that the final check passes only if the receiver ran and read false.
    bool activeThen = true;
    connect(variable.get(), &QZSidVariable::activeChanged, this, [&](QZSidVariable *v) {
        seen = v;
        activeThen = v->getActive();
    });
    QZSidVariable *raw = variable.get();
    variable.reset();
    QCOMPARE(seen, raw);
    QVERIFY(!activeThen);
}

// Each generic signal comes before its typed counterpart, and the stored pair before the changed
// pair. The typed signals are watched first on purpose-neutral grounds: the recorded order comes
// from the emission, not from the order of connecting.
void tst_QZSidVariable::typedSignalOrder()
{
    const auto integer = make<QZSidInteger>(integerRecord());
    SignalRecorder recorder;
    recorder.watch(integer.get(), &QZSidInteger::intValueChanged, QStringLiteral("intValueChanged"))
        .watch(integer.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(integer.get(), &QZSidInteger::intValueStored, QStringLiteral("intValueStored"))
        .watch(integer.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"));
    integer->setValue(1);
    QCOMPARE(recorder.names(), list({"valueStored", "intValueStored", "valueChanged", "intValueChanged"}));

    const auto boolean = make<QZSidBool>(boolRecord());
    SignalRecorder boolRecorder;
    boolRecorder.watch(boolean.get(), &QZSidInteger::intValueChanged, QStringLiteral("intValueChanged"))
        .watch(boolean.get(), &QZSidBool::boolValueChanged, QStringLiteral("boolValueChanged"))
        .watch(boolean.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(boolean.get(), &QZSidInteger::intValueUpdated, QStringLiteral("intValueUpdated"))
        .watch(boolean.get(), &QZSidVariable::valueUpdated, QStringLiteral("valueUpdated"));
    ReadStream in(QByteArray::fromHex("00000001"));
    // The value goes from false to true, so the change is announced first and the update after it.
    // A boolean is also an integer: its own typed signal comes between the generic and the integer
    // one.
    QVERIFY(boolean->setValueFromDataStream(in.stream));
    QCOMPARE(boolRecorder.names(),
             list({"valueChanged", "boolValueChanged", "intValueChanged", "valueUpdated", "intValueUpdated"}));
}

// The typed "value" property that QML binds to, per kind.
void tst_QZSidVariable::valueProperty_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("integer") << 0 << QVariant(5) << QVariant(5);
    // The unsigned literal matters, because the test also compares the type of the value read
    // back.
    QTest::newRow("unsigned") << 1 << QVariant(5u) << QVariant(5u);
    QTest::newRow("boolean") << 2 << QVariant(true) << QVariant(true);
    QTest::newRow("float") << 3 << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("string") << 4 << QVariant(QStringLiteral("on")) << QVariant(QStringLiteral("on"));
    QTest::newRow("bits") << 5 << QVariant(QByteArray::fromHex("0102")) << QVariant(QByteArray::fromHex("0102"));
}

void tst_QZSidVariable::valueProperty()
{
    QFETCH(int, kind);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    const std::unique_ptr<QZSidVariable> variable = makeKind(kind);
    // The bit vector offers its bytes under a property name of its own; the other kinds used here
    // share "value".
    const char *property = kind == 5 ? "bitValues" : "value";
    QSignalSpy stored(variable.get(), &QZSidVariable::valueStored);
    // setProperty() returns false when the name is not a declared property, so this also catches a
    // misspelt or missing one.
    QVERIFY(variable->setProperty(property, written));
    QCOMPARE(variable->property(property), read);
    // QVariant treats equal numbers of different types as equal, for instance 5 and 5u. The type
    // therefore needs its own check.
    QCOMPARE(variable->property(property).metaType(), read.metaType());
    QCOMPARE(stored.size(), 1);
    // The generic value property reads the same.
    QCOMPARE(variable->getValueAsQVariant(), read);
}

void tst_QZSidVariable::valueReceived_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");   // one value as the control sends it
    QTest::addColumn<QByteArray>("cutShort"); // a value the reply ends inside

    // The lengths are given explicitly because the data contains zero bytes, at which a plain C
    // string would end. Numbers arrive with the highest byte first, so these four bytes are 7.
    QTest::newRow("integer") << 0 << QByteArray("\0\0\0\x07", 4) << QByteArray("\0\0", 2);
    QTest::newRow("unsigned integer") << 1 << QByteArray("\0\0\0\x07", 4) << QByteArray("\0", 1);
    QTest::newRow("boolean") << 2 << QByteArray("\0\0\0\x01", 4) << QByteArray("\0\0\0", 3);
    // The four bytes are the single-precision number 21.5: 0x41AC0000 has the exponent 4 and the
    // fraction 1.34375, and 16 x 1.34375 is 21.5.
    QTest::newRow("float") << 3 << QByteArray("\x41\xac\0\0", 4) << QByteArray("\x41\xac", 2);
    // A string ends with a zero byte. "ab" without it counts as cut short, although both letters
    // are there.
    QTest::newRow("string") << 4 << QByteArray("ab\0", 3) << QByteArray("ab", 2);
    QTest::newRow("bit vector") << 5 << QByteArray("\x01\x02", 2) << QByteArray("\x01", 1);
    QTest::newRow("time") << 6 << QByteArray("\0\0\0\x02\0\0\0\x03", 8) << QByteArray("\0\0\0\x02", 4);
}

// valueReceived tells a value read from the control from the initial one: a
// local write or a reply that could not be read leaves it false; the first
// value read sets it, announced once, after the value's own change and before
// the updated signal.
void tst_QZSidVariable::valueReceived()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, cutShort);
    // The float reply is four bytes long, so that kind must be made in single precision instead of
    // the double default. The other kinds ignore the argument.
    const std::unique_ptr<QZSidVariable> variable = makeKind(kind, QZSidFloat::SinglePrecision);
    QVERIFY(!variable->getValueReceived());
    QCOMPARE(variable->property("valueReceived"), QVariant(false));

    SignalRecorder recorder;
    watchAll(recorder, variable.get());
    recorder.watch(variable.get(), &QZSidVariable::valueReceivedChanged, QStringLiteral("valueReceivedChanged"));
    // Resetting gives the variable its initial value without any answer from the control, so it
    // must not set the mark.
    variable->resetValue();
    ReadStream shortStream(cutShort);
    QVERIFY(!variable->setValueFromDataStream(shortStream.stream));
    QVERIFY(!variable->getValueReceived());
    QVERIFY(!recorder.names().contains(QStringLiteral("valueReceivedChanged")));

    // This clears an error left by the cut-off read before the recorder is emptied, so that
    // errorChanged cannot end up in the order compared below.
    variable->clearError();
    recorder.clear();
    QVERIFY(variable->setValueFromBytes(reply.constData(), reply.size()));
    QVERIFY(variable->getValueReceived());
    QStringList order = recorder.names();
    // valueUpdated is taken out because a string does not emit it; the remaining order is the same
    // for all kinds.
    order.removeAll(QStringLiteral("valueUpdated"));
    QCOMPARE(order, list({"valueChanged", "valueReceivedChanged"}));
    if (kind != 4) // a string has no updated signal
        QCOMPARE(recorder.names().last(), QStringLiteral("valueUpdated"));

    // The same value again: nothing new to announce about it.
    recorder.clear();
    // The first reply was read from raw bytes and this one comes through a stream, so both ways in
    // are covered.
    ReadStream again(reply);
    QVERIFY(variable->setValueFromDataStream(again.stream));
    QVERIFY(variable->getValueReceived());
    QVERIFY(!recorder.names().contains(QStringLiteral("valueReceivedChanged")));
    QVERIFY(!recorder.names().contains(QStringLiteral("valueChanged")));
}

// A value received stops counting as one when it no longer comes from the
// control the variable reads: another device, another connection, or the
// read lock that hides it.
void tst_QZSidVariable::valueReceivedForgotten()
{
    ConnectedInteger bound;
    TestDevice &device = bound.device;
    QZSidInteger *variable = bound.variable.get();
    const QByteArray seven("\0\0\0\x07", 4);
    QSignalSpy changed(variable, &QZSidVariable::valueReceivedChanged);

    QVERIFY(variable->setValueFromBytes(seven.constData(), seven.size()));
    QCOMPARE(changed.size(), 1);
    // Binding to the device already set does nothing, so the mark stays and the count remains 1.
    variable->setDevice(&device);
    QVERIFY(variable->getValueReceived());
    TestDevice other;
    // The value itself may still be 7, but it came from the first device, so the mark goes and the
    // count becomes 2.
    variable->setDevice(&other);
    QVERIFY(!variable->getValueReceived());
    QCOMPARE(changed.size(), 2);

    variable->setDevice(&device);
    // Returning to the first device does not bring the mark back; a new reading does, as the third
    // change. Replacing the connection below is the fourth.
    QVERIFY(variable->setValueFromBytes(seven.constData(), seven.size()));
    QVERIFY(variable->getValueReceived());
    TestConnection replacement;
    device.setConnection(&replacement);
    QVERIFY(!variable->getValueReceived());
    QCOMPARE(changed.size(), 4);

    // The link lost: the read lock clears the value, and with it the mark.
    replacement.simulateState(QZDeviceConnection::Connected);
    QVERIFY(variable->setValueFromBytes(seven.constData(), seven.size()));
    QVERIFY(variable->getValueReceived());
    // The reading over the replacement was the fifth change, and losing the link is the sixth.
    // Connecting in between added none, because the mark was already false.
    replacement.simulateState(QZDeviceConnection::Disconnected);
    QVERIFY(variable->getReadSecurityLock());
    QVERIFY(!variable->getValueReceived());
    QCOMPARE(changed.size(), 6);
}

// The tests need no windows, so this main function creates a plain core application. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_QZSidVariable)
#include "tst_qzsidvariable.moc"
