/*
 * Drives QZPXDataLinkTCP against real sockets on the loopback interface and checks the frame
 * coding of QZPXFrameBuffer on its own. A typical test starts a peer on a free port, lets the link
 * connect, waits for its seven-byte connection message, answers it, and then exchanges frames
 * while signal spies record what the link announces. The link accepts one request at a time: a
 * reply must be read before the next write. Nearly all network steps need the event loop, so the
 * tests wait with QTRY macros or spies instead of checking at once.
 */
#include "pellextestsupport.h"

#include "qzpellexproxy.h"
#include "qzpxdatalinktcp.h"
#include "qzpxframebuffer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


// The request kinds and wire helpers are internal to the library.
using namespace QZPellexInternal;

// A bare TCP peer: records what the link sends and writes what the test says.
class Peer : public QObject
{
    Q_OBJECT

public:
    Peer()
    {
        // Port 0 lets the system pick a free port, which the tests read back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            // The newest connection takes the place of the former one, so after a reconnect send()
            // writes to the latest socket.
            socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this]() { received.append(socket->readAll()); });
        });
    }
    // Needs an accepted connection. Tests first wait for bytes from the link, which proves that
    // the socket is set. The flush hands the bytes to the system at once instead of leaving them
    // for the event loop.
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }

    QTcpServer server;
    // The server owns the sockets it hands out; the guarded pointer turns null when the socket is
    // destroyed.
    QPointer<QTcpSocket> socket;
    // Grows with each read until a test clears it, so a comparison covers all bytes since the last
    // clear.
    QByteArray received;
};

class tst_QZPXDataLinkTCP : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void oversizePayloadRefused();
    void reassembly_data();
    void reassembly();
    void connectionMessage();
    void loopbackRefusal_data();
    void loopbackRefusal();
    void handshakeWriteRead();
    void twoFramesInOneSegment();
    void inputBeforeWriteNeverAnswers_data();
    void inputBeforeWriteNeverAnswers();
    void wrongFirstFrameThenTimeout();
    void cancelMessageNeverNegative();
    void hostOverride();
    void paddedAddressConnects_data();
    void paddedAddressConnects();
    void peerClosing();
    void framesLargerThanOneSendStayWholeAndInOrder();
    void socketErrorTexts_data();
    void socketErrorTexts();

private:
    // A link whose handshake with the peer is done.
    std::unique_ptr<QZPXDataLinkTCP> upLink(Peer &peer);
};

void tst_QZPXDataLinkTCP::encode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // A frame is one type byte, a two-byte length with the high byte first, then the payload. Ten
    // bytes of type 1 therefore start with 01 00 0A.
    QTest::newRow("ten bytes") << 1 << hex("00 01 02 03 04 05 06 07 08 09")
                               << hex("01 00 0A 00 01 02 03 04 05 06 07 08 09");
    QTest::newRow("empty") << 1 << QByteArray() << hex("01 00 00");
    QTest::newRow("connect channel") << 0 << hex("00 80 00 80") << hex("00 00 04 00 80 00 80");
    // 256 is 0x0100, so the length bytes are 01 00. A swapped byte order would give 00 01 and fail
    // here.
    QTest::newRow("length 256") << 1 << QByteArray(256, 'x') << (hex("01 01 00") + QByteArray(256, 'x'));
}

void tst_QZPXDataLinkTCP::encode()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QByteArray out;
    QVERIFY(QZPXFrameBuffer::encode(quint8(type), payload, &out));
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(out.toHex(' '), frame.toHex(' '));
}

void tst_QZPXDataLinkTCP::oversizePayloadRefused()
{
    QByteArray out("keep");
    // 65535 is the largest value the two length bytes can hold, so one byte more has to be
    // refused.
    QVERIFY(QZPXFrameBuffer::encode(1, QByteArray(65535, 'a'), &out));
    out = "keep";
    QVERIFY(!QZPXFrameBuffer::encode(1, QByteArray(65536, 'a'), &out));
    // A refused payload leaves the output as it was, without a half-written header.
    QCOMPARE(out, QByteArray("keep"));

    Peer peer;
    auto link = upLink(peer);
    QByteArray payload(70000, 'a');
    // The link passes the refusal on as Failed and does not count the message as pending, so no
    // reply is waited for.
    QCOMPARE(link->DLWrite(&payload), QZPXDataLink::Failed);
    QCOMPARE(link->getPendingMessages(), 0);
}

void tst_QZPXDataLinkTCP::reassembly_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::newRow("one frame") << QList<QByteArray>{hex("01 00 02 AA BB")} << QList<QByteArray>{hex("AA BB")};
    QTest::newRow("split in payload") << QList<QByteArray>{hex("01 00 02 AA"), hex("BB")}
                                      << QList<QByteArray>{hex("AA BB")};
    // The three header bytes arrive in three pieces. Until the last one is there the length is
    // unknown, and the buffer must not report a frame.
    QTest::newRow("split in header") << QList<QByteArray>{hex("01"), hex("00"), hex("01 CC")}
                                     << QList<QByteArray>{hex("CC")};
    QTest::newRow("two in one segment") << QList<QByteArray>{hex("01 00 01 11 01 00 02 22 33")}
                                        << QList<QByteArray>{hex("11"), hex("22 33")};
    // The first frame is handed out although the second still lacks a byte; the rest stays in the
    // buffer.
    QTest::newRow("second one partial") << QList<QByteArray>{hex("01 00 01 11 01 00 02 22")}
                                        << QList<QByteArray>{hex("11")};
    // An empty payload is a complete frame. It has to come out as an empty entry and must not stop
    // the frame behind it.
    QTest::newRow("zero length") << QList<QByteArray>{hex("01 00 00 01 00 01 44")}
                                 << QList<QByteArray>{QByteArray(), hex("44")};
    QTest::newRow("header only") << QList<QByteArray>{hex("01 00")} << QList<QByteArray>{};
}

void tst_QZPXDataLinkTCP::reassembly()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QList<QByteArray>, payloads);
    QZPXFrameBuffer buffer;
    QList<QByteArray> got;
    for (const QByteArray &segment : segments) {
        buffer.append(segment);
        // Takes out every complete frame before the next segment goes in, since one segment can
        // finish several.
        while (buffer.hasFrame())
            got.append(buffer.takeFrame());
    }
    QCOMPARE(got, payloads);
}

void tst_QZPXDataLinkTCP::connectionMessage()
{
    // The connection message is a type 0 frame whose four payload bytes are the two arguments,
    // each with its high byte first: 128 is 00 80, and 0x1234 is 12 34.
    QCOMPARE(QZPXDataLinkTCP::connectionMessage(128, 128).toHex(' '), hex("00 00 04 00 80 00 80").toHex(' '));
    QCOMPARE(QZPXDataLinkTCP::connectionMessage(0x1234, 0xFFFF).toHex(' '), hex("00 00 04 12 34 FF FF").toHex(' '));
}

void tst_QZPXDataLinkTCP::loopbackRefusal_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("status");
    QTest::newRow("127.0.0.5 refused") << "127.0.0.5" << int(QZPXDataLink::NotAvailable);
    QTest::newRow("127.255.255.255 refused") << "127.255.255.255" << int(QZPXDataLink::NotAvailable);
    QTest::newRow("127.0.0.1 passes") << "127.0.0.1" << int(QZPXDataLink::Connecting);
    QTest::newRow("host name passes") << "localhost" << int(QZPXDataLink::Connecting);
}

void tst_QZPXDataLinkTCP::loopbackRefusal()
{
    QFETCH(QString, host);
    QFETCH(int, status);
    Peer peer;
    QZPXDataLinkTCP link(host, peer.server.serverPort(), 128, 128, 1000);
    // The status is returned by the call itself, so no event loop runs here. Connecting means only
    // that the attempt has begun.
    QCOMPARE(int(link.DLConnect()), status);
    link.DLDisconnect();
}

// Returns the link even if a step fails, and the caller's own checks then fail. QVERIFY and
// QTRY_COMPARE cannot be used here because they leave with a bare return, which a function with a
// result does not allow.
std::unique_ptr<QZPXDataLinkTCP> tst_QZPXDataLinkTCP::upLink(Peer &peer)
{
    auto link = std::make_unique<QZPXDataLinkTCP>(QStringLiteral("127.0.0.1"), peer.server.serverPort(), 128, 128,
                                                  5000);
    // The spy has to exist before the connection starts, or the signal could be missed.
    QSignalSpy connected(link.get(), &QZPXDataLinkTCP::connected);
    if (link->DLConnect() != QZPXDataLink::Connecting)
        return link;
    if (!QTest::qWaitFor([&]() { return peer.received.size() == 7; }, 5000))
        return link;
    // Drops the connection message so that later comparisons see only request frames.
    peer.received.clear();
    peer.send(hex("00 00 04 00 80 00 80"));
    connected.wait(5000);
    return link;
}

void tst_QZPXDataLinkTCP::handshakeWriteRead()
{
    Peer peer;
    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), peer.server.serverPort(), 128, 128, 5000);
    QSignalSpy connected(&link, &QZPXDataLinkTCP::connected);
    QSignalSpy cleared(&link, &QZPXDataLinkTCP::tcpErrorCleared);
    QSignalSpy ready(&link, &QZPXDataLink::DLResponseReady);

    QByteArray early("x");
    // A write before the connection is up is refused and not queued: no trace of "x" appears in
    // the bytes compared below.
    QCOMPARE(link.DLWrite(&early), QZPXDataLink::NotAvailable);
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    QTRY_COMPARE(peer.received.toHex(' '), hex("00 00 04 00 80 00 80").toHex(' '));
    peer.received.clear();
    peer.send(hex("00 00 04 00 80 00 80"));
    QVERIFY(connected.wait());
    QCOMPARE(cleared.size(), 1);
    // The cleared code is 5, the same one that reports a terminated session in peerClosing.
    QCOMPARE(cleared.at(0).at(0).toInt(), 5);

    QByteArray payload = hex("00 01 02 03 04 05 06 07 08 09");
    QCOMPARE(link.DLWrite(&payload), QZPXDataLink::Written);
    QTRY_COMPARE(peer.received.toHex(' '), hex("01 00 0A 00 01 02 03 04 05 06 07 08 09").toHex(' '));
    QByteArray second("y");
    // The first request has no reply yet, so the link is Busy. Sending the reply is not enough to
    // end that: it must be read with DLRead before the write at the end succeeds.
    QCOMPARE(link.DLWrite(&second), QZPXDataLink::Busy);

    // A reply in two segments is announced once, after the second.
    peer.send(hex("01 00 02 00"));
    peer.send(hex("07"));
    QVERIFY(ready.wait());
    QCOMPARE(ready.size(), 1);
    QByteArray out;
    QCOMPARE(link.DLRead(&out), QZPXDataLink::FrameRead);
    QCOMPARE(out.toHex(' '), hex("00 07").toHex(' '));
    // The one frame has been taken, so a further read finds nothing and reports Failed.
    QCOMPARE(link.DLRead(&out), QZPXDataLink::Failed);
    QCOMPARE(link.DLWrite(&second), QZPXDataLink::Written);
}

void tst_QZPXDataLinkTCP::twoFramesInOneSegment()
{
    Peer peer;
    auto link = upLink(peer);
    QSignalSpy ready(link.get(), &QZPXDataLink::DLResponseReady);
    QList<QByteArray> payloads;
    // Reads just one frame per signal. Two payloads therefore prove that the link announces each
    // frame, even when both came in one segment.
    connect(link.get(), &QZPXDataLink::DLResponseReady, this, [&]() {
        QByteArray out;
        if (link->DLRead(&out) == QZPXDataLink::FrameRead)
            payloads.append(out);
    });
    peer.send(hex("01 00 01 11 01 00 02 22 33"));
    QTRY_COMPARE(payloads.size(), 2);
    QCOMPARE(payloads.at(0), hex("11"));
    QCOMPARE(payloads.at(1), hex("22 33"));
    // No request was written, so the count was already 0 and two incoming frames must not push it
    // below.
    QCOMPARE(link->getPendingMessages(), 0);
}

void tst_QZPXDataLinkTCP::inputBeforeWriteNeverAnswers_data()
{
    QTest::addColumn<QByteArray>("beforeWrite");
    QTest::addColumn<QByteArray>("afterWrite");
    // Each row splits surplus input around the second write. In the third, 01 00 is there before
    // the write and 01 11 follows after it: together they form one stale frame that the link must
    // still recognise and drop, although it is completed only after the request went out.
    QTest::newRow("repeated frame, whole") << hex("01 00 01 11") << QByteArray();
    QTest::newRow("two repeated frames") << hex("01 00 01 11 01 00 01 11") << QByteArray();
    QTest::newRow("repeated frame, header begun") << hex("01 00") << hex("01 11");
    QTest::newRow("repeated frame, payload begun") << hex("01 00 02 11") << hex("11");
}

// Bytes that arrived before a request was written belong to an earlier
// reply: the link drops them, and the frame after them is the answer. As the
// connection does, the next request is written as soon as a reply is read.
void tst_QZPXDataLinkTCP::inputBeforeWriteNeverAnswers()
{
    QFETCH(QByteArray, beforeWrite);
    QFETCH(QByteArray, afterWrite);
    Peer peer;
    auto link = upLink(peer);
    QList<QByteArray> payloads;
    QList<QZPXDataLink::DLStatus> writes;
    // The second request is written from inside the signal handler, right after the read, while
    // surplus bytes from the same segment may still be in the link.
    connect(link.get(), &QZPXDataLink::DLResponseReady, this, [&]() {
        QByteArray out;
        if (link->DLRead(&out) != QZPXDataLink::FrameRead)
            return;
        payloads.append(out);
        if (payloads.size() == 1) {
            QByteArray second = hex("02");
            writes.append(link->DLWrite(&second));
        }
    });
    QByteArray first = hex("01");
    QCOMPARE(link->DLWrite(&first), QZPXDataLink::Written);
    // The reply and, in the same segment, what the peer sends too much.
    peer.send(hex("01 00 01 10") + beforeWrite);
    QTRY_COMPARE(writes.size(), 1);
    QCOMPARE(writes.first(), QZPXDataLink::Written);
    QCOMPARE(payloads, QList<QByteArray>{hex("10")});
    // The peer has also received the first request, so only the last four bytes are compared: type
    // 1, length 1, payload 02.
    QTRY_COMPARE(peer.received.right(4), hex("01 00 01 02"));

    // First completes the stale frame where a row left one open, then sends the real answer. Only
    // payload 20 may reach the reader.
    peer.send(afterWrite + hex("01 00 01 20"));
    QTRY_COMPARE(payloads.size(), 2);
    QCOMPARE(payloads.at(1), hex("20"));
    QCOMPARE(link->getPendingMessages(), 0);
    // Nothing more arrives: a short span with nothing in it is the point.
    QVERIFY(!QTest::qWaitFor([&]() { return payloads.size() > 2; }, 100));
}

void tst_QZPXDataLinkTCP::wrongFirstFrameThenTimeout()
{
    Peer peer;
    // The last argument is the connection timeout in milliseconds, kept short because this test
    // waits for it to run out.
    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), peer.server.serverPort(), 128, 128, 300);
    QSignalSpy connected(&link, &QZPXDataLinkTCP::connected);
    QSignalSpy errors(&link, &QZPXDataLinkTCP::tcpErrorOcurred);
    QSignalSpy down(&link, &QZPXDataLinkTCP::tcpDisconnected);
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    QTRY_COMPARE(peer.received.size(), 7);
    // A type 1 frame is no answer to the connection message. It neither completes the handshake
    // nor raises an error of its own: the single error recorded is the timeout, with code 6.
    peer.send(hex("01 00 01 00"));
    QVERIFY(down.wait());
    QCOMPARE(connected.size(), 0);
    QCOMPARE(errors.size(), 1);
    const auto error = errors.at(0).at(0).value<QZDeviceConnectionError>();
    QCOMPARE(int(error.getCode()), 6);
    QCOMPARE(error.getMessage(), QStringLiteral("Connection request timed out"));
}

void tst_QZPXDataLinkTCP::cancelMessageNeverNegative()
{
    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), 1, 128, 128, 100);
    // Nothing is pending on a link that was not connected. The count has to stay at 0, as a
    // negative one would upset the check for room.
    link.cancelMessage();
    QCOMPARE(link.getPendingMessages(), 0);
    QVERIFY(link.hasRoomForMore());
}

void tst_QZPXDataLinkTCP::hostOverride()
{
    Peer peer;
    // Names ending in .invalid are reserved and do not resolve, so reaching the peer proves that
    // the override was used.
    QZPellexProxy::addProxyDefinition(QStringLiteral("pellex-override.invalid"), QStringLiteral("127.0.0.1"));
    QZPXDataLinkTCP link(QStringLiteral("pellex-override.invalid"), peer.server.serverPort(), 128, 128, 2000);
    QSignalSpy changed(&link, &QZPXDataLinkTCP::hostIpChanged);
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    // The host is swapped inside DLConnect, so the signal has been recorded by the time the call
    // returns.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(link.getHostIP(), QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(peer.received.size(), 7);

    // Once overridden, the link keeps its host and asks no more.
    QZPellexProxy::addProxyDefinition(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.9"));
    link.DLDisconnect();
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(link.getHostIP(), QStringLiteral("127.0.0.1"));
    // The table is shared by the whole process. Left in place, this entry would redirect later
    // tests that connect to 127.0.0.1.
    QZPellexProxy::pullNewIP(QStringLiteral("127.0.0.1"));
    link.DLDisconnect();
}

void tst_QZPXDataLinkTCP::paddedAddressConnects_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("overrideKey");
    QTest::addColumn<QString>("overrideValue");
    QTest::addColumn<QString>("hostInUse");
    QTest::addColumn<int>("hostChanges");
    // Without an override the link still reports the host as it was given, padding included; only
    // the address used for the socket is made plain.
    QTest::newRow("padded host") << "127.000.000.001" << QString() << QString() << "127.000.000.001" << 0;
    QTest::newRow("padded override") << "pellex-padded.invalid" << "pellex-padded.invalid" << "127.000.000.001"
                                     << "127.0.0.1" << 1;
    // The override names the address already in use, merely padded, so no change is announced.
    QTest::newRow("override to the padded same address") << "127.0.0.1" << "127.000.000.001"
                                                         << "127.000.000.001" << "127.0.0.1" << 0;
}

// The override table keys zero-padded quads, which the socket would read as
// octal (127.000.000.010 as 127.0.0.8): the link always connects with the
// plain decimal form.
void tst_QZPXDataLinkTCP::paddedAddressConnects()
{
    QFETCH(QString, host);
    QFETCH(QString, overrideKey);
    QFETCH(QString, overrideValue);
    QFETCH(QString, hostInUse);
    QFETCH(int, hostChanges);
    Peer peer;
    if (!overrideKey.isEmpty())
        QZPellexProxy::addProxyDefinition(overrideKey, overrideValue);
    QZPXDataLinkTCP link(host, peer.server.serverPort(), 128, 128, 5000);
    QSignalSpy changed(&link, &QZPXDataLinkTCP::hostIpChanged);
    QSignalSpy connected(&link, &QZPXDataLinkTCP::connected);
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    // DLConnect has already done its lookup, so the entry can go. It is removed before the checks
    // because a failing one leaves the function and would leave the entry to later tests.
    if (!overrideKey.isEmpty())
        QZPellexProxy::pullNewIP(overrideKey);
    QCOMPARE(link.getHostIP(), hostInUse);
    QCOMPARE(changed.size(), hostChanges);
    QTRY_COMPARE(peer.received.toHex(' '), hex("00 00 04 00 80 00 80").toHex(' '));
    QVERIFY(peer.socket);
    QCOMPARE(peer.socket->peerAddress(), QHostAddress(QHostAddress::LocalHost));
    // A type 0 frame with no payload is enough to complete the handshake; the sizes need not be
    // sent back.
    peer.send(hex("00 00 00"));
    QVERIFY(connected.wait());
    link.DLDisconnect();
}

void tst_QZPXDataLinkTCP::peerClosing()
{
    Peer peer;
    auto link = upLink(peer);
    QSignalSpy errors(link.get(), &QZPXDataLinkTCP::tcpErrorOcurred);
    QSignalSpy down(link.get(), &QZPXDataLinkTCP::tcpDisconnected);
    peer.socket->close();
    QVERIFY(down.wait());
    QVERIFY(!errors.isEmpty());
    // Closing may report more than one error, so only the last is examined: it must be the
    // terminated session.
    const auto last = errors.last().at(0).value<QZDeviceConnectionError>();
    QCOMPARE(int(last.getCode()), 5);
    QCOMPARE(last.getMessage(), QStringLiteral("TCP session terminated"));
}

// Uses plain system sockets instead of Peer, which reads whenever data arrives. Here the test
// decides when the receiving side is emptied, and that is what makes the link's sends back up.
void tst_QZPXDataLinkTCP::framesLargerThanOneSendStayWholeAndInOrder()
{
    // A peer with a small receive buffer that reads nothing until a hundred
    // of the largest frames are written, more than any socket send buffer
    // holds (4 MiB at most here): at some frame the socket takes only a part,
    // and that frame's rest and the frames behind it have to wait their turn.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    // Set on the listener before any connection is made, so that the accepted socket inherits the
    // small buffer.
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the initialisation, so the system picks one and getsockname reads it
    // back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(listener, 1) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    // Closes both descriptors on each way out, including the early return of a failed check.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } listening{listener}, accepted{-1};

    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), ntohs(address.sin_port), 128, 128, 5000);
    QSignalSpy connected(&link, &QZPXDataLinkTCP::connected);
    QCOMPARE(link.DLConnect(), QZPXDataLink::Connecting);
    // Each check below may be evaluated again once it holds: it keeps what it got.
    const auto accept = [&]() {
        // The listener does not block: with no connection waiting the call fails at once, and the
        // retry macro runs the event loop before it asks again.
        if (accepted.fd < 0)
            accepted.fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return accepted.fd >= 0;
    };
    QTRY_VERIFY(accept());
    QByteArray received;
    // Reads until nothing is waiting and returns the total so far, so repeated calls lose no
    // bytes.
    const auto drain = [&]() {
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::recv(accepted.fd, chunk, sizeof chunk, 0)) > 0)
            received.append(chunk, qsizetype(n));
        return received.size();
    };
    QTRY_COMPARE(drain(), 7);
    received.clear();
    const QByteArray handshake = hex("00 00 04 00 80 00 80");
    QCOMPARE(::send(accepted.fd, handshake.constData(), size_t(handshake.size()), MSG_NOSIGNAL), ssize_t(7));
    QVERIFY(connected.wait());

    QByteArray expected;
    const QByteArray reply = hex("01 00 01 00");
    for (int frame = 0; frame < 100; ++frame) {
        // The letter changes from frame to frame, so a lost or swapped part shows up in the final
        // comparison. With payloads of 65535 bytes and 3 header bytes, a hundred frames come to
        // 6553800 bytes, well above 4 MiB (4194304).
        QByteArray payload(QZPXFrameBuffer::MaxPayloadSize, char('a' + frame % 26));
        QCOMPARE(link.DLWrite(&payload), QZPXDataLink::Written);
        // encode appends to its output, so this builds the whole stream the peer should receive.
        QZPXFrameBuffer::encode(QZPXDataLinkTCP::ServiceChannelID, payload, &expected);
        // The reply lets the link take the next request.
        QCOMPARE(::send(accepted.fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL), ssize_t(4));
        QByteArray out;
        bool read = false;
        // Remembers success, because a second DLRead after the frame was taken would report
        // Failed.
        const auto readReply = [&]() {
            if (!read)
                read = link.DLRead(&out) == QZPXDataLink::FrameRead;
            return read;
        };
        QTRY_VERIFY(readReply());
        QCOMPARE(out, hex("00"));
    }
    // Only now does the peer start to read. The link has to send the waiting data from the event
    // loop as space appears, which is why the time limit is generous.
    QTRY_COMPARE_WITH_TIMEOUT(drain(), expected.size(), 20000);
    QVERIFY(received == expected);
}

// Marks every text translated in the given context, to show which context a
// text is looked up in.
class ContextMarker : public QTranslator
{
public:
    explicit ContextMarker(const char *context) : m_context(context) {}
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no text, so the lookup goes on and ends
        // with the source text.
        if (qstrcmp(context, m_context) != 0)
            return QString();
        return QLatin1Char('<') + QLatin1String(sourceText) + QLatin1Char('>');
    }
    // No translation file is loaded, so the base class would call this translator empty although
    // it supplies texts.
    bool isEmpty() const override { return false; }

private:
    // Only the pointer is kept, so the context name has to outlive the object; the tests pass
    // string literals.
    const char *m_context;
};

void tst_QZPXDataLinkTCP::socketErrorTexts_data()
{
    QTest::addColumn<int>("socketError");
    QTest::addColumn<QString>("text");
    // The numbers are values of QAbstractSocket::SocketError. Values without a text in the table,
    // here 19 and -1, fall back to "Unknown Socket Error".
    QTest::newRow("0") << 0 << "Connection Refused";
    QTest::newRow("1") << 1 << "Remote Host Closed Connection";
    QTest::newRow("7") << 7 << "Network Error";
    QTest::newRow("13") << 13 << "SSL Handshake Failed";
    QTest::newRow("18") << 18 << "Proxy Protocol Error";
    QTest::newRow("19 unknown") << 19 << "Unknown Socket Error";
    QTest::newRow("-1 unknown") << -1 << "Unknown Socket Error";
}

void tst_QZPXDataLinkTCP::socketErrorTexts()
{
    QFETCH(int, socketError);
    QFETCH(QString, text);
    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), 1, 128, 128, 100);
    QSignalSpy errors(&link, &QZPXDataLinkTCP::tcpErrorOcurred);
    // Calls the handler directly, so each error can be tested without a connection or a real
    // network failure.
    link.onTcpError(QAbstractSocket::SocketError(socketError));
    QCOMPARE(errors.size(), 1);
    auto error = errors.at(0).at(0).value<QZDeviceConnectionError>();
    QCOMPARE(int(error.getCode()), 8);
    QCOMPARE(error.getMessage(), QStringLiteral("TCP error: ") + text);
    QCOMPARE(error.getSource(), QString());

    // The table texts are looked up in the common context, the prefix in the link's.
    ContextMarker common("QObject");
    ContextMarker own("QZPXDataLinkTCP");
    // One translator is installed at a time, so the marks show which part was looked up where. For
    // error 0 the first run gives "TCP error: <Connection Refused>" and the second "<TCP error:
    // >Connection Refused".
    QCoreApplication::installTranslator(&common);
    link.onTcpError(QAbstractSocket::SocketError(socketError));
    QCoreApplication::removeTranslator(&common);
    QCoreApplication::installTranslator(&own);
    link.onTcpError(QAbstractSocket::SocketError(socketError));
    QCoreApplication::removeTranslator(&own);
    QCOMPARE(errors.size(), 3);
    // Entry 0 is the untranslated error from above, entry 1 came with the common context installed
    // and entry 2 with the link's own.
    error = errors.at(1).at(0).value<QZDeviceConnectionError>();
    QCOMPARE(error.getMessage(), QStringLiteral("TCP error: <") + text + QLatin1Char('>'));
    error = errors.at(2).at(0).value<QZDeviceConnectionError>();
    QCOMPARE(error.getMessage(), QStringLiteral("<TCP error: >") + text);
}

// Provides a main with a core application only: the sockets and timers get their event loop, and
// no display is needed.
QTEST_GUILESS_MAIN(tst_QZPXDataLinkTCP)
#include "tst_qzpxdatalinktcp.moc"
