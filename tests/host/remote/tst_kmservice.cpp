// KM service messages and the request queue against the simulated service.
#include "kmserviceconnection.h"
#include "kmsimulator.h"
#include "nestedloopwatcher.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QTest>

// Tests the KM client in layers: request bytes, parsing of one reply, splitting a byte stream into
// replies, then the connection's queue against a simulator on a local socket. init() starts a new
// simulator before each test row and connection() builds a client aimed at it. Both work on the
// test's thread, so replies move only while the event loop runs, which is why the queue tests wait
// with QTRY_COMPARE. In the replies, error code 0 is success, -1 a missing reply, -2 a malformed
// one, and the positive codes used here come from the service.
Q_DECLARE_METATYPE(KmSimulator::Fault)

namespace {

// Builds the wire form: fields separated by NUL, with one more NUL to end the last. {"3", "0",
// "/b"} becomes seven bytes. With terminated false the last field stays open, like a reply that
// was cut off.
QByteArray message(const QList<QByteArray> &fields, bool terminated = true)
{
    QByteArray bytes = fields.join('\0');
    if (terminated)
        bytes += '\0';
    return bytes;
}

// One responseReady emission. The request is kept beside the response because the two commands can
// differ, as when a reply never came and the response has command 0.
struct Reply
{
    KMServiceRequest request;
    KMServiceResponse response;
};

// Keeps the order of emission. Arguments 1 and 2 of responseReady are the request and the
// response, so a change to the signal's signature must be followed here.
QList<Reply> replies(const QSignalSpy &spy)
{
    QList<Reply> result;
    for (const QList<QVariant> &args : spy)
        result.append({args.at(1).value<KMServiceRequest>(), args.at(2).value<KMServiceResponse>()});
    return result;
}

} // namespace

class tst_KMService : public QObject
{
    Q_OBJECT

    std::unique_ptr<KmSimulator> m_sim;

    // The caller owns the client as a local variable, so it is destroyed before cleanup() removes
    // the simulator. init() must have run, as the port is read from m_sim.
    std::unique_ptr<KMServiceConnection> connection()
    {
        auto c = std::make_unique<KMServiceConnection>(QStringLiteral("127.000.000.001"));
        c->setPort(m_sim->port());
        // Short enough for a withheld reply to time out well within the five seconds that
        // QTRY_COMPARE waits by default.
        c->setReplyTimeout(1000);
        return c;
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<KmSimulator>();
        // Port 0 lets the system pick a free port, so test runs side by side don't collide.
        QVERIFY(m_sim->listen(QStringLiteral("127.0.0.1"), 0));
    }
    void cleanup() { m_sim.reset(); }

    void payload_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("bytes");
        // The length is passed because the constructor would otherwise stop at the first NUL and
        // lose the terminator under test. The payload is the code in decimal digits plus one NUL,
        // so 18 takes three bytes.
        QTest::newRow("none") << 0 << QByteArray("0\0", 2);
        QTest::newRow("gui dir") << 1000 << QByteArray::fromHex("3130303000");
        QTest::newRow("app dir") << 3 << QByteArray("3\0", 2);
        QTest::newRow("terminate") << 18 << QByteArray("18\0", 3);
        QTest::newRow("connection") << 35 << QByteArray("35\0", 3);
    }
    void payload()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, bytes);
        QCOMPARE(KMServiceRequest(command).payload, bytes);
        QCOMPARE(KMServiceRequest(command).command, command);
    }

    void prebuilt()
    {
        QCOMPARE(KMServiceRequest().command, 0);
        QCOMPARE(KMServiceRequest::getConnectionResponse().command, 35);
        QCOMPARE(KMServiceRequest::terminate().command, 18);
        QCOMPARE(KMServiceRequest::getGuiAppDir().command, 1000);
        QCOMPARE(KMServiceRequest::getAppDir().command, 3);
        const QMetaEnum codes = QMetaEnum::fromType<KMService::Request>();
        // The count fails as soon as a request code is added or removed, a reminder to extend
        // these tests. The lookups below go by name, so renaming a key fails here at run time.
        QCOMPARE(codes.keyCount(), 5);
        QCOMPARE(codes.keyToValue("REQ_GetGuiAppDir"), 1000);
        QCOMPARE(codes.keyToValue("REQ_Terminate"), 18);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QVariantMap>("data");
        // Cleaning removes the doubled slash, the "." step and the trailing slash.
        QTest::newRow("gui dir cleaned")
            << message({"1000", "0", "/a//b/./c/"}) << 1000 << 0
            << QVariantMap{{"id", "1000"}, {"path", "/a/b/c"}};
        QTest::newRow("app dir")
            << message({"3", "0", "/DSK0A/App"}) << 3 << 0
            << QVariantMap{{"id", "3"}, {"path", "/DSK0A/App"}};
        // A ".." at the root has nowhere to go, so both are dropped and /etc remains.
        QTest::newRow("dir climbing stays at root")
            << message({"3", "0", "/../../etc"}) << 3 << 0
            << QVariantMap{{"id", "3"}, {"path", "/etc"}};
        QTest::newRow("connection two parts")
            << message({"35", "0", "x:ctrl1"}) << 35 << 0
            << QVariantMap{{"id", "35"}, {"command", "x"}, {"name", "ctrl1"}};
        // The third field is split at colons into command, name, ip, contype and ethaddr, in that
        // order. A sixth part is dropped, and parts not sent leave no key, as in the row above.
        QTest::newRow("connection all parts")
            << message({"35", "0", "c:n:1.2.3.4:1:aa:extra"}) << 35 << 0
            << QVariantMap{{"id", "35"}, {"command", "c"}, {"name", "n"}, {"ip", "1.2.3.4"},
                           {"contype", "1"}, {"ethaddr", "aa"}};
        // One colon gives two empty parts. Their keys exist with empty values, which differs from
        // a key that is absent.
        QTest::newRow("connection empty parts kept")
            << message({"35", "0", ":"}) << 35 << 0
            << QVariantMap{{"id", "35"}, {"command", ""}, {"name", ""}};
        QTest::newRow("terminate") << message({"18", "0"}) << 18 << 0 << QVariantMap{{"id", "18"}};
        // parse() takes an unterminated last field as it stands, while isComplete() calls the same
        // shape unfinished. Whether to wait for more is thus settled outside parse().
        QTest::newRow("unterminated") << message({"1000", "0", "/g"}, false) << 1000 << 0
                                      << QVariantMap{{"id", "1000"}, {"path", "/g"}};
        // A positive code from the service passes through unchanged and needs no path. The
        // errorString stays empty, as parse() checks below.
        QTest::newRow("error code") << message({"3", "5"}) << 3 << 5 << QVariantMap{{"id", "3"}};
        // Faults: each is a failure, never a success with empty fields.
        QTest::newRow("two fields only") << message({"3", "0"}) << 3 << -2 << QVariantMap{{"id", "3"}};
        QTest::newRow("single field") << message({"3"}) << 3 << -2 << QVariantMap{{"id", "3"}};
        // Even with no bytes the id key is present, with an empty value.
        QTest::newRow("empty") << QByteArray() << 0 << -2 << QVariantMap{{"id", ""}};
        QTest::newRow("relative path") << message({"1000", "0", "GUI"}) << 1000 << -2
                                       << QVariantMap{{"id", "1000"}};
        QTest::newRow("empty path") << message({"1000", "0", ""}) << 1000 << -2
                                    << QVariantMap{{"id", "1000"}};
        // Control characters make the path malformed. They aren't stripped, and no path key is set
        // that a caller might use.
        QTest::newRow("path with a line break") << message({"1000", "0", "/DSK0A/GUI\nx"}) << 1000 << -2
                                                << QVariantMap{{"id", "1000"}};
        QTest::newRow("app path with a carriage return") << message({"3", "0", "/DSK0A/\rApp"}) << 3 << -2
                                                         << QVariantMap{{"id", "3"}};
        QTest::newRow("path with a tab") << message({"1000", "0", "/DSK0A\t/GUI"}) << 1000 << -2
                                         << QVariantMap{{"id", "1000"}};
        QTest::newRow("connection one part") << message({"35", "0", "onlyname"}) << 35 << -2
                                             << QVariantMap{{"id", "35"}};
        // Text that isn't a number reads as command 0, and no third field is demanded for it. The
        // id keeps the text as received.
        QTest::newRow("code not a number") << message({"abc", "0"}) << 0 << 0
                                           << QVariantMap{{"id", "abc"}};
        // An unreadable error code makes the reply malformed even though "/p" is a good path, and
        // the path is left out.
        QTest::newRow("error not a number") << message({"3", "zz", "/p"}) << 3 << -2
                                            << QVariantMap{{"id", "3"}};
        // The client's own codes for a missing or malformed reply, sent by
        // the control: malformed, with the reason said.
        QTest::newRow("error code of a missing reply") << message({"1", "-1"}) << 1 << -2
                                                       << QVariantMap{{"id", "1"}};
        QTest::newRow("error code of a malformed reply") << message({"1", "-2"}) << 1 << -2
                                                         << QVariantMap{{"id", "1"}};
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, command);
        QFETCH(int, errorCode);
        QFETCH(QVariantMap, data);
        const KMServiceResponse response = KMServiceResponse::parse(bytes);
        QCOMPARE(response.command, command);
        QCOMPARE(response.errorCode, errorCode);
        QVariantMap got;
        // Copied into the column's map type so that the whole maps compare: an unexpected key
        // fails just as a missing one does.
        for (auto it = response.data.cbegin(); it != response.data.cend(); ++it)
            got.insert(it.key(), it.value());
        QCOMPARE(got, data);
        // The text is tied to -2 in both directions: a malformed reply must explain itself, and
        // other results must leave it empty.
        QCOMPARE(response.errorString.isEmpty(), errorCode != -2);
    }

    void malformedNamesRequest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("requestSent");
        QTest::addColumn<QString>("errorString");
        // The literal has 12 bytes, and the length 13 takes in its closing NUL, so the garbage
        // forms one finished field.
        const QByteArray garbage("\xff\xfe garbage \x01", 13);
        QTest::newRow("garbage, request known") << garbage << 1000
                                                << "Malformed reply to KM request 1000: reply without an error code";
        // A request of 0 means that it isn't known. The garbage offers no number either, so the
        // text names none.
        QTest::newRow("garbage, request unknown") << garbage << 0 << "Malformed KM reply: reply without an error code";
        // The echoed 77 loses to the 3 that was sent.
        QTest::newRow("other echoed code") << message({"77"}) << 3
                                           << "Malformed reply to KM request 3: reply without an error code";
        // With no known request, an echoed code that can be read, here 1000, is named instead.
        QTest::newRow("echoed code, request unknown") << message({"1000", "0"}) << 0
                                                      << "Malformed reply to KM request 1000: reply without a path";
    }
    // A malformed reply's text names the request that was sent, never the
    // bytes the peer put where the echoed code belongs.
    void malformedNamesRequest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, requestSent);
        QFETCH(QString, errorString);
        QCOMPARE(KMServiceResponse::parse(bytes, requestSent).errorString, errorString);
    }

    void complete_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole dir") << message({"1000", "0", "/g"}) << true;
        // After error code 0, command 1000 still owes its path, so two finished fields are not
        // enough.
        QTest::newRow("dir without path yet") << message({"1000", "0"}) << false;
        QTest::newRow("cut inside path") << message({"1000", "0", "/g"}, false) << false;
        QTest::newRow("cut inside code") << QByteArray("10") << false;
        QTest::newRow("terminate") << message({"18", "0"}) << true;
        // A non-zero error code ends the reply after two fields, since no path follows. Waiting
        // for one would run into the timeout.
        QTest::newRow("error reply") << message({"3", "4"}) << true;
        // An unknown code counts as finished at its first NUL, so the stream can move on.
        QTest::newRow("garbage") << message({"x"}) << true;
    }
    void complete()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QCOMPARE(KMServiceResponse::isComplete(bytes), complete);
    }

    // The byte stream of a connection: pieces joined, several replies in one
    // read taken one by one, an unfinished reply kept.
    void reader_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QByteArray>("pending");
        const QByteArray gui = message({"1000", "0", "/a"});
        const QByteArray app = message({"3", "0", "/b"});
        const QByteArray error = message({"3", "7"});
        QTest::newRow("whole") << QList<QByteArray>{gui} << QList<QByteArray>{gui} << QByteArray();
        // The ten bytes are cut into "10", then the rest of the code with the error field, then
        // the path. After the second read both fields are closed, but no reply may come out until
        // the path arrives.
        QTest::newRow("cut inside a field")
            << QList<QByteArray>{gui.left(2), gui.mid(2, 5), gui.mid(7)} << QList<QByteArray>{gui}
            << QByteArray();
        QTest::newRow("cut at every byte") << [&] {
            QList<QByteArray> bytes;
            for (char c : gui)
                bytes << QByteArray(1, c);
            return bytes;
        }() << QList<QByteArray>{gui} << QByteArray();
        QTest::newRow("two in one read") << QList<QByteArray>{app + gui} << QList<QByteArray>{app, gui}
                                         << QByteArray();
        // The error reply ends at its second NUL. The "1000" behind it must stay pending and not
        // be taken for the error reply's third field.
        QTest::newRow("error reply then more") << QList<QByteArray>{error + gui.left(4)}
                                               << QList<QByteArray>{error} << gui.left(4);
        // The first read ends inside the error field of the second reply. Those six bytes are kept
        // and joined with the next read.
        QTest::newRow("reply and the start of the next")
            << QList<QByteArray>{app + gui.left(6), gui.mid(6)} << QList<QByteArray>{app, gui}
            << QByteArray();
        // Just the garbage field is given up, so the good reply behind it is still found.
        QTest::newRow("garbage ends at its first NUL")
            << QList<QByteArray>{QByteArray("x\0", 2) + app} << QList<QByteArray>{QByteArray("x\0", 2), app}
            << QByteArray();
        // append() doesn't release this reply, as more of the path could follow. It has to be
        // fetched with takePending().
        QTest::newRow("no final NUL") << QList<QByteArray>{message({"3", "0", "/b"}, false)}
                                      << QList<QByteArray>{} << message({"3", "0", "/b"}, false);
        // One byte over the limit and no NUL: the reader hands out the whole lump and starts
        // empty, so a peer that doesn't end its fields can't make the buffer grow without bound.
        const QByteArray flood(KMReplyReader::maxPending + 1, 'x');
        QTest::newRow("flood") << QList<QByteArray>{flood} << QList<QByteArray>{flood} << QByteArray();
    }
    void reader()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QByteArray, pending);
        KMReplyReader reader;
        QList<QByteArray> got;
        for (const QByteArray &bytes : reads)
            got += reader.append(bytes);
        QCOMPARE(got, replies);
        // hasPending() has to be asked before takePending(), which empties the buffer. The last
        // check confirms that it did.
        QCOMPARE(reader.hasPending(), !pending.isEmpty());
        QCOMPARE(reader.takePending(), pending);
        QVERIFY(!reader.hasPending());
    }

    void terminateAloneOpensNothing()
    {
        auto c = connection();
        c->sendRequest(KMServiceRequest::terminate());
        // The request is still queued when sendRequest() returns: the queue is worked off once the
        // event loop runs, which lets a caller add a whole batch first.
        QCOMPARE(c->pendingRequests(), 1);
        QTRY_COMPARE(c->pendingRequests(), 0);
        QCOMPARE(c->state(), int(KMServiceConnection::NotConnected));
        // With nothing sent before it, there is no session to end, so the Terminate is dropped
        // without opening a socket.
        QCOMPARE(m_sim->connectionCount(), 0);
    }

    void batchInOrder()
    {
        auto c = connection();
        QSignalSpy spy(c.get(), &KMServiceConnection::responseReady);
        c->sendRequest(KMServiceRequest::getAppDir());
        c->sendRequest(KMServiceRequest::getGuiAppDir());
        c->sendRequest(KMServiceRequest::terminate());
        QTRY_COMPARE(spy.count(), 3);
        QCOMPARE(m_sim->requests(), QList<int>({3, 1000, 18}));
        // The three requests share one connection, and the Terminate at the end closes it.
        QCOMPARE(m_sim->connectionCount(), 1);
        const QList<Reply> got = replies(spy);
        QCOMPARE(got.at(0).request.command, 3);
        QCOMPARE(got.at(0).response.data.value("path"), QStringLiteral("/DSK0A/App"));
        QCOMPARE(got.at(1).response.data.value("path"), QStringLiteral("/DSK0A/Zarvel/GUI"));
        QCOMPARE(got.at(2).response.command, 18);
        QCOMPARE(c->state(), int(KMServiceConnection::NotConnected));
        // The client is already disconnected, but the simulator learns of it through its own
        // socket events, so this needs a wait.
        QTRY_COMPARE(m_sim->openConnections(), 0);

        // The next batch opens a new connection.
        c->sendRequest(KMServiceRequest::getConnectionResponse());
        c->sendRequest(KMServiceRequest::terminate());
        // The spy keeps counting across batches: three replies from the first and two from this
        // one, so index 3 is the connection reply.
        QTRY_COMPARE(spy.count(), 5);
        QCOMPARE(m_sim->connectionCount(), 2);
        QCOMPARE(replies(spy).at(3).response.data.value("name"), QStringLiteral("ctrl1"));
    }

    void faults_data()
    {
        // A custom enum can be a test column because it is declared as a metatype at the top.
        QTest::addColumn<KmSimulator::Fault>("fault");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("path");
        QTest::newRow("split reply") << KmSimulator::SplitReply << 0 << "/DSK0A/Zarvel/GUI";
        QTest::newRow("no terminator") << KmSimulator::NoTerminator << 0 << "/DSK0A/Zarvel/GUI";
        // Both replies in one read: the late one must not hide the one awaited.
        QTest::newRow("stale reply first") << KmSimulator::StaleReplyFirst << 0 << "/DSK0A/Zarvel/GUI";
        // No reply at all ends in the client's own code -1 once the reply timeout has passed.
        QTest::newRow("withheld") << KmSimulator::WithholdReply << -1 << "";
        QTest::newRow("error code") << KmSimulator::ErrorCode << 7 << "";
        QTest::newRow("short reply") << KmSimulator::ShortReply << -2 << "";
        QTest::newRow("garbage") << KmSimulator::Garbage << -2 << "";
        // A reply that echoes another command isn't taken as the answer. The client goes on
        // waiting and times out, hence -1 and not -2.
        QTest::newRow("wrong code") << KmSimulator::WrongCode << -1 << "";
    }
    void faults()
    {
        QFETCH(KmSimulator::Fault, fault);
        QFETCH(int, errorCode);
        QFETCH(QString, path);
        // The fault applies to command 1000 alone, so the requests for 3 and 18 show whether the
        // queue recovers.
        m_sim->setFault(1000, fault);
        auto c = connection();
        QSignalSpy spy(c.get(), &KMServiceConnection::responseReady);
        c->sendRequest(KMServiceRequest::getGuiAppDir());
        c->sendRequest(KMServiceRequest::getAppDir());
        c->sendRequest(KMServiceRequest::terminate());
        QTRY_COMPARE(spy.count(), 3);
        const QList<Reply> got = replies(spy);
        QCOMPARE(got.at(0).request.command, 1000);
        QCOMPARE(got.at(0).response.errorCode, errorCode);
        // On failure the path key is absent. value() then gives a null string, which equals the
        // row's empty one.
        QCOMPARE(got.at(0).response.data.value("path"), path);
        // A malformed reply is reported against the request that was sent,
        // whatever its echoed code says.
        if (errorCode == -2)
            QVERIFY2(got.at(0).response.errorString.startsWith(QStringLiteral("Malformed reply to KM request 1000: ")),
                     qPrintable(got.at(0).response.errorString));
        if (errorCode != 0)
            QVERIFY(!got.at(0).response.isSuccess());
        // No reply was accepted, so the response keeps command 0 and the client supplies the text
        // itself.
        if (errorCode == -1) {
            QCOMPARE(got.at(0).response.command, 0);
            QVERIFY(!got.at(0).response.errorString.isEmpty());
        }
        // The queue goes on after the fault.
        QCOMPARE(got.at(1).response.data.value("path"), QStringLiteral("/DSK0A/App"));
        QCOMPARE(got.at(2).response.command, 18);
    }

    void closedConnection()
    {
        m_sim->setFault(3, KmSimulator::CloseConnection);
        auto c = connection();
        QSignalSpy responses(c.get(), &KMServiceConnection::responseReady);
        QSignalSpy errors(c.get(), &KMServiceConnection::error);
        c->sendRequest(KMServiceRequest::getAppDir());
        c->sendRequest(KMServiceRequest::getGuiAppDir());
        c->sendRequest(KMServiceRequest::terminate());
        // The batch gives one error, not one per request. Unlike a timeout, a lost connection
        // drops the requests still queued and sends no response for them, so a caller has to send
        // them again.
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<KMServiceConnection *>(), c.get());
        QCOMPARE(c->pendingRequests(), 0);
        QCOMPARE(c->state(), int(KMServiceConnection::NotConnected));
        QCOMPARE(responses.count(), 0);

        // It connects again for the next request.
        m_sim->clearFaults();
        // The same object is used again, which shows that an error doesn't leave it unusable.
        c->sendRequest(KMServiceRequest::getAppDir());
        QTRY_COMPARE(responses.count(), 1);
    }

    void refused()
    {
        KMServiceConnection c(QStringLiteral("127.0.0.1"));
        quint16 port = 0;
        {
            // The probe finds a free port and gives it up at the end of this block, so nothing
            // listens there when the client connects.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        c.setPort(port);
        QSignalSpy errors(&c, &KMServiceConnection::error);
        c.sendRequest(KMServiceRequest::getAppDir());
        c.sendRequest(KMServiceRequest::terminate());
        // The wait is long because some systems retry for a while before they report a refused
        // connection.
        QVERIFY(errors.wait(10000));
        QCOMPARE(c.pendingRequests(), 0);
    }

    // Closing hands the Terminate to the socket and returns: the service
    // reads it only after the caller has gone on (the service answers on
    // this thread, so a close that ran the event loop while it waited would
    // let it read the Terminate inside the call), and no event loop runs
    // inside the call.
    void closingDoesNotBlock()
    {
        // With the answer to Terminate withheld, a close that waited for it would be stuck until
        // the timeout.
        m_sim->setFault(18, KmSimulator::WithholdReply);
        auto c = connection();
        QSignalSpy spy(c.get(), &KMServiceConnection::responseReady);
        c->sendRequest(KMServiceRequest::getAppDir());
        QTRY_COMPARE(spy.count(), 1);
        // No Terminate was queued, so the connection is still open, and the destructor has one to
        // send.
        QCOMPARE(c->state(), int(KMServiceConnection::Connected));
        // Clears the earlier request from the log, so that 18 alone is expected below.
        m_sim->resetLog();

        QStringList order;
        connect(m_sim.get(), &KmSimulator::requestReceived, this,
                [&order](int command) { order << QStringLiteral("service read %1").arg(command); });
        NestedLoopWatcher watch;
        // reset() destroys the connection inside the watched call, so an event loop started by the
        // destructor would be counted.
        watch.during([&c] { c.reset(); });
        order << QStringLiteral("close returned");
        // The Terminate still reaches the service.
        QTRY_COMPARE(m_sim->requests(), QList<int>({18}));
        // The exact order is the proof: had the events been handled during the close, "service
        // read 18" would come first.
        QCOMPARE(order, QStringList({QStringLiteral("close returned"), QStringLiteral("service read 18")}));
        QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    }
};

QTEST_MAIN(tst_KMService)
#include "tst_kmservice.moc"
