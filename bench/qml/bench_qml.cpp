// A panel of 200 widgets (100 ADisplay, 100 ALed) bound to 200 variables that a
// Device polls from the in-process simulated control, against two plain Qt
// Quick scenes of the same 200 Text/Rectangle items, in one run:
//  - load: from creating the QML to the first frame drawn. The floor is the
//    panel's own scene with plain items whose 200 bindings call a plain
//    QObject with the same expressions (dev.getFloat("B.F0"), ...), so both
//    pay for compiling and running the same JavaScript bindings; the bare
//    scene, without those bindings, is shown for information. The three run
//    interleaved, each round in a rotated order; figures are medians over the
//    rounds with their spread, and the ratio is taken round by round;
//  - update: applying one poll in which all 200 values changed, plus the next
//    frame (the values applied as a read reply applies them; and, for
//    information, a whole poll pass over the network);
//  - memory: resident size added by the scene, per widget.
// Run from an optimised build: QT_QPA_PLATFORM=offscreen bench_qml [rounds]

#include "pellexsimulator.h"
#include "roundstats.h"

#include <qzsidbool.h>
#include <qzsidfloat.h>
#include <qzsidvariable.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Measures what a Zarvel panel of displays and LEDs costs to load, to update and in memory, next
// to plain Qt Quick scenes of the same layout. The QML texts are built as strings; Scene gives
// each text its own engine and window and counts the frames drawn. In every round main makes a
// fresh scene of each kind and adds its load time to a list, so entry n of each load list belongs
// to round n. The panel polls a simulator loaded with the same definition, which has to be
// listening before the first panel is loaded.
constexpr int Displays = 100;
constexpr int Leds = 100;
// Handles run on without a gap: displays take 5000 to 5099 and LEDs 5100 to 5199. The network pass
// subtracts this base to give each display its own number.
constexpr quint32 FirstHandle = 5000;

QByteArray definitionXml()
{
    // The namespace B gives the names their prefix, so item F0 is asked for as B.F0 in the QML.
    // One text serves both the simulator and the file the panel loads, which keeps names and
    // handles equal on both sides.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"BENCH-1\">\n"
                     "<Namespace Name=\"B\">\n";
    for (int i = 0; i < Displays; ++i)
        xml += "<DataItem Name=\"F" + QByteArray::number(i) + "\" Access=\"ReadOnly\"><Float Precision=\"Single\"/>"
               "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(FirstHandle + i)
               + "\"/></CommunicationProperties></DataItem>\n";
    for (int i = 0; i < Leds; ++i)
        xml += "<DataItem Name=\"L" + QByteArray::number(i) + "\" Access=\"ReadOnly\"><Boolean/>"
               "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(FirstHandle + Displays + i)
               + "\"/></CommunicationProperties></DataItem>\n";
    xml += "</Namespace>\n</ServiceInterfaceDefinition>\n";
    return xml;
}

// Both scenes: a grid of 10 columns, each cell a text (displays) or a rectangle (LEDs).
QByteArray panelQml(const QString &sidPath, quint16 port)
{
    // The device alias lets main reach the Device through the root item. The port is known only
    // once the simulator listens, so the text is built at run time.
    QByteArray qml = "import QtQuick 2.0\nimport Zarvel 1.0\n"
                     "Grid { columns: 10; width: 800; height: 400\n"
                     "  property alias device: dev\n"
                     "  Device { id: dev; connection: PellexTcp { objectName: \"tcp\"; ip: \"127.0.0.1\"; port: "
                     + QByteArray::number(port) + "; updateRate: 20 }\n"
                     "    sid: SidFile { cached: true; fileName: \"" + QUrl::fromLocalFile(sidPath).toString().toUtf8() + "\" } }\n";
    for (int i = 0; i < Displays; ++i)
        qml += "  ADisplay { id: d" + QByteArray::number(i) + "; width: 80; height: 20; format: \"%.1f\"; "
               "sidVariable: dev.getFloat(\"B.F" + QByteArray::number(i) + "\")\n"
               "    Text { text: d" + QByteArray::number(i) + ".text } }\n";
    for (int i = 0; i < Leds; ++i)
        qml += "  ALed { id: l" + QByteArray::number(i) + "; width: 80; height: 20; "
               "sidVariable: dev.getBoolean(\"B.L" + QByteArray::number(i) + "\")\n"
               "    Rectangle { anchors.fill: parent; color: l" + QByteArray::number(i)
               + ".on ? \"#00ff00\" : \"#000000\" } }\n";
    // Connecting waits until the scene is created, by which time the bindings above have asked the
    // device for their variables.
    qml += "  Component.onCompleted: dev.connect()\n}\n";
    return qml;
}

// The floor's device: a plain object with the calls the panel's bindings
// make; each call hands out a new plain object, as the Device hands out a
// variable.
class PlainDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *connection MEMBER m_connection)
    Q_PROPERTY(QObject *sid MEMBER m_sid)

public:
    Q_INVOKABLE QObject *getFloat(const QString &name) { return handOut(name); }
    Q_INVOKABLE QObject *getBoolean(const QString &name) { return handOut(name); }
    // Does nothing but succeed, so that the floor's onCompleted can make the same call as the
    // panel's. The name hides QObject::connect() inside this class.
    Q_INVOKABLE bool connect() { return true; }

private:
    QObject *handOut(const QString &name)
    {
        // The parent keeps QML from taking ownership, as it would of a parentless object returned
        // by an invokable method, and deletes the object with the device. Nothing is looked up by
        // name: asking twice for B.F0 gives two objects.
        auto *object = new QObject(this);
        object->setObjectName(name);
        return object;
    }

    QObject *m_connection = nullptr;
    QObject *m_sid = nullptr;
};

// The panel's scene, item for item and binding for binding, with plain
// objects in place of the Zarvel ones.
QByteArray floorQml(const QString &sidPath, quint16 port)
{
    // Has to follow panelQml() item by item, or the ratio would compare different scenes. Path and
    // port only fill properties of plain objects, so nothing is opened or connected.
    QByteArray qml = "import QtQuick 2.0\nimport BenchFloor 1.0\n"
                     "Grid { columns: 10; width: 800; height: 400\n"
                     "  property alias device: dev\n"
                     "  PlainDevice { id: dev; connection: QtObject { objectName: \"tcp\"; property string ip: \"127.0.0.1\"; "
                     "property int port: " + QByteArray::number(port) + "; property int updateRate: 20 }\n"
                     "    sid: QtObject { property bool cached: true; property url fileName: \""
                     + QUrl::fromLocalFile(sidPath).toString().toUtf8() + "\" } }\n";
    // What ADisplay brings along is declared here by hand. The text stays at 0.0, because the
    // floor is only loaded, never updated.
    for (int i = 0; i < Displays; ++i)
        qml += "  Item { id: d" + QByteArray::number(i) + "; width: 80; height: 20; property string format: \"%.1f\"; "
               "property string text: \"0.0\"; objectName: \"t" + QByteArray::number(i) + "\"; "
               "property QtObject sidVariable: dev.getFloat(\"B.F" + QByteArray::number(i) + "\")\n"
               "    Text { text: d" + QByteArray::number(i) + ".text } }\n";
    for (int i = 0; i < Leds; ++i)
        qml += "  Item { id: l" + QByteArray::number(i) + "; width: 80; height: 20; property bool on: false; "
               "objectName: \"r" + QByteArray::number(i) + "\"; "
               "property QtObject sidVariable: dev.getBoolean(\"B.L" + QByteArray::number(i) + "\")\n"
               "    Rectangle { anchors.fill: parent; color: l" + QByteArray::number(i)
               + ".on ? \"#00ff00\" : \"#000000\" } }\n";
    qml += "  Component.onCompleted: dev.connect()\n}\n";
    return qml;
}

QByteArray bareQml()
{
    // Keeps the cells and their Text or Rectangle but has no device. The object names t0 to t99
    // and r0 to r99 are how main finds the cells to update.
    QByteArray qml = "import QtQuick 2.0\nGrid { columns: 10; width: 800; height: 400\n";
    for (int i = 0; i < Displays; ++i)
        qml += "  Item { width: 80; height: 20; property string value: \"0.0\"; objectName: \"t"
               + QByteArray::number(i) + "\"\n    Text { text: parent.value } }\n";
    for (int i = 0; i < Leds; ++i)
        qml += "  Item { width: 80; height: 20; property bool on: false; objectName: \"r" + QByteArray::number(i)
               + "\"\n    Rectangle { anchors.fill: parent; color: parent.on ? \"#00ff00\" : \"#000000\" } }\n";
    qml += "}\n";
    return qml;
}

// Scales the second field of statm, the resident pages: 2500 pages of 4096 bytes give 2500 * 4 =
// 10000 KiB. Returns 0 if the file cannot be opened.
long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// One scene in its own window; measures the load and waits for frames.
struct Scene {
    // Members are destroyed from last to first: the root item goes before the window that shows
    // it, and both before the engine. Keep this order.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    int frames = 0;

    Scene()
    {
        engine.addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
        window.resize(800, 400);
        // With the window as context object the counter is raised in the window's thread, even if
        // a render thread sends the signal.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++frames; });
    }

    // Milliseconds from creating the component to its first frame; -1 on failure.
    double load(const QByteArray &qml)
    {
        // The empty window is shown and drawn once before the clock starts, so opening it is not
        // counted as load time.
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        waitFrame();
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("file:///bench/scene.qml")));
        // root is the sole owner of the item: setParentItem() below only places it in the scene
        // and sets no QObject parent.
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return -1;
        }
        root->setParentItem(window.contentItem());
        if (!waitFrame())
            return -1;
        return timer.nsecsElapsed() / 1e6;
    }

    bool waitFrame()
    {
        // Taken before the request, so that a frame drawn right after it is not missed. qWaitFor()
        // keeps the event loop running and gives false after 10 seconds without a frame.
        const int before = frames;
        window.requestUpdate();
        return QTest::qWaitFor([&] { return frames > before; }, 10000);
    }
};

// The values 3, 1 and 2 in ms become "2.00 ms (min 1.00, max 3.00)". An empty list is answered
// first, because minmax_element() would return its end, which cannot be dereferenced.
QString spread(const QList<double> &values, const char *unit)
{
    if (values.isEmpty())
        return QStringLiteral("no rounds");
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("%1%4 (min %2, max %3)")
        .arg(BenchRounds::medianOf(values), 0, 'f', 2)
        .arg(*low, 0, 'f', 2)
        .arg(*high, 0, 'f', 2)
        .arg(QLatin1String(unit));
}

// Pairs entries by position, so both lists need the same round order. 12 and 10 against 10 and 10
// give 1.2 and 1.0. The lower bound of 0.001 prevents a division by zero, and surplus entries of
// the longer list are ignored.
QList<double> perRoundRatios(const QList<double> &values, const QList<double> &reference)
{
    QList<double> ratios;
    for (int i = 0; i < std::min(values.size(), reference.size()); ++i)
        ratios << values.at(i) / std::max(0.001, reference.at(i));
    return ratios;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform and the backend are picked up while the application and its first window start,
    // so both are set before that; values given by the caller win.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // Keeps QML compiled by an earlier run from being loaded from disk, which would shorten the
    // load times.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    // Must come before the first floor scene, whose text imports BenchFloor 1.0.
    qmlRegisterType<PlainDevice>("BenchFloor", 1, 0, "PlainDevice");

    const QByteArray xml = definitionXml();
    QTemporaryDir dir;
    const QString sidPath = dir.filePath(QStringLiteral("bench.xml"));
    {
        QFile file(sidPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return 1;
    }
    PellexSimulator sim;
    QString error;
    // Port 0 lets the system pick a free port, which serverPort() reports to the QML texts.
    if (!sim.loadDefinitionXml(xml, &error) || !sim.listen(QHostAddress::LocalHost, 0)) {
        fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    sim.setApplicationIdentifier(QStringLiteral("BENCH-1"));

    // Warm every scene kind once (plug-in load, type compilation), then measure.
    {
        Scene warmBare;
        warmBare.load(bareQml());
        Scene warmFloor;
        warmFloor.load(floorQml(sidPath, sim.serverPort()));
        Scene warmPanel;
        warmPanel.load(panelQml(sidPath, sim.serverPort()));
    }

    QList<double> bareLoad, floorLoad, panelLoad, bareUpdate, panelUpdate, passUpdate;
    // Overwritten in each round, so the figures printed are those of the last round, not medians.
    long bareMemory = 0, panelMemory = 0;
    enum Kind { Bare, Floor, Panel };
    for (int round = 0; round < rounds; ++round) {
        QList<Kind> order = {Bare, Floor, Panel};
        // Round 0 runs Bare, Floor, Panel; round 1 Floor, Panel, Bare; round 2 Panel, Bare, Floor;
        // round 3 starts over.
        std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
        for (const Kind kind : order) {
            if (kind == Floor) {
                Scene floor;
                floorLoad << floor.load(floorQml(sidPath, sim.serverPort()));
            } else if (kind == Bare) {
                // Read before the Scene exists, so its engine and window count as added memory.
                // The panel is measured the same way.
                const long before = residentKiB();
                Scene bare;
                bareLoad << bare.load(bareQml());
                bareMemory = residentKiB() - before;
                // Displays come first, so LED i is at Displays + i. The lookups are done before
                // the clock starts.
                QList<QObject *> cells;
                for (int i = 0; i < Displays; ++i)
                    cells << bare.root->findChild<QObject *>(QStringLiteral("t%1").arg(i));
                for (int i = 0; i < Leds; ++i)
                    cells << bare.root->findChild<QObject *>(QStringLiteral("r%1").arg(i));
                QElapsedTimer timer;
                timer.start();
                const int frame = bare.frames;
                for (int i = 0; i < Displays; ++i)
                    cells.at(i)->setProperty("value", QString::number(round + i * 0.5, 'f', 1));
                for (int i = 0; i < Leds; ++i)
                    cells.at(Displays + i)->setProperty("on", (round + i) % 2 == 0);
                bare.window.requestUpdate();
                (void)QTest::qWaitFor([&] { return bare.frames > frame; }, 10000);
                bareUpdate << timer.nsecsElapsed() / 1e6;
            } else {
                const long before = residentKiB();
                Scene panel;
                panelLoad << panel.load(panelQml(sidPath, sim.serverPort()));
                auto *device = panel.root->property("device").value<QObject *>();
                QList<QZSidVariable *> variables;
                // The cast skips children of the device that are not variables. From here on the
                // type is tested per variable, so nothing depends on their order.
                for (QObject *child : device->children()) {
                    if (auto *variable = qobject_cast<QZSidVariable *>(child))
                        variables << variable;
                }
                // Every variable read once.
                (void)QTest::qWaitFor([&] {
                    return std::all_of(variables.begin(), variables.end(), [](QZSidVariable *v) { return v->getActive(); })
                           && sim.requestCount(PellexSimulator::ReadMultipleId) > 20;
                }, 20000);
                // Taken after the wait for the first reads and not right after the load, so memory
                // used by then is included.
                panelMemory = residentKiB() - before;

                // One poll applied: each variable takes a new value from reply bytes.
                QList<QByteArray> replies;
                // The bytes are made ahead of the timed loop, which then only decodes.
                // replies.size() is the index of the current variable: in round 2, index 4 gets
                // 1000 + 2 + 1 = 1003 if it is a float, or 6 % 2 = 0 as a 4-byte integer if not.
                for (QZSidVariable *variable : variables) {
                    QByteArray bytes;
                    QDataStream out(&bytes, QIODevice::WriteOnly);
                    out.setByteOrder(QDataStream::BigEndian);
                    if (qobject_cast<QZSidFloat *>(variable)) {
                        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
                        out << float(1000 + round + replies.size() * 0.25);
                    } else {
                        out << qint32((round + replies.size()) % 2 ? 1 : 0) ;
                    }
                    replies << bytes;
                }
                QElapsedTimer timer;
                timer.start();
                const int frame = panel.frames;
                for (int i = 0; i < variables.size(); ++i) {
                    QDataStream in(replies.at(i));
                    in.setByteOrder(QDataStream::BigEndian);
                    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
                    variables.at(i)->setValueFromDataStream(in);
                }
                panel.window.requestUpdate();
                (void)QTest::qWaitFor([&] { return panel.frames > frame; }, 10000);
                panelUpdate << timer.nsecsElapsed() / 1e6;

                // A whole poll pass over the network: from the first changed value to
                // the frame after the last. Every value on the control changes.
                QSet<QZSidVariable *> changedVariables;
                QElapsedTimer pass;
                QObject watch; // ends the connections below before the set goes
                // Each connection is made before the simulator gets the new value, so the change
                // cannot slip by. The set counts a variable once even if it signals twice.
                for (QZSidVariable *variable : variables) {
                    QObject::connect(variable, &QZSidVariable::valueChanged, &watch, [&, variable] {
                        if (changedVariables.isEmpty())
                            pass.start();
                        changedVariables.insert(variable);
                    });
                    const quint32 handle = variable->getPellexHandle();
                    // Floats go below zero, away from the 1000 and up applied just before: round
                    // 2, handle 5010 gives -500 - 2 - 10 = -512. LEDs get the opposite of what the
                    // variable holds now.
                    if (qobject_cast<QZSidFloat *>(variable))
                        sim.setValue(handle, PellexSimulator::encodeFloat(-500.0f - round - int(handle - FirstHandle)));
                    else
                        sim.setValue(handle, PellexSimulator::encodeInteger(
                                                 variable->getValueAsQVariant().toBool() ? 0 : 1, 4));
                }
                // If not all 200 variables have signalled within 20 seconds, the round adds
                // nothing to passUpdate.
                if (QTest::qWaitFor([&] { return changedVariables.size() >= Displays + Leds; }, 20000)) {
                    const int passFrame = panel.frames;
                    panel.window.requestUpdate();
                    (void)QTest::qWaitFor([&] { return panel.frames > passFrame; }, 10000);
                    passUpdate << pass.nsecsElapsed() / 1e6;
                }
            }
        }
    }

    // Here the medians are divided, not the rounds one by one as for the load ratios.
    const double update = BenchRounds::medianOf(panelUpdate) / std::max(0.001, BenchRounds::medianOf(bareUpdate));
    printf("widgets: %d (ADisplay %d, ALed %d), rounds: %d (medians, min and max)\n", Displays + Leds, Displays,
           Leds, rounds);
    printf("load to first frame:\n");
    printf("  panel                          %s\n", qPrintable(spread(panelLoad, " ms")));
    printf("  floor (same bindings, plain)   %s\n", qPrintable(spread(floorLoad, " ms")));
    printf("  bare (no bindings)             %s\n", qPrintable(spread(bareLoad, " ms")));
    // Targets are printed for the reader; missing one does not change the exit status.
    printf("  panel / floor, per round       %s (target 1.2)\n", qPrintable(spread(perRoundRatios(panelLoad, floorLoad), "")));
    printf("  panel / bare, per round        %s\n", qPrintable(spread(perRoundRatios(panelLoad, bareLoad), "")));
    printf("one poll + next frame: bare %8.2f ms   panel %8.2f ms   ratio %.2f (target 2.0)\n",
           BenchRounds::medianOf(bareUpdate), BenchRounds::medianOf(panelUpdate), update);
    printf("whole poll pass over the network + next frame: %.2f ms\n", BenchRounds::medianOf(passUpdate));
    printf("resident memory added: bare %ld KiB, panel %ld KiB; per bound widget %.1f KiB (bare item %.1f KiB)\n",
           bareMemory, panelMemory, double(panelMemory) / (Displays + Leds),
           double(bareMemory) / (Displays + Leds));
    return 0;
}

#include "bench_qml.moc"
