// The demo GUI application inside the panel window, against an in-process
// simulated control: live values arrive, the demo's own write reaches the
// control, a setpoint typed on the keys reaches the control, soft key 0 beside
// the display changes the page and soft key 1 shows the control's events.

#include "applicationview.h"
#include "hosttestsupport.h"
#include "pellexsimulator.h"
#include "viewproperties.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

namespace {
using HostTest::findItem;

bool shownOnScreen(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (!item->isVisible())
            return false;
    }
    return true;
}

constexpr quint32 TemperatureHandle = 3001;
constexpr quint32 PumpHandle = 3006;
constexpr quint32 SetpointHandle = 3008;

void pressSoftKey(QQuickWindow *view, int key)
{
    QQuickItem *softKey = findItem(view->contentItem(), QStringLiteral("softKey%1").arg(key));
    QVERIFY(softKey);
    const QPoint at = softKey->mapToScene(QPointF(softKey->width() / 2, softKey->height() / 2)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
}
} // namespace

class tst_PanelDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoInPanel();
};

void tst_PanelDemo::demoInPanel()
{
    QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray xml = xmlFile.readAll();
    PellexSimulator simulator;
    QString error;
    QVERIFY2(simulator.loadDefinitionXml(xml, &error), qPrintable(error));
    simulator.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
    const quint32 eventList = simulator.eventListHandleOf(QStringLiteral("Demo.Events"));
    QVERIFY(eventList != 0);
    simulator.setActiveEvents(eventList, {{2, PellexSimulator::encodeTime(1000, 0)},
                                          {3, PellexSimulator::encodeTime(2000, 0)}});
    QSignalSpy written(&simulator, &PellexSimulator::valueWritten);

    QTemporaryDir dir;
    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray qml = source.readAll();
    qml.replace("port: 20611", "port: " + QByteArray::number(simulator.serverPort()));
    const QString main = dir.filePath(QStringLiteral("main.qml"));
    QFile copy(main);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(qml);
    copy.close();

    // The control's temperature moves on.
    QTimer vary;
    float temperature = 20;
    connect(&vary, &QTimer::timeout, &simulator, [&] {
        temperature += 0.5f;
        simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(temperature));
    });
    vary.start(50);

    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    viewProperties()->setScale(1.0);
    ApplicationView view;
    view.setMainUrl(QUrl::fromLocalFile(main));
    view.setTranslationsUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("translations"))));
    view.setSourceUrl(QUrl::fromLocalFile(main));
    view.applyPanelChanges();
    view.setupViewer();
    view.show();
    auto content = [&view]() -> QQuickItem * {
        return view.loader() ? view.loader()->property("item").value<QQuickItem *>() : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(content(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(content()->property("demoSettled").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), 10000);
    QCOMPARE(written.first().at(0).toUInt(), PumpHandle);

    QQuickItem *gauge = findItem(content(), QStringLiteral("gauge"));
    QQuickItem *display = findItem(content(), QStringLiteral("temperature"));
    QVERIFY(gauge && display);
    QVERIFY(!shownOnScreen(gauge));
    QVERIFY(shownOnScreen(display));

    // However the test ends, a failed run leaves its last picture behind.
    struct GrabOnFailure
    {
        QQuickWindow *window;
        ~GrabOnFailure() { HostTest::keepGrabOnFailure(window, QStringLiteral("paneldemo")); }
    } grabOnFailure{&view};
    QTRY_VERIFY(view.isExposed());

    // The setpoint editor: focused, Enter starts editing, the typed digits and
    // Enter write the value to the control.
    QQuickItem *setpoint = findItem(content(), QStringLiteral("setpoint"));
    QVERIFY(setpoint);
    QTRY_VERIFY_WITH_TIMEOUT(!setpoint->property("error").toBool(), 10000);
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view, 10000));
    setpoint->forceActiveFocus();
    QTRY_VERIFY(setpoint->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(setpoint->property("editMode").toBool());
    QTest::keyClick(&view, Qt::Key_5);
    QTest::keyClick(&view, Qt::Key_7);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(simulator.value(SetpointHandle), PellexSimulator::encodeInteger(57, 4), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!setpoint->property("writeInProgress").toBool(), 10000);
    QVERIFY(!setpoint->property("error").toBool());

    // Soft key 0 presses the page button in the display's top-left corner.
    pressSoftKey(&view, 0);
    QTRY_VERIFY(shownOnScreen(gauge));
    QVERIFY(!shownOnScreen(display));

    // Back to the overview, then soft key 1 shows the control's active events.
    pressSoftKey(&view, 0);
    QTRY_VERIFY(shownOnScreen(display));
    pressSoftKey(&view, 1);
    QQuickItem *list = findItem(content(), QStringLiteral("eventList"));
    QVERIFY(list);
    QTRY_VERIFY(shownOnScreen(list));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 2, 10000);
    simulator.setActiveEvents(eventList, {{4, PellexSimulator::encodeTime(3000, 0)},
                                          {1, PellexSimulator::encodeTime(4000, 0)},
                                          {2, PellexSimulator::encodeTime(5000, 0)}});
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 3, 10000);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)),
                 row && shownOnScreen(row)));
    // The rows are drawn: the first row's background shows in the grab.
    const QImage shown = view.grabWindow();
    QVERIFY(!shown.isNull());
    const QPoint inRow = row->mapToScene(QPointF(row->width() - 4, row->height() / 2)).toPoint();
    QCOMPARE(shown.pixelColor(inRow * shown.devicePixelRatio()).name(), QStringLiteral("#1a3048"));
}

HOST_TEST_MAIN(tst_PanelDemo)
#include "tst_paneldemo.moc"
