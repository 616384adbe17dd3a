// RedundantConnection without a network: which members count for the
// switchover notice, its pool and destination, and the QML properties.

#include "qzdeclarativepellextcpconnection.h"
#include "qzdeclarativeredundantconnection.h"
#include "testconnection.h"

#include <qzswitchoverevent.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records pool and destination of each switchover event sent to the application object. The tests
// declare it before the group, so it is listening when the first member is added and is removed
// after the group has gone.
class SwitchoverRecorder : public QObject
{
public:
    SwitchoverRecorder() { qApp->installEventFilter(this); }
    ~SwitchoverRecorder() override { qApp->removeEventFilter(this); }
    QList<QPair<QString, QString>> events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object sees the events of other objects in the main thread
        // too, so the receiver is checked as well as the type. The type check is also what
        // justifies the cast.
        if (watched == qApp && event->type() == QZSwitchoverEvent::type()) {
            auto *switchover = static_cast<QZSwitchoverEvent *>(event);
            events.append({switchover->getIpPool(), switchover->getDestination()});
        }
        // Only watches: returning false lets the event go on to its receiver.
        return false;
    }
};

// Adds a member through the list property, the same way QML fills it. The append function takes
// the list itself as its first argument; the group does not get ownership of the tests' stack
// objects.
void append(QZDeclarativeRedundantConnection &group, QZDeviceConnection *member)
{
    QQmlListProperty<QZDeviceConnection> list = group.getConnections();
    list.append(&list, member);
}

} // namespace

class tst_QZDeclarativeRedundantConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherMembersSendNothing();
    void poolSkipsOtherKinds();
    void firstMemberNotice();
    void formerMemberAddressIgnored();
    void properties();
};

void tst_QZDeclarativeRedundantConnection::otherMembersSendNothing()
{
    SwitchoverRecorder recorder;
    QZDeclarativeRedundantConnection group;
    TestConnection member;
    append(group, &member);
    QCOMPARE(group.count(), 1);
    // The member counts, but a kind without an address leaves the group at an empty address and
    // port -1.
    QCOMPARE(group.getIp(), QString());
    QCOMPARE(group.getPort(), -1);
    QVERIFY(recorder.events.isEmpty());
}

void tst_QZDeclarativeRedundantConnection::poolSkipsOtherKinds()
{
    SwitchoverRecorder recorder;
    QZDeclarativeRedundantConnection group;
    QZDeclarativePellexTcpConnection first;
    first.setIp(QStringLiteral("10.0.0.1"));
    first.setPort(667);
    TestConnection other;
    QZDeclarativePellexTcpConnection third;
    third.setIp(QStringLiteral("10.0.0.3"));
    third.setPort(668);
    append(group, &first);
    append(group, &other);
    append(group, &third);
    QCOMPARE(group.count(), 3);
    // Adding the first member already sent a notice, as firstMemberNotice() shows. It is cleared
    // so that only the switch is counted.
    recorder.events.clear();
    QSignalSpy current(&group, &QZDeclarativeRedundantConnection::currentChanged);
    QSignalSpy ip(&group, &QZDeclarativeRedundantConnection::ipChanged);
    QSignalSpy port(&group, &QZDeclarativeRedundantConnection::portChanged);
    group.switchTo(2);
    QCOMPARE(group.getCurrentConnectionIndex(), 2);
    QCOMPARE(current.count(), 1);
    QCOMPARE(ip.count(), 1);
    QCOMPARE(port.count(), 1);
    QCOMPARE(group.getIp(), QStringLiteral("10.0.0.3"));
    QCOMPARE(group.getPort(), 668);
    QCOMPARE(recorder.events.size(), 1);
    // The pool is built from the members in order, each address followed by a semicolon, the last
    // one too. The member at index 1 has no address and leaves no empty entry; the destination is
    // the member switched to.
    QCOMPARE(recorder.events.first().first, QStringLiteral("10.0.0.1;10.0.0.3;"));
    QCOMPARE(recorder.events.first().second, QStringLiteral("10.0.0.3"));
    // A switch to the member of another kind sends nothing.
    group.switchTo(1);
    // The switch itself takes place; just the notice is left out, so the event count stays at 1.
    QCOMPARE(group.getCurrentConnectionIndex(), 1);
    QCOMPARE(recorder.events.size(), 1);
}

void tst_QZDeclarativeRedundantConnection::firstMemberNotice()
{
    SwitchoverRecorder recorder;
    QZDeclarativeRedundantConnection group;
    QZDeclarativePellexTcpConnection first;
    first.setIp(QStringLiteral("10.0.0.1"));
    append(group, &first);
    // No switchTo() is needed: the first member becomes current when it is added, and the notice
    // is there as soon as append() returns.
    QCOMPARE(recorder.events.size(), 1);
    QCOMPARE(recorder.events.first().first, QStringLiteral("10.0.0.1;"));
    QCOMPARE(recorder.events.first().second, QStringLiteral("10.0.0.1"));
}

void tst_QZDeclarativeRedundantConnection::formerMemberAddressIgnored()
{
    QZDeclarativeRedundantConnection group;
    QZDeclarativePellexTcpConnection first;
    first.setIp(QStringLiteral("10.0.0.1"));
    QZDeclarativePellexTcpConnection second;
    second.setIp(QStringLiteral("10.0.0.2"));
    append(group, &first);
    append(group, &second);
    group.switchTo(1);
    QSignalSpy ip(&group, &QZDeclarativeRedundantConnection::ipChanged);
    first.setIp(QStringLiteral("10.0.0.9"));
    // The group follows only its current member. After the switch to index 1 a new address on the
    // first member raises no signal, while one on the second raises exactly one and shows in
    // getIp().
    QCOMPARE(ip.count(), 0);
    second.setIp(QStringLiteral("10.0.0.8"));
    QCOMPARE(ip.count(), 1);
    QCOMPARE(group.getIp(), QStringLiteral("10.0.0.8"));
}

void tst_QZDeclarativeRedundantConnection::properties()
{
    QZDeclarativeRedundantConnection group;
    QSignalSpy always(&group, &QZDeclarativeRedundantConnection::useAlwaysFirstChanged);
    QSignalSpy automatic(&group, &QZDeclarativeRedundantConnection::autoSwitchoverChanged);
    // setProperty() returns true only for a declared property; an unknown name would become a
    // dynamic property and return false. The check therefore covers the names QML uses.
    QVERIFY(group.setProperty("useAlwaysFirst", true));
    QVERIFY(group.setProperty("autoSwitchover", false));
    QCOMPARE(always.count(), 1);
    QCOMPARE(automatic.count(), 1);
    // Without members both the level and the current index are -1.
    QCOMPARE(group.property("level").toInt(), -1);
    QCOMPARE(group.property("currentConnectionIndex").toInt(), -1);
}

QTEST_MAIN(tst_QZDeclarativeRedundantConnection)
#include "tst_qzdeclarativeredundantconnection.moc"
