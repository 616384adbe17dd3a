// What every widget tells QML about its variable: error, errorMessage,
// securityLock, readOnly and writeInProgress each notify every change, so a
// QML binding over them always reads what the properties read, through every
// state a variable passes (unknown name, read errors one after another, write
// under way, disabled, locked, connection lost).

#include "paneldevicefixture.h"
#include "qmltestview.h"
#include "qzdeclarativedevice.h"
#include "testconnection.h"

#include <qzsiderror.h>
#include <qzsidfile.h>
#include <qzsidremote.h>
#include <qzsidvariable.h>

#include <QFile>
#include <QTimer>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The order matters: boundTextFollowsEveryChange() takes the first three for every widget type and
// adds readOnly and writeInProgress only for rows whose `writes` is true. A property that some
// widgets lack must therefore stay behind the third place.
const char *const stateProperties[] = {"error", "errorMessage", "securityLock", "readOnly", "writeInProgress"};

// A zlib stream of the panel definition, as a control stores it.
QByteArray panelDefinitionStream()
{
    // An unreadable file gives an empty array, which would then be handed to finishDownload() as
    // the definition.
    QFile file(QmlTestView::dataUrl(QStringLiteral("panel.xml")).toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return qCompress(file.readAll()).mid(4); // qCompress prefixes the plain size
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not once per test function, so every
// row starts with a new panel. The `_data` slots fill the table that the slot of the same name
// fetches from. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class tst_QZWidgetStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boundTextFollowsEveryChange_data();
    void boundTextFollowsEveryChange();
    void messageFollowsDefinition_data();
    void messageFollowsDefinition();

private:
    // The widget's state properties as the widget reads them, joined as the
    // scene's Text joins them.
    static QString read(QObject *widget, const QList<QByteArray> &properties);

    // Owns the device, the connection and the view that boundTextFollowsEveryChange() works on;
    // valid only between init() and cleanup().
    std::unique_ptr<PanelDeviceFixture> m_panel;
};

void tst_QZWidgetStates::init()
{
    m_panel = std::make_unique<PanelDeviceFixture>();
}

void tst_QZWidgetStates::cleanup()
{
    m_panel.reset();
}

QString tst_QZWidgetStates::read(QObject *widget, const QList<QByteArray> &properties)
{
    QStringList values;
    // QVariant writes a bool as "true" or "false", just as String() does in the scene, so both
    // sides can be compared as text. A property the widget lacks reads as an empty string here but
    // as "undefined" in QML, so a wrong name fails at the first step.
    for (const QByteArray &property : properties)
        values.append(widget->property(property.constData()).toString());
    return values.join(QLatin1Char('|'));
}

void tst_QZWidgetStates::boundTextFollowsEveryChange_data()
{
    // `type` is pasted into the scene as the QML element, `getter` picks the device lookup, and
    // `writes` adds the last two state properties. Plain literals in a row are stored as QString,
    // so only the QByteArray column needs an explicit conversion.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writes");

    QTest::newRow("ADisplay") << QByteArray("ADisplay") << "getFloat" << "Panel.Temperature" << false;
    QTest::newRow("ALed") << QByteArray("ALed") << "getBoolean" << "Panel.Lamp" << false;
    QTest::newRow("ACheckBox") << QByteArray("ACheckBox") << "getBoolean" << "Panel.Lamp" << true;
    QTest::newRow("ARadioBox") << QByteArray("ARadioBox") << "getBoolean" << "Panel.Lamp" << true;
    QTest::newRow("AToggleButton") << QByteArray("AToggleButton") << "getBoolean" << "Panel.Lamp" << true;
    QTest::newRow("AMomentaryButton") << QByteArray("AMomentaryButton") << "getBoolean" << "Panel.Lamp" << true;
    QTest::newRow("ProgressBar") << QByteArray("ProgressBar") << "getFloat" << "Panel.Temperature" << false;
    QTest::newRow("ARoundGauge") << QByteArray("ARoundGauge") << "getFloat" << "Panel.Temperature" << false;
    QTest::newRow("ABarGauge") << QByteArray("ABarGauge") << "getFloat" << "Panel.Temperature" << false;
    QTest::newRow("AAnalogEdit") << QByteArray("AAnalogEdit") << "getFloat" << "Panel.Temperature" << true;
    QTest::newRow("AIntegerEdit") << QByteArray("AIntegerEdit") << "getInteger" << "Panel.Count" << true;
}

void tst_QZWidgetStates::boundTextFollowsEveryChange()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, getter);
    QFETCH(QString, name);
    QFETCH(bool, writes);

    // The widget's variable comes from the root's `variable`; a Text binds
    // each state property the widget has.
    QList<QByteArray> properties;
    QStringList reads;
    for (const char *property : stateProperties) {
        // For ADisplay (`writes` false) the list stops at error, errorMessage and securityLock;
        // for ACheckBox (`writes` true) it takes all five. `properties` and `reads` grow together,
        // so the C++ and QML texts have the same fields in the same order.
        if (properties.size() < 3 || writes) {
            properties.append(property);
            reads.append(QStringLiteral("String(widget.%1)").arg(QLatin1String(property)));
        }
    }
    // With ADisplay the Text binds [String(widget.error), String(widget.errorMessage),
    // String(widget.securityLock)].join("|"). The separator has to match the one in read().
    const QByteArray scene = "import QtQuick 2.0\nimport Zarvel 1.1\n"
                             "Item { width: 100; height: 40\n"
                             "  property var variable: null\n"
                             "  " + type + " { id: widget; objectName: \"widget\"; width: 50; height: 20;"
                             " sidVariable: parent.variable }\n"
                             "  Text { objectName: \"shown\"; text: [" + reads.join(QStringLiteral(", ")).toUtf8()
                             + "].join(\"|\") }\n"
                             "}\n";
    m_panel->view = std::make_unique<QmlTestView>();
    m_panel->view->engine()->rootContext()->setContextProperty(QStringLiteral("testDevice"), &m_panel->device);
    QVERIFY2(m_panel->view->loadText(scene), qPrintable(m_panel->view->errors()));
    QObject *widget = m_panel->view->find<QObject>(QStringLiteral("widget"));
    QObject *shown = m_panel->view->find<QObject>(QStringLiteral("shown"));
    auto *item = qobject_cast<QQuickItem *>(widget);
    QVERIFY(widget && shown && item);

    // Any getter other than getBoolean or getInteger falls through to getFloat.
    auto lookUp = [&](const QString &variableName) -> QZSidVariable * {
        if (getter == QLatin1String("getBoolean"))
            return m_panel->device.getBoolean(variableName);
        if (getter == QLatin1String("getInteger"))
            return m_panel->device.getInteger(variableName);
        return m_panel->device.getFloat(variableName);
    };
    // Filled in by the steps below, which capture them by reference. The error and write steps
    // dereference `variable`, so they have to come after the step that looks it up.
    QZSidVariable *unknown = nullptr;
    QZSidVariable *variable = nullptr;
    // Building the list runs nothing; the loop below calls each function in turn. The steps build
    // on each other: each one starts from the state the previous one left, so moving one changes
    // what the later ones test.
    const QList<QPair<QString, std::function<void()>>> steps = {
        {QStringLiteral("nothing bound"), [] {}},
        {QStringLiteral("a name the definition lacks"),
         [&] {
             unknown = lookUp(QStringLiteral("Panel.Nothing"));
             // Setting the root's property, rather than the widget's, lets the widget's own
             // binding to parent.variable carry the change.
             m_panel->view->rootItem()->setProperty("variable", QVariant::fromValue<QObject *>(unknown));
         }},
        {QStringLiteral("a valid variable"),
         [&] {
             variable = lookUp(name);
             m_panel->view->rootItem()->setProperty("variable", QVariant::fromValue<QObject *>(variable));
         }},
        {QStringLiteral("read time-out"),
         [&] { variable->setError(QZSidError(QZSidError::ReadValueTimeout, QString())); }},
        {QStringLiteral("another read error"),
         [&] { variable->setError(QZSidError(QZSidError::ReadValueFailed, QString())); }},
        {QStringLiteral("error cleared"), [&] { variable->clearError(); }},
        {QStringLiteral("write under way"), [&] { variable->setWriteInProgress(true, false); }},
        {QStringLiteral("write answered"), [&] { variable->setWriteInProgress(false, true); }},
        {QStringLiteral("disabled"), [&] { item->setEnabled(false); }},
        {QStringLiteral("enabled"), [&] { item->setEnabled(true); }},
        {QStringLiteral("connection lost"),
         [&] {
             // The text is compared only after both calls, so the state between them is not
             // checked.
             m_panel->connection.simulateState(QZDeviceConnection::Disconnected);
             m_panel->connection.simulateSecurityLevel(-1);
         }},
        {QStringLiteral("connection back"),
         [&] {
             m_panel->connection.simulateState(QZDeviceConnection::Connected);
             m_panel->connection.simulateSecurityLevel(0);
         }},
        {QStringLiteral("unbound again"),
         [&] { m_panel->view->rootItem()->setProperty("variable", QVariant::fromValue<QObject *>(nullptr)); }},
    };
    QStringList seen;
    for (const auto &step : steps) {
        step.second();
        // There is no wait between the step and the comparison: the binding has to be updated by
        // the time the step returns. If a property changed without its notify signal, the Text
        // would keep its old string while read() returns the new one, and the message names the
        // step.
        const QString expected = read(widget, properties);
        seen.append(expected);
        QVERIFY2(shown->property("text").toString() == expected,
                 qPrintable(QStringLiteral("%1: QML shows \"%2\", the widget reads \"%3\"")
                                .arg(step.first, shown->property("text").toString(), expected)));
    }
    // The steps did change what the widget reads: the unknown name's message,
    // both read errors' messages and the lock all showed.
    const QString all = seen.join(QLatin1Char('\n'));
    // Without these checks, a widget whose properties never changed would pass the whole loop, as
    // both sides would stay equal.
    QVERIFY2(all.contains(QStringLiteral("Unknown variable Panel.Nothing")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Read value timeout")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Read value failed")), qPrintable(all));
}

void tst_QZWidgetStates::messageFollowsDefinition_data()
{
    QTest::addColumn<bool>("downloaded");

    QTest::newRow("local definition set after binding") << false;
    QTest::newRow("definition downloaded after binding") << true;
}

// A variable looked up before its device has the definition holds no error of
// its own; once the definition is there, the widgets say that it lacks the
// name, and a Text bound to errorMessage says so too.
void tst_QZWidgetStates::messageFollowsDefinition()
{
    QFETCH(bool, downloaded);

    // Locals are destroyed in reverse order, so the view and its widgets go first, then the
    // device, and only then the connection and the definitions it points to.
    QZSidFile file;
    file.setFileName(QmlTestView::dataUrl(QStringLiteral("panel.xml")));
    QZSidRemote remote;
    TestConnection connection;
    QZDeclarativeDevice device;
    device.setConnection(&connection);
    if (downloaded)
        device.setSid(&remote);

    const QByteArray scene = "import QtQuick 2.0\nimport Zarvel 1.1\n"
                             "Item { width: 100; height: 40\n"
                             "  ADisplay { id: display; objectName: \"display\"; width: 50; height: 20;"
                             " sidVariable: testDevice.getFloat(\"Panel.NoSuchName\") }\n"
                             "  ALed { id: led; objectName: \"led\"; width: 50; height: 20;"
                             " sidVariable: testDevice.getBoolean(\"Panel.NoSuchName\") }\n"
                             "  Text { objectName: \"shown\"; text: display.errorMessage + \"|\" + led.errorMessage }\n"
                             "}\n";
    QmlTestView view;
    // Has to be set before loadText(), because the scene's bindings call testDevice while it is
    // being created.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("testDevice"), &device);
    bool loaded = false;
    if (downloaded) {
        // The first lookup waits for the download; the scene is made while it
        // waits, so its lookups find no definition yet.
        QTimer::singleShot(0, &connection, [&] {
            // The timer fires only when an event loop runs, which is inside the getFloat() call
            // below. A failed check here leaves just the lambda; `loaded` then stays false if the
            // scene was not made, and the QVERIFY2 after the branch stops the test.
            QTRY_COMPARE(connection.callCount(TestConnection::CallType::RequestInterfaceDefinition), 1);
            loaded = view.loadText(scene);
            // Shows that the message is still empty before the definition arrives, so the text
            // found at the end must come from the download.
            QCOMPARE(view.find<QObject>(QStringLiteral("display"))->property("errorMessage").toString(), QString());
            // Must follow loadText(); finished earlier, the download would give the scene's
            // lookups a definition to search.
            connection.finishDownload(panelDefinitionStream(), true);
        });
        // Must be registered before the lookup that warns, and the test fails if the warning never
        // comes. The name differs from the scene's Panel.NoSuchName, so the pattern matches this
        // lookup only.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown variable Panel.Nothing")));
        QVERIFY(!device.getFloat(QStringLiteral("Panel.Nothing"))->getValid());
    } else {
        loaded = view.loadText(scene);
    }
    QVERIFY2(loaded, qPrintable(view.errors()));
    QObject *display = view.find<QObject>(QStringLiteral("display"));
    QObject *shown = view.find<QObject>(QStringLiteral("shown"));
    QVERIFY(display && shown);
    if (!downloaded) {
        // The same starting point as in the download case: bound, but no message yet. The file is
        // then opened before the device gets it.
        QCOMPARE(display->property("errorMessage").toString(), QString());
        QVERIFY(file.open() == 0);
        device.setSid(&file);
    }
    const QString expected = QStringLiteral("Unknown variable Panel.NoSuchName|Unknown variable Panel.NoSuchName");
    // Polls while events are processed, so the message may arrive later than the definition.
    QTRY_COMPARE(display->property("errorMessage").toString() + QLatin1Char('|')
                     + view.find<QObject>(QStringLiteral("led"))->property("errorMessage").toString(),
                 expected);
    // Compared once, without polling: as soon as the widgets read the new message, the Text must
    // already show it.
    QCOMPARE(shown->property("text").toString(), expected);
}

// Supplies main() with the application object that the QML views and the event loops above need.
QTEST_MAIN(tst_QZWidgetStates)

#include "tst_qzwidgetstates.moc"
