/*
 * Runs the tests inside a real SimulatorApplication, built in main(), and looks at what it
 * registers for QML, how it treats F1 and how it turns simulated input into events. Input tests
 * put a ProbeItem in a window and compare the list of events it recorded. For simulated input the
 * window is found through the item given to setSimulationItem(), and mouse positions count from
 * that item. Help URLs are collected in a list instead of being opened, and init() resets both the
 * list and the item before each test.
 */
#include "application.h"
#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolkmservice.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "recordtypes.h"
#include "hostpaths.h"
#include "simulatorapplication.h"
#include "soundmanager.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <private/qqmlmetatype_p.h>

#include <memory>

namespace {

// Records the key and mouse events it receives.
class ProbeItem : public QQuickItem
{
public:
    // A QQuickItem accepts no mouse button by default, so without the first call the mouse
    // handlers would not be reached.
    explicit ProbeItem(QQuickItem *parent = nullptr)
        : QQuickItem(parent)
    {
        setAcceptedMouseButtons(Qt::AllButtons);
        setFlag(ItemIsFocusScope, false);
    }
    // One text for each event, in order of arrival, so that a single comparison covers count,
    // order and content.
    QStringList events;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // The text follows the key number after a space. F1 has no text, so its entry ends in that
        // space: "press 16777264 ".
        events << QStringLiteral("press %1 %2").arg(e->key()).arg(e->text());
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        events << QStringLiteral("release %1 %2").arg(e->key()).arg(e->text());
        e->accept();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Scene positions count from the window's corner, not from this item, so an offset of the
        // parent item shows up in the recorded numbers.
        events << QStringLiteral("mouse press %1,%2 button %3")
                      .arg(e->scenePosition().x())
                      .arg(e->scenePosition().y())
                      .arg(int(e->button()));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        events << QStringLiteral("mouse release %1,%2 button %3")
                      .arg(e->scenePosition().x())
                      .arg(e->scenePosition().y())
                      .arg(int(e->button()));
        e->accept();
    }
};

// The cast is unchecked. It holds because main() creates a SimulatorApplication as the one
// application object before the tests start.
SimulatorApplication *simApp()
{
    return static_cast<SimulatorApplication *>(QCoreApplication::instance());
}

} // namespace

// The tests share the application object, so whatever one of them sets there stays until init() or
// the next call changes it.
class tst_SimulatorApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void recordTypesRegistered();
    void qmlModule();
    void typeOnlyRegistrations_data();
    void typeOnlyRegistrations();
    void moduleRegisteredOnce();
    void helpFileUrl();
    void f1OpensHelpAndIsConsumed();
    void f1InWidgets();
    void simulatedKeysWithoutPanel();
    void simulatedKeys();
    void simulatedMouse();
    void invokableOrder();

private:
    // Filled by the help opener during a test; its size tells how often help was asked for.
    QList<QUrl> m_opened;
};

void tst_SimulatorApplication::initTestCase()
{
    // Installed once and kept for the whole run, so a test that presses F1 starts no outside
    // viewer.
    simApp()->setHelpOpener([this](const QUrl &url) { m_opened << url; });
}

void tst_SimulatorApplication::init()
{
    m_opened.clear();
    // Lets go of the item of the previous test, whose window was a local variable and no longer
    // exists.
    simApp()->setSimulationItem(nullptr);
}

void tst_SimulatorApplication::recordTypesRegistered()
{
    QCOMPARE(RecordTypes::typeId("Application"), int(Application::RecordType));
    // The test takes ownership of the created object; the qobject_cast below checks that the
    // number leads to the right class.
    std::unique_ptr<QObject> made(RecordTypes::create(Application::RecordType));
    QVERIFY(qobject_cast<Application *>(made.get()));
    // The lookup by name succeeds only for a type that has been registered, which is needed
    // wherever the pointer type is given as text.
    QVERIFY(QMetaType::fromName("Application*").isValid());
}

void tst_SimulatorApplication::qmlModule()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The enumerators are read by a QML document, so the module import, the type name and the
    // values are checked together.
    component.setData("import QtQml 2.0\nimport Simulator 1.0\nQtObject {\n"
                      "    property int busy: MessageLog.Busy\n"
                      "    property int done: MessageLog.Done\n"
                      "    property int error: MessageLog.Error\n}\n",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // The numbers themselves are pinned: renumbering the enumeration fails here even if the names
    // still resolve.
    QCOMPARE(root->property("busy").toInt(), 1000);
    QCOMPARE(root->property("done").toInt(), -1);
    QCOMPARE(root->property("error").toInt(), 2);

    QQmlComponent creating(&engine);
    // Naming the type as an object is refused while the document is compiled, so the error is
    // there without a call to create().
    creating.setData("import QtQml 2.0\nimport Simulator 1.0\nMessageLog {}\n", QUrl());
    QVERIFY(creating.isError());
    QVERIFY(creating.errorString().contains(
        QStringLiteral("MessageLog provides enumerations only and cannot be instantiated.")));
    QQmlComponent sound(&engine);
    sound.setData("import QtQml 2.0\nimport Simulator 1.0\nSoundManager {}\n", QUrl());
    QVERIFY(sound.isError());
    QVERIFY(sound.errorString().contains(QStringLiteral("SoundManager provides sound playback.")));
}

// The classes QML meets only as property, result and argument types are
// known to the module as types without a name.
namespace {
// Both the row function and the test read this table, the latter by index. A class added here gets
// its own row, named after the class.
const QMetaObject *const kTypeOnlyClasses[] = {
    &Application::staticMetaObject,
    &RemoteControl::staticMetaObject,
    &RemoteControlManager::staticMetaObject,
    &RemoteApplication::staticMetaObject,
    &RemoteControlKMServiceNonCyberSecure::staticMetaObject,
    &RemoteControlKMService::staticMetaObject,
    &SettingsManager::staticMetaObject,
};
} // namespace

void tst_SimulatorApplication::typeOnlyRegistrations_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kTypeOnlyClasses)); ++i)
        QTest::newRow(kTypeOnlyClasses[i]->className()) << i;
}

void tst_SimulatorApplication::typeOnlyRegistrations()
{
    QFETCH(int, index);
    const QMetaObject *metaObject = kTypeOnlyClasses[index];
    // Looks the class up by its meta-object, as it has no QML name to search for, and asks for
    // module version 1.0.
    const QQmlType type = QQmlMetaType::qmlType(metaObject, QHashedStringRef(QStringLiteral("Simulator")),
                                                QTypeRevision::fromVersion(1, 0));
    QVERIFY2(type.isValid(), metaObject->className());
    QCOMPARE(QString(type.module()), QStringLiteral("Simulator"));
    // No name and not creatable: QML can handle objects of the class but a document cannot declare
    // one.
    QVERIFY(type.elementName().isEmpty());
    QVERIFY(!type.isCreatable());
}

// The program registers the module itself; an engine importing it later
// finds it registered and does not register its types again.
void tst_SimulatorApplication::moduleRegisteredOnce()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\nimport Simulator 1.0\nQtObject {}\n", QUrl());
    // Creating the object makes the engine resolve the import, the step at which a second
    // registration would take place.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    int keys = 0;
    // The registry belongs to the process, not to the engine. One sample type stands for the
    // module: registering twice would give 2, not at all 0.
    for (const QQmlType &type : QQmlMetaType::qmlAllTypes()) {
        if (type.module() == QLatin1String("Simulator") && type.elementName() == QLatin1String("ASwButton"))
            ++keys;
    }
    QCOMPARE(keys, 1);
}

void tst_SimulatorApplication::helpFileUrl()
{
    QCOMPARE(SimulatorApplication::helpFileUrl(),
             QUrl::fromLocalFile(HostPaths::dataFolder() + QStringLiteral("/ostrand.html")));
}

void tst_SimulatorApplication::f1OpensHelpAndIsConsumed()
{
    QQuickWindow window;
    window.resize(200, 200);
    auto *probe = new ProbeItem(window.contentItem());
    probe->setSize(QSizeF(200, 200));
    // The focus is asked for before the window is shown, but the item gets active focus once the
    // window is active, hence the wait further down.
    probe->forceActiveFocus();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(probe->hasActiveFocus());

    // The press is consumed (the release still passes), and opens help once.
    QTest::keyClick(&window, Qt::Key_F1);
    // Comparing the whole list checks the URL and also that help was not opened twice for one key.
    QCOMPARE(m_opened, QList<QUrl>{SimulatorApplication::helpFileUrl()});
    // The search text ends in a space because F1 carries no text. contains() on a list matches
    // whole entries, so the release entry, which may be present, does not disturb it.
    QVERIFY(!probe->events.contains(QStringLiteral("press %1 ").arg(int(Qt::Key_F1))));
    probe->events.clear();

    // The counterpart: another function key must reach the item with press and release, and must
    // leave the list of URLs at one entry.
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(probe->events.size(), 2);
    QVERIFY(probe->events.first().startsWith(QStringLiteral("press %1").arg(int(Qt::Key_F2))));
}

void tst_SimulatorApplication::f1InWidgets()
{
    // A widget receives its keys by another path than a Quick window, so F1 is checked there
    // separately.
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_F1);
    QCOMPARE(m_opened.size(), 1);
    // Ordinary typing still works after F1 and opens nothing more.
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(edit.text(), QStringLiteral("a"));
    QCOMPARE(m_opened.size(), 1);
}

void tst_SimulatorApplication::simulatedKeysWithoutPanel()
{
    // Nothing is loaded yet: nothing happens, nothing breaks.
    simApp()->simulateKeyPressEvent(Qt::Key_A, QStringLiteral("a"));
    simApp()->simulateKeyReleaseEvent(Qt::Key_A, QStringLiteral("a"));
    simApp()->simulateMousePressEvent(0, 0);
    simApp()->simulateMouseReleaseEvent(0, 0);
    // init() has cleared the simulation item, and without an item there is no window.
    QCOMPARE(simApp()->simulationWindow(), nullptr);
}

void tst_SimulatorApplication::simulatedKeys()
{
    QQuickWindow window;
    window.resize(200, 200);
    // Stands between window and probe, so the tested code gets an item that is not the one with
    // the focus.
    auto *loader = new QQuickItem(window.contentItem());
    loader->setPosition(QPointF(10, 20));
    auto *probe = new ProbeItem(loader);
    probe->setSize(QSizeF(100, 100));
    probe->forceActiveFocus();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    simApp()->setSimulationItem(loader);
    // The window is derived from the item; it is not passed in.
    QCOMPARE(simApp()->simulationWindow(), &window);

    QVERIFY(QMetaObject::invokeMethod(simApp(), "simulateKeyPressEvent", Q_ARG(int, Qt::Key_5),
                                      Q_ARG(QString, QStringLiteral("5"))));
    simApp()->simulateKeyReleaseEvent(Qt::Key_5, QStringLiteral("5"));
    // No event loop runs between the calls and this check, so the events have to be delivered
    // within the calls themselves.
    QCOMPARE(probe->events, (QStringList{QStringLiteral("press %1 5").arg(int(Qt::Key_5)),
                                         QStringLiteral("release %1 5").arg(int(Qt::Key_5))}));
    // A simulated F1 is consumed like a real one.
    simApp()->simulateKeyPressEvent(Qt::Key_F1, QString());
    QCOMPARE(m_opened.size(), 1);
    // Still the two entries of key 5: the F1 press opened help and did not get through to the
    // item.
    QCOMPARE(probe->events.size(), 2);

    // The window goes: the simulation stops with it.
    simApp()->setSimulationItem(nullptr);
    simApp()->simulateKeyPressEvent(Qt::Key_5, QStringLiteral("5"));
    QCOMPARE(probe->events.size(), 2);
}

void tst_SimulatorApplication::simulatedMouse()
{
    QQuickWindow window;
    window.resize(200, 200);
    auto *loader = new QQuickItem(window.contentItem());
    // The offset makes the conversion visible. With the loader at 10,20 a press at 0,0 arrives at
    // 10,20 and a release at 5,7 arrives at 10+5, 20+7 = 15,27.
    loader->setPosition(QPointF(10, 20));
    loader->setSize(QSizeF(150, 150));
    auto *probe = new ProbeItem(loader);
    probe->setSize(QSizeF(150, 150));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    simApp()->setSimulationItem(loader);

    simApp()->simulateMousePressEvent(0, 0);
    QCOMPARE(probe->events, QStringList{QStringLiteral("mouse press 10,20 button %1").arg(int(Qt::MiddleButton))});
    simApp()->simulateMouseReleaseEvent(5, 7);
    QCOMPARE(probe->events.size(), 2);
    QCOMPARE(probe->events.last(), QStringLiteral("mouse release 15,27 button %1").arg(int(Qt::LeftButton)));

    {
        // The window and its item are destroyed at the end of this scope without a call to
        // setSimulationItem(nullptr), so the application has to notice that by itself.
        std::unique_ptr<QQuickWindow> gone = std::make_unique<QQuickWindow>();
        auto *item = new QQuickItem(gone->contentItem());
        simApp()->setSimulationItem(item);
    }
    simApp()->simulateMousePressEvent(1, 1);
    // The stored item reads as null after its deletion, instead of pointing to the old address.
    QCOMPARE(simApp()->simulationItem(), nullptr);
}

void tst_SimulatorApplication::invokableOrder()
{
    const QMetaObject *mo = simApp()->metaObject();
    QStringList own;
    // Starting at methodOffset() leaves out what the base classes declare. Signals and slots count
    // as methods too, so adding one to SimulatorApplication changes this list as an invokable
    // would.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        own << QString::fromLatin1(mo->method(i).name());
    QCOMPARE(own, (QStringList{QStringLiteral("simulateKeyPressEvent"), QStringLiteral("simulateKeyReleaseEvent"),
                               QStringLiteral("simulateMousePressEvent"), QStringLiteral("simulateMouseReleaseEvent")}));
}

int main(int argc, char *argv[])
{
    // Built by hand because the QTest main macros would create a plain Qt application, on which
    // simApp() must not be used. It comes before the test object and so also outlives it.
    SimulatorApplication app(argc, argv);
    tst_SimulatorApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_simulatorapplication.moc"
