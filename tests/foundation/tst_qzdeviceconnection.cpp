/*
 * Tests how a QZDeviceConnection keeps its state, security level, error and flags and which
 * signals it sends, with TestConnection standing in for a real device. Tests that compare signals
 * bring the connection to a starting point first and attach a SignalLog or a spy afterwards, so
 * only the signals of the step under test are counted. The expected lists fix the order too: a
 * state signal comes before the level signal it causes, and a level signal before loginSuccess.
 */
#include "qzdeviceconnection.h"
#include "testconnection.h"

#include <QtTest>

using State = QZDeviceConnection::ConnectionState;
using DCE = QZDeviceConnectionError;

namespace {

// Records every signal of a connection, in order, as "name" or "name(arg)".
class SignalLog
{
public:
    // The lambdas run directly inside the emit, so entries stand in the order of emission. Each
    // one holds the this pointer, so a log must stay at its address while the connection can still
    // emit.
    explicit SignalLog(QZDeviceConnection *c)
    {
        QObject::connect(c, &QZDeviceConnection::errorChanged, [this] { log << "error"; });
        QObject::connect(c, &QZDeviceConnection::securityLevelChanged,
                         [this](int from) { log << QStringLiteral("level(%1)").arg(from); });
        QObject::connect(c, &QZDeviceConnection::stateChanged, [this] { log << "state"; });
        QObject::connect(c, &QZDeviceConnection::loginSuccess, [this] { log << "loginSuccess"; });
        QObject::connect(c, &QZDeviceConnection::loginFailed, [this] { log << "loginFailed"; });
        QObject::connect(c, &QZDeviceConnection::interfaceDefinitionReceived,
                         [this] { log << "received"; });
        QObject::connect(c, &QZDeviceConnection::interfaceDefinitionReceiveFailed,
                         [this] { log << "receiveFailed"; });
    }
    QStringList log;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which runs once per row.
class tst_QZDeviceConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValues();
    void stateEnumIsRegistered();
    void setState_data();
    void setState();
    void setSecurityLevel();
    void setErrorAlwaysEmits();
    void clearError_data();
    void clearError();
    void storedFlags();
    void loginAndDownloadSignals();
    void callRecord();
};

void tst_QZDeviceConnection::initialValues()
{
    TestConnection c;
    QCOMPARE(c.getState(), QZDeviceConnection::Disconnected);
    QCOMPARE(c.getSecurityLevel(), -1);
    QVERIFY(c.getError().isEmpty());
    QVERIFY(c.isActive());
    QVERIFY(c.isApplicationIdValid());
    QCOMPARE(c.applicationIdentifier(), QStringLiteral(""));
    // A null and an empty QString compare equal, so the line above can't tell them apart; the
    // identifier must be empty but not null.
    QVERIFY(!c.applicationIdentifier().isNull());
}

void tst_QZDeviceConnection::stateEnumIsRegistered()
{
    const QMetaEnum e = QMetaEnum::fromType<QZDeviceConnection::ConnectionState>();
    QVERIFY(e.isValid());
    QCOMPARE(e.keyToValue("Closed"), 0);
    QCOMPARE(e.keyToValue("Disconnected"), 1);
    QCOMPARE(e.keyToValue("Pending"), 2);
    QCOMPARE(e.keyToValue("Connected"), 3);
}

void tst_QZDeviceConnection::setState_data()
{
    QTest::addColumn<State>("from");
    QTest::addColumn<int>("fromLevel");
    QTest::addColumn<State>("to");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<int>("level");

    // Entering Connected raises the level from -1 to 0, and leaving it drops the level back to -1.
    // The level signal carries the value before the change, here -1.
    QTest::newRow("pending to connected")
            << State::Pending << -1 << State::Connected << QStringList{"state", "level(-1)"} << 0;
    QTest::newRow("connected at 3 to disconnected")
            << State::Connected << 3 << State::Disconnected << QStringList{"state", "level(3)"}
            << -1;
    QTest::newRow("connected at 0 to closed")
            << State::Connected << 0 << State::Closed << QStringList{"state", "level(0)"} << -1;
    QTest::newRow("disconnected to pending keeps -1")
            << State::Disconnected << -1 << State::Pending << QStringList{"state"} << -1;
    QTest::newRow("same state emits nothing")
            << State::Connected << 2 << State::Connected << QStringList{} << 2;
}

void tst_QZDeviceConnection::setState()
{
    QFETCH(State, from);
    QFETCH(int, fromLevel);
    QFETCH(State, to);
    QFETCH(QStringList, expectedSignals);
    QFETCH(int, level);

    TestConnection c;
    // The state goes first, because entering Connected sets the level to 0 and would overwrite a
    // level set earlier.
    c.simulateState(from);
    c.simulateSecurityLevel(fromLevel);
    QCOMPARE(c.getSecurityLevel(), fromLevel);

    SignalLog log(&c);
    c.simulateState(to);
    QCOMPARE(log.log, expectedSignals);
    QCOMPARE(c.getState(), to);
    QCOMPARE(c.getSecurityLevel(), level);
}

void tst_QZDeviceConnection::setSecurityLevel()
{
    TestConnection c;
    c.simulateState(State::Connected);
    SignalLog log(&c);
    c.simulateSecurityLevel(3);
    // The repeated 3 is no change and logs nothing, so three calls give two entries, holding the
    // old levels 0 and 3.
    c.simulateSecurityLevel(3);
    c.simulateSecurityLevel(1);
    QCOMPARE(log.log, (QStringList{"level(0)", "level(3)"}));
    QCOMPARE(c.getSecurityLevel(), 1);
}

void tst_QZDeviceConnection::setErrorAlwaysEmits()
{
    TestConnection c;
    SignalLog log(&c);
    const DCE e(DCE::RequestTimedOut, QStringLiteral("s"));
    c.simulateError(e);
    c.simulateError(e);
    QCOMPARE(log.log, (QStringList{"error", "error"}));
    QCOMPARE(c.getError().getCode(), DCE::RequestTimedOut);
    QCOMPARE(c.getError().getDateTime(), e.getDateTime());
}

void tst_QZDeviceConnection::clearError_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("clear");
    QTest::addColumn<bool>("cleared");

    // A non-zero code clears only an error with that same code, so 4 leaves 5 in place, while 0
    // clears whichever error is set.
    QTest::newRow("other code keeps it") << 5 << 4 << false;
    QTest::newRow("0 clears any") << 5 << 0 << true;
    QTest::newRow("same code clears") << 4 << 4 << true;
    QTest::newRow("nothing to clear") << 0 << 0 << false;
    QTest::newRow("wrapper cleared by 1") << 1 << 1 << true;
}

void tst_QZDeviceConnection::clearError()
{
    QFETCH(int, current);
    QFETCH(int, clear);
    QFETCH(bool, cleared);

    TestConnection c;
    // An error built with code 0 still has a message and is not the empty error, so for 0 none is
    // set.
    if (current != 0)
        c.simulateError(DCE(DCE::ErrorCode(current), QStringLiteral("s")));
    QSignalSpy spy(&c, &QZDeviceConnection::errorChanged);
    c.simulateClearError(DCE::ErrorCode(clear));
    QCOMPARE(spy.count(), cleared ? 1 : 0);
    QCOMPARE(int(c.getError().getCode()), cleared ? 0 : current);
    if (cleared)
        QVERIFY(c.getError().isEmpty());
}

void tst_QZDeviceConnection::storedFlags()
{
    TestConnection c;
    SignalLog log(&c);
    c.setActive(false);
    QVERIFY(!c.isActive());
    c.simulateApplicationIdValid(false);
    QVERIFY(!c.isApplicationIdValid());
    c.setApplicationIdentifier(QStringLiteral("app-1"));
    QCOMPARE(c.applicationIdentifier(), QStringLiteral("app-1"));
    QVERIFY(log.log.isEmpty());
}

void tst_QZDeviceConnection::loginAndDownloadSignals()
{
    TestConnection c;
    c.simulateState(State::Connected);
    SignalLog log(&c);
    // A login with a level sets the level first, so the step from 0 to 3 logs level(0) before
    // loginSuccess. The later call without a level logs loginSuccess alone.
    c.simulateLoginSuccess(3);
    c.simulateLoginFailed();
    c.simulateLoginSuccess();

    QByteArray buffer("ab");
    c.requestInterfaceDefinition(&buffer);
    QCOMPARE(c.lastBuffer(), &buffer);
    // Downloaded data is appended to the caller's buffer, so ab becomes abcd.
    c.finishDownload("cd", true);
    QCOMPARE(buffer, QByteArray("abcd"));
    c.finishDownload("", false);
    QCOMPARE(log.log, (QStringList{"level(0)", "loginSuccess", "loginFailed", "loginSuccess",
                                   "received", "receiveFailed"}));
}

void tst_QZDeviceConnection::callRecord()
{
    using T = TestConnection::CallType;
    TestConnection c(QStringLiteral("10.0.0.1/Pellex"));
    QCOMPARE(c.getReadableName(), QStringLiteral("10.0.0.1/Pellex"));
    QVERIFY(c.open());
    c.setOpenResult(false);
    QVERIFY(!c.open());
    c.login(quint8(4), QStringLiteral("pw"));
    c.login(QStringLiteral("user"), QStringLiteral("pw2"));
    // A made-up address that is only stored and compared; nothing may dereference it.
    auto *variable = reinterpret_cast<QZSidVariable *>(quintptr(0x10));
    c.valueChanged(variable);
    c.activeChanged(variable);
    c.requestEventsUpdate(nullptr);
    c.close();

    QCOMPARE(c.callCount(T::Open), 2);
    QCOMPARE(c.lastCall(T::LoginLevel).level, 4);
    QCOMPARE(c.lastCall(T::LoginLevel).password, QStringLiteral("pw"));
    QCOMPARE(c.lastCall(T::LoginUser).text, QStringLiteral("user"));
    QCOMPARE(c.lastCall(T::ValueChanged).variable, variable);
    QCOMPARE(c.lastCall(T::ActiveChanged).variable, variable);
    // Two opens, two logins, valueChanged, activeChanged, requestEventsUpdate and close make 8.
    // The refused open counts as well, while setOpenResult is not recorded.
    QCOMPARE(c.calls().size(), 8);
    QCOMPARE(c.calls().last().type, T::Close);
    // Operations record only: state untouched.
    QCOMPARE(c.getState(), QZDeviceConnection::Disconnected);
    c.clearCalls();
    QVERIFY(c.calls().isEmpty());
    // With no call recorded, lastCall still returns an entry of the requested type, so its type
    // alone doesn't prove that a call was made.
    QCOMPARE(c.lastCall(T::Open).type, T::Open);
}

QTEST_GUILESS_MAIN(tst_QZDeviceConnection)
#include "tst_qzdeviceconnection.moc"
