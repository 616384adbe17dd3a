// Followers of a device and of a connection: called in the order they began
// to follow, while the followed object emits the matching signal, with a
// signal's rules for followers that leave, join or destroy things during the
// calls.

#include "qzfollower.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Log = QStringList;

// A follower that logs each call as "<name>:<change>[:<from>]" and then runs
// an optional action.
class Follower : public QZFollower
{
public:
    Follower(QString name, Log *log) : m_name(std::move(name)), m_log(log) {}

    void followedObjectChanged(Change change, int from) override
    {
        static const char *const names[] = {"aboutToChange", "changed", "state", "level"};
        QString entry = m_name + QLatin1Char(':') + QLatin1String(names[change]);
        if (change == SecurityLevelChanged)
            entry += QLatin1Char(':') + QString::number(from);
        m_log->append(entry);
        if (action)
            action(change);
    }

    QZFollowerLink link{this};
    std::function<void(Change)> action;

private:
    QString m_name;
    Log *m_log;
};

} // namespace

class tst_QZFollower : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceConnectionChanges();
    void connectionStateAndLevel();
    void deviceConnectionStateAndLevel();
    void signalsStillReachReceivers();
    void followingTwiceKeepsPlace();
    void leaveDuringCalls_data();
    void leaveDuringCalls();
    void joinDuringCallsWaitsForNextChange();
    void nestedChanges();
    void followedObjectDestroyedDuringCalls();
    void followedObjectDestroyed();
};

void tst_QZFollower::deviceConnectionChanges()
{
    Log log;
    TestDevice device;
    TestConnection connection;
    Follower a(QStringLiteral("a"), &log);
    Follower b(QStringLiteral("b"), &log);
    a.link.follow(&device);
    b.link.follow(&device);
    QVERIFY(a.link.isFollowing());
    device.setConnection(&connection);
    device.setConnection(nullptr);
    QCOMPARE(log, (Log{"a:aboutToChange", "b:aboutToChange", "a:changed", "b:changed", "a:aboutToChange",
                       "b:aboutToChange", "a:changed", "b:changed"}));
    log.clear();
    a.link.leave();
    QVERIFY(!a.link.isFollowing());
    device.setConnection(&connection);
    QCOMPARE(log, (Log{"b:aboutToChange", "b:changed"}));
}

void tst_QZFollower::connectionStateAndLevel()
{
    Log log;
    TestConnection connection;
    Follower a(QStringLiteral("a"), &log);
    a.link.follow(&connection);
    connection.simulateState(QZDeviceConnection::Connected);
    connection.simulateSecurityLevel(3);
    connection.simulateState(QZDeviceConnection::Disconnected);
    QCOMPARE(log, (Log{"a:state", "a:level:-1", "a:level:0", "a:state", "a:level:3"}));
    // Following a null object only leaves.
    a.link.follow(static_cast<QZDeviceConnection *>(nullptr));
    QVERIFY(!a.link.isFollowing());
}

void tst_QZFollower::signalsStillReachReceivers()
{
    // The followers take the place of one receiver connected when the first
    // of them came: receivers connected before run before them, later ones
    // after them, and every receiver hears every signal.
    Log log;
    TestConnection connection;
    connect(&connection, &QZDeviceConnection::stateChanged, this, [&] { log.append(QStringLiteral("early")); });
    Follower a(QStringLiteral("a"), &log);
    a.link.follow(&connection);
    connect(&connection, &QZDeviceConnection::stateChanged, this, [&] { log.append(QStringLiteral("late")); });
    QSignalSpy levels(&connection, &QZDeviceConnection::securityLevelChanged);
    connection.simulateState(QZDeviceConnection::Connected);
    QCOMPARE(log, (Log{"early", "a:state", "late", "a:level:-1"}));
    QCOMPARE(levels.count(), 1);
}

void tst_QZFollower::followingTwiceKeepsPlace()
{
    Log log;
    TestConnection connection;
    Follower a(QStringLiteral("a"), &log);
    Follower b(QStringLiteral("b"), &log);
    a.link.follow(&connection);
    b.link.follow(&connection);
    a.link.follow(&connection);
    connection.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(log, (Log{"a:state", "b:state"}));
}

void tst_QZFollower::leaveDuringCalls_data()
{
    // Three followers a, b, c; during its call, `actor` makes `target`
    // leave. Those not yet called that left are not called.
    QTest::addColumn<int>("actor");
    QTest::addColumn<int>("target");
    QTest::addColumn<Log>("expected");
    QTest::newRow("itself") << 0 << 0 << Log{"a:state", "b:state", "c:state"};
    QTest::newRow("the next") << 0 << 1 << Log{"a:state", "c:state"};
    QTest::newRow("the last") << 0 << 2 << Log{"a:state", "b:state"};
    QTest::newRow("the last, from the middle") << 1 << 2 << Log{"a:state", "b:state"};
    QTest::newRow("one already called") << 2 << 0 << Log{"a:state", "b:state", "c:state"};
}

void tst_QZFollower::leaveDuringCalls()
{
    QFETCH(int, actor);
    QFETCH(int, target);
    QFETCH(Log, expected);
    Log log;
    TestConnection connection;
    Follower followers[] = {{QStringLiteral("a"), &log}, {QStringLiteral("b"), &log}, {QStringLiteral("c"), &log}};
    for (Follower &f : followers)
        f.link.follow(&connection);
    followers[actor].action = [&](QZFollower::Change) { followers[target].link.leave(); };
    connection.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(log, expected);
}

void tst_QZFollower::joinDuringCallsWaitsForNextChange()
{
    Log log;
    TestConnection connection;
    Follower a(QStringLiteral("a"), &log);
    Follower late(QStringLiteral("late"), &log);
    a.link.follow(&connection);
    a.action = [&](QZFollower::Change) { late.link.follow(&connection); };
    connection.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(log, (Log{"a:state"}));
    log.clear();
    connection.simulateState(QZDeviceConnection::Disconnected);
    QCOMPARE(log, (Log{"a:state", "late:state"}));
}

void tst_QZFollower::nestedChanges()
{
    // The first follower's call changes the level again: the inner round
    // calls everyone, then the outer one goes on where it was.
    Log log;
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    Follower a(QStringLiteral("a"), &log);
    Follower b(QStringLiteral("b"), &log);
    a.link.follow(&connection);
    b.link.follow(&connection);
    a.action = [&](QZFollower::Change) {
        if (connection.getSecurityLevel() == 1)
            connection.simulateSecurityLevel(2);
    };
    connection.simulateSecurityLevel(1);
    QCOMPARE(log, (Log{"a:level:0", "a:level:1", "b:level:1", "b:level:0"}));
}

void tst_QZFollower::deviceConnectionStateAndLevel()
{
    // A device's followers hear its current connection's changes through
    // the device, whichever came first, and only the current connection's.
    Log log;
    TestConnection first;
    TestConnection second;
    auto device = std::make_unique<TestDevice>();
    device->setConnection(&first);
    Follower a(QStringLiteral("a"), &log);
    a.link.follow(device.get());
    QCOMPARE(a.link.followedDevice(), device.get());
    first.simulateSecurityLevel(2);
    device->setConnection(&second);
    first.simulateSecurityLevel(3);
    second.simulateSecurityLevel(1);
    QCOMPARE(log, (Log{"a:level:-1", "a:aboutToChange", "a:changed", "a:level:-1"}));
    log.clear();
    // The device gone, its followers follow its connection themselves.
    device.reset();
    QCOMPARE(a.link.followedObject(), &second);
    QCOMPARE(a.link.followedDevice(), nullptr);
    second.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(log, (Log{"a:state", "a:level:1"}));
}

void tst_QZFollower::followedObjectDestroyedDuringCalls()
{
    Log log;
    auto connection = std::make_unique<TestConnection>();
    Follower a(QStringLiteral("a"), &log);
    Follower b(QStringLiteral("b"), &log);
    a.link.follow(connection.get());
    b.link.follow(connection.get());
    // Destroyed while a level change is delivered: nobody is called after
    // that, and the links no longer follow anything.
    a.action = [&](QZFollower::Change change) {
        if (change == QZFollower::SecurityLevelChanged)
            connection.reset();
    };
    QZDeviceConnection *raw = connection.get();
    Q_EMIT raw->securityLevelChanged(5);
    QCOMPARE(log, (Log{"a:level:5"}));
    QVERIFY(!connection);
    QVERIFY(!a.link.isFollowing());
    QVERIFY(!b.link.isFollowing());
}

void tst_QZFollower::followedObjectDestroyed()
{
    Log log;
    Follower a(QStringLiteral("a"), &log);
    {
        TestDevice device;
        a.link.follow(&device);
    }
    QVERIFY(!a.link.isFollowing());
    a.link.leave(); // nothing to leave
    // A follower destroyed first leaves by itself.
    TestConnection connection;
    {
        Follower gone(QStringLiteral("gone"), &log);
        gone.link.follow(&connection);
    }
    connection.simulateState(QZDeviceConnection::Pending);
    QCOMPARE(log, Log{});
}

QTEST_GUILESS_MAIN(tst_QZFollower)
#include "tst_qzfollower.moc"
