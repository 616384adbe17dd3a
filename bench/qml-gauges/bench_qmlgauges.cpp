// A panel of 100 round gauges and 100 bar gauges whose 200 variables all
// change in one poll: the time of the update (the values decoded into the
// variables and everything that follows up to the QML bindings) and of the
// next frame, against the same panel built of plain Rectangle items whose
// 200 bound properties change. The two panels take their polls in turn, so a
// busy machine slows both alike; the ratios are taken poll by poll.
//
//     bench_qmlgauges [polls]        (default 300)

#include <qzdevice.h>
#include <qzdeviceconnection.h>
#include <qzsidfile.h>
#include <qzsidfloat.h>

#include "roundstats.h"
#include "upconnection.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times how long 200 changed control values take to reach a drawn frame, once for gauges fed by
// Zarvel variables and once for plain items fed by a notifying property. main writes a definition
// file, takes the variables from it and offers both sets of objects to one QML engine. show()
// builds each scene in its own window; measurePoll() then runs on both windows with the same poll
// number, so valueFor() gives both the same numbers. The two Figures grow in step, which the
// poll-by-poll ratios at the end rely on.
constexpr int GaugesPerKind = 100;
constexpr int Variables = 2 * GaugesPerKind;

// A connection that is simply there: connected at level 0, never sending.
using QuietConnection = UpConnection;

// One bound number for the plain panel, as a control variable is for the gauges.
class PlainValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)

public:
    qreal value() const { return m_value; }
    // Bindings run only when the number differs: setting 7.5 twice signals once. The new value is
    // stored before the signal, since the bindings it wakes read value() at once.
    void setValue(qreal value)
    {
        if (value == m_value)
            return;
        m_value = value;
        Q_EMIT valueChanged();
    }

Q_SIGNALS:
    void valueChanged();

private:
    qreal m_value = 0;
};

// Builds V0 to V201 with handles counted up from 100, so V200 gets handle 300. The first 200 feed
// the gauges and the two extra ones go to the colour bands. The range 0 to 100 encloses everything
// valueFor() produces.
QByteArray definition()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"BENCH\">\n";
    for (int i = 0; i < Variables + 2; ++i) {
        xml += QStringLiteral("<DataItem Name=\"V%1\" Access=\"ReadWrite\"><Float/>"
                              "<CommunicationProperties><Pellex Handle=\"%2\"/></CommunicationProperties>"
                              "<Minimum><Value>0</Value></Minimum><Maximum><Value>100</Value></Maximum></DataItem>\n")
                   .arg(i)
                   .arg(100 + i)
                   .toUtf8();
    }
    return xml + "</ServiceInterfaceDefinition>\n";
}

// The bytes a read reply carries for a single-precision float.
QByteArray wireValue(double value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // Without this setting QDataStream writes a float as an 8-byte double instead of 4 bytes. A
    // reader has to set the same precision, or it would run past the end.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << float(value);
    return bytes;
}

// Round gauges take variables 0 to 99, bar gauges 100 to 199. The literal 100s have to match
// GaugesPerKind, because the text is not built from the constant. Ten rows of 60 and ten of 50
// pixels give the height of 1100.
const char *GaugePanel = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 1000; height: 1100
    Grid {
        columns: 10
        Repeater {
            model: 100
            Item {
                width: 100; height: 60
                ARoundGauge {
                    id: round; width: 60; height: 60; bandRadius: 0.8
                    sidVariable: variables[index]
                    colorBand: [ ColorBand { color: "red"; sidVariable: bands[0] },
                                 ColorBand { color: "green"; sidVariable: bands[1] } ]
                }
                Rectangle { x: 30; y: 30; width: 22; height: 2; color: "yellow"
                    transformOrigin: Item.Left; rotation: round.angle - 180 }
            }
        }
        Repeater {
            model: 100
            Item {
                width: 100; height: 50
                ABarGauge {
                    id: bar; width: 40; height: 50; bandRect: Qt.rect(0, 0, 40, 50)
                    sidVariable: variables[100 + index]
                    colorBand: [ ColorBand { color: "red"; sidVariable: bands[0] },
                                 ColorBand { color: "green"; sidVariable: bands[1] } ]
                }
                Rectangle { x: 45; width: 8; y: 50 - height; height: 50 * bar.level; color: "yellow" }
            }
        }
    }
}
)";

// The same layout and decoration (a static painted scale per cell) with
// plain items; the needle and the bar follow a plain bound value.
const char *PlainPanel = R"(
import QtQuick 2.0
Item {
    width: 1000; height: 1100
    Grid {
        columns: 10
        Repeater {
            model: 100
            Item {
                width: 100; height: 60
                readonly property QtObject source: values[index]
                Rectangle { width: 60; height: 60; radius: 30; color: "transparent"; border.color: "green"; border.width: 10 }
                Text { y: 40; text: "0   100"; color: "white"; font.pixelSize: 9 }
                Rectangle { x: 30; y: 30; width: 22; height: 2; color: "yellow"
                    transformOrigin: Item.Left; rotation: parent.source.value * 1.8 - 180 }
            }
        }
        Repeater {
            model: 100
            Item {
                width: 100; height: 50
                readonly property QtObject source: values[100 + index]
                Rectangle { x: 32; width: 8; height: 50; color: "green" }
                Text { text: "100"; color: "white"; font.pixelSize: 9 }
                Rectangle { x: 45; width: 8; y: 50 - height; height: 50 * parent.source.value / 100; color: "yellow" }
            }
        }
    }
}
)";

// Per-poll times of one panel, in poll order.
struct Figures
{
    BenchRounds::Series update;
    BenchRounds::Series frame;
    // Kept as its own series, because the median of sums is not the sum of the medians.
    BenchRounds::Series total;
};

// Returns null after printing the component's errors if no item comes out, and main then stops
// with status 1. The context properties must be set on the engine beforehand, because bindings
// look them up as the items are created.
std::unique_ptr<QQuickWindow> show(QQmlEngine &engine, const char *qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/panel.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    root->setParentItem(window->contentItem());
    // The parent item only places the root in the scene; the QObject parent makes the content item
    // its owner, so the root is deleted with the window.
    root->setParent(window->contentItem());
    window->resize(int(root->width()), int(root->height()));
    window->show();
    window->grabWindow(); // first frame: every texture is made
    return window;
}

// One poll: changes every value through `change(poll)` and then renders the
// next frame.
template<typename Change>
void measurePoll(QQuickWindow *window, int poll, Change change, Figures *figures)
{
    QElapsedTimer timer;
    timer.start();
    change(poll);
    // Runs whatever the new values have queued, so that this work is charged to the update and not
    // to the frame.
    QCoreApplication::processEvents();
    const double update = timer.nsecsElapsed() / 1e6;
    timer.start();
    // grabWindow() renders synchronously and returns the image, so the frame time includes reading
    // it back.
    window->grabWindow();
    const double frame = timer.nsecsElapsed() / 1e6;
    figures->update.add(update);
    figures->frame.add(frame);
    figures->total.add(update + frame);
}

double valueFor(int poll, int index)
{
    // Each poll moves a value by 7 modulo 100, so no variable keeps its number from one poll to
    // the next. Poll 3, index 10 gives 21 + 130 = 151, then 51, then 51.5. The half is exact in
    // single precision, so the wire bytes lose nothing.
    return (poll * 7 + index * 13) % 100 + 0.5;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform has to be chosen before QGuiApplication is constructed; one set by the caller
    // is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // A count below 1, or text that atoi() turns into 0, becomes a single poll.
    const int polls = argc > 1 ? std::max(1, atoi(argv[1])) : 300;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xml"));
    {
        // The inner scope closes the file, so its content is written out before the document is
        // used.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(definition());
    }
    QuietConnection connection;
    QZDevice device;
    device.setConnection(&connection);
    QZSidFile document;
    document.setFileName(QUrl::fromLocalFile(path));
    std::vector<QZSidFloat *> variables;
    QVariantList variableList;
    for (int i = 0; i < Variables + 2; ++i) {
        QZSidFloat *variable = document.getFloat(QStringLiteral("V%1").arg(i));
        // The device takes ownership, so the variables outlive the document, which is declared
        // later and thus destroyed first.
        variable->setParent(&device);
        variable->setDevice(&device);
        variables.push_back(variable);
        if (i < Variables)
            variableList.append(QVariant::fromValue<QObject *>(variable));
    }
    QVariantList bandList = {QVariant::fromValue<QObject *>(variables[Variables]),
                             QVariant::fromValue<QObject *>(variables[Variables + 1])};
    {
        // The first band variable is set to 60 once, before any timing, and takes no part in the
        // polls.
        QByteArray band = wireValue(60);
        QDataStream in(band);
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        variables[Variables]->setValueFromDataStream(in);
    }

    // QML gets bare pointers to these objects. The vector is declared before the engine and the
    // windows, so it is destroyed after them.
    std::vector<std::unique_ptr<PlainValue>> plainValues;
    QVariantList plainList;
    for (int i = 0; i < Variables; ++i) {
        plainValues.push_back(std::make_unique<PlainValue>());
        plainList.append(QVariant::fromValue<QObject *>(plainValues.back().get()));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
    engine.rootContext()->setContextProperty(QStringLiteral("variables"), variableList);
    engine.rootContext()->setContextProperty(QStringLiteral("bands"), bandList);
    engine.rootContext()->setContextProperty(QStringLiteral("values"), plainList);

    // Replies are decoded from wire bytes, as the connection does.
    std::vector<std::vector<QByteArray>> wire(2, std::vector<QByteArray>(Variables));
    const auto gaugeWindow = show(engine, GaugePanel);
    const auto plainWindow = show(engine, PlainPanel);
    if (!gaugeWindow || !plainWindow)
        return 1;

    // Encoding and decoding happen inside the timed part. changePlain does the same, so this cost
    // is on both sides of the ratio.
    auto changeGauges = [&](int poll) {
        for (int i = 0; i < Variables; ++i) {
            const QByteArray bytes = wireValue(valueFor(poll, i));
            QDataStream in(bytes);
            in.setVersion(QDataStream::Qt_6_4);
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            variables[i]->setValueFromDataStream(in);
        }
    };
    auto changePlain = [&](int poll) {
        for (int i = 0; i < Variables; ++i) {
            const QByteArray bytes = wireValue(valueFor(poll, i));
            QDataStream in(bytes);
            in.setVersion(QDataStream::Qt_6_4);
            in.setFloatingPointPrecision(QDataStream::SinglePrecision);
            float value = 0;
            in >> value;
            plainValues[i]->setValue(value);
        }
    };
    // The panels take their polls in turn, the first of each pair swapping
    // from poll to poll.
    Figures gauges;
    Figures plain;
    for (int poll = 0; poll < polls; ++poll) {
        // Even polls start with the gauges, odd polls with the plain panel. Each branch adds one
        // entry per panel, keeping entry n of both series on poll n.
        if (poll % 2 == 0) {
            measurePoll(gaugeWindow.get(), poll, changeGauges, &gauges);
            measurePoll(plainWindow.get(), poll, changePlain, &plain);
        } else {
            measurePoll(plainWindow.get(), poll, changePlain, &plain);
            measurePoll(gaugeWindow.get(), poll, changeGauges, &gauges);
        }
    }

    QTextStream out(stdout);
    out << "panel of " << GaugesPerKind << " round + " << GaugesPerKind << " bar gauges, " << Variables
        << " values changed per poll, " << polls << " polls each, taken in turn; median (min-max)\n";
    out << "  gauges: update " << gauges.update.text(3) << " ms, next frame " << gauges.frame.text(3)
        << " ms, total " << gauges.total.text(3) << " ms\n";
    out << "  plain:  update " << plain.update.text(3) << " ms, next frame " << plain.frame.text(3)
        << " ms, total " << plain.total.text(3) << " ms\n";
    // Dividing within a poll cancels a slowdown that hit both panels alike. The target is only
    // printed; the exit status does not depend on it.
    out << "  ratio gauges / plain, poll by poll: update " << gauges.update.over(plain.update).text(2) << ", frame "
        << gauges.frame.over(plain.frame).text(2) << ", total " << gauges.total.over(plain.total).text(2)
        << " (target within 3)\n";
    return 0;
}

#include "bench_qmlgauges.moc"
