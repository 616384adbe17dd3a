// A redundant group of Pellex connections against two or three simulated
// controls on 127.0.0.1: the group follows the controls as they stop and come
// back, values keep flowing, logins and downloads go through every member.

#include "pellexsimulator.h"
#include "pellexsimwire.h"
#include "qzmessageevent.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzredundantconnection.h"
#include "qzsidinteger.h"
#include "qzsidintegerconstdata.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr quint32 counterHandle = 0x100;
constexpr int wait = 15000; // generous: members reconnect on their own timers

// A TCP member as the QML layer makes one: named after its host, owning its link.
// A stopped control drops its links and refuses new ones at once, so nothing
// here waits on a time-out; long ones keep a loaded machine from taking a
// slow reply for a lost control and switching where the test expects none.
class Member : public QZPellexConnection
{
public:
    explicit Member(quint16 port)
        : m_link(std::make_unique<QZPXDataLinkTCP>(QStringLiteral("127.0.0.1"), port, 128, 128, 10000))
    {
        setReconnectInterval(200);
        setIdentifierPeriod(500);
        setRequestTimeout(10000);
        setUpdateRate(20);
        setAuthenticationMultiplier(PellexSimulator::DefaultAuthenticationMultiplier);
        setTransport(m_link.get());
    }
    ~Member() override
    {
        pxDisconnect();
        setTransport(nullptr);
    }
    QString getReadableName() const override { return QStringLiteral("127.0.0.1/Pellex"); }

private:
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

class Group : public QZRedundantConnection
{
public:
    using QZRedundantConnection::addConnection;
};

class MessageRecorder : public QObject
{
public:
    MessageRecorder() { qApp->installEventFilter(this); }
    ~MessageRecorder() override { qApp->removeEventFilter(this); }
    QStringList messages;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QZMessageEvent::type())
            messages << static_cast<QZMessageEvent *>(event)->getMessage();
        return false;
    }
};

std::unique_ptr<QZSidInteger> makeCounter()
{
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
        QStringLiteral("Counter"), QString(), QString(), counterHandle, 0, 0,
        QZSidVariable::ReadWrite, true, 0, -2147483647, 2147483647, 4, true, true, true, 0,
        false, false));
    auto variable = std::unique_ptr<QZSidInteger>(qobject_cast<QZSidInteger *>(record->createObject()));
    return variable;
}

// Controls, members and the group, members in control order.
struct Plant
{
    explicit Plant(int controls)
    {
        for (int i = 0; i < controls; ++i) {
            auto sim = std::make_unique<PellexSimulator>();
            sim->setControlIdentifier(QStringLiteral("CTRL%1").arg(i));
            sim->setApplicationIdentifier(QStringLiteral("APP"));
            sim->addVariable(QStringLiteral("Counter"), counterHandle, PellexSimWire::Signed32,
                             PellexSimulator::encodeInteger(valueOf(i), 4));
            sim->setLevelPassword(2, QStringLiteral("pw"));
            sim->setInterfaceDefinition(QByteArray(3000 + i, char('A' + i)));
            if (!sim->listen())
                qFatal("simulator cannot listen");
            ports.push_back(sim->serverPort());
            sims.push_back(std::move(sim));
        }
        group.setApplicationIdentifier(QStringLiteral("APP"));
        for (int i = 0; i < controls; ++i) {
            members.push_back(std::make_unique<Member>(ports.at(size_t(i))));
            group.addConnection(members.back().get());
        }
    }
    ~Plant()
    {
        group.close();
    }

    static int valueOf(int control) { return 1000 + control; }

    bool allConnected() const
    {
        for (auto &m : members) {
            if (m->getState() != QZDeviceConnection::Connected)
                return false;
        }
        return true;
    }

    void stop(int i) { sims.at(size_t(i))->close(); }
    bool restart(int i) { return sims.at(size_t(i))->listen(QHostAddress::LocalHost, ports.at(size_t(i))); }

    std::vector<std::unique_ptr<PellexSimulator>> sims;
    std::vector<quint16> ports;
    Group group;
    std::vector<std::unique_ptr<Member>> members;
};

} // namespace

class tst_RedundantE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsControls_data();
    void followsControls();
    void loginBeforeConnect();
    void autoSwitchoverOff();
    void alwaysFirst();
    void download();
    void downloadWithControlsDown();
};

void tst_RedundantE2E::followsControls_data()
{
    QTest::addColumn<int>("controls");
    QTest::newRow("two controls") << 2;
    QTest::newRow("three controls") << 3;
}

void tst_RedundantE2E::followsControls()
{
    QFETCH(int, controls);
    MessageRecorder recorder;
    Plant plant(controls);
    QSignalSpy loginSpy(&plant.group, &QZDeviceConnection::loginSuccess);
    QSignalSpy currentSpy(&plant.group, &QZRedundantConnection::currentConnectionChanged);

    auto counter = makeCounter();
    QVERIFY(counter);
    counter->setActive(true);
    plant.group.activeChanged(counter.get());
    QVERIFY(plant.group.open());

    QTRY_VERIFY_WITH_TIMEOUT(plant.allConnected(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
    int current = plant.group.getCurrentConnectionIndex();
    QVERIFY(current >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), Plant::valueOf(current), wait);
    // Only the current member polls.
    for (int i = 0; i < controls; ++i)
        QCOMPARE(plant.members.at(size_t(i))->isActive(), i == current);

    plant.group.login(quint8(2), QStringLiteral("pw"));
    QTRY_COMPARE_WITH_TIMEOUT(loginSpy.count(), 1, wait);
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getSecurityLevel(), 2, wait);
    for (auto &sim : plant.sims)
        QTRY_COMPARE_WITH_TIMEOUT(sim->clientSecurityLevel(), 2, wait);

    // Stop the current control again and again: the group moves on each time
    // to a control that is still up, and its values keep coming.
    std::vector<int> stopped;
    for (int round = 0; round < controls - 1; ++round) {
        const int switches = currentSpy.count();
        plant.stop(current);
        stopped.push_back(current);
        QTRY_VERIFY_WITH_TIMEOUT(currentSpy.count() > switches, wait);
        QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
        const int next = plant.group.getCurrentConnectionIndex();
        QVERIFY(std::find(stopped.begin(), stopped.end(), next) == stopped.end());
        QCOMPARE(plant.group.getSecurityLevel(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), Plant::valueOf(next), wait);
        plant.sims.at(size_t(next))->setValue(counterHandle, PellexSimulator::encodeInteger(77 + round, 4));
        QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), 77 + round, wait);
        current = next;
    }

    // Bring the stopped controls back: their members reconnect and log in
    // again with the stored credentials; the current member stays (a tie).
    const int switches = currentSpy.count();
    for (int i : stopped)
        QVERIFY(plant.restart(i));
    QTRY_VERIFY_WITH_TIMEOUT(plant.allConnected(), wait);
    for (int i : stopped)
        QTRY_COMPARE_WITH_TIMEOUT(plant.sims.at(size_t(i))->clientSecurityLevel(), 2, wait);
    QCOMPARE(plant.group.getCurrentConnectionIndex(), current);
    QCOMPARE(currentSpy.count(), switches);
    QCOMPARE(loginSpy.count(), 1);

    // And the group can move back to one of them.
    plant.stop(current);
    QTRY_VERIFY_WITH_TIMEOUT(plant.group.getCurrentConnectionIndex() != current, wait);
    const int back = plant.group.getCurrentConnectionIndex();
    QVERIFY(std::find(stopped.begin(), stopped.end(), back) != stopped.end());
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
    QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), Plant::valueOf(back), wait);

    // Lost and restored links are announced by the members alone.
    QVERIFY(!recorder.messages.isEmpty());
    for (const QString &message : std::as_const(recorder.messages))
        QVERIFY2(message.startsWith(QStringLiteral("127.0.0.1/Pellex: ")), qPrintable(message));
}

void tst_RedundantE2E::loginBeforeConnect()
{
    // Credentials given before any control is reached are applied to each
    // member as it connects.
    Plant plant(2);
    QSignalSpy loginSpy(&plant.group, &QZDeviceConnection::loginSuccess);
    plant.group.login(quint8(2), QStringLiteral("pw"));
    QVERIFY(plant.group.open());
    QTRY_COMPARE_WITH_TIMEOUT(loginSpy.count(), 1, wait);
    for (auto &sim : plant.sims)
        QTRY_COMPARE_WITH_TIMEOUT(sim->clientSecurityLevel(), 2, wait);
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getSecurityLevel(), 2, wait);
}

void tst_RedundantE2E::autoSwitchoverOff()
{
    Plant plant(2);
    plant.group.setAutoSwitchover(false);
    auto counter = makeCounter();
    counter->setActive(true);
    plant.group.activeChanged(counter.get());
    QVERIFY(plant.group.open());
    QTRY_VERIFY_WITH_TIMEOUT(plant.allConnected(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
    QCOMPARE(plant.group.getCurrentConnectionIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), Plant::valueOf(0), wait);

    // The group stays with its member through the outage.
    plant.stop(0);
    QTRY_VERIFY_WITH_TIMEOUT(plant.group.getState() != QZDeviceConnection::Connected, wait);
    QCOMPARE(plant.group.getCurrentConnectionIndex(), 0);
    QVERIFY(plant.restart(0));
    plant.sims.at(0)->setValue(counterHandle, PellexSimulator::encodeInteger(55, 4));
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
    QTRY_COMPARE_WITH_TIMEOUT(counter->getValue(), 55, wait);
    QCOMPARE(plant.group.getCurrentConnectionIndex(), 0);
}

void tst_RedundantE2E::alwaysFirst()
{
    Plant plant(2);
    plant.group.useAlwaysFirst(true);
    QCOMPARE(plant.group.count(), 1);
    QVERIFY(plant.group.open());
    QTRY_COMPARE_WITH_TIMEOUT(plant.group.getState(), QZDeviceConnection::Connected, wait);
    QCOMPARE(plant.sims.at(1)->clientCount(), 0);
    QCOMPARE(plant.members.at(1)->getState(), QZDeviceConnection::Disconnected);

    // Back to both members: the second is opened with the group.
    plant.group.useAlwaysFirst(false);
    QCOMPARE(plant.group.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(plant.allConnected(), wait);
}

void tst_RedundantE2E::download()
{
    Plant plant(2);
    QSignalSpy received(&plant.group, &QZDeviceConnection::interfaceDefinitionReceived);
    QSignalSpy failed(&plant.group, &QZDeviceConnection::interfaceDefinitionReceiveFailed);
    const QByteArray first = plant.sims.at(0)->interfaceDefinition();
    const QByteArray second = plant.sims.at(1)->interfaceDefinition();

    QByteArray buffer;
    plant.group.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, wait);
    QVERIFY(buffer == first || buffer == second);

    // The same buffer again: delivered again, not appended to.
    QTRY_VERIFY_WITH_TIMEOUT(plant.members.at(0)->getState() == QZDeviceConnection::Disconnected
                             && plant.members.at(1)->getState() == QZDeviceConnection::Disconnected,
                             wait);
    plant.group.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, wait);
    QVERIFY(buffer == first || buffer == second);
    QCOMPARE(failed.count(), 0);

    // Then the group opens for normal work.
    QVERIFY(plant.group.open());
    QTRY_VERIFY_WITH_TIMEOUT(plant.allConnected(), wait);
}

void tst_RedundantE2E::downloadWithControlsDown()
{
    Plant plant(2);
    QSignalSpy received(&plant.group, &QZDeviceConnection::interfaceDefinitionReceived);
    QSignalSpy failed(&plant.group, &QZDeviceConnection::interfaceDefinitionReceiveFailed);

    plant.stop(0);
    QByteArray buffer;
    plant.group.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, wait);
    QCOMPARE(buffer, plant.sims.at(1)->interfaceDefinition());

    plant.stop(1);
    plant.group.requestInterfaceDefinition(&buffer);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, wait);
    QCOMPARE(received.count(), 1);
    QCOMPARE(buffer, QByteArray());
}

QTEST_GUILESS_MAIN(tst_RedundantE2E)
#include "tst_redundant_e2e.moc"
