// The examples of the documentation run as written. Every ```qml block of
// README.md and docs/*.md loads and runs until its widgets have their values
// without an error or a warning, its devices bound to a simulated control that
// serves the demo's interface definition (addresses and the port 20611 are
// changed to the simulator's). Where an
// example states a result, it is checked: the guide's first application and
// the README's example draw the control's temperature, and their lamps (and
// the gauge's needle) show a state only for a value the control sent; the key
// filter example shows its help page on F1, the logging rules print the lines
// the guide shows, the login example logs in again after a lost link, the bit
// vector example shows the bits, the trend example's axes hold the demo's
// range, values look live until a request times out, and the interface
// definition's example is read with every item it names. An example that uses
// the tank of the interface definition's example runs against that definition.

#include "pellexsimulator.h"
#include "qmltestview.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr quint32 TemperatureHandle = 3001;
constexpr quint32 AlarmHandle = 3005;

// A Markdown file's bytes; empty when it cannot be read.
QByteArray markdownText(const QString &markdownFile)
{
    QFile file(markdownFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A Markdown file's text from the marker comment <!-- marker --> on; empty
// when the file cannot be read or the marker is missing.
QByteArray textFromMarker(const QString &markdownFile, const QByteArray &marker)
{
    const QByteArray text = markdownText(markdownFile);
    const qsizetype at = text.indexOf("<!-- " + marker + " -->");
    return at < 0 ? QByteArray() : text.mid(at);
}

// The ```qml block that follows the marker comment in a Markdown file; empty
// when the marker or the block is missing.
QByteArray exampleAfter(const QString &markdownFile, const QByteArray &marker)
{
    const QByteArray text = textFromMarker(markdownFile, marker);
    const QByteArray open = "```qml\n";
    const qsizetype begin = text.indexOf(open);
    if (begin < 0)
        return QByteArray();
    const qsizetype end = text.indexOf("\n```", begin + open.size());
    if (end < 0)
        return QByteArray();
    // Nothing but white space may stand between the marker and its block.
    if (!text.left(begin).split('\n').mid(1).join().trimmed().isEmpty())
        return QByteArray();
    return text.mid(begin + open.size(), end - begin - open.size() + 1);
}

// Every ```qml block of a Markdown file, in order.
QList<QByteArray> qmlBlocks(const QString &markdownFile)
{
    QList<QByteArray> blocks;
    const QByteArray text = markdownText(markdownFile);
    const QByteArray open = "```qml\n";
    for (qsizetype begin = text.indexOf(open); begin >= 0; begin = text.indexOf(open, begin + 1)) {
        const qsizetype end = text.indexOf("\n```", begin + open.size());
        if (end < 0)
            break;
        blocks.append(text.mid(begin + open.size(), end - begin - open.size() + 1));
    }
    return blocks;
}

// The first fenced block of any language after the marker comment.
QByteArray blockAfter(const QString &markdownFile, const QByteArray &marker)
{
    const QByteArray text = textFromMarker(markdownFile, marker);
    const qsizetype fence = text.indexOf("```");
    const qsizetype begin = fence < 0 ? -1 : text.indexOf('\n', fence);
    const qsizetype end = begin < 0 ? -1 : text.indexOf("\n```", begin);
    if (end < 0)
        return QByteArray();
    return text.mid(begin + 1, end - begin);
}

// Points an example's devices at the simulator: every address becomes the
// loopback address, the port 20611 the simulator's; a connection without a
// port gets it too. Nothing leaves the machine.
QByteArray atSimulator(QByteArray qml, quint16 port)
{
    const QByteArray portText = QByteArray::number(port);
    qml.replace("port: 20611", "port: " + portText);
    QString text = QString::fromUtf8(qml);
    text.replace(QRegularExpression(QStringLiteral("ip: \"[^\"]*\"")), QStringLiteral("ip: \"127.0.0.1\""));
    text.replace(QRegularExpression(QStringLiteral("PellexTcp \\{ ip: \"127.0.0.1\" \\}")),
                 QStringLiteral("PellexTcp { ip: \"127.0.0.1\"; port: %1 }").arg(port));
    return text.toUtf8();
}

// A simulated control serving a definition (the demo's when none is given).
bool startSimulator(PellexSimulator *simulator, QByteArray xml = QByteArray())
{
    if (xml.isEmpty()) {
        QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
        if (!xmlFile.open(QIODevice::ReadOnly))
            return false;
        xml = xmlFile.readAll();
    }
    QString error;
    if (!simulator->loadDefinitionXml(xml, &error)) {
        qCritical("%s", qPrintable(error));
        return false;
    }
    simulator->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    return simulator->listen(QHostAddress::LocalHost, 0);
}

// The definition of the interface-definition page's example.
QByteArray tankDefinition()
{
    return blockAfter(QStringLiteral(DOCS_DIR "/interface-definition.md"), "definition-example");
}

// The categories of the messages logged while it exists, and the messages
// as "category: text".
class MessageRecorder
{
public:
    MessageRecorder() { s_previous = qInstallMessageHandler(&MessageRecorder::handle); }
    ~MessageRecorder() { qInstallMessageHandler(s_previous); }
    static QStringList categories()
    {
        QMutexLocker lock(&s_mutex);
        return s_categories;
    }
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&s_mutex);
            const QString category = QString::fromLatin1(context.category ? context.category : "default");
            s_categories.append(category);
            s_lines.append(category + QLatin1String(": ") + message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_categories;
    static inline QStringList s_lines;
};

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class tst_GuideExamples : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAsWritten_data();
    void runsAsWritten();
    void everySnippetLoads_data();
    void everySnippetLoads();
    void noStateWithoutValue_data();
    void noStateWithoutValue();
    void loginAgainAfterLostLink();
    void keyFilterShowsHelp();
    void loggingRulesPrint();
    void definitionExampleReads();
    void bitVectorExampleShowsBits();
    void trendExampleAxesHoldTheDemosRange();
    void valuesLookLiveUntilRequestTimeout();
};

void tst_GuideExamples::runsAsWritten_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QByteArray>("moduleImport");

    QTest::newRow("guide: first application") << QStringLiteral(DOCS_DIR "/guide.md")
                                              << QByteArray("guide-example: first-application") << QByteArray();
    // valueReceived, read on a variable a device handed out, works under 1.0
    // as well, as the guide says.
    QTest::newRow("guide: first application under 1.0")
        << QStringLiteral(DOCS_DIR "/guide.md") << QByteArray("guide-example: first-application")
        << QByteArray("import Zarvel 1.0");
    QTest::newRow("README") << QStringLiteral(README_FILE) << QByteArray("readme-example") << QByteArray();
}

void tst_GuideExamples::runsAsWritten()
{
    QFETCH(QString, markdown);
    QFETCH(QByteArray, marker);
    QFETCH(QByteArray, moduleImport);

    QByteArray qml = exampleAfter(markdown, marker);
    QVERIFY2(!qml.isEmpty(), "no ```qml block after the marker");
    if (!moduleImport.isEmpty()) {
        QVERIFY(qml.contains("import Zarvel 1.1"));
        qml.replace("import Zarvel 1.1", moduleImport);
    }

    // The shipped simulator's control: the demo's definition.
    QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray xml = xmlFile.readAll();
    PellexSimulator simulator;
    QString error;
    QVERIFY2(simulator.loadDefinitionXml(xml, &error), qPrintable(error));
    simulator.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
    QVERIFY(simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(42.5f)));

    // The example names the port the simulator listens on in the guide.
    QVERIFY2(qml.contains("port: 20611"), "the example does not use the simulator's port 20611");
    qml.replace("port: 20611", "port: " + QByteArray::number(simulator.serverPort()));

    // Any warning of the engine or the module (an unknown variable, a binding
    // error) fails the example.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));

    QQuickItem *text = view.rootItem()->findChild<QQuickItem *>(QStringLiteral("temperatureText"));
    QVERIFY2(text, "the example has no item named temperatureText");
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("42.5 \u00b0C"), 20000);

    // Drawn: the text's colour shows where the text is.
    const QColor colour = text->property("color").value<QColor>();
    const QRectF rect = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    bool drawn = false;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QImage grab = view.grab();
                                 const QRect area = QRectF(rect.topLeft() * grab.devicePixelRatio(),
                                                           rect.size() * grab.devicePixelRatio())
                                                        .toAlignedRect()
                                                        .intersected(grab.rect());
                                 for (int y = area.top(); y <= area.bottom() && !drawn; ++y) {
                                     for (int x = area.left(); x <= area.right() && !drawn; ++x)
                                         drawn = near(grab.pixelColor(x, y), colour, 40);
                                 }
                                 return drawn;
                             }()),
                             5000);
}

void tst_GuideExamples::everySnippetLoads_data()
{
    QTest::addColumn<QByteArray>("qml");

    QStringList files{QStringLiteral(README_FILE)};
    const QDir docs(QStringLiteral(DOCS_DIR));
    for (const QString &name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        files.append(docs.filePath(name));
    int total = 0;
    for (const QString &file : files) {
        const QList<QByteArray> blocks = qmlBlocks(file);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QTest::addRow("%s: block %d", qPrintable(QFileInfo(file).fileName()), int(i + 1)) << blocks.at(i);
            ++total;
        }
    }
    QVERIFY2(total >= 5, "fewer QML examples than the documentation has");
}

// Runs an example until its values are in: it loads without an error, and
// each widget has its variable's first value from the control, or is locked
// with its device connected (a value above the level logged in), then a frame
// is drawn. (A device
// that hands out no variable never connects: nothing asks it for a value.) Any warning on the way fails it: a binding that reads a name that
// does not exist once the value branch runs, an unknown variable, a type error.
void tst_GuideExamples::everySnippetLoads()
{
    QFETCH(QByteArray, qml);

    // An example of the tank's variables runs against the interface-definition
    // page's example, every other one against the demo's definition.
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator, qml.contains("\"Tank.") ? tankDefinition() : QByteArray()));
    qml = atSimulator(qml, simulator.serverPort());

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    QVERIFY(!view.grab().isNull());

    QList<QObject *> objects = view.rootObject()->findChildren<QObject *>();
    objects.prepend(view.rootObject());
    for (QObject *widget : std::as_const(objects)) {
        auto *variable = widget->property("sidVariable").value<QObject *>();
        if (!variable)
            continue;
        // A device owns the variables it hands out.
        const QObject *device = variable->parent();
        QVERIFY(device && device->inherits("QZDeclarativeDevice"));
        QTRY_VERIFY2_WITH_TIMEOUT(variable->property("valueReceived").toBool()
                                      || (device->property("connected").toBool()
                                          && widget->property("securityLock").toBool()),
                                  qPrintable(variable->property("name").toString()), 20000);
    }
    QVERIFY(!view.grab().isNull());
}

void tst_GuideExamples::noStateWithoutValue_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QString>("itemName");

    QTest::newRow("README: alarm lamp") << QStringLiteral(README_FILE) << QByteArray("readme-example")
                                        << QStringLiteral("alarmLamp");
    QTest::newRow("guide: first application's alarm lamp")
        << QStringLiteral(DOCS_DIR "/guide.md") << QByteArray("guide-example: first-application")
        << QStringLiteral("alarmLamp");
    QTest::newRow("guide: round gauge's needle") << QStringLiteral(DOCS_DIR "/guide.md")
                                                 << QByteArray("guide-example: round-gauge")
                                                 << QStringLiteral("needle");
}

// A lamp is lit or dark, a needle stands, only for a value the control sent:
// not before its first answer, not after the link is lost, not without a
// control. A lamp without a value is transparent; a needle is hidden.
void tst_GuideExamples::noStateWithoutValue()
{
    QFETCH(QString, markdown);
    QFETCH(QByteArray, marker);
    QFETCH(QString, itemName);

    const QByteArray example = exampleAfter(markdown, marker);
    QVERIFY2(!example.isEmpty(), "no ```qml block after the marker");
    auto showsState = [](QQuickItem *item) {
        if (item->objectName() == QLatin1String("needle"))
            return item->isVisible();
        return item->property("color").value<QColor>().alpha() != 0;
    };

    // No control at the start.
    {
        PellexSimulator simulator;
        QVERIFY(startSimulator(&simulator));
        const quint16 port = simulator.serverPort();
        simulator.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to download the SID")));
        QmlTestView view;
        QVERIFY2(view.loadText(atSimulator(example, port)), qPrintable(view.errors()));
        QQuickItem *item = view.rootItem()->findChild<QQuickItem *>(itemName);
        QVERIFY2(item, qPrintable(itemName));
        QVERIFY(!view.grab().isNull());
        QVERIFY2(!showsState(item), "no control");
    }

    // A control that has not answered yet, then does, then goes away.
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator));
    QVERIFY(simulator.setValue(AlarmHandle, PellexSimulator::encodeInteger(0, 4)));
    QVERIFY(simulator.setValue(simulator.handleOf(QStringLiteral("Demo.Pressure")),
                               PellexSimulator::encodeFloat(5.0f)));
    simulator.setWithholdOpcode(PellexSimulator::ReadMultipleId, true);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(atSimulator(example, simulator.serverPort())), qPrintable(view.errors()));
    QQuickItem *item = view.rootItem()->findChild<QQuickItem *>(itemName);
    QVERIFY2(item, qPrintable(itemName));
    // Reads are asked for and not answered yet.
    QTRY_VERIFY_WITH_TIMEOUT(simulator.requestCount(PellexSimulator::ReadMultipleId) > 0, 20000);
    QVERIFY2(!showsState(item), "before the first answer");

    simulator.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
    QTRY_VERIFY2_WITH_TIMEOUT(showsState(item), "with a value", 20000);

    simulator.dropConnections();
    QTRY_VERIFY2_WITH_TIMEOUT(!showsState(item), "after the link was lost", 20000);
}

// The guide's login example: logged in, the level-2 value shows; after a lost
// link the device connects again at level 0, and the example logs in again.
void tst_GuideExamples::loginAgainAfterLostLink()
{
    const QByteArray example = exampleAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: login-again");
    QVERIFY2(!example.isEmpty(), "no ```qml block after the login marker");
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator));
    simulator.setLevelPassword(2, QStringLiteral("secret"));
    const quint32 relief = simulator.handleOf(QStringLiteral("Demo.ReliefSetting"));
    QVERIFY(relief != 0);
    QVERIFY(simulator.setValue(relief, PellexSimulator::encodeFloat(97.5f)));

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(atSimulator(example, simulator.serverPort())), qPrintable(view.errors()));
    QQuickItem *display = view.rootItem()->findChild<QQuickItem *>(QStringLiteral("relief"));
    QVERIFY(display);
    QQuickItem *text = display->childItems().value(0);
    QVERIFY(text);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("LOCK"), 20000);

    QVERIFY(QMetaObject::invokeMethod(view.rootObject(), "logIn", Q_ARG(QVariant, 2),
                                      Q_ARG(QVariant, QStringLiteral("secret"))));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("97.5 bar"), 20000);

    // The link breaks: the new link starts at level 0, the example logs in again.
    const int logins = simulator.requestCount(PellexSimulator::SetSecurityLevelId);
    simulator.dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(display->property("securityLock").toBool(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("97.5 bar"), 20000);
    QVERIFY(simulator.requestCount(PellexSimulator::SetSecurityLevelId) > logins);
}

void tst_GuideExamples::keyFilterShowsHelp()
{
    const QByteArray qml = exampleAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: key-filter");
    QVERIFY2(!qml.isEmpty(), "no ```qml block after the key filter marker");
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    QQuickItem *help = view.find<QQuickItem>(QStringLiteral("helpPage"));
    QVERIFY(help);
    QVERIFY(!help->isVisible());
    QTest::keyClick(view.view(), Qt::Key_F1);
    QTRY_VERIFY(help->isVisible());
    QTRY_VERIFY(help->hasActiveFocus());
}

void tst_GuideExamples::loggingRulesPrint()
{
    // The guide's first rule, as it stands on the first line of its example.
    const QByteArray block = blockAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: logging");
    const QRegularExpressionMatch rule =
        QRegularExpression(QStringLiteral("QT_LOGGING_RULES=\"([^\"]*)\"")).match(QString::fromUtf8(block));
    QVERIFY2(rule.hasMatch(), "no QT_LOGGING_RULES in the logging example");
    const QString rules = rule.captured(1);
    QStringList categories;
    for (const QString &line : rules.split(QLatin1Char(';'))) {
        QVERIFY2(line.endsWith(QLatin1String("=true")), qPrintable(line));
        categories.append(line.section(QLatin1Char('.'), 0, -2));
    }

    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator));
    QVERIFY(simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(42.5f)));
    QByteArray qml = exampleAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: first-application");
    qml = atSimulator(qml, simulator.serverPort());

    MessageRecorder recorder;
    QLoggingCategory::setFilterRules(rules.split(QLatin1Char(';')).join(QLatin1Char('\n')));
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    // Every category the rules turn on prints while the example runs.
    for (const QString &category : categories)
        QTRY_VERIFY2_WITH_TIMEOUT(MessageRecorder::categories().contains(category), qPrintable(category), 20000);
    // The lines the guide shows for the first rule, in its order, the
    // simulator's address standing where the guide has 127.0.0.1.
    const QByteArray shown = blockAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: logging-lines");
    QStringList expected = QString::fromUtf8(shown).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(expected.size() >= 2, shown.constData());
    auto inOrder = [&expected] {
        const QStringList lines = MessageRecorder::lines();
        qsizetype at = 0;
        for (const QString &line : std::as_const(expected)) {
            at = lines.indexOf(line.trimmed(), at);
            if (at < 0)
                return false;
            ++at;
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(inOrder(), qPrintable(MessageRecorder::lines().join(QLatin1Char('\n'))), 20000);
    QLoggingCategory::setFilterRules(QString());
}

void tst_GuideExamples::definitionExampleReads()
{
    const QByteArray xml = tankDefinition();
    QVERIFY2(xml.startsWith("<?xml"), "no XML block after the definition marker");
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator, xml));

    // Each item the page names, by its getter, through a device that takes
    // the definition from the control.
    const QByteArray qml = atSimulator(R"(
import QtQuick 2.15
import Zarvel 1.1
Item {
    Device {
        id: tank
        connection: PellexTcp { ip: "127.0.0.1"; port: 20611 }
        sid: SidRemote {}
    }
    property var items: [
        tank.getFloat("Tank.Level"), tank.getInteger("Tank.Setpoint"), tank.getBoolean("Tank.Valve"),
        tank.getUInteger("Tank.Cycles"), tank.getString("Tank.Batch"), tank.getZgTime("Tank.LastFill"),
        tank.getInteger("Tank.Mode"), tank.getEnumeration("Tank.Mode"), tank.getEvent("Tank.Events"),
        tank.getFunction("Flush"), tank.getBitVector("Tank.Alarms")
    ]
    property string invalid: names.filter(function (name, i) { return items[i] === null || items[i].valid === false }).join(" ")
    property var names: ["Tank.Level", "Tank.Setpoint", "Tank.Valve", "Tank.Cycles", "Tank.Batch", "Tank.LastFill",
                         "Tank.Mode", "Tank.Mode_Enum", "Tank.Events", "Flush", "Tank.Alarms"]
    property string alarmNames: items[10] ? items[10].bitNames.join(",") : ""
    property real levelMax: items[0] ? items[0].maxValue : 0
    property int batchReadLevel: items[4] ? items[4].readSecurityLevel : -1
    property string levelUnit: items[0] ? items[0].unit : ""
}
)", simulator.serverPort());
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    QObject *root = view.rootObject();
    QTRY_COMPARE_WITH_TIMEOUT(root->property("invalid").toString(), QString(), 20000);
    QCOMPARE(root->property("levelMax").toDouble(), 100.0);
    QCOMPARE(root->property("levelUnit").toString(), QStringLiteral("%"));
    QCOMPARE(root->property("batchReadLevel").toInt(), 2);
    QCOMPARE(root->property("alarmNames").toString(), QStringLiteral("High,Low,,,,,,Service"));
}

// The guide's bit vector: the display's text is the bits as "%b" writes them,
// the lamp follows bit 0 as the control changes it.
void tst_GuideExamples::bitVectorExampleShowsBits()
{
    const QByteArray example = exampleAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: bit-vector");
    QVERIFY2(!example.isEmpty(), "no ```qml block after the bit-vector marker");
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator, tankDefinition()));
    QVERIFY(simulator.setValue(107, QByteArray::fromHex("05")));

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(atSimulator(example, simulator.serverPort())), qPrintable(view.errors()));
    QQuickItem *text = view.find<QQuickItem>(QStringLiteral("alarmBitsText"));
    QQuickItem *lamp = view.find<QQuickItem>(QStringLiteral("highLamp"));
    QVERIFY(text && lamp);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("00000101"), 20000);
    QCOMPARE(lamp->property("color").value<QColor>(), QColor(QStringLiteral("#ff3030")));

    QVERIFY(simulator.setValue(107, QByteArray::fromHex("84")));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("10000100"), 20000);
    QCOMPARE(lamp->property("color").value<QColor>(), QColor(QStringLiteral("#401010")));
}

// Every line of the guide's trend chart fits its axis: the demo's values run
// from 0 to 100 (the simulator's --vary range, the pressure gauge's
// Demo.PressureMin and Demo.PressureMax).
void tst_GuideExamples::trendExampleAxesHoldTheDemosRange()
{
    const QByteArray example = exampleAfter(QStringLiteral(DOCS_DIR "/guide.md"), "guide-example: trend");
    QVERIFY2(!example.isEmpty(), "no ```qml block after the trend marker");
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator));
    QmlTestView view;
    QVERIFY2(view.loadText(atSimulator(example, simulator.serverPort())), qPrintable(view.errors()));
    int series = 0;
    for (QObject *object : view.rootObject()->findChildren<QObject *>()) {
        if (!object->inherits("QZDeclarativeLineTrendSeries"))
            continue;
        ++series;
        auto *variable = object->property("sidVariable").value<QObject *>();
        QVERIFY(variable);
        const QString name = variable->property("name").toString();
        QVERIFY2(object->property("yMin").toDouble() <= 0, qPrintable(name));
        QVERIFY2(object->property("yMax").toDouble() >= 100, qPrintable(name));
    }
    QVERIFY(series >= 2);
}

// The guide's time-outs: a control that stops answering with its link open
// leaves the widgets showing its last value (valueReceived true, no error)
// while a read goes unanswered, until that read's time-out takes the link down.
void tst_GuideExamples::valuesLookLiveUntilRequestTimeout()
{
    PellexSimulator simulator;
    QVERIFY(startSimulator(&simulator));
    QVERIFY(simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(42.5f)));
    const QByteArray qml = atSimulator(R"(
import QtQuick 2.15
import Zarvel 1.1
Item {
    Device {
        id: station
        objectName: "station"
        connection: PellexTcp { ip: "127.0.0.1"; port: 20611; requestTimeout: 3000 }
        sid: SidRemote {}
    }
    ADisplay { objectName: "temperature"; format: "%.1f"; sidVariable: station.getFloat("Demo.Temperature") }
}
)", simulator.serverPort());
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    QObject *station = view.find(QStringLiteral("station"));
    QObject *display = view.find(QStringLiteral("temperature"));
    QVERIFY(station && display);
    auto *variable = display->property("sidVariable").value<QObject *>();
    QVERIFY(variable);
    QTRY_VERIFY_WITH_TIMEOUT(variable->property("valueReceived").toBool(), 20000);
    QCOMPARE(display->property("text").toString(), QStringLiteral("42.5"));

    // The control stops answering reads; its link stays open.
    simulator.setWithholdOpcode(PellexSimulator::ReadMultipleId, true);
    const int reads = simulator.requestCount(PellexSimulator::ReadMultipleId);
    QTRY_VERIFY_WITH_TIMEOUT(simulator.requestCount(PellexSimulator::ReadMultipleId) > reads, 20000);
    // A read is unanswered, and the value still looks live.
    QVERIFY(variable->property("valueReceived").toBool());
    QVERIFY(!display->property("error").toBool());
    QVERIFY(!display->property("securityLock").toBool());
    QCOMPARE(display->property("text").toString(), QStringLiteral("42.5"));
    QVERIFY(station->property("connected").toBool());

    // The read times out: the link goes down, the value with it.
    QTRY_VERIFY_WITH_TIMEOUT(!variable->property("valueReceived").toBool(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!station->property("connected").toBool(), 20000);
    QVERIFY2(station->property("errorMessage").toString().contains(QLatin1String("timed out")),
             qPrintable(station->property("errorMessage").toString()));
}

QTEST_MAIN(tst_GuideExamples)
#include "tst_guideexamples.moc"
