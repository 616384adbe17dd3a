// PellexTcp's properties and link rebuilding, the address handed to the socket,
// and host overrides from the process-wide table.

#include "pellexsimulator.h"
#include "qzdeclarativepellextcpconnection.h"

#include <qzpellexproxy.h>
#include <qzpxdatalinktcp.h>

#include <QSignalSpy>
#include <QTest>

class tst_QZDeclarativePellexTcp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void sameIpNoRebuild();
    void timeouts();
    void paddedAddressConnects();
    void overrideReportedInIp();
};

void tst_QZDeclarativePellexTcp::defaults()
{
    QZDeclarativePellexTcpConnection tcp;
    // The readable name is the ip followed by "/Pellex", so an unset ip leaves just the slash
    // part.
    QCOMPARE(tcp.getReadableName(), QStringLiteral("/Pellex"));
    QCOMPARE(tcp.getReceiveBufferSize(), 128);
    QCOMPARE(tcp.getSendBufferSize(), 128);
    QCOMPARE(tcp.getConnectionTimeout(), 1500);
    QCOMPARE(tcp.getUpdateRate(), 200);
    QCOMPARE(tcp.getRequestTimeout(), 5000);
    QVERIFY(tcp.getReadMultiple());
    // No link yet: open() fails.
    QVERIFY(!tcp.open());
    tcp.setIp(QStringLiteral("10.1.2.3"));
    QCOMPARE(tcp.getReadableName(), QStringLiteral("10.1.2.3/Pellex"));
}

void tst_QZDeclarativePellexTcp::sameIpNoRebuild()
{
    QZDeclarativePellexTcpConnection tcp;
    QSignalSpy ipChanged(&tcp, &QZDeclarativePellexTcpConnection::ipChanged);
    tcp.setIp(QStringLiteral("127.0.0.1"));
    QZPXDataLink *link = tcp.getTransport();
    QVERIFY(link);
    tcp.setIp(QStringLiteral("127.0.0.1"));
    QCOMPARE(ipChanged.count(), 1);
    // The same address keeps the same link object, so an open connection is not disturbed by a
    // repeated assignment.
    QCOMPARE(tcp.getTransport(), link);
    QSignalSpy portChanged(&tcp, &QZDeclarativePellexTcpConnection::portChanged);
    tcp.setPort(1234);
    QCOMPARE(portChanged.count(), 1);
    QVERIFY(tcp.getTransport());
}

void tst_QZDeclarativePellexTcp::timeouts()
{
    QZDeclarativePellexTcpConnection tcp;
    tcp.setConnectionTimeout(3000);
    QZPXDataLink *link = tcp.getTransport();
    tcp.setConnectionTimeout(0);
    // Zero is not stored but stands for the default: 3000 becomes 1500 here, and a request timeout
    // of 0 becomes 5000 below.
    QCOMPARE(tcp.getConnectionTimeout(), 1500);
    QCOMPARE(tcp.getTransport(), link); // kept until the next rebuild
    tcp.setRequestTimeout(0);
    QCOMPARE(tcp.getRequestTimeout(), 5000);
}

void tst_QZDeclarativePellexTcp::paddedAddressConnects()
{
    // Read as octal, "127.000.000.010" would be 127.0.0.8: the link gets the decimal form.
    QZDeclarativePellexTcpConnection tcp;
    tcp.setIp(QStringLiteral("127.000.000.010"));
    auto *link = qobject_cast<QZPXDataLinkTCP *>(tcp.getTransport());
    QVERIFY(link);
    QCOMPARE(link->getHostIP(), QStringLiteral("127.0.0.10"));
    // Only the link gets the decimal form, in which "010" is 10; the property keeps the text as it
    // was written.
    QCOMPARE(tcp.getIp(), QStringLiteral("127.000.000.010"));

    // And it reaches the control at that address.
    PellexSimulator sim;
    // Port 0 lets the system choose a free port, which serverPort() then reports to the
    // connection.
    QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
    tcp.setIp(QStringLiteral("127.000.000.001"));
    tcp.setPort(sim.serverPort());
    QSignalSpy handshake(&sim, &PellexSimulator::handshakeReceived);
    QVERIFY(tcp.open());
    QTRY_VERIFY_WITH_TIMEOUT(handshake.count() > 0, 15000);
    QCOMPARE(tcp.getIp(), QStringLiteral("127.000.000.001"));
    // sim was declared after tcp and is destroyed before it, so the connection is closed while its
    // peer still exists.
    tcp.close();
}

void tst_QZDeclarativePellexTcp::overrideReportedInIp()
{
    PellexSimulator sim;
    QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
    // The table belongs to the process and the entry stays after this test, so the address used as
    // its key must not be one that another test connects to.
    QZPellexProxy::addProxyDefinition(QStringLiteral("192.0.2.1"), QStringLiteral("127.0.0.1"));
    QZDeclarativePellexTcpConnection tcp;
    QSignalSpy ipChanged(&tcp, &QZDeclarativePellexTcpConnection::ipChanged);
    tcp.setIp(QStringLiteral("192.0.2.1"));
    tcp.setPort(sim.serverPort());
    // Drops the change made by setIp(), so the count below covers what open() brings about.
    ipChanged.clear();
    QSignalSpy handshake(&sim, &PellexSimulator::handshakeReceived);
    QVERIFY(tcp.open());
    // The property shows the replacement some time after open(), not when the ip is set, hence the
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(tcp.getIp(), QStringLiteral("127.0.0.1"), 15000);
    QCOMPARE(ipChanged.count(), 1);
    QCOMPARE(tcp.getReadableName(), QStringLiteral("127.0.0.1/Pellex"));
    // The handshake shows that the socket went to the replacement address too, and not just the
    // property.
    QTRY_VERIFY_WITH_TIMEOUT(handshake.count() > 0, 15000);
    tcp.close();
}

QTEST_MAIN(tst_QZDeclarativePellexTcp)
#include "tst_qzdeclarativepellextcp.moc"
