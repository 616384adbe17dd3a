// What every widget tells QML about its variable, against a simulated control
// whose interface definition is downloaded: a QML Text bound to the widget's
// state properties (error, errorMessage, securityLock, readOnly,
// writeInProgress, and the variable's valueReceived) reads what the widget
// reads, whether the widget was bound declaratively while the document was
// still waiting for the definition or imperatively once it had it, through
// the first values and across a lost and restored link.

#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativepellextcpconnection.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

constexpr int wait = 20000;
constexpr quint32 temperatureHandle = 2001;

struct WidgetKind
{
    const char *type;
    const char *getter;
    const char *name; // a variable of the getter's kind in panel.xml
    bool writes;
};

const WidgetKind widgetKinds[] = {
    {"ADisplay", "getFloat", "Panel.Temperature", false},
    {"ALed", "getBoolean", "Panel.Lamp", false},
    {"ACheckBox", "getBoolean", "Panel.Lamp", true},
    {"ARadioBox", "getBoolean", "Panel.Lamp", true},
    {"AToggleButton", "getBoolean", "Panel.Lamp", true},
    {"AMomentaryButton", "getBoolean", "Panel.Lamp", true},
    {"ProgressBar", "getFloat", "Panel.Temperature", false},
    {"ARoundGauge", "getFloat", "Panel.Temperature", false},
    {"ABarGauge", "getFloat", "Panel.Temperature", false},
    {"AAnalogEdit", "getFloat", "Panel.Temperature", true},
    {"AIntegerEdit", "getInteger", "Panel.Count", true},
};

// How a widget of the scene got its variable.
struct Binding
{
    const char *suffix;
    bool declarative; // in the QML text, evaluated while the scene is made
    bool known;       // a name the definition has
};

const Binding bindings[] = {
    {"EarlyUnknown", true, false},
    {"EarlyKnown", true, true},
    {"LateUnknown", false, false},
    {"LateKnown", false, true},
};

QByteArray stateExpression(const QByteArray &id, bool writes)
{
    QByteArrayList reads = {"String(" + id + ".error)", id + ".errorMessage", "String(" + id + ".securityLock)"};
    if (writes) {
        reads.append("String(" + id + ".readOnly)");
        reads.append("String(" + id + ".writeInProgress)");
    }
    reads.append("String(" + id + ".sidVariable !== null && " + id + ".sidVariable.valueReceived)");
    return "[" + reads.join(", ") + "].join(\"|\")";
}

QString readState(QObject *widget, bool writes)
{
    QStringList values = {widget->property("error").toString(), widget->property("errorMessage").toString(),
                          widget->property("securityLock").toString()};
    if (writes) {
        values.append(widget->property("readOnly").toString());
        values.append(widget->property("writeInProgress").toString());
    }
    auto *variable = widget->property("sidVariable").value<QObject *>();
    values.append(variable && variable->property("valueReceived").toBool() ? QStringLiteral("true")
                                                                            : QStringLiteral("false"));
    return values.join(QLatin1Char('|'));
}

} // namespace

class tst_QmlWidgetStatesE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boundTextFollowsDownloadAndLink();

private:
    // Every widget's Text against what the widget reads: each mismatch on a
    // line of its own, or an empty string.
    QString mismatches() const;

    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QmlWidgetStatesE2E::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    const QByteArray xml = QmlTestView::readDataFile(QStringLiteral("panel.xml"));
    QString error;
    QVERIFY2(m_sim->loadDefinitionXml(xml, &error), qPrintable(error));
    m_sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
}

void tst_QmlWidgetStatesE2E::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
    m_sim.reset();
}

QString tst_QmlWidgetStatesE2E::mismatches() const
{
    QStringList found;
    for (const WidgetKind &kind : widgetKinds) {
        for (const Binding &binding : bindings) {
            const QString id = QLatin1String(kind.type) + QLatin1String(binding.suffix);
            QObject *widget = m_view->find<QObject>(id);
            QObject *shown = m_view->find<QObject>(id + QLatin1String("Shown"));
            if (!widget || !shown)
                return id + QLatin1String(": not in the scene");
            const QString read = readState(widget, kind.writes);
            const QString bound = shown->property("text").toString();
            if (read != bound)
                found.append(QStringLiteral("%1: QML shows \"%2\", the widget reads \"%3\"").arg(id, bound, read));
        }
    }
    return found.join(QLatin1Char('\n'));
}

void tst_QmlWidgetStatesE2E::boundTextFollowsDownloadAndLink()
{
    // The first declarative lookup opens the document, which waits for the
    // download; the other declarative widgets bind as the scene is made, the
    // late ones only once lateBind() runs.
    QByteArray qml = "import QtQuick 2.0\nimport Zarvel 1.1\n"
                     "Item { width: 400; height: 300\n"
                     "  Device { id: dev; name: \"dev\"\n"
                     "    connection: PellexTcp { objectName: \"tcp\"; ip: \"127.0.0.1\"; port: @PORT@;"
                     " updateRate: 50 }\n"
                     "    sid: SidRemote {} }\n";
    QByteArray late = "  function lateBind() {\n";
    for (const WidgetKind &kind : widgetKinds) {
        for (const Binding &binding : bindings) {
            const QByteArray name = QByteArray(kind.type) + binding.suffix;
            // A QML id starts with a lower-case letter.
            const QByteArray id = name.left(1).toLower() + name.mid(1);
            const QByteArray lookUp = QByteArray("dev.") + kind.getter + "(\""
                + (binding.known ? QByteArray(kind.name) : QByteArray("Panel.NoSuchName")) + "\")";
            qml += "  " + QByteArray(kind.type) + " { id: " + id + "; objectName: \"" + name
                + "\"; width: 40; height: 20";
            if (binding.declarative)
                qml += "; sidVariable: " + lookUp;
            qml += " }\n";
            qml += "  Text { objectName: \"" + name + "Shown\"; text: " + stateExpression(id, kind.writes) + " }\n";
            if (!binding.declarative)
                late += "    " + id + ".sidVariable = " + lookUp + "\n";
        }
    }
    qml += late + "  }\n}\n";
    qml.replace("@PORT@", QByteArray::number(m_sim->serverPort()));

    m_view = std::make_unique<QmlTestView>();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown variable Panel\\.NoSuchName")));
    QVERIFY2(m_view->loadText(qml), qPrintable(m_view->errors()));
    auto *tcp = m_view->find<QZDeclarativePellexTcpConnection>(QStringLiteral("tcp"));
    QVERIFY(tcp);

    // The definition is in: the early widgets with an unknown name say so.
    QObject *earlyUnknown = m_view->find<QObject>(QStringLiteral("ADisplayEarlyUnknown"));
    QVERIFY(earlyUnknown);
    QTRY_COMPARE_WITH_TIMEOUT(earlyUnknown->property("errorMessage").toString(),
                              QStringLiteral("Unknown variable Panel.NoSuchName"), wait);
    QString mismatch = mismatches();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("after the download: ") + mismatch));

    // Connected, the first values arrive.
    QTRY_COMPARE_WITH_TIMEOUT(tcp->getState(), QZDeviceConnection::Connected, wait);
    QObject *earlyKnown = m_view->find<QObject>(QStringLiteral("ADisplayEarlyKnown"));
    QVERIFY(earlyKnown);
    QTRY_VERIFY_WITH_TIMEOUT(earlyKnown->property("sidVariable").value<QObject *>()->property("valueReceived").toBool(),
                             wait);
    mismatch = mismatches();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("connected: ") + mismatch));

    // Bound from a function once the definition is there.
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "lateBind"));
    QObject *lateKnown = m_view->find<QObject>(QStringLiteral("ADisplayLateKnown"));
    QVERIFY(lateKnown);
    QTRY_VERIFY_WITH_TIMEOUT(lateKnown->property("sidVariable").value<QObject *>()->property("valueReceived").toBool(),
                             wait);
    mismatch = mismatches();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("bound late: ") + mismatch));

    // The link drops: every variable reads locked and without a value.
    m_sim->dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(tcp->getState() != QZDeviceConnection::Connected, wait);
    QTRY_VERIFY_WITH_TIMEOUT(earlyKnown->property("securityLock").toBool(), wait);
    mismatch = mismatches();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("link lost: ") + mismatch));

    // And comes back: values again, a new one included.
    m_sim->setValue(temperatureHandle, PellexSimulator::encodeFloat(-3.5f));
    QTRY_COMPARE_WITH_TIMEOUT(tcp->getState(), QZDeviceConnection::Connected, wait);
    QTRY_VERIFY_WITH_TIMEOUT(earlyKnown->property("text").toString().startsWith(QLatin1String("-3.5")), wait);
    QTRY_VERIFY_WITH_TIMEOUT(lateKnown->property("sidVariable").value<QObject *>()->property("valueReceived").toBool(),
                             wait);
    mismatch = mismatches();
    QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("link back: ") + mismatch));
    QCOMPARE(earlyUnknown->property("errorMessage").toString(), QStringLiteral("Unknown variable Panel.NoSuchName"));
}

QTEST_MAIN(tst_QmlWidgetStatesE2E)

#include "tst_qmlwidgetstates_e2e.moc"
