// A QML RedundantConnection over two simulated controls: the device follows the
// control that stays up, and the application object learns of each switchover
// (the pool of member addresses and the one now current).

#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativeadisplay.h"
#include "qzdeclarativepellextcpconnection.h"
#include "qzdeclarativeredundantconnection.h"

#include <qzswitchoverevent.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace {

constexpr int wait = 30000;

// Records the switchover events that reach the application object.
class SwitchoverRecorder : public QObject
{
public:
    SwitchoverRecorder() { qApp->installEventFilter(this); }
    ~SwitchoverRecorder() override { qApp->removeEventFilter(this); }
    QList<QPair<QString, QString>> events; // pool, destination

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QZSwitchoverEvent::type()) {
            auto *switchover = static_cast<QZSwitchoverEvent *>(event);
            events.append({switchover->getIpPool(), switchover->getDestination()});
        }
        return false;
    }
};

} // namespace

class tst_QmlRedundantE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void switchoverFollowsControl();

private:
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QmlRedundantE2E::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QmlRedundantE2E::switchoverFollowsControl()
{
    const QByteArray xml = QmlTestView::readDataFile(QStringLiteral("panel.xml"));
    PellexSimulator first;
    PellexSimulator second;
    for (PellexSimulator *sim : {&first, &second}) {
        QVERIFY(sim->loadDefinitionXml(xml));
        sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
        QVERIFY(sim->listen(QHostAddress::LocalHost, 0));
    }
    second.setValue(2001, PellexSimulator::encodeFloat(42.0f));
    // The second control refuses links until the first one is current: with
    // both up at once the group takes whichever answers first, which on a
    // loaded machine may be either.
    const quint16 secondPort = second.serverPort();
    second.close();

    SwitchoverRecorder recorder;
    QByteArray qml = QmlTestView::readDataFile(QStringLiteral("redundant_e2e.qml"));
    qml.replace("@PORT1@", QByteArray::number(first.serverPort()));
    qml.replace("@PORT2@", QByteArray::number(secondPort));
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(qml, QmlTestView::dataUrl(QStringLiteral("redundant_e2e.qml"))),
             qPrintable(m_view->errors()));
    auto *group = m_view->find<QZDeclarativeRedundantConnection>(QStringLiteral("group"));
    auto *display = m_view->find<QZDeclarativeADisplay>(QStringLiteral("temperature"));
    QVERIFY(group && display);
    QCOMPARE(group->count(), 2);
    QQmlListProperty<QZDeviceConnection> members = group->getConnections();
    QList<QZDeclarativePellexTcpConnection *> tcp;
    for (int i = 0; i < 2; ++i) {
        auto *member = qobject_cast<QZDeclarativePellexTcpConnection *>(members.at(&members, i));
        QVERIFY(member);
        member->setReconnectInterval(200);
        member->setIdentifierPeriod(500);
        tcp.append(member);
    }

    // Appending the first member made it current: one notice with only that member.
    QVERIFY(!recorder.events.isEmpty());
    QCOMPARE(recorder.events.first().first, QStringLiteral("127.000.000.001;"));
    QCOMPARE(recorder.events.first().second, QStringLiteral("127.000.000.001"));

    QTRY_COMPARE_WITH_TIMEOUT(group->getState(), QZDeviceConnection::Connected, wait);
    QTRY_COMPARE_WITH_TIMEOUT(display->getText(), QStringLiteral("21.500"), wait);
    QCOMPARE(group->getCurrentConnectionIndex(), 0);
    QCOMPARE(group->getIp(), QStringLiteral("127.000.000.001"));
    QCOMPARE(group->getPort(), int(first.serverPort()));
    // The first Connected state: one notice with the whole pool.
    QCOMPARE(recorder.events.size(), 2);
    QCOMPARE(recorder.events.last().first, QStringLiteral("127.000.000.001;127.0.0.1;"));
    QCOMPARE(recorder.events.last().second, QStringLiteral("127.000.000.001"));

    // The second control comes up: its member connects, the group stays.
    QVERIFY(second.listen(QHostAddress::LocalHost, secondPort));
    QTRY_COMPARE_WITH_TIMEOUT(tcp.at(1)->getState(), QZDeviceConnection::Connected, wait);
    QCOMPARE(group->getCurrentConnectionIndex(), 0);
    QCOMPARE(display->getText(), QStringLiteral("21.500"));
    QCOMPARE(recorder.events.size(), 2);

    // The current control stops: the device moves to the other one.
    first.close();
    QTRY_COMPARE_WITH_TIMEOUT(group->getCurrentConnectionIndex(), 1, wait);
    QTRY_COMPARE_WITH_TIMEOUT(display->getText(), QStringLiteral("42.000"), wait);
    QCOMPARE(group->getPort(), int(second.serverPort()));
    QCOMPARE(group->getIp(), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.size() >= 3, wait);
    QCOMPARE(recorder.events.at(2).first, QStringLiteral("127.000.000.001;127.0.0.1;"));
    QCOMPARE(recorder.events.at(2).second, QStringLiteral("127.0.0.1"));
    QCOMPARE(recorder.events.size(), 3);
}

QTEST_MAIN(tst_QmlRedundantE2E)
#include "tst_qmlredundant_e2e.moc"
