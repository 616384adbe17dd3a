// Event lists (the event-list reply decoder, the state variable), control
// functions and enumerations.

#include "modelfixtures.h"
#include "qzsidenumeration.h"
#include "qzsidenumerationconstdata.h"
#include "qzsidevent.h"
#include "qzsidfunction.h"
#include "qzsidfunctionconstdata.h"
#include "qzsidmomentaryfunction.h"
#include "qzsidmomentaryfunctionconstdata.h"
#include "signalrecorder.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QSignalSpy>
#include <QTest>

using namespace Fixtures;

namespace {

using Attribute = QZSidEventConstData::AttributeConstData;
using EventRecord = QZSidEventConstData::EventConstData;

// One attribute of an event definition, reduced to what the decoder depends on. The order of the
// shapes is the order in which values are laid out in a reply entry.
struct AttributeShape
{
    const char *type;
    // A constant attribute takes its value from the definition and occupies no bytes in a reply;
    // only the others are read from the stream.
    bool isConst;
    // Width in bytes for an Integer. ZGTime and Boolean are given 0 here although they still take
    // 8 bytes and 1 byte in the replies below.
    quint32 size;
};

// An event-status record with the given attributes and events 1, 2 and
// 32768; event 1 has the constant values 3 and "Motor".
QExplicitlySharedDataPointer<QZSidEventConstData> eventRecord(const QList<AttributeShape> &shapes, int readLevel = 0)
{
    QList<Attribute *> attributes;
    // Numbers the attributes by position, constant or not, so the shape at index 1 is named
    // "attr1" whatever precedes it.
    int n = 0;
    for (const AttributeShape &shape : shapes)
        attributes.append(new Attribute(QStringLiteral("attr%1").arg(n++), shape.isConst, QStringLiteral("d"),
                                        QString::fromLatin1(shape.type), shape.size));
    // The constants of event 1 are fixed and do not follow the shapes. They are matched by
    // position among the constant attributes, so a test that reads them has to pass an Integer
    // constant before a String constant. Identifier 32768 is one more than a signed 16-bit number
    // can hold.
    QList<EventRecord *> events = {
        new EventRecord(1, QStringLiteral("first"), QStringLiteral("First event"),
                        {QVariant(3), QVariant(QStringLiteral("Motor"))}),
        new EventRecord(2, QStringLiteral("second"), QStringLiteral("Second event"), {}),
        new EventRecord(32768, QStringLiteral("high"), QStringLiteral("High identifier"), {}),
    };
    // The four handles differ on purpose of comparison: a getter that returned its neighbour's
    // value would show up as 0x10 against 0x11, and so on. The read level is passed for two
    // successive parameters.
    return QExplicitlySharedDataPointer<QZSidEventConstData>(new QZSidEventConstData(
        QStringLiteral("ns.Events"), QStringLiteral("Ack"), QStringLiteral("AckAll"), 0x10, 0x11, 0x12, 0x13,
        readLevel, readLevel, attributes, events, {new QZSidEventConstData::CommandConstData(QStringLiteral("c"), 1,
                                                                                             QStringLiteral("s"))},
        {new QZSidEventConstData::ErrorConstData(QStringLiteral("e"), 2)}, true));
}

// The caller owns the returned object. Tests pass a temporary record that is gone once the
// statement ends, so the object has to hold its own reference to the definition for the rest of
// the test.
std::unique_ptr<QZSidEvent> makeEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &record)
{
    return std::unique_ptr<QZSidEvent>(record->createObject());
}

// Keeps list order and repeated identifiers, so comparing the result checks sequence and
// duplicates as well as membership.
QList<uint> activeIds(const QZSidEvent &event)
{
    QList<uint> ids;
    for (QZSidEvent::Event *entry : event.getActiveEventList())
        ids.append(entry->getId());
    return ids;
}

} // namespace

// Test class whose private slots Qt Test calls in declaration order; a slot ending in _data fills
// the table for the slot of the same name. There are no fields, so the tests share no state and
// each builds the objects it needs. The event tests feed hand-written hex replies to an object
// built from eventRecord and compare its list, values, errors and signals. The function and
// enumeration tests build their own definition records, or construct an object by name alone to
// check its fallback values.
class tst_QZSidEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void entryValues();
    void unchangedValuesKeepTheirType();
    void decodeFailures_data();
    void decodeFailures();
    void unencodedAttributes();
    void attributesAndTexts();
    void byteSizes();
    void stateVariable();
    void readLockEmptiesList();
    void errors();

    void functionStartAndRun();
    void functionWithoutItem();
    void functionRefusedByWriteLock();
    void momentaryFunction();
    void functionEstimates();

    void enumeration();
};

// Replies for attributes [ZGTime non-const, Integer const, String const]:
// 10 bytes per entry.
void tst_QZSidEvent::decode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<uint>>("ids");

    // An empty reply is a valid answer meaning no active events, not a truncated one.
    QTest::newRow("empty") << QByteArray() << QList<uint>();
    QTest::newRow("one") << QByteArray::fromHex("00010000000100000000") << QList<uint>{1};
    QTest::newRow("two in reply order") << QByteArray::fromHex("0002000000010000000000010000000200000000")
                                        << QList<uint>{2, 1};
    // The same identifier twice gives two list entries, since the list mirrors the reply and is
    // not a set.
    QTest::newRow("duplicate") << QByteArray::fromHex("0001000000010000000000010000000200000000")
                               << QList<uint>{1, 1};
    // Identifier 7 is not in the definition, yet its 8 value bytes must still be consumed.
    // Otherwise the next identifier would be read from the middle of the time value and event 2
    // would be lost.
    QTest::newRow("unknown identifier is read past")
        << QByteArray::fromHex("0007000000010000000000020000000200000000") << QList<uint>{2};
    // The bytes 80 00 must not match the event defined as 32768. The entry is treated like an
    // unknown one: its ten bytes are passed over and event 1 after it is still found.
    QTest::newRow("identifier 8000 is not 32768")
        << QByteArray::fromHex("8000000000010000000000010000000200000000") << QList<uint>{1};
}

void tst_QZSidEvent::decode()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<uint>, ids);
    const auto event = makeEvent(eventRecord({{"ZGTime", false, 0}, {"Integer", true, 2}, {"String", true, 0}}));
    QSignalSpy spy(event.get(), &QZSidEvent::activeEventListChanged);
    ReadStream in(reply);
    QVERIFY(event->setValueFromDataStream(in.stream));
    QCOMPARE(activeIds(*event), ids);
    // One signal for the whole reply, however many entries it holds. The empty row expects it too,
    // although the list was empty before.
    QCOMPARE(spy.size(), 1);
    // The reply has to be used up to the last byte, including the entries that were not added to
    // the list.
    QCOMPARE(in.consumed(), qint64(reply.size()));
    QCOMPARE(event->getError().getCode(), QZSidError::NoError);
}

void tst_QZSidEvent::entryValues()
{
    // Time first, then the constants from the definition.
    auto event = makeEvent(eventRecord({{"ZGTime", false, 0}, {"Integer", true, 2}, {"String", true, 0}}));
    // Two entries for event 1. The first has the time words 0x15180 = 86400 and 0x2710 = 10000,
    // the second 2 and 0.
    ReadStream in(QByteArray::fromHex("0001000151800000271000010000000200000000"));
    QVERIFY(event->setValueFromDataStream(in.stream));
    QZSidEvent::Event *entry = event->getActiveEventList().at(1);
    // Only non-constant attributes are in this list, so three shapes leave one value, the time.
    QCOMPARE(entry->getAttributesList()->size(), 1);
    QCOMPARE(entry->getAttributesList()->at(0).toDateTime(), QZSidZgTime::toDateTime(2, 0)); // the later one
    // The index counts constant attributes only: 0 is the Integer, which is attribute 1 of the
    // definition, and 1 is the String, attribute 2.
    QCOMPARE(entry->getConstAttributeValue(0), QVariant(3));
    QCOMPARE(entry->getConstAttributeValue(1), QVariant(QStringLiteral("Motor")));
    // An index past the last constant gives an invalid QVariant.
    QCOMPARE(entry->getConstAttributeValue(2), QVariant());
    QCOMPARE(entry->getConstantDescription(), QStringLiteral("First event"));

    // [Integer const, ZGTime non-const, Boolean non-const]: 11 bytes per entry.
    event = makeEvent(eventRecord({{"Integer", true, 4}, {"ZGTime", false, 0}, {"Boolean", false, 0}}));
    // The first entry splits into identifier 0002, time words 0x15180 = 86400 and 0x9c4 = 2500,
    // and the Boolean byte 02. The leading Integer is constant, so the time follows the identifier
    // directly.
    ReadStream second(QByteArray::fromHex("000200015180000009c402" "00010000000000000000" "00"));
    QVERIFY(event->setValueFromDataStream(second.stream));
    QCOMPARE(activeIds(*event), (QList<uint>{2, 1}));
    const QList<QVariant> values = *event->findEvent(2)->getAttributesList();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0).toDateTime(), QZSidZgTime::toDateTime(86400, 2500));
    // The byte was 02: a Boolean is true for a nonzero byte, not just for 1.
    QCOMPARE(values.at(1), QVariant(true));
    QCOMPARE(event->findEvent(1)->getAttributesList()->at(1), QVariant(false));

    // No non-const attribute: each entry is its identifier.
    event = makeEvent(eventRecord({{"Integer", true, 4}}));
    // Six bytes at two per entry are three entries, 1, 2 and 1.
    ReadStream third(QByteArray::fromHex("000100020001"));
    QVERIFY(event->setValueFromDataStream(third.stream));
    QCOMPARE(activeIds(*event), (QList<uint>{1, 2, 1}));
}

void tst_QZSidEvent::unchangedValuesKeepTheirType()
{
    const auto event = makeEvent(eventRecord({{"Integer", false, 2}, {"Boolean", false, 0}, {"Integer", false, 1}}));
    // Identifier 0001, then ffff for the 2-byte Integer, 00 for the Boolean and 00 for the 1-byte
    // Integer.
    ReadStream in(QByteArray::fromHex("0001ffff0000"));
    QVERIFY(event->setValueFromDataStream(in.stream));
    const QList<QVariant> values = *event->findEvent(1)->getAttributesList();
    // Integers are unsigned: ffff is 65535 and not -1. The metatype is checked separately because
    // comparing values alone would not pin down the stored type.
    QCOMPARE(values.at(0), QVariant::fromValue<ushort>(65535));
    QCOMPARE(values.at(0).metaType(), QMetaType::fromType<ushort>());
    QCOMPARE(values.at(1).metaType(), QMetaType::fromType<bool>());
    // A value equal to the template's keeps the template's int 0.
    QCOMPARE(values.at(2).metaType(), QMetaType::fromType<int>());
    // Another entry's values are untouched.
    QCOMPARE(event->findEvent(2)->getAttributesList()->at(0), QVariant(0));
}

void tst_QZSidEvent::decodeFailures_data()
{
    QTest::addColumn<int>("integerSize");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<uint>>("ids");

    // Event 1 is complete with value 5. Event 2 has one of its two value bytes, so it is not
    // listed.
    QTest::newRow("entry cut short") << 2 << QByteArray::fromHex("00010005000200") << QList<uint>{1};
    QTest::newRow("identifier cut short") << 2 << QByteArray::fromHex("0001000500") << QList<uint>{1};
    // A width of 3 is refused even though three bytes are present, so not even the first entry is
    // listed.
    QTest::newRow("integer of 3 bytes") << 3 << QByteArray::fromHex("0001000005") << QList<uint>();
}

void tst_QZSidEvent::decodeFailures()
{
    QFETCH(int, integerSize);
    QFETCH(QByteArray, reply);
    QFETCH(QList<uint>, ids);
    const auto event = makeEvent(eventRecord({{"Integer", false, quint32(integerSize)}}));
    // Qt Test fails a test whose announced message never arrives, so the warning is registered
    // only for the row that produces it.
    if (integerSize == 3)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsupported Integer size: 3"));
    QSignalSpy listSpy(event.get(), &QZSidEvent::activeEventListChanged);
    QSignalSpy errorSpy(event.get(), &QZSidEvent::errorChanged);
    ReadStream in(reply);
    QVERIFY(!event->setValueFromDataStream(in.stream));
    // A failed decode does not restore the earlier list or clear it: entries completed before the
    // failure stay. The list signal is therefore expected on failure too, next to the error
    // signal.
    QCOMPARE(activeIds(*event), ids);
    QCOMPARE(listSpy.size(), 1);
    QCOMPARE(errorSpy.size(), 1);
    QCOMPARE(event->getError().getCode(), QZSidError::ReadWrongResponse);
    // The entry cut short left its stored values alone.
    QCOMPARE(event->findEvent(2)->getAttributesList()->at(0), QVariant(0));
}

void tst_QZSidEvent::unencodedAttributes()
{
    const auto event = makeEvent(eventRecord({{"String", false, 0}, {"BitVector", false, 0}, {"Other", false, 0}}));
    // Registered after the object was built, so it is the decode below that has to log both
    // messages.
    QTest::ignoreMessage(QtCriticalMsg, "String not implemented");
    QTest::ignoreMessage(QtCriticalMsg, "BitVector not implemented");
    // The reply holds only the identifier. The three attributes consume no bytes, and the decode
    // still succeeds.
    ReadStream in(QByteArray::fromHex("0001"));
    QVERIFY(event->setValueFromDataStream(in.stream));
    QCOMPARE(activeIds(*event), QList<uint>{1});
    // The String leaves an empty string as a placeholder; the BitVector and the unrecognised type
    // add no element. Value positions therefore need not line up with attribute positions when
    // such types occur.
    QCOMPARE(*event->findEvent(1)->getAttributesList(), QList<QVariant>{QVariant(QStringLiteral(""))});
}

void tst_QZSidEvent::attributesAndTexts()
{
    const auto event = makeEvent(eventRecord({{"ZGTime", false, 0}, {"Integer", true, 2}}));
    QCOMPARE(event->getAttributeName(0), QStringLiteral("attr0"));
    QVERIFY(event->getAttributeName(2).isNull());
    QVERIFY(event->getAttributeName(-1).isNull());
    QVERIFY(event->getAttributeIsConst(1));
    QCOMPARE(event->getAttributeType(1), QStringLiteral("Integer"));
    QCOMPARE(event->getAttributeSize(1), 2u);
    // An index out of range gives 0, the same answer as for an attribute defined with size 0.
    QCOMPARE(event->getAttributeSize(5), 0u);
    QCOMPARE(event->getNumberOfEvents(), 3);
    QCOMPARE(event->getCommunicationProperties(), 0x10u);
    QCOMPARE(event->getStateCommunicationProperties(), 0x11u);
    QCOMPARE(event->getCommandCommunicationProperties(), 0x12u);
    QCOMPARE(event->getSelectorCommunicationProperties(), 0x13u);
    QCOMPARE(event->toString(), QStringLiteral("QZSidEvent (name: ns.Events ; commandName: Ack ; commandAllName: AckAll)"));
    // Without a definition the format string comes back with its place markers unfilled.
    QCOMPARE(QZSidEvent().toString(),
             QStringLiteral("QZSidEvent (name: %1 ; commandName: %2 ; commandAllName: %3)"));
    QVERIFY(QZSidEvent().getName().isNull());

    // A name with no definition behind it gives an invalid object that keeps the name. Its state
    // variable exists as well, so callers may use the pointer without a null check, but it is
    // invalid too.
    QZSidEvent missing(QStringLiteral("ns.Missing"));
    QVERIFY(!missing.getValid());
    QCOMPARE(missing.getName(), QStringLiteral("ns.Missing"));
    QVERIFY(!missing.getStateVariable()->getValid());
    QCOMPARE(missing.getStateVariable()->getName(), QStringLiteral("EventStatusVariable"));
    QVERIFY(QZSidEvent::Event().getAttributesList()->isEmpty());

    // The first entry with an identifier is the one found.
    QZSidEvent::Event *first = new QZSidEvent::Event({}, nullptr);
    // Both entries lack a definition and so report identifier 0, which creates the duplicate
    // needed for the lookup.
    QZSidEvent::Event *second = new QZSidEvent::Event({}, nullptr);
    QZSidEvent given(QExplicitlySharedDataPointer<QZSidEventConstData>(), {first, second});
    QCOMPARE(given.findEvent(0), first);
    QCOMPARE(given.findEvent(1), nullptr);
    QCOMPARE(QZSidEvent::Event().getId(), 0u);
}

void tst_QZSidEvent::byteSizes()
{
    // Strings count two bytes per character plus a fixed amount for the element. Event 1 follows
    // the same formula as the other two, so its constants 3 and "Motor" add nothing. The total is
    // 390.
    const QExplicitlySharedDataPointer<QZSidEventConstData> record = eventRecord({{"ZGTime", false, 0}});
    // attribute "attr0"/"d"/"ZGTime": 2 x 12 + 30; events: 2 x (5 + 11) + 28, 2 x (6 + 12) + 28,
    // 2 x (4 + 15) + 28; command 2 x 2 + 20; error 2 + 14; names 2 x (9 + 3 + 6) + 70.
    QCOMPARE(record->byteSize(), 54 + 60 + 64 + 66 + 24 + 16 + 106);
}

void tst_QZSidEvent::stateVariable()
{
    const auto event = makeEvent(eventRecord({}, 0));
    QZSidInteger *state = event->getStateVariable();
    QCOMPARE(state->getName(), QStringLiteral("EventStatusVariable"));
    // The handle is the definition's state handle, not the 0x10 of the event list itself.
    QCOMPARE(state->getPellexHandle(), 0x11u);
    QCOMPARE(state->getMinValue(), std::numeric_limits<qint32>::min());
    QVERIFY(state->getValid());

    QSignalSpy active(event.get(), &QZSidEvent::activeChanged);
    event->setActive(true);
    QCOMPARE(active.size(), 1);
    // The signal's argument is the state variable, not the event object.
    QCOMPARE(active.at(0).at(0).value<QZSidVariable *>(), state);
    QVERIFY(event->getActive());

    QSignalSpy stateValue(event.get(), &QZSidEvent::stateValueChanged);
    // The variable starts at 0, so reading 0 again is no change and must not emit; only the 4
    // below does.
    ReadStream same(QByteArray::fromHex("00000000"));
    QVERIFY(state->setValueFromDataStream(same.stream));
    QCOMPARE(stateValue.size(), 0);
    ReadStream changed(QByteArray::fromHex("00000004"));
    QVERIFY(state->setValueFromDataStream(changed.stream));
    QCOMPARE(stateValue.size(), 1);
    QCOMPARE(event->property("stateCommunicationValue").toUInt(), 4u);
}

void tst_QZSidEvent::readLockEmptiesList()
{
    // The event keeps a pointer to the device and the device one to the connection. Declaring them
    // in this order destroys the event first and the connection last.
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    TestDevice device;
    device.setConnection(&connection);
    // Read level 0 lies above the -1 that applies when disconnected, so losing the connection
    // locks the list.
    const auto event = makeEvent(eventRecord({}, 0));
    event->setDevice(&device);
    event->setActive(true);
    ReadStream in(QByteArray::fromHex("0001"));
    QVERIFY(event->setValueFromDataStream(in.stream));
    // Moves the state away from its initial 0, so that the reset on disconnect is a visible
    // change.
    ReadStream state(QByteArray::fromHex("00000001"));
    QVERIFY(event->getStateVariable()->setValueFromDataStream(state.stream));

    // A single recorder is used because separate spies would count the signals but not show their
    // order.
    SignalRecorder recorder;
    recorder.watch(event.get(), &QZSidEvent::activeEventListChanged, QStringLiteral("activeEventListChanged"))
        .watch(event.get(), &QZSidEvent::stateValueChanged, QStringLiteral("stateValueChanged"))
        .watch(event.get(), &QZSidEvent::readSecurityLockChanged, QStringLiteral("readSecurityLockChanged"))
        .watch(event.get(), &QZSidEvent::writeSecurityLockChanged, QStringLiteral("writeSecurityLockChanged"))
        .watch(event.get(), &QZSidEvent::activeChanged, QStringLiteral("activeChanged"));
    connection.simulateState(QZDeviceConnection::Disconnected);
    // The list signal comes before the read-lock signal, so a slot reacting to the lock runs after
    // the list change has been announced.
    QCOMPARE(recorder.names(), list({"activeChanged", "writeSecurityLockChanged", "stateValueChanged",
                                     "activeEventListChanged", "readSecurityLockChanged"}));
    QVERIFY(event->getActiveEventList().isEmpty());
    QVERIFY(event->getReadSecurityLock());
}

void tst_QZSidEvent::errors()
{
    const auto event = makeEvent(eventRecord({}));
    QSignalSpy spy(event.get(), &QZSidEvent::errorChanged);
    // NoError as the argument means clear whatever is set. With nothing set it emits nothing.
    event->clearError(QZSidError::NoError);
    QCOMPARE(spy.size(), 0);
    event->setError(QZSidError(QZSidError::ReadValueFailed, QString()));
    // Any other code clears only a matching error, so the failure with code 2 stays. The two
    // signals counted below come from setting it and from the final clear.
    event->clearError(QZSidError::ReadWrongResponse);
    QCOMPARE(event->getErrorCode(), 2);
    event->clearError(QZSidError::NoError);
    QCOMPARE(event->getErrorCode(), 0);
    QCOMPARE(spy.size(), 2);

    // An error on the state variable becomes the object's.
    event->getStateVariable()->setError(QZSidError(QZSidError::ReadValueTimeout, QString()));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(event->getErrorCode(), 4);
}

void tst_QZSidEvent::functionStartAndRun()
{
    // The reference count lives in the record, so wrapping the raw pointer adds a reference before
    // the temporary from boolRecord() is released. The value 1 is what starting the function
    // writes to the item.
    const QExplicitlySharedDataPointer<QZSidFunctionConstData> record(new QZSidFunctionConstData(
        QStringLiteral("ns.Start"), QExplicitlySharedDataPointer<QZSidVariableConstData>(boolRecord().data()),
        QVariant(1u), true));
    std::unique_ptr<QZSidFunctionType> function(record->createObject());
    QVERIFY(qobject_cast<QZSidFunction *>(function.get()));
    QZSidVariable *item = function->getInvokeDataItem();
    QVERIFY(qobject_cast<QZSidBool *>(item));
    QVERIFY(function->getValid());
    QCOMPARE(function->getPellexHandle(), handle);

    SignalRecorder recorder;
    recorder.watch(item, &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(function.get(), &QZSidFunctionType::isRunningChanged, QStringLiteral("isRunningChanged"));
    QVERIFY(function->startFunction());
    // The start value is stored before the running state changes, so a slot on isRunningChanged
    // already finds the item written.
    QCOMPARE(recorder.names(), list({"valueStored", "isRunningChanged"}));
    QVERIFY(function->getIsRunning());
    // A second start is refused while the function runs.
    QVERIFY(!function->startFunction());

    // The control resets the item.
    ReadStream in(QByteArray::fromHex("00000000"));
    // Running ends when the item is read back as 0; no call on the function is needed.
    QVERIFY(item->setValueFromDataStream(in.stream));
    QVERIFY(!function->getIsRunning());
    QCOMPARE(function->toString(), QStringLiteral("QZSidFunctionType (name: ns.Start)"));
}

void tst_QZSidEvent::functionWithoutItem()
{
    QZSidFunction function(QStringLiteral("ns.None"));
    QSignalSpy spy(&function, &QZSidFunctionType::activeChanged);
    function.setActive(true);
    // The signal is emitted although the function stays inactive, so a slot has to ask getActive()
    // rather than assume the requested state.
    QCOMPARE(spy.size(), 1);
    QVERIFY(!function.getActive());
    QVERIFY(!function.getValid());
    QVERIFY(!function.startFunction());
    // With no item to ask, both locks report locked, so the function appears unavailable rather
    // than free to use.
    QVERIFY(function.getReadSecurityLock());
    QVERIFY(function.getWriteSecurityLock());
    QCOMPARE(function.getPellexHandle(), 0u);
    QCOMPARE(function.toString(), QStringLiteral("QZSidFunctionType (name: ns.None)"));
    QZSidMomentaryFunction momentary(QStringLiteral("ns.M"));
    // Stopping without an item must simply return.
    momentary.stopFunction();
    QCOMPARE(momentary.getTimeoutTime(), 0.0f);
}

void tst_QZSidEvent::functionRefusedByWriteLock()
{
    TestConnection connection; // disconnected: level -1, every item locked
    TestDevice device;
    device.setConnection(&connection);
    const QExplicitlySharedDataPointer<QZSidFunctionConstData> record(new QZSidFunctionConstData(
        QStringLiteral("ns.Start"), QExplicitlySharedDataPointer<QZSidVariableConstData>(integerRecord().data()),
        QVariant(1u), true));
    std::unique_ptr<QZSidFunctionType> function(record->createObject());
    function->getInvokeDataItem()->setDevice(&device);
    QVERIFY(function->getWriteSecurityLock());
    QSignalSpy stored(function->getInvokeDataItem(), &QZSidVariable::valueStored);
    QVERIFY(!function->startFunction());
    // The lock is checked before the store, so no value goes out. The error is recorded on the
    // item, and the caller of startFunction() sees only false.
    QCOMPARE(stored.size(), 0);
    QCOMPARE(function->getInvokeDataItem()->getError().getCode(), QZSidError::WriteSecurityLockout);
    QVERIFY(!function->getIsRunning());
}

void tst_QZSidEvent::momentaryFunction()
{
    const QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData> record(new QZSidMomentaryFunctionConstData(
        QStringLiteral("ns.Jog"), QExplicitlySharedDataPointer<QZSidVariableConstData>(integerRecord().data()),
        QVariant(1u), true, 2.5f));
    std::unique_ptr<QZSidFunctionType> function(record->createObject());
    auto *momentary = qobject_cast<QZSidMomentaryFunction *>(function.get());
    QVERIFY(momentary);
    QCOMPARE(momentary->getTimeoutTime(), 2.5f);
    QVERIFY(momentary->startFunction());
    QVERIFY(momentary->getIsRunning());
    // Created after the start, so it counts just the store made by stopFunction(). Unlike the
    // plain function above, this one is ended by a write from this side.
    QSignalSpy stored(momentary->getInvokeDataItem(), &QZSidVariable::valueStored);
    momentary->stopFunction();
    QCOMPARE(stored.size(), 1);
    QVERIFY(!momentary->getIsRunning());
}

void tst_QZSidEvent::functionEstimates()
{
    const QExplicitlySharedDataPointer<QZSidVariableConstData> item(integerRecord().data());
    QCOMPARE(QZSidFunctionConstData(QStringLiteral("f"), item, QVariant(1u), true).byteSize(), 104);
    // The timeout raises the estimate by 8, from 104 to 112.
    QCOMPARE(QZSidMomentaryFunctionConstData(QStringLiteral("f"), item, QVariant(1u), true, 1.0f).byteSize(), 112);
    QCOMPARE(QZSidFunctionConstData(QStringLiteral("f")).byteSize(), 40);
}

void tst_QZSidEvent::enumeration()
{
    // A name without a definition gives an invalid enumeration that keeps its name and answers
    // lookups with empty values.
    QZSidEnumeration missing(QStringLiteral("ns.Mode_Enum"));
    QVERIFY(!missing.getValid());
    QCOMPARE(missing.getName(), QStringLiteral("ns.Mode_Enum"));
    QCOMPARE(missing.getEnumerationSize(), 0);
    QVERIFY(missing.getElementName(0).isNull());
    QCOMPARE(missing.getElementValue(-1), 0);
    QCOMPARE(missing.toString(), QStringLiteral("QZSidEnumeration (name: ns.Mode_Enum"));

    // The last element has value 7 at index 2, so a mix-up of index and value would be noticed.
    QExplicitlySharedDataPointer<QZSidEnumerationConstData> record(new QZSidEnumerationConstData(
        QStringLiteral("ns.Mode_Enum"), QStringLiteral("other"),
        {new QZSidEnumerationElementConstData(QStringLiteral("off"), 0),
         new QZSidEnumerationElementConstData(QStringLiteral("on"), 1),
         new QZSidEnumerationElementConstData(QStringLiteral("auto"), 7)},
        true));
    QCOMPARE(record->byteSize(), 72);
    std::unique_ptr<QZSidEnumeration> first(record->createObject());
    std::unique_ptr<QZSidEnumeration> second(record->createObject());
    // Drops the local reference and then the first object, leaving the second object to keep the
    // shared definition alive by itself.
    record.reset();
    first.reset();
    QCOMPARE(second->getEnumerationSize(), 3);
    QCOMPARE(second->getElementName(2), QStringLiteral("auto"));
    QCOMPARE(second->getElementValue(2), 7);
    QVERIFY(second->getElementName(3).isNull());
    // Out of range gives 0, which is also the value of "off"; only the null name or the size tells
    // the two apart.
    QCOMPARE(second->getElementValue(3), 0);
    QCOMPARE(second->getElseName(), QStringLiteral("other"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_QZSidEvent)
#include "tst_qzsidevent.moc"
