// The control event model against the Pellex simulator: the active events
// appear with time, description, severity, category and source, a change of
// the control's list updates the rows, descriptions and filters apply, the
// roles are read by number from QML, and the rows keep their own copies of
// what they show.

#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativeeventitem.h"
#include "qzdeclarativesideventmodel.h"

#include <qzdevice.h>
#include <qzpellexconnection.h>
#include <qzpxdatalinktcp.h>
#include <qzsiddocument.h>
#include <qzsidevent.h>
#include <qzsidzgtime.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDataStream>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Upper bound in milliseconds for connecting and for each change to travel from the simulator to
// the model.
constexpr int wait = 15000;

// Loaded by both the simulator and the document, so both ends agree on handles and events. Text,
// severity, category and source are constants from here; only the id and the time of an active
// event come from the control. Event 7, for example, is always Overspeed, 2, 5, Pump1.
const QByteArray definition = R"(<?xml version="1.0"?>
<ServiceInterfaceDefinition Identifier="EVENTS1">
  <Namespace Name="Plant">
    <EventStatus Name="Alarms">
      <CommunicationProperties><Pellex Handle="40"/></CommunicationProperties>
      <StateCommunicationProperties><Pellex Handle="41"/></StateCommunicationProperties>
      <Attribute Name="Time"><ZGTime/></Attribute>
      <Attribute Name="Severity" IsConst="true"><Integer Size="16"/></Attribute>
      <Attribute Name="Category" IsConst="true"><Integer Size="16"/></Attribute>
      <Attribute Name="Source" IsConst="true"><String/></Attribute>
      <Event Identifier="7"><Text>Overspeed</Text><Sev>2</Sev><Cat>5</Cat><Src>Pump1</Src></Event>
      <Event Identifier="8"><Text>Dry run</Text><Sev>3</Sev><Cat>6</Cat><Src>Pump2</Src></Event>
      <Event Identifier="9"><Text>Door open</Text><Sev>1</Sev><Cat>7</Cat><Src>Cabinet</Src></Event>
    </EventStatus>
  </Namespace>
</ServiceInterfaceDefinition>
)";

// Must equal the handle in the CommunicationProperties of the definition, or the simulator's
// changes would not reach the event under test.
constexpr quint32 listHandle = 40;

// A Pellex connection that owns its TCP link. The base class works with a plain pointer to the
// link, so this class has to attach and detach it.
class TcpConnection : public QZPellexConnection
{
public:
    explicit TcpConnection(quint16 port)
        : m_link(std::make_unique<QZPXDataLinkTCP>(QStringLiteral("127.0.0.1"), port, 1024, 1024, 2000))
    {
        setReconnectInterval(200);
        setRequestTimeout(2000);
        setUpdateRate(20);
        setTransport(m_link.get());
    }
    ~TcpConnection() override
    {
        // Members are destroyed before the base class. Disconnecting and detaching here keeps the
        // base destructor from working with a link that no longer exists.
        pxDisconnect();
        setTransport(nullptr);
    }
    QString getReadableName() const override { return QStringLiteral("127.0.0.1/Pellex"); }

private:
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

PellexSimulator::ActiveEvent active(qint16 id, quint32 seconds)
{
    // The fraction 250000 is the same one timeText() uses; the two must change together or the
    // expected times no longer match.
    return PellexSimulator::ActiveEvent{id, PellexSimulator::encodeTime(seconds, 250000)};
}

// The text the model is expected to show for an event made by active() with the same seconds.
QString timeText(quint32 seconds)
{
    return QZSidZgTime::toDateTime(seconds, 250000).toString(QStringLiteral("hh:mm:ss d MMM yyyy"));
}

} // namespace

class tst_QZDeclarativeSidEventModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutEvent();
    void invalidEvent();
    void activeEventsFromControl();
    void descriptionsAndFilters();
    void rowsKeepTheirOwnCopies();
    void rolesFromQml();
    void throughQmlDevice();

private:
    bool connectToSimulator();

    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QZSidDocument> m_document;
    std::unique_ptr<QZDevice> m_device;
    std::unique_ptr<TcpConnection> m_connection;
    // Deleted together with the device unless a test deletes it first.
    QZSidEvent *m_event = nullptr; // child of the device
};

void tst_QZDeclarativeSidEventModel::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    QString message;
    QVERIFY2(m_sim->loadDefinitionXml(definition, &message), qPrintable(message));
    // Port 0 lets the system choose a free port, which serverPort() reports below, so parallel
    // runs do not collide.
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
    m_document = std::make_unique<QZSidDocument>();
    // The document takes the definition compressed and returns 0 for success. It must be loaded
    // before the identifier and the event can be asked for.
    QCOMPARE(m_document->setCompressedInterfaceDefinition(PellexSimulator::zlibCompress(definition)), 0);
    m_device = std::make_unique<QZDevice>();
    m_connection = std::make_unique<TcpConnection>(m_sim->serverPort());
    m_connection->setApplicationIdentifier(m_document->getApplicationId());
    m_device->setConnection(m_connection.get());

    // What the QML device does for an event it hands out.
    m_event = m_document->getEvent(QStringLiteral("Plant.Alarms"));
    QVERIFY(m_event && m_event->getValid());
    // The device becomes the owner, so resetting the device in cleanup() deletes the event too.
    m_event->setParent(m_device.get());
    m_event->setDevice(m_device.get());
    QZPellexConnection *connection = m_connection.get();
    // Switching the event on or off reaches the connection through this signal, so it knows which
    // events to keep up to date.
    connect(m_event, &QZSidEvent::activeChanged, connection, &QZPellexConnection::activeChanged);
    // A changed state value makes the connection read the event list again, unless reading is
    // locked. The connection is also the context object, so the lambda is dropped together with
    // the pointer it captured.
    connect(m_event, &QZSidEvent::stateValueChanged, connection, [connection](QZSidEvent *event) {
        if (event && !event->getReadSecurityLock())
            connection->requestEventsUpdate(event);
    });
}

void tst_QZDeclarativeSidEventModel::cleanup()
{
    // The connection goes first, while the simulator it disconnects from still exists. The device
    // follows and takes the event along; document and simulator come last.
    m_connection.reset();
    m_device.reset();
    m_document.reset();
    m_sim.reset();
}

// Opens the connection and runs the event loop until it is connected. Returns false if opening
// fails at once or the wait runs out, so callers wrap it in QVERIFY.
bool tst_QZDeclarativeSidEventModel::connectToSimulator()
{
    if (!m_connection->open())
        return false;
    return QTest::qWaitFor([this] { return m_connection->getState() == QZDeviceConnection::Connected; }, wait);
}

void tst_QZDeclarativeSidEventModel::withoutEvent()
{
    QZDeclarativeSidEventModel model;
    QCOMPARE(model.rowCount(), 0);
    // Having no event counts as an error, but one without a message.
    QVERIFY(model.getError());
    QCOMPARE(model.getErrorMessage(), QString());
    QVERIFY(!model.getSecurityLock());
    QVERIFY(!model.getReadOnly());
    QVERIFY(!model.getActive());
    QCOMPARE(model.objectName(), QStringLiteral("eventModel"));
    // QML reads the roles by number, so the numbers are part of the interface: 33 is the id, then
    // time, description, severity and category, up to 38 for the source.
    QCOMPARE(model.roleNames().value(33), QByteArray("eventId"));
    QCOMPARE(model.roleNames().value(38), QByteArray("tbxSource"));
}

void tst_QZDeclarativeSidEventModel::invalidEvent()
{
    // Built from a name alone, with no definition behind it, so it is not valid. Declared before
    // the model, it outlives it.
    QZSidEvent missing(QStringLiteral("Plant.Nothing"));
    QZDeclarativeSidEventModel model;
    QSignalSpy changed(&model, &QZDeclarativeSidEventModel::sidEventChanged);
    QSignalSpy readOnly(&model, &QZDeclarativeEventListModel::readOnlyChanged);
    model.setSidEvent(&missing);
    QCOMPARE(changed.count(), 1);
    QVERIFY(model.getError());
    QVERIFY(model.getReadOnly());
    // Without an event the model was not read-only; the invalid event locks it, which is the one
    // change signalled.
    QCOMPARE(readOnly.count(), 1);
    // Setting the same event again changes nothing and raises no signal.
    model.setSidEvent(&missing);
    QCOMPARE(changed.count(), 1);
}

void tst_QZDeclarativeSidEventModel::activeEventsFromControl()
{
    QZDeclarativeSidEventModel model;
    // Checks the model's consistency whenever it emits a change and reports violations as test
    // failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSidEvent(m_event);
    QVERIFY(!model.getError());
    // Write-locked (read-only) until the connection gives a security level.
    QVERIFY(model.getReadOnly());
    QVERIFY(connectToSimulator());
    QTRY_VERIFY_WITH_TIMEOUT(!model.getReadOnly(), wait);
    model.setActive(true);
    QVERIFY(model.getActive());

    m_sim->setActiveEvents(listHandle, {active(7, 1000), active(8, 2000)});
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2, wait);
    // The rows keep the order of the control's list. Row 0 joins id 7 and time 1000 from the
    // control with the constants of event 7 from the definition.
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Id).toInt(), 7);
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::EventTime).toString(), timeText(1000));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Description).toString(), QStringLiteral("Overspeed"));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Severity).toInt(), 2);
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Category).toInt(), 5);
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::TBXSource).toString(), QStringLiteral("Pump1"));
    QCOMPARE(model.data(1, QZDeclarativeEventListModel::Id).toInt(), 8);
    QCOMPARE(model.data(1, QZDeclarativeEventListModel::EventTime).toString(), timeText(2000));
    // Row 2 is one past the end and role 40 lies beyond 38; both give an invalid QVariant.
    QVERIFY(!model.data(2, QZDeclarativeEventListModel::Id).isValid());
    QVERIFY(!model.data(0, QZDeclarativeEventListModel::Roles(40)).isValid());

    // The control's list changes: the rows follow.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    m_sim->setActiveEvents(listHandle, {active(9, 3000)});
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, wait);
    // The row count alone would not tell which event is shown, so the id is waited for as well.
    QTRY_COMPARE_WITH_TIMEOUT(model.data(0, QZDeclarativeEventListModel::Id).toInt(), 9, wait);
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::TBXSource).toString(), QStringLiteral("Cabinet"));
    // At least one, since the number of reads needed to pick up the change is not fixed.
    QVERIFY(resets.count() >= 1);
    m_sim->setActiveEvents(listHandle, {});
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 0, wait);

    model.setActive(false);
    QVERIFY(!model.getActive());
}

void tst_QZDeclarativeSidEventModel::descriptionsAndFilters()
{
    QmlTestView view;
    // Set before the QML is loaded, because the sidVariable binding looks the name up while
    // loading.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("alarms"), m_event);
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 100; height: 100
    EventModel {
        objectName: "model"; sidVariable: alarms
        Event { eventId: 7; description: "Pump too fast" }
        Event { eventId: 7; description: "second text" }
        Event { eventId: 8; description: "" }
        filteredEvents: [ Event { eventId: 9 } ]
    }
}
)"),
             qPrintable(view.errors()));
    auto *model = view.find<QZDeclarativeSidEventModel>(QStringLiteral("model"));
    QVERIFY(model);
    QVERIFY(connectToSimulator());
    model->setActive(true);
    // Event 9 is filtered out, which leaves 8 and then 7. The empty description for 8 falls back
    // to the definition's Dry run, and of the two descriptions for 7 the first one wins.
    m_sim->setActiveEvents(listHandle, {active(9, 10), active(8, 20), active(7, 30)});
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, wait);
    QCOMPARE(model->data(0, QZDeclarativeEventListModel::Id).toInt(), 8);
    QCOMPARE(model->data(0, QZDeclarativeEventListModel::Description).toString(), QStringLiteral("Dry run"));
    QCOMPARE(model->data(1, QZDeclarativeEventListModel::Id).toInt(), 7);
    QCOMPARE(model->data(1, QZDeclarativeEventListModel::Description).toString(), QStringLiteral("Pump too fast"));
}

void tst_QZDeclarativeSidEventModel::rowsKeepTheirOwnCopies()
{
    auto model = std::make_unique<QZDeclarativeSidEventModel>();
    model->setSidEvent(m_event);
    QVERIFY(connectToSimulator());
    model->setActive(true);
    m_sim->setActiveEvents(listHandle, {active(7, 1000), active(8, 2000)});
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, wait);
    // The two rows stay when the model is switched off, as the checks after the rewrite show.
    model->setActive(false);

    // The event object rewrites its entries for a new read; until the model
    // is told, its rows still show what the view was told about.
    QByteArray reply;
    {
        QDataStream out(&reply, QIODevice::WriteOnly);
        // One list entry as the control would send it: the 16-bit id 8 followed by the time as two
        // 32-bit values, ten bytes in all.
        out << qint16(8) << quint32(5000) << quint32(0);
    }
    QDataStream in(reply);
    {
        // With its signals blocked the event takes the new entry without the model hearing of it.
        const QSignalBlocker blocker(m_event);
        QVERIFY(m_event->setValueFromDataStream(in));
    }
    // The event now holds the single entry for 8 while the model still shows 7 and 8 with their
    // old times, so the rows cannot be reading the event's entries directly.
    QCOMPARE(m_event->getActiveEventList().size(), 1);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->data(0, QZDeclarativeEventListModel::Id).toInt(), 7);
    QCOMPARE(model->data(1, QZDeclarativeEventListModel::EventTime).toString(), timeText(2000));

    // The event object goes: the model is left without one and without rows.
    QSignalSpy changed(model.get(), &QZDeclarativeSidEventModel::sidEventChanged);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // Deleting a child also removes it from its parent, so the device will not delete it again in
    // cleanup().
    delete m_event;
    m_event = nullptr;
    QCOMPARE(model->getSidEvent(), nullptr);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(changed.count(), 1);
    // Views are told through a single reset that the rows are gone.
    QCOMPARE(resets.count(), 1);
    QVERIFY(model->getError());
}

void tst_QZDeclarativeSidEventModel::rolesFromQml()
{
    QmlTestView view;
    view.engine()->rootContext()->setContextProperty(QStringLiteral("alarms"), m_event);
    // A call to data() gives a binding nothing to follow, so the roles binding reads events.count,
    // which onModelReset updates. Each reset that changes the count evaluates it again; with no
    // rows it yields an empty list.
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 200; height: 100
    property var roles: events.count > 0
        ? [events.data(0, 33), events.data(0, 34), events.data(0, 35), events.data(0, 36),
           events.data(0, 37), events.data(0, 38)] : []
    EventModel { id: events; objectName: "model"; sidVariable: alarms
        property int count: 0
        onModelReset: count = rowCount() }
    ListView { objectName: "list"; anchors.fill: parent; model: events
        delegate: Text { height: 20; text: eventId + " " + description + " " + severity + " " + category
                                           + " " + tbxSource } }
}
)"),
             qPrintable(view.errors()));
    auto *model = view.find<QZDeclarativeSidEventModel>(QStringLiteral("model"));
    auto *list = view.find<QQuickItem>(QStringLiteral("list"));
    QVERIFY(model && list);
    QVERIFY(connectToSimulator());
    model->setActive(true);
    m_sim->setActiveEvents(listHandle, {active(8, 2000)});
    // The list view has seen the reset once its count is 1.
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, wait);
    const QVariantList roles = view.rootObject()->property("roles").toList();
    QCOMPARE(roles.size(), 6);
    QCOMPARE(roles.at(0).toInt(), 8);
    QCOMPARE(roles.at(1).toString(), timeText(2000));
    QCOMPARE(roles.at(2).toString(), QStringLiteral("Dry run"));
    QCOMPARE(roles.at(3).toInt(), 3);
    QCOMPARE(roles.at(4).toInt(), 6);
    QCOMPARE(roles.at(5).toString(), QStringLiteral("Pump2"));
    QQuickItem *row = nullptr;
    // Gives the delegate for a row, or null if the view has not created it, hence the check before
    // its text is read.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
    QVERIFY(row);
    // The delegate reads the roles by name, while the list above read them by number; both must
    // show the same row.
    QCOMPARE(row->property("text").toString(), QStringLiteral("8 Dry run 3 6 Pump2"));
    view.saveGrabIfFailed();
}

void tst_QZDeclarativeSidEventModel::throughQmlDevice()
{
    // The whole road: a QML Device with a local definition and a PellexTcp
    // connection hands out the event, the model lists what the control reports.
    QTemporaryDir dir;
    const QString sidPath = dir.filePath(QStringLiteral("events.xml"));
    QFile sidFile(sidPath);
    QVERIFY(sidFile.open(QIODevice::WriteOnly));
    sidFile.write(definition);
    // Closed before the QML loads, so the whole definition is on disk when the device reads it.
    sidFile.close();
    QmlTestView view;
    // The file location and the port are known only at run time, so they are handed in as context
    // properties before loading.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("sidUrl"), QUrl::fromLocalFile(sidPath));
    view.engine()->rootContext()->setContextProperty(QStringLiteral("simPort"), int(m_sim->serverPort()));
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 300; height: 100
    Device { id: plc; name: "plc"
        sid: SidFile { fileName: sidUrl }
        connection: PellexTcp { ip: "127.0.0.1"; port: simPort; updateRate: 20 } }
    EventModel { id: events; objectName: "model" }
    ListView { objectName: "list"; anchors.fill: parent; model: events
        delegate: Text { height: 20; text: eventId + " " + description + " " + tbxSource } }
    Component.onCompleted: events.sidVariable = plc.getEvent("Plant.Alarms", true)
}
)"),
             qPrintable(view.errors()));
    auto *model = view.find<QZDeclarativeSidEventModel>(QStringLiteral("model"));
    auto *list = view.find<QQuickItem>(QStringLiteral("list"));
    QVERIFY(model && list);
    QVERIFY(model->getSidEvent());
    QVERIFY(model->getSidEvent()->getValid());
    // The connection made by the QML device has to appear here, since this test never opens
    // m_connection.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->clientCount() > 0, wait);
    m_sim->setActiveEvents(listHandle, {active(9, 100), active(7, 200)});
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 2, wait);
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1));
    QVERIFY(row);
    // The control reported 9 before 7, so event 7 is in row 1.
    QCOMPARE(row->property("text").toString(), QStringLiteral("7 Overspeed Pump1"));
    m_sim->setActiveEvents(listHandle, {active(8, 300)});
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, wait);
    // The count returns to 1 and the id must be 8, which rules out a leftover row from the
    // previous list.
    QTRY_COMPARE_WITH_TIMEOUT(model->data(0, QZDeclarativeEventListModel::Id).toInt(), 8, wait);
    view.saveGrabIfFailed();
}

QTEST_MAIN(tst_QZDeclarativeSidEventModel)
#include "tst_qzdeclarativesideventmodel.moc"
