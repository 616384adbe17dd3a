// The module "Zarvel" as QML sees it: which types each version offers, the
// messages of the uncreatable types, and the style objects each engine gets.

#include "qmltestview.h"
#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"

#include <QFile>
#include <QFont>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// Creates a component from text in a fresh engine that finds the build tree's module.
struct Loaded {
    // The order matters: members are destroyed from the last to the first, so the object goes
    // before its component and both go before the engine.
    std::unique_ptr<QQmlEngine> engine;
    // Kept after creation so that the tests can still read errorString() when object is null.
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> object;
};

// Without the import path the engine would not find the module in the build tree, and each text
// that imports Zarvel would fail to load.
std::unique_ptr<QQmlEngine> newEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
    return engine;
}

// Takes over a prepared engine, for tests that set context properties before the module is
// imported, or makes a new one when none is given. On errors in the text object stays null and the
// component holds the messages.
Loaded create(const QByteArray &qml, std::unique_ptr<QQmlEngine> engine = nullptr)
{
    Loaded loaded;
    loaded.engine = engine ? std::move(engine) : newEngine();
    loaded.component = std::make_unique<QQmlComponent>(loaded.engine.get());
    // The import is resolved while the text is compiled here, so whatever the module should find
    // in the engine must be set before this call.
    loaded.component->setData(qml, QUrl(QStringLiteral("file:///plugin/test.qml")));
    loaded.object.reset(loaded.component->create());
    return loaded;
}

// The build tree's module folder and its type description, read by QML tools.
QByteArray moduleFile(const char *name)
{
    QFile file(QStringLiteral(ZARVEL_QML_IMPORT_DIR "/Zarvel/") + QLatin1String(name));
    // A file that cannot be opened reads as empty, so the checks on its content fail instead of
    // this function.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every "Zarvel/<name> <version>" the type description exports.
QSet<QString> describedExports()
{
    QSet<QString> exports;
    // Static because the function runs once per data row and the pattern need be compiled only
    // once.
    static const QRegularExpression exported(QStringLiteral("\"Zarvel/(\\w+ \\d+\\.\\d+)\""));
    const QString text = QString::fromUtf8(moduleFile("QtZarvelQml.qmltypes"));
    // The capture leaves out the module name and the quotes: "Zarvel/Device 1.1" becomes Device
    // 1.1, the form that typeDescription() looks up.
    for (const QRegularExpressionMatch &match : exported.globalMatch(text))
        exports.insert(match.captured(1));
    return exports;
}

} // namespace

// Checks the module from two sides: what an engine creates after importing it, and what its qmldir
// and type description tell the tools. The engine tests go through create(), which returns engine,
// component and object together, so a test can inspect the root context or the error text
// afterwards. The style tests look at the platformStyle and privateStyle context properties that
// the import leaves behind, with and without values set beforehand. The description tests read the
// files as text and need no engine.
class tst_QZPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versions_data();
    void versions();
    void uncreatable_data();
    void uncreatable();
    void styleProperties();
    void styleSetByHost();
    void styleOnlyPrivateSet();
    void textHelpers_data();
    void textHelpers();
    void fontFitting();
    void viewLoadsModule();
    void typeDescriptionNamed();
    void typeDescription_data();
    void typeDescription();
    void typeDescriptionRevision();
};

void tst_QZPlugin::versions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("creatable");

    // These types need no GUI classes around them and can be the root of a text that imports only
    // QtQml.
    const QList<QByteArray> common = {"SidFile", "SidRemote", "SidDocument", "SidBool", "SidInteger",
                                      "SidUInteger", "SidFloat", "SidString", "SidZgTime", "SidBitVector",
                                      "SidFunction", "SidMomentaryFunction", "SidEnumeration", "SidEvent"};
    for (const QByteArray &version : {QByteArray("1.0"), QByteArray("1.1")}) {
        for (const QByteArray &type : common)
            QTest::newRow((type + " " + version).constData()) << version << type << true;
        // A control row: it shows that a type the module does not offer gives a null object, so
        // the creatable rows mean something.
        QTest::newRow(("NoSuchType " + version).constData()) << version << QByteArray("NoSuchType") << false;
        // The only type in this table that depends on the version: not creatable under 1.0,
        // creatable under 1.1.
        QTest::newRow(("RedundantConnection " + version).constData())
            << version << QByteArray("RedundantConnection") << (version == "1.1");
        for (const QByteArray &type : {QByteArray("Device"), QByteArray("PellexTcp"), QByteArray("KeyFilter"),
                                       QByteArray("EnumerationModel"), QByteArray("Enumeration")})
            QTest::newRow((type + " " + version).constData()) << version << type << true;
    }
}

void tst_QZPlugin::versions()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, type);
    QFETCH(bool, creatable);

    // An announced message that does not arrive fails the test, so it may be announced only for
    // rows where creation is refused.
    if (!creatable)
        QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    const QByteArray qml = "import QtQml 2.0\nimport Zarvel " + version + "\n" + type + " {}\n";
    Loaded loaded = create(qml);
    QCOMPARE(loaded.object != nullptr, creatable);
}

void tst_QZPlugin::uncreatable_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("message");
    const QString variable =
        QStringLiteral("SidVariable is an abstract class and an instance of it cannot be created.");
    // Both types give the same text, so the message for SidNumber also speaks of SidVariable.
    QTest::newRow("SidVariable") << QByteArray("SidVariable") << variable;
    QTest::newRow("SidNumber") << QByteArray("SidNumber") << variable;
}

void tst_QZPlugin::uncreatable()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, message);
    // create() on a component with errors prints this warning. The reason for the refusal is not
    // in it but in errorString(), checked below.
    QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
    Loaded loaded = create("import QtQml 2.0\nimport Zarvel 1.0\n" + type + " {}\n");
    QVERIFY(!loaded.object);
    // A null object alone would also result from an unknown type name. The text proves that the
    // type is registered and refused on purpose.
    QVERIFY2(loaded.component->errorString().contains(message), qPrintable(loaded.component->errorString()));
}

void tst_QZPlugin::styleProperties()
{
    // QtQuick is imported for the color and font property types, which QtQml alone does not
    // provide.
    Loaded loaded = create("import QtQuick 2.0\nimport Zarvel 1.0\nQtObject {\n"
                           "  property color background: platformStyle.colorBackground\n"
                           "  property color red186: platformStyle.colorZarvelRed186\n"
                           "  property font medium: platformStyle.fontMedium\n"
                           "  property int button: privateStyle.buttonSize\n"
                           "  property string zero: privateStyle.qrealToString(-0.0004, 3)\n"
                           "}\n");
    QVERIFY2(loaded.object, qPrintable(loaded.component->errorString()));
    QCOMPARE(loaded.object->property("background").value<QColor>(), QColor(QStringLiteral("#707173")));
    QCOMPARE(loaded.object->property("red186").value<QColor>(), QColor(QStringLiteral("#CE1126")));
    const QFont medium = loaded.object->property("medium").value<QFont>();
    QCOMPARE(medium.pixelSize(), 16);
    // QFont returns -1 as the point size when the size was set in pixels, so this shows that the
    // style's fonts are sized in pixels.
    QCOMPARE(medium.pointSize(), -1);
    QCOMPARE(loaded.object->property("button").toInt(), 48);
    // -0.0004 with three places rounds to zero, and the minus sign must go with it.
    QCOMPARE(loaded.object->property("zero").toString(), QStringLiteral("0.000"));
    // The engine gets the shared instance, not a copy of its own, so C++ code and QML see the same
    // style object.
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("platformStyle")).value<QObject *>(),
             QZDeclarativeStyle::instance());
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("privateStyle")).value<QObject *>(),
             QZDeclarativeStyleInternal::instance());
}

void tst_QZPlugin::styleSetByHost()
{
    auto engine = newEngine();
    // The context does not own these objects. They are declared before loaded, which holds the
    // engine, and so outlive it.
    QObject hostStyle;
    QObject hostPrivate;
    engine->rootContext()->setContextProperty(QStringLiteral("platformStyle"), &hostStyle);
    engine->rootContext()->setContextProperty(QStringLiteral("privateStyle"), &hostPrivate);
    // The import happens only now, with both names already taken, and both host objects must still
    // be there afterwards.
    Loaded loaded = create("import QtQml 2.0\nimport Zarvel 1.0\nQtObject {}\n", std::move(engine));
    QVERIFY(loaded.object);
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("platformStyle")).value<QObject *>(),
             &hostStyle);
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("privateStyle")).value<QObject *>(),
             &hostPrivate);
}

void tst_QZPlugin::styleOnlyPrivateSet()
{
    auto engine = newEngine();
    QObject hostPrivate;
    // With platformStyle unset, the host's privateStyle is not kept: the import sets both names to
    // the module's own objects. A host that wants its own privateStyle has to set platformStyle as
    // well.
    engine->rootContext()->setContextProperty(QStringLiteral("privateStyle"), &hostPrivate);
    Loaded loaded = create("import QtQml 2.0\nimport Zarvel 1.0\nQtObject {}\n", std::move(engine));
    QVERIFY(loaded.object);
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("platformStyle")).value<QObject *>(),
             QZDeclarativeStyle::instance());
    QCOMPARE(loaded.engine->rootContext()->contextProperty(QStringLiteral("privateStyle")).value<QObject *>(),
             QZDeclarativeStyleInternal::instance());
}

void tst_QZPlugin::textHelpers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << 3 << QStringLiteral("0.000");
    // Without special treatment a small negative value would print as -0.000.
    QTest::newRow("negative zero") << -0.0004 << 3 << QStringLiteral("0.000");
    QTest::newRow("rounded to zero") << -0.0001 << 2 << QStringLiteral("0.00");
    // The sign is dropped only where the rounded number is zero; -2 and -1.5 keep it.
    QTest::newRow("negative integer") << -2.0 << 0 << QStringLiteral("-2");
    QTest::newRow("negative") << -1.5 << 1 << QStringLiteral("-1.5");
}

void tst_QZPlugin::textHelpers()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(QZDeclarativeStyleInternal::qrealToString(value, places), text);
}

void tst_QZPlugin::fontFitting()
{
    const QFont font = QZDeclarativeStyle::getFontLarge();
    // An empty text measures 1 and not 0. The same extra pixel is taken off again in the width
    // check below.
    QCOMPARE(QZDeclarativeStyleInternal::textWidth(QString(), font), 1);
    // A size of 0 sets no limit, so with both at 0 the font comes back unchanged. The calls below
    // pass 0 as the height and limit only the width.
    QCOMPARE(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(font, QStringLiteral("text"), 0, 0),
             font);
    const QString text = QStringLiteral("A rather long text");
    const QFont fitted = QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(font, text, 60, 0);
    QVERIFY(fitted.pixelSize() < font.pixelSize());
    // The result either fits into 60 pixels or has reached the smallest size, 1. Which of the two
    // applies depends on the fonts of the machine, so both are accepted.
    QVERIFY(fitted.pixelSize() == 1 || QZDeclarativeStyleInternal::textWidth(text, fitted) - 1 <= 60);
    // A negative width counts by its amount: -60 gives the same font as 60.
    QCOMPARE(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(font, text, -60, 0), fitted);
    // No text of this length fits into one pixel, so the search must end at size 1 and not go down
    // to 0, which QFont does not accept as a pixel size.
    QCOMPARE(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(font, text, 1, 0).pixelSize(), 1);
}

void tst_QZPlugin::viewLoadsModule()
{
    QmlTestView view;
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Rectangle { width: 40; height: 20; color: platformStyle.colorZarvelGreen }\n"),
             qPrintable(view.errors()));
    // The middle of the 40 by 20 rectangle. The colour has passed from the context property
    // through the scene to the screen image, and it must match exactly.
    QCOMPARE(view.pixel(20, 10), QColor(QStringLiteral("#008752")));
}

void tst_QZPlugin::typeDescriptionNamed()
{
    // The lines are compared as a whole, so a longer module or plugin name that merely begins
    // alike does not pass.
    const QList<QByteArray> lines = moduleFile("qmldir").split('\n');
    QVERIFY(lines.contains("module Zarvel"));
    QVERIFY(lines.contains("plugin QtZarvelQml"));
    QVERIFY(lines.contains("classname QZPlugin"));
    QVERIFY(lines.contains("typeinfo QtZarvelQml.qmltypes"));
    QVERIFY(lines.contains("depends QtQuick"));
    QVERIFY(lines.contains("depends QtQml.Models"));
    // The typeinfo line names this file. It reads as empty when it cannot be opened, so this also
    // proves that it lies next to qmldir.
    QVERIFY(!moduleFile("QtZarvelQml.qmltypes").isEmpty());
}

void tst_QZPlugin::typeDescription_data()
{
    // The rows are looked up in the description only and not created, so page and chart types can
    // stand here without a scene around them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inVersion10");

    // Every name of the module; all but RedundantConnection exist since 1.0,
    // and every name exists under 1.1.
    const char *const names[] = {
        "SidDocument", "SidFile", "SidRemote", "Device", "PellexTcp", "SidVariable", "SidNumber", "SidBool",
        "SidInteger", "SidUInteger", "SidFloat", "SidString", "SidZgTime", "SidBitVector", "SidFunction",
        "SidMomentaryFunction", "SidEnumeration", "SidEvent", "PageStack", "APage", "APageContent", "DynamicPage",
        "AScreenSaver", "AConfirmationPage", "Application", "Indicator", "SimulatorIndicator", "IndicatorReceiver",
        "KeyFilter", "Label", "AButton", "AAdjustButton", "AMomentaryButton", "AToggleButton", "APageNvButton",
        "AStateChangeButton", "ProgressBar", "LineTrendSeries", "SplineTrendSeries", "ATrendChart", "Point",
        "AXYChart", "LineXYSeries", "SplineXYSeries", "WorkPoint", "DropDownListButtons", "EnumerationModel",
        "Enumeration", "AnalogEditButtons", "IntegerEditButtons", "ARoundGauge", "ColorBand", "ABarGauge", "ALed",
        "ADisplay", "ACheckBox", "Panel", "SwitchablePanel", "ARadioBox", "RadioGroup", "ASign", "AAnalogEdit",
        "AIntegerEdit", "AStringEdit", "AMaskedEdit", "AAEventManager", "EventModel", "EventLogModel", "Event",
        "EventManagerButtons"};
    // A type added to the module needs its name in this list, or the description of it goes
    // unchecked.
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("RedundantConnection") << QStringLiteral("RedundantConnection") << false;
}

void tst_QZPlugin::typeDescription()
{
    QFETCH(QString, name);
    QFETCH(bool, inVersion10);

    // What the tools see is what the engine offers: the name under 1.0 only
    // where the engine creates it under 1.0, and under 1.1 always.
    const QSet<QString> exports = describedExports();
    // Both directions count: RedundantConnection must not appear under 1.0, and every other name
    // must.
    QCOMPARE(exports.contains(name + QStringLiteral(" 1.0")), inVersion10);
    // A type with a 1.1 member is exported under 1.1 as well: the indicators
    // (text), the variable kinds (valueReceived) and the device (connected).
    static const QSet<QString> revisedNames = {
        QStringLiteral("Device"),
        QStringLiteral("Indicator"),   QStringLiteral("SimulatorIndicator"), QStringLiteral("IndicatorReceiver"),
        QStringLiteral("RedundantConnection"), QStringLiteral("SidVariable"), QStringLiteral("SidNumber"),
        QStringLiteral("SidBool"),     QStringLiteral("SidInteger"),         QStringLiteral("SidUInteger"),
        QStringLiteral("SidFloat"),    QStringLiteral("SidString"),          QStringLiteral("SidZgTime"),
        QStringLiteral("SidBitVector")};
    // The description lists a version only where the type changes in it. KeyFilter appears under
    // 1.0 alone, although an engine creates it under 1.1 too; Device appears under both, and
    // RedundantConnection under 1.1 alone.
    const bool revised = revisedNames.contains(name);
    // Fails for a name that is missing from the set as well as for one too many, so a type that
    // gains its first 1.1 member has to be added to revisedNames.
    QCOMPARE(exports.contains(name + QStringLiteral(" 1.1")), revised);
}

void tst_QZPlugin::typeDescriptionRevision()
{
    // The indicators' text exists from 1.1 on (revision 1.1, encoded 0x101).
    const QString text = QString::fromUtf8(moduleFile("QtZarvelQml.qmltypes"));
    for (const char *component : {"QZDeclarativeIndicator", "QZDeclarativeSimulatorIndicator"}) {
        // The description lists components by their C++ class name, not by the QML name. The
        // closing quote in the pattern keeps longer class names from matching.
        const qsizetype start = text.indexOf(QStringLiteral("name: \"%1\"").arg(QLatin1String(component)));
        QVERIFY2(start >= 0, component);
        // A component ends at the first closing brace indented by four spaces. Braces of its
        // members stand deeper and do not match, so the block holds this component alone and
        // another type's text property cannot satisfy the check.
        const qsizetype end = text.indexOf(QStringLiteral("\n    }"), start);
        const QString block = text.mid(start, end - start);
        // 257 is 1 * 256 + 1, major version times 256 plus minor version. The pattern allows any
        // white space in between, because property entries are spread over several lines.
        QVERIFY2(block.contains(QRegularExpression(QStringLiteral("name: \"text\"\\s+revision: 257"))), component);
        // The change signal needs the same revision as its property, otherwise it would be visible
        // under 1.0 without the property.
        QVERIFY2(block.contains(QStringLiteral("Signal { name: \"textChanged\"; revision: 257 }")), component);
    }
    // The variables' valueReceived likewise.
    const qsizetype start = text.indexOf(QStringLiteral("name: \"QZSidVariable\""));
    // Checked before the block is cut out, since a start of -1 would give a wrong piece of text.
    QVERIFY(start >= 0);
    const QString block = text.mid(start, text.indexOf(QStringLiteral("\n    }"), start) - start);
    // The property is described once, on the common base of the variable kinds, so one block is
    // enough here.
    QVERIFY(block.contains(QRegularExpression(QStringLiteral("name: \"valueReceived\"\\s+revision: 257"))));
    QVERIFY(block.contains(QStringLiteral("Signal { name: \"valueReceivedChanged\"; revision: 257 }")));
    // The device's connected likewise.
    const qsizetype device = text.indexOf(QStringLiteral("name: \"QZDeclarativeDevice\""));
    QVERIFY(device >= 0);
    const QString deviceBlock = text.mid(device, text.indexOf(QStringLiteral("\n    }"), device) - device);
    QVERIFY(deviceBlock.contains(QRegularExpression(QStringLiteral("name: \"connected\"\\s+revision: 257"))));
    QVERIFY(deviceBlock.contains(QStringLiteral("Signal { name: \"connectedChanged\"; revision: 257 }")));
}

// The font, colour and view tests need a GUI application. The moc include after it supplies the
// meta-object of the class, which is declared in a source file and not in a header.
QTEST_MAIN(tst_QZPlugin)
#include "tst_qzplugin.moc"
