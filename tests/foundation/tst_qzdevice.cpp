/*
 * Checks how a QZDevice keeps its name, current error, bounded error log, connection and interface
 * definition buffer, and which signals it emits on the way. Each test builds its own TestDevice,
 * usually attaches a TestConnection, and then makes that connection fail, clear or finish a
 * download on demand. Signals are checked by count with QSignalSpy, or by order with DeviceLog,
 * which writes them all into one list. Observers are created after the setup steps, so they hold
 * only what the step under test emits.
 */
#include "qzdevice.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QtTest>

using DCE = QZDeviceConnectionError;

namespace {

// Records every signal of a device, in order.
class DeviceLog
{
public:
    explicit DeviceLog(QZDevice *d)
    {
        QObject::connect(d, &QZDevice::nameChanged, [this] { log << "name"; });
        // The connection is read when the signal arrives, so the entry shows whether the device
        // had already switched at that moment.
        QObject::connect(d, &QZDevice::connectionChanged, [this, d] {
            log << QStringLiteral("connection(%1)").arg(d->getConnection() ? "set" : "null");
        });
        QObject::connect(d, &QZDevice::connectionAboutToChange, [this, d] {
            log << QStringLiteral("aboutToChange(%1)").arg(d->getConnection() ? "set" : "null");
        });
        QObject::connect(d, &QZDevice::errorChanged, [this] { log << "error"; });
        QObject::connect(d, &QZDevice::errorLogChanged, [this] { log << "errorLog"; });
    }
    QStringList log;
};

// Codes start at 2 so that none equals 0, which the device would not log. For example,
// numbered(10) has code 12 and message "e10".
QZError numbered(int i)
{
    return QZError(QZError::ErrorCode(2 + i), QStringLiteral("e%1").arg(i), QString());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. As the class has Q_OBJECT in a .cpp file, the moc output must be included
// at the end.
class tst_QZDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValues();
    void setName();
    void errorLogKeepsTen();
    void emptyErrorIsNotLogged();
    void clearErrorLog();
    void connectionErrorIsWrapped();
    void connectionErrorCleared();
    void setConnectionOrder_data();
    void setConnectionOrder();
    void oldConnectionIsDisconnected();
    void destroyedConnectionLeavesNull();
    void bufferOwnedByDevice();
    void bufferOutlivesDeviceDuringDownload_data();
    void bufferOutlivesDeviceDuringDownload();
};

void tst_QZDevice::initialValues()
{
    TestDevice d;
    QVERIFY(d.getName().isNull());
    QVERIFY(!d.getConnection());
    QVERIFY(d.getError().isEmpty());
    QVERIFY(d.getErrorLog().isEmpty());
    QVERIFY(!d.hasInterfaceDefinitionBuffer());
}

void tst_QZDevice::setName()
{
    TestDevice d;
    QSignalSpy spy(&d, &QZDevice::nameChanged);
    d.setName(QStringLiteral("plc"));
    // Setting an equal name must stay silent, so the count remains 1.
    d.setName(QStringLiteral("plc"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(d.getName(), QStringLiteral("plc"));
}

void tst_QZDevice::errorLogKeepsTen()
{
    TestDevice d;
    QSignalSpy logSpy(&d, &QZDevice::errorLogChanged);
    QSignalSpy errorSpy(&d, &QZDevice::errorChanged);
    // Eleven errors, e0 to e10, go into a log that holds ten: e0 is dropped and e1 becomes the
    // first entry. Both signals still fire for each call, even once the log size has stopped
    // growing.
    for (int i = 0; i < 11; ++i)
        d.setError(numbered(i));
    QCOMPARE(logSpy.count(), 11);
    QCOMPARE(errorSpy.count(), 11);
    const QList<QZError> log = d.getErrorLog();
    QCOMPARE(log.size(), 10);
    QCOMPARE(log.first().getMessage(), QStringLiteral("e1"));
    QCOMPARE(log.last().getMessage(), QStringLiteral("e10"));
    QCOMPARE(d.getError().getMessage(), QStringLiteral("e10"));
}

void tst_QZDevice::emptyErrorIsNotLogged()
{
    TestDevice d;
    d.setError(numbered(0));
    DeviceLog log(&d);
    // An empty error replaces the current one and emits errorChanged alone; the earlier entry
    // stays in the log.
    d.setError(QZError());
    QCOMPARE(log.log, QStringList{"error"});
    QCOMPARE(d.getErrorLog().size(), 1);
    QVERIFY(d.getError().isEmpty());

    // A record with code 0 is not logged either.
    d.setError(QZError(QZError::NoError, QStringLiteral("x"), QString()));
    QCOMPARE(d.getErrorLog().size(), 1);
}

void tst_QZDevice::clearErrorLog()
{
    TestDevice d;
    QSignalSpy spy(&d, &QZDevice::errorLogChanged);
    d.clearErrorLog();
    // Clearing emits even when the log is already empty. The count then goes to 2 with the new
    // error and to 3 with the second clear.
    QCOMPARE(spy.count(), 1);
    d.setError(numbered(1));
    d.clearErrorLog();
    QCOMPARE(spy.count(), 3);
    QVERIFY(d.getErrorLog().isEmpty());
    QCOMPARE(d.getError().getMessage(), QStringLiteral("e1")); // current error stays
}

void tst_QZDevice::connectionErrorIsWrapped()
{
    TestDevice d;
    TestConnection c;
    d.setConnection(&c);
    DeviceLog log(&d);
    c.simulateError(DCE(DCE::RequestTimedOut, QStringLiteral("link")));

    // The log signal comes before the error signal.
    QCOMPARE(log.log, (QStringList{"errorLog", "error"}));
    const QZError e = d.getError();
    // The device reports its own wrapper code, while the connection's numeric code, 4 here,
    // survives in the internal error. The source "link" is carried over from the connection error.
    QCOMPARE(e.getCode(), QZError::WrappedError);
    QCOMPARE(e.getMessage(), QStringLiteral("Request timed out"));
    QCOMPARE(int(e.getInternalError().getCode()), 4);
    QCOMPARE(e.getSource(), QStringLiteral("link"));
    QCOMPARE(d.getErrorLog().size(), 1);
}

void tst_QZDevice::connectionErrorCleared()
{
    TestDevice d;
    TestConnection c;
    d.setConnection(&c);
    c.simulateError(DCE(DCE::TcpSessionTerminated, QString()));
    DeviceLog log(&d);
    // Clearing on the connection side empties the device's current error but keeps the logged
    // history.
    c.simulateClearError();
    QCOMPARE(log.log, QStringList{"error"});
    QVERIFY(d.getError().isEmpty());
    QCOMPARE(d.getErrorLog().size(), 1);
}

void tst_QZDevice::setConnectionOrder_data()
{
    QTest::addColumn<bool>("startWithConnection");
    QTest::addColumn<bool>("setNull");
    QTest::addColumn<QStringList>("expectedSignals");

    // The text in brackets fixes the order: aboutToChange must still see the old connection, and
    // connection must already see the new one. Going from null to null is no change, so nothing is
    // expected.
    QTest::newRow("none to one") << false << false
                                 << QStringList{"aboutToChange(null)", "connection(set)"};
    QTest::newRow("one to another") << true << false
                                    << QStringList{"aboutToChange(set)", "connection(set)"};
    QTest::newRow("one to null") << true << true
                                 << QStringList{"aboutToChange(set)", "connection(null)"};
    QTest::newRow("null to null") << false << true << QStringList{};
}

void tst_QZDevice::setConnectionOrder()
{
    QFETCH(bool, startWithConnection);
    QFETCH(bool, setNull);
    QFETCH(QStringList, expectedSignals);

    TestDevice d;
    TestConnection first;
    TestConnection second;
    if (startWithConnection)
        d.setConnection(&first);
    DeviceLog log(&d);
    d.setConnection(setNull ? nullptr : &second);
    QCOMPARE(log.log, expectedSignals);
    QCOMPARE(d.getConnection(), setNull ? nullptr : &second);

    // Setting the current connection again does nothing.
    log.log.clear();
    d.setConnection(d.getConnection());
    QVERIFY(log.log.isEmpty());
}

void tst_QZDevice::oldConnectionIsDisconnected()
{
    TestDevice d;
    TestConnection old;
    d.setConnection(&old);
    // A link a subclass made is dropped too.
    int extra = 0;
    // Passing the device as context makes it the receiver of this link, so detaching must drop all
    // links from the old connection to the device, not just those the device made itself.
    // Otherwise extra would become 1 below.
    connect(&old, &QZDeviceConnection::stateChanged, &d, [&extra] { ++extra; });

    d.setConnection(nullptr);
    QSignalSpy spy(&d, &QZDevice::errorChanged);
    old.simulateError(DCE(DCE::TcpError, QStringLiteral("gone")));
    old.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(extra, 0);
    QVERIFY(d.getError().isEmpty());

    // This proves the spy can still fire: the same kind of error from an attached connection
    // raises the count from 0 to 1.
    TestConnection next;
    d.setConnection(&next);
    next.simulateError(DCE(DCE::TcpError, QStringLiteral("x")));
    QCOMPARE(spy.count(), 1);
}

void tst_QZDevice::destroyedConnectionLeavesNull()
{
    TestDevice d;
    // Allocated on the heap so that it can be destroyed while still attached.
    auto *c = new TestConnection;
    d.setConnection(c);
    delete c;
    QVERIFY(!d.getConnection());
    // Setting a new connection after that works normally.
    TestConnection next;
    QSignalSpy spy(&d, &QZDevice::connectionChanged);
    d.setConnection(&next);
    QCOMPARE(spy.count(), 1);
}

void tst_QZDevice::bufferOwnedByDevice()
{
    // Declared outside the inner block so that it outlives the device and can be asked about Close
    // calls afterwards.
    TestConnection c;
    {
        TestDevice d;
        d.setConnection(&c);
        QVERIFY(d.requestInterfaceDefinition());
        // The connection gets the address of the device's own buffer, so finishing the download
        // fills that buffer directly.
        QCOMPARE(c.lastBuffer(), d.interfaceDefinitionBuffer());
        c.finishDownload("xml", true);
        QCOMPARE(*d.interfaceDefinitionBuffer(), QByteArray("xml"));
        // The device does not close or delete the connection.
        d.setConnection(nullptr);
    }
    QCOMPARE(c.callCount(TestConnection::CallType::Close), 0);
}

void tst_QZDevice::bufferOutlivesDeviceDuringDownload_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("received") << 0;
    QTest::newRow("failed") << 1;
    QTest::newRow("connection destroyed") << 2;
}

void tst_QZDevice::bufferOutlivesDeviceDuringDownload()
{
    QFETCH(int, ending);

    auto *c = new TestConnection;
    auto *d = new TestDevice;
    d->setConnection(c);
    QVERIFY(d->requestInterfaceDefinition());
    // The request is still pending here, so the connection has to cope with its target buffer
    // vanishing.
    delete d;
    // The download ends after the device and its buffer have gone; the
    // connection must not copy into the freed buffer (the address sanitizer
    // would fail here).
    switch (ending) {
    case 0:
        c->finishDownload("late data", true);
        break;
    case 1:
        c->finishDownload("", false);
        break;
    // For row 2 the ending is the deletion of the connection below, with the download still
    // unfinished.
    default:
        break;
    }
    delete c;
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_QZDevice)
#include "tst_qzdevice.moc"
