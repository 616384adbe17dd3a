// The demo GUI application inside the panel window, against an in-process
// simulated control: live values arrive, the demo's own write reaches the
// control, a setpoint typed on the keys reaches the control, soft key 0 beside
// the display changes the page and soft key 1 shows the control's events.
// Without a control, with a name the definition lacks or before the control's
// first answer, the values show as missing, never as a real-looking 0 or the
// definition's initial value; a refused write shows on the editor and a value
// above the demo's security level shows its lock.
// The arrow keys move a drawn focus and Enter does what the focused control's
// label says. On every platform, panel and scale no two texts overlap and every
// text is drawn inside the display.
//
// ZARVEL_DEMO_SCREENSHOTS=<folder> makes the platform test save a picture of
// each page on each platform there (the guide's screenshots).

#include "applicationview.h"
#include "hosttestsupport.h"
#include "pellexsimulator.h"
#include "viewproperties.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {
using HostTest::findItem;

bool shownOnScreen(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    }
    return true;
}

constexpr quint32 TemperatureHandle = 3001;
constexpr quint32 PumpHandle = 3006;
constexpr quint32 SetpointHandle = 3008;

const QColor FocusColor(QStringLiteral("#ffcc00"));
const QColor ErrorColor(QStringLiteral("#e5484d"));
const QColor LockColor(QStringLiteral("#d08700"));

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void pressSoftKey(QQuickWindow *view, int key)
{
    QQuickItem *softKey = findItem(view->contentItem(), QStringLiteral("softKey%1").arg(key));
    QVERIFY(softKey);
    const QPoint at = centreOf(softKey);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= tolerance;
}

// True when some pixel of the scene rectangle in the grab has about the colour.
bool showsColour(const QImage &grab, const QRectF &rect, const QColor &colour, int tolerance = 60)
{
    const QRect area = QRectF(rect.topLeft() * grab.devicePixelRatio(), rect.size() * grab.devicePixelRatio())
                           .toAlignedRect()
                           .intersected(grab.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(grab.pixelColor(x, y), colour, tolerance))
                return true;
        }
    }
    return false;
}

// A text item as drawn: the scene rectangle of its glyphs (not of the item,
// which anchors may make wider), its text and its colour.
struct ShownText
{
    QQuickItem *item;
    QString text;
    QRectF rect;
    QColor colour;
};

QList<ShownText> shownTexts(QQuickItem *root)
{
    QList<ShownText> texts;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        texts += shownTexts(child);
    const bool isText = root->inherits("QQuickText") || root->inherits("QQuickTextEdit")
        || root->inherits("QQuickTextInput");
    if (!isText || !shownOnScreen(root))
        return texts;
    const QString text = root->property("text").toString();
    const QColor colour = root->property("color").value<QColor>();
    if (text.isEmpty() || colour.alpha() == 0)
        return texts;
    const qreal width = qMin(root->property("contentWidth").toReal(), root->width());
    const qreal height = root->property("contentHeight").toReal();
    QVariant horizontal = root->property("effectiveHorizontalAlignment");
    if (!horizontal.isValid())
        horizontal = root->property("horizontalAlignment");
    const int h = horizontal.toInt();
    const int v = root->property("verticalAlignment").toInt();
    qreal x = 0;
    qreal y = 0;
    if (h & Qt::AlignRight)
        x = root->width() - width;
    else if (h & Qt::AlignHCenter)
        x = (root->width() - width) / 2;
    if (v & Qt::AlignBottom)
        y = root->height() - height;
    else if (v & Qt::AlignVCenter)
        y = (root->height() - height) / 2;
    texts.append({root, text, root->mapRectToScene(QRectF(x, y, width, height)), colour});
    return texts;
}

// The demo in a panel window, bound to a simulated control (or to a port where
// none listens), its QML edited on the way.
class DemoRun
{
public:
    explicit DemoRun(bool withControl = true, const QList<QPair<QByteArray, QByteArray>> &edits = {})
    {
        QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
        QVERIFY(xmlFile.open(QIODevice::ReadOnly));
        const QByteArray xml = xmlFile.readAll();
        QString error;
        QVERIFY2(simulator.loadDefinitionXml(xml, &error), qPrintable(error));
        simulator.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
        QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
        port = simulator.serverPort();
        if (!withControl)
            simulator.close(); // nothing listens on the port any more

        QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray qml = source.readAll();
        qml.replace("port: 20611", "port: " + QByteArray::number(port));
        for (const auto &edit : edits) {
            QVERIFY2(qml.contains(edit.first), edit.first.constData());
            qml.replace(edit.first, edit.second);
        }
        main = dir.filePath(QStringLiteral("main.qml"));
        QFile copy(main);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(qml);
        ready = true;
    }

    // Shows the demo on a platform's panel at a scale.
    void show(const QString &platform = QStringLiteral("Tamber"), const QString &panel = QStringLiteral("Default"),
              qreal scale = 1.0)
    {
        viewProperties()->setPlatform(platform, panel);
        viewProperties()->setScale(scale);
        view = std::make_unique<ApplicationView>();
        view->setMainUrl(QUrl::fromLocalFile(main));
        view->setTranslationsUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("translations"))));
        view->setSourceUrl(QUrl::fromLocalFile(main));
        view->applyPanelChanges();
        view->setupViewer();
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(content(), 20000);
        QTRY_VERIFY(view->isExposed());
    }

    QQuickItem *content() const
    {
        return view && view->loader() ? view->loader()->property("item").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *item(const char *name) const { return findItem(content(), QString::fromLatin1(name)); }
    QString textOf(const char *name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    // The control's temperature moves on.
    void varyTemperature()
    {
        QObject::connect(&vary, &QTimer::timeout, &simulator, [this] {
            temperature += 0.5f;
            simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(temperature));
        });
        vary.start(50);
    }

    PellexSimulator simulator;
    quint16 port = 0;
    QTemporaryDir dir;
    QString main;
    std::unique_ptr<ApplicationView> view;
    QTimer vary;
    float temperature = 20;
    bool ready = false;
};

// However a test ends, a failed run leaves its last picture behind.
struct GrabOnFailure
{
    const DemoRun &run;
    QString name;
    ~GrabOnFailure() { HostTest::keepGrabOnFailure(run.view.get(), name); }
};

} // namespace

class tst_PanelDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoInPanel();
    void missingValues_data();
    void missingValues();
    void focusAndKeys();
    void writeErrorShown();
    void valuesBeforeFirstAnswer();
    void securityLockShown();
    void connectionLost();
    void noControlAtStart();
    void platforms_data();
    void platforms();
};

void tst_PanelDemo::demoInPanel()
{
    DemoRun run;
    QVERIFY(run.ready);
    PellexSimulator &simulator = run.simulator;
    const quint32 eventList = simulator.eventListHandleOf(QStringLiteral("Demo.Events"));
    QVERIFY(eventList != 0);
    simulator.setActiveEvents(eventList, {{2, PellexSimulator::encodeTime(1000, 0)},
                                          {3, PellexSimulator::encodeTime(2000, 0)}});
    QSignalSpy written(&simulator, &PellexSimulator::valueWritten);
    run.varyTemperature();
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), 10000);
    QCOMPARE(written.first().at(0).toUInt(), PumpHandle);

    QQuickItem *gauge = run.item("gauge");
    QQuickItem *display = run.item("temperature");
    QVERIFY(gauge && display);
    QVERIFY(!shownOnScreen(gauge));
    QVERIFY(shownOnScreen(display));
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo")};

    // The setpoint editor: focused, Enter starts editing, the typed digits and
    // Enter write the value to the control.
    QQuickItem *setpoint = run.item("setpoint");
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

    // Soft key 0 presses the page key in the display's top-left corner.
    pressSoftKey(&view, 0);
    QTRY_VERIFY(shownOnScreen(gauge));
    QVERIFY(!shownOnScreen(display));

    // Back to the overview, then soft key 1 shows the control's active events.
    pressSoftKey(&view, 0);
    QTRY_VERIFY(shownOnScreen(display));
    pressSoftKey(&view, 1);
    QQuickItem *list = run.item("eventList");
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

void tst_PanelDemo::missingValues_data()
{
    QTest::addColumn<bool>("withControl");
    QTest::addColumn<QByteArray>("temperatureName");
    QTest::addColumn<QString>("message");

    QTest::newRow("no control") << false << QByteArray("Demo.Temperature") << QString();
    QTest::newRow("unknown name") << true << QByteArray("Demo.Temprature")
                                  << QStringLiteral("Unknown variable Demo.Temprature");
}

// A value the control does not deliver shows as "---" with a red marker, and
// the status line says why; never as a real-looking 0.
void tst_PanelDemo::missingValues()
{
    QFETCH(bool, withControl);
    QFETCH(QByteArray, temperatureName);
    QFETCH(QString, message);

    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown variable ")
                                                              + QRegularExpression::escape(temperatureName)));
    DemoRun run(withControl, {{"\"Demo.Temperature\"", "\"" + temperatureName + "\""}});
    QVERIFY(run.ready);
    run.simulator.setValue(run.simulator.handleOf(QStringLiteral("Demo.Runs")), PellexSimulator::encodeInteger(7, 4));
    run.show();
    if (QTest::currentTestFailed())
        return;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-missing-") + QLatin1String(QTest::currentDataTag())};

    QQuickItem *temperature = run.item("temperature");
    QQuickItem *marker = run.item("temperatureMarker");
    QQuickItem *status = run.item("status");
    QVERIFY(temperature && marker && status);
    QTRY_VERIFY_WITH_TIMEOUT(temperature->property("error").toBool(), 10000);
    if (withControl) {
        // The rest of the page is live; only the misspelt value is missing.
        QTRY_VERIFY_WITH_TIMEOUT(run.textOf("runsValue") != QLatin1String("---"), 20000);
        QCOMPARE(temperature->property("errorMessage").toString(), message);
        QTRY_VERIFY2(status->property("text").toString().contains(message), qPrintable(status->property("text").toString()));
    } else {
        // The connection's own error says why nothing shows.
        QTRY_VERIFY_WITH_TIMEOUT(!status->property("text").toString().isEmpty(), 20000);
        QCOMPARE(run.textOf("runsValue"), QStringLiteral("---"));
        QQuickItem *setpoint = run.item("setpoint");
        QVERIFY(setpoint && setpoint->property("error").toBool());
        QVERIFY(shownOnScreen(run.item("setpointNoValue")));
    }
    QCOMPARE(run.textOf("temperatureValue"), QStringLiteral("---"));
    QVERIFY(shownOnScreen(marker));

    // Drawn: the marker's red and, nowhere on the page, a value reading 0.
    const QImage grab = run.view->grabWindow();
    QVERIFY(showsColour(grab, marker->mapRectToScene(QRectF(0, 0, marker->width(), marker->height())), ErrorColor,
                        20));
    const QList<ShownText> texts = shownTexts(run.content());
    for (const ShownText &text : texts) {
        QVERIFY2(!text.text.startsWith(QLatin1String("0")), qPrintable(text.text));
        QVERIFY2(!text.text.startsWith(QLatin1String("0.0")), qPrintable(text.text));
    }
}

// The arrow keys move the focus between the page keys, the pump switch and
// the setpoint editor; the focus is drawn; Enter on a control does what its
// label says and nothing else.
void tst_PanelDemo::focusAndKeys()
{
    DemoRun run;
    QVERIFY(run.ready);
    QSignalSpy written(&run.simulator, &PellexSimulator::valueWritten);
    run.varyTemperature();
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-focus")};
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000); // the demo's own pump write
    QTRY_VERIFY_WITH_TIMEOUT(!run.item("pump")->property("writeInProgress").toBool(), 10000);
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view, 10000));

    QQuickItem *gaugeKey = run.item("gaugeKey");
    QQuickItem *eventsKey = run.item("eventsKey");
    QQuickItem *pump = run.item("pump");
    QQuickItem *setpoint = run.item("setpoint");
    QQuickItem *overview = run.item("overview");
    QQuickItem *gaugePage = run.item("gaugePage");
    QVERIFY(gaugeKey && eventsKey && pump && setpoint && overview && gaugePage);
    QTRY_VERIFY(pump->hasActiveFocus());

    // The focus frame: yellow pixels on the focused control's left edge.
    auto frameDrawn = [&view](QQuickItem *item) {
        const QRectF leftEdge = item->mapRectToScene(QRectF(-4, item->height() / 3, 12, item->height() / 3));
        return showsColour(view.grabWindow(), leftEdge, FocusColor, 30);
    };
    QTRY_VERIFY(frameDrawn(pump));
    QVERIFY(!frameDrawn(setpoint));

    const QList<std::pair<Qt::Key, QQuickItem *>> moves = {
        {Qt::Key_Down, setpoint}, {Qt::Key_Up, pump},     {Qt::Key_Up, eventsKey}, {Qt::Key_Up, gaugeKey},
        {Qt::Key_Right, eventsKey}, {Qt::Key_Right, pump}, {Qt::Key_Right, setpoint}, {Qt::Key_Left, pump},
    };
    for (const auto &[key, next] : moves) {
        QTest::keyClick(&view, key);
        QTRY_VERIFY2(next->hasActiveFocus(), qPrintable(next->objectName()));
        QTRY_VERIFY2(frameDrawn(next), qPrintable(next->objectName()));
    }
    QVERIFY(written.count() == 1);

    // Enter on the pump switch switches the pump, and only that.
    const bool pumpOn = pump->property("checked").toBool();
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 10000);
    QCOMPARE(written.last().at(0).toUInt(), PumpHandle);
    QTRY_COMPARE_WITH_TIMEOUT(pump->property("checked").toBool(), !pumpOn, 10000);
    QVERIFY(shownOnScreen(overview));
    QVERIFY(pump->hasActiveFocus());

    // Enter on the setpoint starts editing; digits and Enter write them; the
    // focus stays on the editor, so the arrow keys go on moving it.
    QTest::keyClick(&view, Qt::Key_Down);
    QTRY_VERIFY(setpoint->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(setpoint->property("editMode").toBool());
    QTest::keyClick(&view, Qt::Key_4);
    QTest::keyClick(&view, Qt::Key_2);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(run.simulator.value(SetpointHandle), PellexSimulator::encodeInteger(42, 4), 10000);
    QCOMPARE(written.count(), 3);
    QTRY_VERIFY(!setpoint->property("editMode").toBool());
    QTRY_VERIFY(setpoint->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Up);
    QTRY_VERIFY(pump->hasActiveFocus());

    // The mouse: a click on the editor focuses it and starts editing the
    // shown value where it was clicked; the arrow keys move the cursor and
    // Backspace deletes.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centreOf(setpoint));
    QTRY_VERIFY(setpoint->property("editMode").toBool());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&view, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_3);
    QTest::keyClick(&view, Qt::Key_5);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(run.simulator.value(SetpointHandle), PellexSimulator::encodeInteger(35, 4), 10000);

    // Enter on the "Gauge" key shows the gauge page and writes nothing; its
    // "Back" key takes the focus, and Enter there goes back.
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Up);
    QTRY_VERIFY(gaugeKey->hasActiveFocus());
    const int writes = written.count();
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(shownOnScreen(gaugePage));
    QVERIFY(!shownOnScreen(overview));
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(shownOnScreen(overview));
    QTRY_VERIFY(pump->hasActiveFocus());
    QCOMPARE(written.count(), writes);
}

// A write the control refuses shows on the editor ("!" and the reason in the
// status line) until the focus leaves it.
void tst_PanelDemo::writeErrorShown()
{
    DemoRun run;
    QVERIFY(run.ready);
    run.varyTemperature();
    run.simulator.setWriteResult(SetpointHandle, 1);
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-writeerror")};
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view, 10000));
    QQuickItem *setpoint = run.item("setpoint");
    QQuickItem *marker = run.item("setpointMarker");
    QQuickItem *status = run.item("status");
    QVERIFY(setpoint && marker && status);
    QVERIFY(!shownOnScreen(marker));

    setpoint->forceActiveFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(setpoint->property("editMode").toBool());
    QTest::keyClick(&view, Qt::Key_6);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(setpoint->property("error").toBool(), 10000);
    QTRY_VERIFY(shownOnScreen(marker));
    QTRY_VERIFY(status->property("text").toString().startsWith(QLatin1String("Setpoint: ")));
    QVERIFY(showsColour(view.grabWindow(), marker->mapRectToScene(QRectF(0, 0, marker->width(), marker->height())),
                        ErrorColor, 20));

    // Leaving the editor clears the write error; the value shows again.
    QTest::keyClick(&view, Qt::Key_Up);
    QTRY_VERIFY(!setpoint->property("error").toBool());
    QTRY_VERIFY(!shownOnScreen(marker));
    QTRY_COMPARE(status->property("text").toString(), QString());
}

namespace {

// The shown texts of the page that read like a value: digits, never "---".
QStringList valueLikeTexts(QQuickItem *root)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]"));
    QStringList found;
    const QList<ShownText> texts = shownTexts(root);
    for (const ShownText &text : texts) {
        if (number.match(text.text).hasMatch())
            found.append(text.text);
    }
    return found;
}

// Holds back or lets through the control's answers to value reads; the rest
// of the link (handshake, definition, event lists) goes on.
void withholdReads(PellexSimulator &simulator, bool withhold)
{
    simulator.setWithholdOpcode(PellexSimulator::ReadMultipleId, withhold);
    simulator.setWithholdOpcode(PellexSimulator::ReadValueId, withhold);
}

} // namespace

// Until the control has answered a read, a value shows as "---" with the red
// marker: with the link up and no error yet, on the first page at start and
// on the gauge page right after it is shown; never the initial value of the
// definition (21.5, 40) or a 0. The values appear once answers come.
void tst_PanelDemo::valuesBeforeFirstAnswer()
{
    DemoRun run;
    QVERIFY(run.ready);
    PellexSimulator &simulator = run.simulator;
    simulator.setValue(simulator.handleOf(QStringLiteral("Demo.Pressure")), PellexSimulator::encodeFloat(72.5f));
    withholdReads(simulator, true);
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-beforeanswer")};

    // The link is up and the temperature neither locked nor in error: only
    // its value is still missing.
    QQuickItem *temperature = run.item("temperature");
    QQuickItem *marker = run.item("temperatureMarker");
    QVERIFY(temperature && marker);
    QTRY_VERIFY_WITH_TIMEOUT(!temperature->property("securityLock").toBool()
                                 && !temperature->property("error").toBool(),
                             20000);
    QImage grab = view.grabWindow();
    if (!temperature->property("error").toBool()) { // no read timed out meanwhile
        QCOMPARE(run.textOf("temperatureValue"), QStringLiteral("---"));
        QCOMPARE(run.textOf("runsValue"), QStringLiteral("---"));
        QVERIFY(shownOnScreen(run.item("setpointNoValue")));
        QVERIFY(shownOnScreen(marker));
        QVERIFY(showsColour(grab, marker->mapRectToScene(QRectF(0, 0, marker->width(), marker->height())),
                            ErrorColor, 20));
        QCOMPARE(valueLikeTexts(run.content()), QStringList());
    }

    // Answers flow: the values show.
    withholdReads(simulator, false);
    QTRY_VERIFY_WITH_TIMEOUT(run.textOf("temperatureValue").endsWith(QStringLiteral(" \u00b0C")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!shownOnScreen(marker), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!shownOnScreen(run.item("setpointNoValue")), 10000);

    // The gauge page's values are read only while it is shown: with the
    // answers held back, right after the page change nothing reads as a value.
    withholdReads(simulator, true);
    pressSoftKey(&view, 0);
    QQuickItem *pressureValue = run.item("pressureValue");
    QQuickItem *needle = run.item("needle");
    QVERIFY(pressureValue && needle);
    QTRY_VERIFY(shownOnScreen(pressureValue));
    grab = view.grabWindow();
    QCOMPARE(run.textOf("pressureValue"), QStringLiteral("---"));
    QVERIFY(!shownOnScreen(needle));
    QCOMPARE(valueLikeTexts(run.content()), QStringList());
    // No needle drawn on either side of the grey hub.
    const QPointF centre = needle->mapToScene(QPointF(0, needle->height() / 2));
    QVERIFY(!showsColour(grab, QRectF(centre + QPointF(-32, -2), QSizeF(24, 4)), FocusColor, 40));
    QVERIFY(!showsColour(grab, QRectF(centre + QPointF(8, -2), QSizeF(24, 4)), FocusColor, 40));

    withholdReads(simulator, false);
    QTRY_COMPARE_WITH_TIMEOUT(run.textOf("pressureValue"), QStringLiteral("72.5 bar"), 20000);
    QTRY_VERIFY(shownOnScreen(needle));
}

// The relief valve's setting needs security level 2, above the demo's: the
// gauge page shows it as "---" with the amber "LOCK" marker, and the control
// is never asked for its value.
void tst_PanelDemo::securityLockShown()
{
    DemoRun run;
    QVERIFY(run.ready);
    PellexSimulator &simulator = run.simulator;
    const quint32 relief = simulator.handleOf(QStringLiteral("Demo.ReliefSetting"));
    QVERIFY(relief != 0);
    simulator.setValue(relief, PellexSimulator::encodeFloat(97.5f));
    run.varyTemperature();
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-lock")};
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);

    pressSoftKey(&view, 0);
    QQuickItem *setting = run.item("reliefSetting");
    QQuickItem *marker = run.item("reliefMarker");
    QVERIFY(setting && marker);
    QTRY_VERIFY(shownOnScreen(setting));
    QTRY_COMPARE_WITH_TIMEOUT(run.textOf("pressureValue").endsWith(QLatin1String(" bar")), true, 10000);
    QVERIFY(setting->property("securityLock").toBool());
    QVERIFY(!setting->property("error").toBool());
    QCOMPARE(run.textOf("reliefValue"), QStringLiteral("---"));
    QVERIFY(shownOnScreen(marker));
    const QList<ShownText> texts = shownTexts(marker);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first().text, QStringLiteral("LOCK"));
    const QImage grab = view.grabWindow();
    const QRectF markerRect = marker->mapRectToScene(QRectF(0, 0, marker->width(), marker->height()));
    QVERIFY(showsColour(grab, markerRect, LockColor, 20));
    QVERIFY(!showsColour(grab, markerRect, ErrorColor, 20));
    QVERIFY(showsColour(grab, texts.first().rect, Qt::white, 60));
    // Locked for reading: the value is never read, so 97.5 never shows.
    QVERIFY(!setting->property("sidVariable").value<QObject *>()->property("valueReceived").toBool());
}

// The control goes away while values flow: every variable then reads as
// locked and blanked, yet the demo shows no number (the editor draws none, the
// pump shows no state), no "LOCK" (a login would not help) but the red "!",
// "No connection" at the bottom and a live dot that leaves green.
void tst_PanelDemo::connectionLost()
{
    DemoRun run;
    QVERIFY(run.ready);
    run.varyTemperature();
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-lost")};
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.item("setpoint")->property("error").toBool(), 10000);
    QQuickItem *live = run.item("liveIndicator");
    QVERIFY(live);
    QTRY_COMPARE(live->property("color").value<QColor>(), QColor(QStringLiteral("#30d050")));

    run.vary.stop();
    run.simulator.close();
    QTRY_VERIFY_WITH_TIMEOUT(!run.content()->property("live").toBool(), 10000);
    QQuickItem *setpoint = run.item("setpoint");
    QQuickItem *pump = run.item("pump");
    QVERIFY(setpoint && pump);
    QTRY_VERIFY_WITH_TIMEOUT(pump->property("securityLock").toBool(), 10000);
    QVERIFY2(!pump->property("error").toBool(), qPrintable(pump->property("errorMessage").toString()));
    QTRY_COMPARE(live->property("color").value<QColor>(), ErrorColor);
    // The connection's error, or "No connection" once it has none.
    QTRY_VERIFY(!run.textOf("status").isEmpty());
    QCOMPARE(run.textOf("temperatureValue"), QStringLiteral("---"));
    QTest::qWait(0);
    QTRY_VERIFY(view.isExposed());

    // Drawn: nowhere a number or a "LOCK", the markers red.
    const QImage grab = view.grabWindow();
    const QList<ShownText> texts = shownTexts(run.content());
    for (const ShownText &text : texts) {
        QVERIFY2(!text.text.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(text.text));
        QVERIFY2(text.text != QLatin1String("LOCK"), qPrintable(text.text));
    }
    // The editor's own text is empty, so it draws nothing.
    const QList<ShownText> editorTexts = shownTexts(setpoint);
    QVERIFY2(editorTexts.isEmpty(), qPrintable(editorTexts.isEmpty() ? QString() : editorTexts.first().text));
    QQuickItem *marker = run.item("setpointMarker");
    QVERIFY(marker && shownOnScreen(marker));
    const QRectF markerRect = marker->mapRectToScene(QRectF(0, 0, marker->width(), marker->height()));
    QVERIFY(showsColour(grab, markerRect, ErrorColor, 20));
    QVERIFY(!showsColour(grab, markerRect, LockColor, 20));

    const QString screenshots = qEnvironmentVariable("ZARVEL_DEMO_SCREENSHOTS");
    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        const QString file = screenshots + QStringLiteral("/demo-tamber-default-lost.png");
        QVERIFY2(grab.save(file), qPrintable(file));
    }
}

// No control answers when the demo starts: the definition cannot be
// downloaded. Every page says so in full at its bottom, the event list shows
// "---" (nobody sent an empty list), no value is drawn and the live dot is red.
void tst_PanelDemo::noControlAtStart()
{
    DemoRun run(false);
    QVERIFY(run.ready);
    run.show();
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-nocontrol")};
    const QString failed = QStringLiteral("Failed to get interface definition. Restart GUI application");
    QTRY_COMPARE_WITH_TIMEOUT(run.textOf("status"), failed, 20000);
    QQuickItem *live = run.item("liveIndicator");
    QVERIFY(live);
    QTRY_COMPARE(live->property("color").value<QColor>(), ErrorColor);

    struct Page
    {
        const char *name;
        int softKey; // pressed from the overview to show it; -1: the overview
        const char *status;
    };
    for (const Page &page : {Page{"overview", -1, "status"}, Page{"gauge", 0, "gaugeStatus"},
                             Page{"events", 1, "eventsStatus"}}) {
        if (page.softKey >= 0)
            pressSoftKey(&view, page.softKey);
        QQuickItem *status = run.item(page.status);
        QVERIFY2(status, page.status);
        QTRY_VERIFY2(shownOnScreen(status), page.name);
        QCOMPARE(status->property("text").toString(), failed);
        // All of it is drawn: not cut, not elided, inside the display.
        QVERIFY2(!status->property("truncated").toBool(), page.name);
        QTest::qWait(0);
        QTRY_VERIFY(view.isExposed());
        const QImage grab = view.grabWindow();
        const QList<ShownText> texts = shownTexts(run.content());
        bool statusDrawn = false;
        for (const ShownText &text : texts) {
            const QString where = QStringLiteral("%1: \"%2\"").arg(QLatin1String(page.name), text.text);
            QVERIFY2(text.text != QLatin1String("No active events"), qPrintable(where));
            QVERIFY2(!text.text.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(where));
            QVERIFY2(text.text != QLatin1String("LOCK"), qPrintable(where));
            if (text.item == status) {
                statusDrawn = true;
                QVERIFY2(showsColour(grab, text.rect, ErrorColor, 60), qPrintable(where + " is not drawn"));
                QVERIFY2(text.rect.width() <= status->width() + 1 && text.rect.height() <= status->height() + 1,
                         qPrintable(where + " does not fit its line"));
            }
        }
        QVERIFY2(statusDrawn, page.name);
        if (qstrcmp(page.name, "events") == 0)
            QCOMPARE(run.textOf("eventsEmpty"), QStringLiteral("---"));
        const QRectF dot = live->mapRectToScene(QRectF(0, 0, live->width(), live->height()));
        QVERIFY2(showsColour(grab, dot, ErrorColor, 20), page.name);
        if (page.softKey >= 0)
            pressSoftKey(&view, 0); // "Back"
        QTRY_VERIFY(shownOnScreen(run.item("overview")));
    }
}

void tst_PanelDemo::platforms_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<qreal>("scale");

    for (const qreal scale : {1.0, 1.5, 2.0}) {
        for (const auto &[platform, panel] : {std::pair("Tamber", "Default"), std::pair("Tamber", "Wide"),
                                              std::pair("Quillon", "Default")}) {
            QTest::addRow("%s %s x%.1f", platform, panel, scale)
                << QString::fromLatin1(platform) << QString::fromLatin1(panel) << scale;
        }
    }
}

// Every page on every platform: each text lies inside the display, overlaps
// no other text and is drawn (its colour shows in the grab).
void tst_PanelDemo::platforms()
{
    QFETCH(QString, platform);
    QFETCH(QString, panel);
    QFETCH(qreal, scale);

    DemoRun run;
    QVERIFY(run.ready);
    const quint32 eventList = run.simulator.eventListHandleOf(QStringLiteral("Demo.Events"));
    run.simulator.setActiveEvents(eventList, {{1, PellexSimulator::encodeTime(1000, 0)},
                                              {3, PellexSimulator::encodeTime(2000, 0)},
                                              {4, PellexSimulator::encodeTime(3000, 0)}});
    run.simulator.setValue(run.simulator.handleOf(QStringLiteral("Demo.Pressure")),
                           PellexSimulator::encodeFloat(72.5f));
    run.simulator.setValue(run.simulator.handleOf(QStringLiteral("Demo.Runs")),
                           PellexSimulator::encodeInteger(1234567, 4));
    run.varyTemperature();
    run.show(platform, panel, scale);
    if (QTest::currentTestFailed())
        return;
    QQuickWindow &view = *run.view;
    GrabOnFailure grabOnFailure{run, QStringLiteral("paneldemo-%1-%2").arg(platform, panel)};
    QTRY_VERIFY_WITH_TIMEOUT(run.content()->property("demoSettled").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.item("setpoint")->property("error").toBool(), 10000);

    // The setpoint shows its value with the unit whole, the widest values its
    // type holds too (it has no limits): each of the editor's texts (the
    // value, the unit) fits its field, and each field lies inside the editor.
    QQuickItem *setpoint = run.item("setpoint");
    auto editorTexts = [setpoint] {
        QList<QQuickItem *> edits;
        for (QQuickItem *child : setpoint->findChildren<QQuickItem *>()) {
            if (child->inherits("QQuickTextEdit") && !child->property("text").toString().isEmpty())
                edits.append(child);
        }
        return edits;
    };
    auto shownSetpoint = [&editorTexts] {
        QStringList texts;
        for (QQuickItem *edit : editorTexts())
            texts.append(edit->property("text").toString());
        return texts.join(QLatin1Char(' '));
    };
    for (const qint64 value : {qint64(2147483647), qint64(-2147483647) - 1, qint64(-1234)}) {
        run.simulator.setValue(SetpointHandle, PellexSimulator::encodeInteger(value, 4));
        QTRY_COMPARE_WITH_TIMEOUT(shownSetpoint(), QString::number(value) + QStringLiteral(" degC"), 10000);
        for (QQuickItem *edit : editorTexts()) {
            const QString text = edit->property("text").toString();
            const qreal contentWidth = edit->property("contentWidth").toReal();
            QVERIFY2(contentWidth <= edit->width() + 0.5,
                     qPrintable(QStringLiteral("\"%1\" is %2 wide in %3").arg(text).arg(contentWidth).arg(edit->width())));
            const QRectF field = edit->mapRectToItem(setpoint, QRectF(0, 0, edit->width(), edit->height()));
            QVERIFY2(field.left() >= -0.5 && field.right() <= setpoint->width() + 0.5,
                     qPrintable(QStringLiteral("\"%1\" lies outside the editor").arg(text)));
        }
    }

    QQuickItem *loader = findItem(view.contentItem(), QStringLiteral("simulationLoader"));
    QVERIFY(loader);
    const QRectF display = loader->mapRectToScene(QRectF(0, 0, loader->width(), loader->height()));
    const QString screenshots = qEnvironmentVariable("ZARVEL_DEMO_SCREENSHOTS");

    struct Page
    {
        const char *name;
        int softKey; // pressed from the overview to show it; -1: the overview
        const char *waitFor;
    };
    for (const Page &page : {Page{"overview", -1, "temperatureValue"}, Page{"gauge", 0, "pressureValue"},
                             Page{"events", 1, "eventList"}}) {
        if (page.softKey >= 0)
            pressSoftKey(&view, page.softKey);
        QQuickItem *shown = run.item(page.waitFor);
        QVERIFY(shown);
        QTRY_VERIFY(shownOnScreen(shown));
        if (qstrcmp(page.name, "events") == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(shown->property("count").toInt(), 3, 10000);
        } else if (qstrcmp(page.name, "gauge") == 0) {
            // The range and the value have arrived: the needle stands at 72.5 %.
            QTRY_COMPARE_WITH_TIMEOUT(shown->property("text").toString(), QStringLiteral("72.5 bar"), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(run.item("gauge")->property("angle").toReal(), 72.5 * 1.8, 10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(shown->property("text").toString() != QLatin1String("---"), 10000);
        }
        // Let a frame show the last change.
        QTest::qWait(0);
        QTRY_VERIFY(view.isExposed());

        const QImage grab = view.grabWindow();
        if (qstrcmp(page.name, "gauge") == 0) {
            // The needle drawn from the gauge's angle: 72.5 % of the half
            // circle, measured from the left end.
            QQuickItem *needle = run.item("needle");
            QVERIFY(needle);
            const QPointF centre = needle->mapToScene(QPointF(0, needle->height() / 2));
            const qreal length = needle->width() * scale * 0.7;
            const qreal angle = qDegreesToRadians(180 - 72.5 * 1.8);
            const QPointF along = centre + QPointF(std::cos(angle) * length, -std::sin(angle) * length);
            QVERIFY(showsColour(grab, QRectF(along - QPointF(2, 2), QSizeF(4, 4)), FocusColor, 40));
        }
        const QList<ShownText> texts = shownTexts(run.content());
        QVERIFY(texts.size() >= 3);
        for (int i = 0; i < texts.size(); ++i) {
            const ShownText &a = texts.at(i);
            const QString where = QStringLiteral("%1: \"%2\" at %3,%4 %5x%6")
                                      .arg(QLatin1String(page.name), a.text)
                                      .arg(a.rect.x())
                                      .arg(a.rect.y())
                                      .arg(a.rect.width())
                                      .arg(a.rect.height());
            QVERIFY2(display.adjusted(-1, -1, 1, 1).contains(a.rect), qPrintable(where + " leaves the display"));
            QVERIFY2(showsColour(grab, a.rect, a.colour), qPrintable(where + " is not drawn"));
            for (int j = i + 1; j < texts.size(); ++j) {
                const ShownText &b = texts.at(j);
                QVERIFY2(!a.rect.adjusted(1, 1, -1, -1).intersects(b.rect.adjusted(1, 1, -1, -1)),
                         qPrintable(where + " overlaps \"" + b.text + "\""));
            }
        }
        if (!screenshots.isEmpty() && qFuzzyCompare(scale, 1.0)) {
            QDir().mkpath(screenshots);
            const QString file = QStringLiteral("%1/demo-%2-%3-%4.png")
                                     .arg(screenshots, platform.toLower(), panel.toLower(),
                                          QLatin1String(page.name));
            QVERIFY2(grab.save(file), qPrintable(file));
        }
        if (page.softKey >= 0)
            pressSoftKey(&view, 0); // "Back"
        QTRY_VERIFY(shownOnScreen(run.item("overview")));
    }
}

HOST_TEST_MAIN(tst_PanelDemo)
#include "tst_paneldemo.moc"
