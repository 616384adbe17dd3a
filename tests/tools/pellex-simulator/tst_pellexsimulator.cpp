/*
 * Drives a simulated controller through its wire protocol and checks the exact bytes it answers,
 * along with the counters and signals it keeps. init() builds a fresh simulator from a definition
 * file, so faults, passwords and counts set by one test don't reach the next. Most tests then go
 * through connectClient(), which shakes hands, and exchange(), which frames a request and returns
 * the reply without its header. Client and simulator share one thread, so replies arrive only
 * while the event loop spins. memoryClient() needs no socket: it feeds bytes in and gets the
 * answer as the return value.
 */
#include "pellexsimulator.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Spaces are only for grouping fields in the literals: "01 0003 00 FFFE" gives the six bytes 01 00
// 03 00 FF FE.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}


} // namespace

class tst_PellexSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handshake();
    void learnsDefinition();
    void learnsItemLayouts_data();
    void learnsItemLayouts();
    void requestReplies_data();
    void requestReplies();
    void writeStoresAndSignals();
    void stringWriteFitsMaximumSize_data();
    void stringWriteFitsMaximumSize();
    void levelLoginUnlocksRead();
    void interfaceDefinitionInChunks();
    void eventListBumpsState();
    void splitFramesArriveWhole();
    void joinedFramesShareSegments();
    void dropAfterRequests();
    void requestBeforeHandshakeDrops();
    void readMultipleWithdrawnAndWithheld();
    void delayedRepliesKeepOrder();
    void duplicateAndLateReplies();
    void staleDuplicates();
    void memoryClient();
    void zlibRoundTrip();

private:
    // A raw client that has completed the link handshake.
    std::unique_ptr<QTcpSocket> connectClient();
    QByteArray exchange(QTcpSocket *socket, const QByteArray &requestPayload);
    static QByteArray frame(const QByteArray &payload);
    static QByteArray readFrame(QTcpSocket *socket);

    std::unique_ptr<PellexSimulator> m_sim;
};

// Flag (handle 5, four bytes) and Small (handle 6, one byte) come on top of the items in the file;
// their different lengths let the tests tell replies apart. Port 0 makes the system pick a free
// port, so connecting tests must ask serverPort() for it.
void tst_PellexSimulator::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    QFile file(QFINDTESTDATA("data/definition.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString message;
    QVERIFY2(m_sim->loadDefinitionXml(file.readAll(), &message), qPrintable(message));
    QVERIFY(m_sim->addVariable(QStringLiteral("Flag"), 5, 0x01, hex("00000001")));
    QVERIFY(m_sim->addVariable(QStringLiteral("Small"), 6, 0x82, hex("FF")));
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
    QVERIFY(m_sim->serverPort() != 0);
}

void tst_PellexSimulator::cleanup()
{
    m_sim.reset();
}

// Builds a request frame: type 1, the payload's length as two bytes with the high one first, then
// the payload. The five bytes 23 00 00 12 34 become 01 00 05 23 00 00 12 34. The payload must stay
// below 65536 bytes, as a longer length does not fit the two bytes.
QByteArray tst_PellexSimulator::frame(const QByteArray &payload)
{
    QByteArray out(1, '\x01');
    out.append(char(payload.size() >> 8));
    out.append(char(payload.size() & 0xFF));
    return out + payload;
}

// Takes exactly one frame from the socket and leaves any bytes behind it for the next call, which
// tests with two replies under way rely on. After five seconds without a whole frame it returns
// what has come, possibly nothing, and the caller's comparison fails.
QByteArray tst_PellexSimulator::readFrame(QTcpSocket *socket)
{
    QByteArray data;
    // The size wanted grows as data arrives: 3 until the header is complete, then header plus
    // payload. With 01 00 03 read it becomes 6.
    auto need = [&]() {
        if (data.size() < 3)
            return 3;
        return 3 + ((quint8(data.at(1)) << 8) | quint8(data.at(2)));
    };
    // The simulator runs on this thread: wait by spinning the event loop.
    (void)QTest::qWaitFor([&]() {
        // need() is asked again on each round, because the round that completes the header changes
        // the answer. Capping the read at the bytes still wanted keeps it from running into the
        // next frame.
        while (socket->bytesAvailable() > 0 && data.size() < need())
            data.append(socket->read(need() - data.size()));
        return data.size() >= need();
    }, 5000);
    return data;
}

// Returns null when the connection or the handshake fails, so callers check the pointer before
// using it. A handshake frame has type 0 and four payload bytes, two 16-bit numbers, here 128 and
// 128, which the simulator must send back unchanged.
std::unique_ptr<QTcpSocket> tst_PellexSimulator::connectClient()
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, m_sim->serverPort());
    // The blocking wait works although the simulator cannot run meanwhile: the system completes
    // the connection for a listening socket by itself. The handshake reply does need the
    // simulator, hence readFrame() with its event loop.
    if (!socket->waitForConnected(5000))
        return nullptr;
    socket->write(hex("00 0004 0080 0080"));
    if (readFrame(socket.get()) != hex("00 0004 0080 0080"))
        return nullptr;
    return socket;
}

// Returns the next frame to arrive, whichever request it answers; staleDuplicates() depends on
// that. The first byte of the result is the reply's result code. After a timeout with no data the
// result is empty.
QByteArray tst_PellexSimulator::exchange(QTcpSocket *socket, const QByteArray &requestPayload)
{
    socket->write(frame(requestPayload));
    const QByteArray reply = readFrame(socket);
    return reply.mid(3);
}

void tst_PellexSimulator::handshake()
{
    QSignalSpy handshakes(m_sim.get(), &PellexSimulator::handshakeReceived);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_sim->serverPort());
    QVERIFY(socket.waitForConnected(5000));
    // The two numbers differ, 0x0100 and 0x0200, so the signal's arguments below would show it if
    // they were swapped.
    socket.write(hex("00 0004 0100 0200"));
    QCOMPARE(readFrame(&socket), hex("00 0004 0100 0200"));
    QCOMPARE(handshakes.count(), 1);
    QCOMPARE(handshakes.at(0).at(0).value<quint16>(), quint16(256));
    QCOMPARE(handshakes.at(0).at(1).value<quint16>(), quint16(512));
    QCOMPARE(m_sim->clientCount(), 1);
}

void tst_PellexSimulator::learnsDefinition()
{
    QCOMPARE(m_sim->applicationIdentifier(), QStringLiteral("APP1"));
    // The tests write handles in decimal here and in hex inside requests: 4660 is 0x1234, 17 is
    // 0x11, 40 is 0x28 and 41 is 0x29. The initial value FFFE is -2 as a signed 16-bit number.
    QCOMPARE(m_sim->handleOf(QStringLiteral("Pump.Speed")), 4660u);
    QCOMPARE(m_sim->typeCodeOf(4660), quint8(0x03));
    QCOMPARE(m_sim->value(4660), hex("FFFE"));
    QCOMPARE(m_sim->typeCodeOf(17), quint8(0x50));
    QCOMPARE(m_sim->value(17), hex("41 42 00"));
    QCOMPARE(m_sim->eventListHandleOf(QStringLiteral("Pump.Alarms")), 40u);
    QCOMPARE(m_sim->eventStateHandleOf(40), 41u);
    QCOMPARE(m_sim->typeCodeOf(41), quint8(0x04));

    QString message;
    // Elements left open must make the load fail and fill in the message.
    QVERIFY(!m_sim->loadDefinitionXml("<ServiceInterfaceDefinition><DataItem>", &message));
    QVERIFY(!message.isEmpty());
}

void tst_PellexSimulator::learnsItemLayouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("handle");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QByteArray>("initial");

    QTest::newRow("unsigned 32") << "Count" << 20u << 0x84 << hex("00000007");
    QTest::newRow("IsSigned False is unsigned") << "Odd" << 21u << 0x02 << hex("00");
    QTest::newRow("boolean") << "On" << 22u << 0x01 << hex("00000001");
    // Ratio and Level both start at 1.5, once as an eight-byte double and once as a four-byte
    // single, high byte first.
    QTest::newRow("double") << "Ratio" << 23u << 0x21 << hex("3FF8000000000000");
    QTest::newRow("single") << "Level" << 24u << 0x20 << hex("3FC00000");
    // Twelve bits are stored in two whole bytes.
    QTest::newRow("12-bit vector") << "Bits" << 25u << 0x83 << hex("0000");
    QTest::newRow("time") << "When" << 26u << 0x40 << hex("0000000000000000");
    QTest::newRow("invoke item") << "StartCmd" << 30u << 0x01 << hex("00000000");
}

void tst_PellexSimulator::learnsItemLayouts()
{
    QFETCH(QString, name);
    QFETCH(quint32, handle);
    QFETCH(int, typeCode);
    QFETCH(QByteArray, initial);
    QCOMPARE(m_sim->handleOf(name), handle);
    QCOMPARE(int(m_sim->typeCodeOf(handle)), typeCode);
    QCOMPARE(m_sim->value(handle), initial);
    // Handle 0 is the answer for a name without a handle, so 0 can't stand for a real item.
    QCOMPARE(m_sim->handleOf(QStringLiteral("NoHandle")), 0u);
}

// A reply starts with a result code: 00 for success, followed by data if there is any. In these
// rows 01 goes with something unknown, 02 with a wrong count, 05 with a wrong type or size, FD
// with a request that is too short, FE with a locked item and FF with an unknown opcode.
void tst_PellexSimulator::requestReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("control identifier") << hex("52") << hex("00") + "PellexSimulator" + hex("00");
    QTest::newRow("application identifier") << hex("54") << hex("00 41 50 50 31 00");
    QTest::newRow("supported functions")
            << hex("01") << hex("00 01 20 23 24 25 28 2B 52 54 60 61 62");
    QTest::newRow("handle by name") << hex("20") + "Pump.Speed" + hex("00") << hex("00 00001234");
    QTest::newRow("unknown name") << hex("20") + "Nope" + hex("00") << hex("01");
    // The same request succeeds in interfaceDefinitionInChunks(), where a definition has been set.
    QTest::newRow("__SID unknown without definition") << hex("20 5F5F534944 00") << hex("01");
    QTest::newRow("read signed 16") << hex("23 00001234") << hex("00 FFFE");
    QTest::newRow("read boolean") << hex("23 00000005") << hex("00 00000001");
    QTest::newRow("read unknown handle") << hex("23 00000099") << hex("01");
    QTest::newRow("read locked") << hex("23 00000011") << hex("FE");
    // After the overall 00, each handle has a result of its own, in the order asked, and a value
    // only when that result is 00: 00 FFFE for 0x1234, 01 for the unknown 0x99, 00 FF for 6 and FE
    // for the locked 0x11. One failing item does not fail the request.
    QTest::newRow("read multiple")
            << hex("28 00001234 00000099 00000006 00000011")
            << hex("00 00 FFFE 01 00 FF FE");
    QTest::newRow("write wrong type") << hex("25 00001234 83 0007") << hex("05");
    // Handle 0x1E is StartCmd, whose own type code is 01. A write marked as type 04 with four
    // bytes is accepted all the same, while the two-byte type 03 in the next row is not.
    QTest::newRow("write invoke item as integer") << hex("25 0000001E 04 00000001") << hex("00");
    QTest::newRow("write invoke item, wrong size") << hex("25 0000001E 03 0001") << hex("05");
    QTest::newRow("write unknown handle") << hex("25 00000099 03 0007") << hex("01");
    // The type matches the item, but one byte follows where two are needed, so the request counts
    // as malformed rather than as having the wrong type.
    QTest::newRow("write short value") << hex("25 00001234 03 07") << hex("FD");
    QTest::newRow("read short handle") << hex("23 0000") << hex("FD");
    QTest::newRow("unknown opcode") << hex("77") << hex("FF");
    QTest::newRow("level 0 logout") << hex("60 00 00000000") << hex("00");
    QTest::newRow("level without password") << hex("60 02 00000000") << hex("01");
    // The account request carries name and password as two zero-terminated texts, here "u" and
    // "p".
    QTest::newRow("account unknown") << hex("61 75 00 70 00") << hex("01");
    QTest::newRow("query level") << hex("62") << hex("00 00");
    QTest::newRow("event list, none active") << hex("24 00000028 0000 00000002") << hex("00");
    QTest::newRow("event list, wrong count") << hex("24 00000028 0000 00000003") << hex("02");
    // 0x29 is the item holding the list's state, not the list itself, so it is unknown as an event
    // list.
    QTest::newRow("event list, unknown") << hex("24 00000029 0000 00000002") << hex("01");
}

void tst_PellexSimulator::requestReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    auto socket = connectClient();
    QVERIFY(socket);
    QCOMPARE(exchange(socket.get(), request), reply);
    // Refused requests count too, even those with an unknown opcode.
    QCOMPARE(m_sim->requestCount(quint8(request.at(0))), 1);
}

void tst_PellexSimulator::writeStoresAndSignals()
{
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    auto socket = connectClient();
    QVERIFY(socket);
    QCOMPARE(exchange(socket.get(), hex("25 00001234 03 0007")), hex("00"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).value<quint32>(), 0x1234u);
    QCOMPARE(written.at(0).at(1).toByteArray(), hex("0007"));
    QCOMPARE(m_sim->value(0x1234), hex("0007"));
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 0007"));

    // Makes the next write answer 04, once. That write must not emit valueWritten, so the count
    // stays at 1; the same request sent again goes through.
    m_sim->setResultOverride(PellexSimulator::WriteValueId, 4, 1);
    QCOMPARE(exchange(socket.get(), hex("25 00001234 03 0008")), hex("04"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(exchange(socket.get(), hex("25 00001234 03 0008")), hex("00"));
    QCOMPARE(written.count(), 2);
}

// The limit counts bytes including the terminating zero: size 10 holds 9 characters, since 10 need
// 11 bytes. The rows without a size show a limit of 12 bytes, or 11 characters. Setting 0 removes
// the limit, and with 4 the text "abcd" is refused because it needs 5 bytes.
void tst_PellexSimulator::stringWriteFitsMaximumSize_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("setMaximum"); // -1: as the definition says
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("stored");

    const QByteArray ten = "<String MaximumSize=\"10\"/>";
    const QByteArray open = "<String/>";
    QTest::newRow("size 10, 9 characters fit") << ten << -1 << QByteArray("abcdefghi") << true;
    QTest::newRow("size 10, 10 characters refused") << ten << -1 << QByteArray("abcdefghij") << false;
    QTest::newRow("size 10, 26 characters refused") << ten << -1 << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                                   << false;
    QTest::newRow("size 10, empty text fits") << ten << -1 << QByteArray() << true;
    QTest::newRow("no size given, 11 characters fit") << open << -1 << QByteArray("abcdefghijk") << true;
    QTest::newRow("no size given, 12 characters refused") << open << -1 << QByteArray("abcdefghijkl") << false;
    QTest::newRow("limit lifted") << ten << 0 << QByteArray("abcdefghijklmnopqrstuvwxyz") << true;
    QTest::newRow("limit set to 4") << ten << 4 << QByteArray("abcd") << false;
}

void tst_PellexSimulator::stringWriteFitsMaximumSize()
{
    QFETCH(QByteArray, item);
    QFETCH(int, setMaximum);
    QFETCH(QByteArray, text);
    QFETCH(bool, stored);

    QVERIFY(m_sim->loadDefinitionXml("<ServiceInterfaceDefinition><DataItem Name=\"Name\" "
                                     "Access=\"ReadWrite\"><CommunicationProperties><Pellex Handle=\"50\"/>"
                                     "</CommunicationProperties>"
                                     + item + "</DataItem></ServiceInterfaceDefinition>"));
    QCOMPARE(m_sim->handleOf(QStringLiteral("Name")), 50u);
    if (setMaximum >= 0)
        QVERIFY(m_sim->setStringMaximumSize(50, setMaximum));
    QVERIFY(!m_sim->setStringMaximumSize(0x1234, 4)); // not a string
    // Kept because a refused write must leave the old value in place.
    const QByteArray before = m_sim->value(50);
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    auto socket = connectClient();
    QVERIFY(socket);
    // Texts travel with their terminating zero, so an empty text is still one byte long.
    const QByteArray value = text + QByteArray(1, '\0');
    // Refused as out of range, the way a control refuses a value it cannot hold.
    QCOMPARE(exchange(socket.get(), hex("25 00000032 50") + value), stored ? hex("00") : hex("02"));
    QCOMPARE(written.count(), stored ? 1 : 0);
    QCOMPARE(m_sim->value(50), stored ? value : before);
    // Reading back over the wire must agree with the stored value, whether the write was taken or
    // refused.
    QCOMPARE(exchange(socket.get(), hex("23 00000032")), hex("00") + m_sim->value(50));
}

void tst_PellexSimulator::levelLoginUnlocksRead()
{
    m_sim->setLevelPassword(3, QStringLiteral("ab"));
    auto socket = connectClient();
    QVERIFY(socket);
    // "ab": 'a' * 31 + 'b' = 3105
    QCOMPARE(PellexSimulator::passwordCode(QStringLiteral("ab")), 3105);
    // 3105 is 0xC21, so 0xC20 misses by one. The refused login must also leave the item locked,
    // which the read after it checks.
    QCOMPARE(exchange(socket.get(), hex("60 03 00000C20")), hex("01"));
    QCOMPARE(exchange(socket.get(), hex("23 00000011")), hex("FE"));
    QCOMPARE(exchange(socket.get(), hex("60 03 00000C21")), hex("00"));
    QCOMPARE(m_sim->clientSecurityLevel(), 3);
    // The item at 0x11 that answered FE before now gives its text "AB", because the session has
    // reached level 3.
    QCOMPARE(exchange(socket.get(), hex("23 00000011")), hex("00 41 42 00"));
    QCOMPARE(exchange(socket.get(), hex("62")), hex("00 03"));

    m_sim->addAccount(QStringLiteral("op"), QStringLiteral("pw"), 2);
    // Logging in with an account replaces the session's level even when the new one is lower: it
    // falls from 3 to 2.
    QCOMPARE(exchange(socket.get(), hex("61 6F70 00 7077 00")), hex("00"));
    QCOMPARE(exchange(socket.get(), hex("62")), hex("00 02"));
}

void tst_PellexSimulator::interfaceDefinitionInChunks()
{
    QByteArray definition(2500, '\0');
    // The pattern repeats after 251 bytes, and the offset 2000 is not a multiple of that, so data
    // taken from the start instead would not match.
    for (int i = 0; i < definition.size(); ++i)
        definition[i] = char(i % 251);
    m_sim->setInterfaceDefinition(definition);
    m_sim->setSidChunkSize(1000);
    auto socket = connectClient();
    QVERIFY(socket);
    QCOMPARE(exchange(socket.get(), hex("20 5F5F534944 00")), hex("00 7FFF0001"));
    // A read takes a handle, an offset and a length. With offset and length both zero the reply
    // begins with the total size instead of data: 0x9C4 is 2500.
    QCOMPARE(exchange(socket.get(), hex("2B 7FFF0001 00000000 00000000")), hex("00 000009C4 00000001"));
    // Asking for the largest possible length yields at most one chunk, here 1000 bytes, so a
    // client has to move the offset on by what it received. From offset 2000 (0x7D0) only the last
    // 500 bytes are left.
    QCOMPARE(exchange(socket.get(), hex("2B 7FFF0001 00000000 FFFFFFFF")), hex("00") + definition.left(1000));
    QCOMPARE(exchange(socket.get(), hex("2B 7FFF0001 000007D0 FFFFFFFF")), hex("00") + definition.mid(2000));
    // An offset right at the end is valid and gives success without data; one byte further, 0x9C5,
    // is out of range.
    QCOMPARE(exchange(socket.get(), hex("2B 7FFF0001 000009C4 FFFFFFFF")), hex("00"));
    QCOMPARE(exchange(socket.get(), hex("2B 7FFF0001 000009C5 FFFFFFFF")), hex("02"));
    QCOMPARE(exchange(socket.get(), hex("2B 00000004 00000000 00000000")), hex("01"));
    QCOMPARE(m_sim->requestCount(PellexSimulator::ReadBytesId), 6);
}

void tst_PellexSimulator::eventListBumpsState()
{
    auto socket = connectClient();
    QVERIFY(socket);
    QCOMPARE(exchange(socket.get(), hex("23 00000029")), hex("00 00000000"));
    // Setting two events at once raises the list's state by one, not by two. A client can thus
    // poll the state item, 0x29, and fetch the list when the number has changed.
    m_sim->setActiveEvents(40, {{7, hex("02")}, {8, hex("05")}});
    QCOMPARE(exchange(socket.get(), hex("23 00000029")), hex("00 00000001"));
    // An active event is sent as its 16-bit number followed by its data: 0007 with 02, then 0008
    // with 05.
    QCOMPARE(exchange(socket.get(), hex("24 00000028 0000 00000002")), hex("00 0007 02 0008 05"));
}

void tst_PellexSimulator::splitFramesArriveWhole()
{
    auto socket = connectClient();
    QVERIFY(socket);
    m_sim->setSplitFrames(true);
    int reads = 0;
    QByteArray received;
    connect(socket.get(), &QTcpSocket::readyRead, this, [&]() {
        ++reads;
        received.append(socket->readAll());
    });
    socket->write(frame(hex("23 00001234")));
    QTRY_COMPARE(received, hex("01 0003 00 FFFE"));
    // The right bytes alone would not show a split; more than one readyRead does.
    QVERIFY(reads > 1);
}

void tst_PellexSimulator::joinedFramesShareSegments()
{
    auto socket = connectClient();
    QVERIFY(socket);
    m_sim->setJoinFrames(true);
    // The window is far longer than the five seconds QTRY_COMPARE waits by default, so the replies
    // can pass only by being released as a pair, not by the window running out.
    m_sim->setJoinWindow(60000); // a lone frame waits for its partner
    QByteArray received;
    connect(socket.get(), &QTcpSocket::readyRead, this, [&]() { received.append(socket->readAll()); });
    socket->write(frame(hex("23 00001234")));
    // Sends the first request now, so that the second one goes out in a write of its own.
    socket->flush();
    // Two requests in flight: their replies leave together once the second is ready.
    socket->write(frame(hex("23 00000006")));
    QTRY_COMPARE(received, hex("01 0003 00 FFFE 01 0002 00 FF"));
}

void tst_PellexSimulator::dropAfterRequests()
{
    auto socket = connectClient();
    QVERIFY(socket);
    // One request is still answered; the next is received and counted but ends the connection
    // without a reply, hence the count of 2 below.
    m_sim->dropAfterRequests(1);
    QCOMPARE(exchange(socket.get(), hex("52")).left(1), hex("00"));
    socket->write(frame(hex("52")));
    QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(m_sim->requestCount(PellexSimulator::GetControlIdentifierId), 2);
    QTRY_COMPARE(m_sim->clientCount(), 0);
}

void tst_PellexSimulator::requestBeforeHandshakeDrops()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_sim->serverPort());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(frame(hex("52")));
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // A request sent before the handshake isn't counted, unlike one that is refused after it.
    QCOMPARE(m_sim->totalRequestCount(), 0);
}

void tst_PellexSimulator::readMultipleWithdrawnAndWithheld()
{
    auto socket = connectClient();
    QVERIFY(socket);
    // Withdrawing the function removes 28 from the list of supported opcodes and makes a request
    // for it answer FF, just like an opcode that never existed.
    m_sim->setReadMultipleSupported(false);
    QCOMPARE(exchange(socket.get(), hex("01")), hex("00 01 20 23 24 25 2B 52 54 60 61 62"));
    QCOMPARE(exchange(socket.get(), hex("28 00001234")), hex("FF"));

    m_sim->setWithholdOpcode(PellexSimulator::ReadValueId, true);
    // Created only now, so that its first entry is the withheld read and not one of the requests
    // above. The signal carries the opcode and, separately, the bytes after it.
    QSignalSpy requests(m_sim.get(), &PellexSimulator::requestReceived);
    socket->write(frame(hex("23 00001234")));
    // No reply will come to wait for, so the signal is what tells that the request has arrived.
    QVERIFY(requests.wait());
    QCOMPARE(requests.at(0).at(0).value<quint8>(), quint8(PellexSimulator::ReadValueId));
    QCOMPARE(requests.at(0).at(1).toByteArray(), hex("00001234"));
    // The next request's reply is the first thing the client sees.
    QCOMPARE(exchange(socket.get(), hex("54")), hex("00 41 50 50 31 00"));

    // Replaces the identifier learned from the definition, for clients already connected as well.
    m_sim->setApplicationIdentifier(QStringLiteral("APP2"));
    QCOMPARE(exchange(socket.get(), hex("54")), hex("00 41 50 50 32 00"));
}

void tst_PellexSimulator::delayedRepliesKeepOrder()
{
    auto socket = connectClient();
    QVERIFY(socket);
    m_sim->setReplyDelay(50);
    socket->write(frame(hex("23 00001234")));
    socket->flush();
    QCOMPARE(readFrame(socket.get()), hex("01 0003 00 FFFE"));
    // The delay can be switched off in the middle of a session; the next exchange uses the same
    // connection.
    m_sim->setReplyDelay(0);
    QCOMPARE(exchange(socket.get(), hex("23 00000006")), hex("00 FF"));
}

void tst_PellexSimulator::duplicateAndLateReplies()
{
    auto socket = connectClient();
    QVERIFY(socket);
    const QByteArray reply = hex("01 0003 00 FFFE");
    m_sim->setDuplicateReplies(1);
    socket->write(frame(hex("23 00001234")));
    socket->flush();
    QByteArray received;
    // The macro evaluates its condition again and again, so the bytes must be added to received: a
    // plain assignment would lose what an earlier poll had read.
    QTRY_VERIFY((received += socket->readAll()).size() >= 2 * reply.size());
    QCOMPARE(received, reply + reply);
    // Only the next reply was repeated.
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 FFFE"));
    // Both requests so far were sent one after the other; the repeated reply does not count as a
    // request.
    QCOMPARE(m_sim->maxRequestsInFlight(), 1);

    // A late reply holds back the replies behind it; two requests sent
    // without waiting count as two in flight.
    m_sim->setLateReply(PellexSimulator::ReadValueId, 150);
    QElapsedTimer clock;
    clock.start();
    // Both frames go out in one write, so the second request is there while the first still waits
    // for its late reply.
    socket->write(frame(hex("23 00001234")) + frame(hex("54")));
    socket->flush();
    QCOMPARE(readFrame(socket.get()), reply);
    // Ten milliseconds less than the delay set, so that a timer firing slightly early does not
    // fail the test.
    QVERIFY(clock.elapsed() >= 140);
    QCOMPARE(readFrame(socket.get()), hex("01 0006 00 41 50 50 31 00"));
    QCOMPARE(m_sim->maxRequestsInFlight(), 2);
    m_sim->resetRequestCounts();
    // The reset clears the highest number in flight along with the counts.
    QCOMPARE(m_sim->maxRequestsInFlight(), 0);
    // Only one reply was late.
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 FFFE"));
}

// A stale duplicate is held until the next request has come and then goes out
// ahead of that request's reply; the simulator counts the ones a client could
// take for the reply it waits for.
void tst_PellexSimulator::staleDuplicates()
{
    auto socket = connectClient();
    QVERIFY(socket);
    m_sim->setStaleDuplicates(1);
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 FFFE"));
    // The copy is still being held, so it does not count as sent.
    QCOMPARE(m_sim->staleDuplicatesSent(), 0);
    // Its copy comes after the next request, before that request's reply.
    QCOMPARE(exchange(socket.get(), hex("23 00000005")), hex("00 FFFE"));
    // The exchange before took the stale copy, so the real reply is still waiting and must be read
    // here, or it would be taken for the answer to a later request. At five bytes against the
    // copy's three, a client could tell them apart, so nothing is counted as misleading.
    QCOMPARE(readFrame(socket.get()), hex("01 0005 00 00000001"));
    QCOMPARE(m_sim->staleDuplicatesSent(), 1);
    QCOMPARE(m_sim->sameLengthStaleDuplicates(), 0);
    QVERIFY(!m_sim->hasMisledClient());

    // A copy as long as the awaited reply cannot be told from it.
    m_sim->setStaleDuplicates(1);
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 FFFE"));
    QCOMPARE(exchange(socket.get(), hex("23 00001234")), hex("00 FFFE"));
    // Both frames have the same bytes here; this is the real reply, after the copy that exchange()
    // returned.
    QCOMPARE(readFrame(socket.get()), hex("01 0003 00 FFFE"));
    QCOMPARE(m_sim->staleDuplicatesSent(), 2);
    QCOMPARE(m_sim->sameLengthStaleDuplicates(), 1);
    QVERIFY(m_sim->hasMisledClient());
    // Before an identifier's reply any text passes, whatever its length.
    m_sim->setStaleDuplicates(1);
    QCOMPARE(exchange(socket.get(), hex("54")), hex("00 41 50 50 31 00"));
    QCOMPARE(exchange(socket.get(), hex("52")), hex("00 41 50 50 31 00"));
    // The counter rises although the lengths differ: the copy has 6 payload bytes and the control
    // identifier's reply has 17.
    QCOMPARE(m_sim->sameLengthStaleDuplicates(), 2);
    socket->abort();
    // The mark goes away once the misled client has disconnected, which the simulator notices only
    // when the event loop runs.
    QTRY_VERIFY(!m_sim->hasMisledClient());
}

void tst_PellexSimulator::memoryClient()
{
    // Five of the handshake's seven bytes: the simulator keeps them and answers nothing yet.
    QCOMPARE(m_sim->feedMemoryClient(hex("00 0004 0080")), QByteArray());
    // Completes the handshake, adds a whole read request and ends two bytes into a third frame.
    // Both finished frames are answered in one return value, and the 01 00 left over joins the
    // bytes of the next call.
    QCOMPARE(m_sim->feedMemoryClient(hex("0080 01 0005 23 00001234 01 00")),
             hex("00 0004 0080 0080 01 0003 00 FFFE"));
    QCOMPARE(m_sim->feedMemoryClient(hex("01 52")), hex("01 0011 00") + "PellexSimulator" + hex("00"));
    QVERIFY(m_sim->memoryClientOpen());
    // The memory client has an open session but is not counted among the connected clients.
    QCOMPARE(m_sim->clientCount(), 0);
    // A frame of an unknown type ends the session.
    QCOMPARE(m_sim->feedMemoryClient(hex("07 0000")), QByteArray());
    QVERIFY(!m_sim->memoryClientOpen());
    // A new session must shake hands first.
    QCOMPARE(m_sim->feedMemoryClient(hex("01 0001 52")), QByteArray());
    QVERIFY(!m_sim->memoryClientOpen());
}

void tst_PellexSimulator::zlibRoundTrip()
{
    // The repeated text, 1450 bytes in all, is sure to shrink, which the size check below needs.
    const QByteArray plain = QByteArray("<ServiceInterfaceDefinition/>").repeated(50);
    const QByteArray stream = PellexSimulator::zlibCompress(plain);
    QCOMPARE(quint8(stream.at(0)), quint8(0x78));
    QVERIFY(stream.size() < plain.size());
    QCOMPARE(PellexSimulator::zlibUncompress(stream), plain);
    // Bytes that are not a zlib stream give an empty result.
    QVERIFY(PellexSimulator::zlibUncompress(hex("0102030405")).isEmpty());
}

// Sockets and timers need an application object with an event loop but no display, so the test
// also runs without a screen.
QTEST_GUILESS_MAIN(tst_PellexSimulator)
#include "tst_pellexsimulator.moc"
