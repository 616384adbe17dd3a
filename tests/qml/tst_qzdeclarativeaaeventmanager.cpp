// The event screen: its model (a child or set), kept active while visible;
// lock, error and read-only state; the attached event buttons shown in edit
// mode and while the screen has the focus, calling the screen's functions on
// a click.

#include "qmltestview.h"
#include "qzdeclarativeaaeventmanager.h"
#include "qzdeclarativeabutton.h"
#include "qzdeclarativeeventlogmodel.h"
#include "qzdeclarativeeventmanagerbuttons.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An event model whose state a test sets.
class TestEventModel : public QZDeclarativeEventListModel
{
    Q_OBJECT

public:
    using QZDeclarativeEventListModel::QZDeclarativeEventListModel;
    // The model is empty, so there is no data to give. The using declaration below brings back the
    // base class overloads that this override would otherwise hide.
    QVariant data(int, Roles) const override { return QVariant(); }
    using QZDeclarativeEventListModel::data;
    int count() const override { return 0; }
    // Only records the request, so a test can read back whether the screen activated the model.
    void setActive(bool active) override { m_active = active; }
    bool getActive() const override { return m_active; }
    bool getError() const override { return m_error; }
    QString getErrorMessage() const override { return m_error ? QStringLiteral("broken") : QString(); }
    bool getSecurityLock() const override { return m_lock; }
    bool getReadOnly() const override { return m_readOnly; }

    // Stores the flag before emitting, because a listener may call getReadOnly() from inside the
    // signal. The setters do not compare with the old state: each call emits.
    void setReadOnlyState(bool readOnly)
    {
        m_readOnly = readOnly;
        Q_EMIT readOnlyChanged(readOnly);
    }
    // errorChanged carries no value, so a listener has to read getError() and getErrorMessage(),
    // which are already up to date when it is emitted.
    void setErrorState(bool error)
    {
        m_error = error;
        Q_EMIT errorChanged();
    }
    void setLockState(bool lock)
    {
        m_lock = lock;
        Q_EMIT securityLockChanged();
    }

private:
    // A new model is inactive, free of errors, unlocked and writable. The tests count on this when
    // they expect the screen's error to vanish as soon as a model is set.
    bool m_active = false;
    bool m_error = false;
    bool m_lock = false;
    bool m_readOnly = false;
};

// The scene for most tests. The screen covers the left 200 by 200 pixels; ackAll and overrideAll
// are blue buttons inside it, while ack, reset and spare are red ones to its right. The screen's
// functions append their names to root.calls, which shows both which ones ran and in what order.
// The item elsewhere asks for the initial focus, so the screen starts without it, and spare is
// attached to nothing until a test does so.
const QByteArray screenQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    id: root
    width: 300; height: 200
    property var calls: []
    Item { id: elsewhere; objectName: "elsewhere"; focus: true }
    AAEventManager {
        id: manager; objectName: "manager"; width: 200; height: 200
        EventManagerButtons.acknowledgeEvent: ack
        EventManagerButtons.resetEvent: reset
        EventManagerButtons.acknowledgeAll: ackAll
        EventManagerButtons.overrideAll: overrideAll
        function acknowledgeEvent() { root.calls = root.calls.concat(["acknowledgeEvent"]) }
        function overrideEvent() { root.calls = root.calls.concat(["overrideEvent"]) }
        function resetEvent() { root.calls = root.calls.concat(["resetEvent"]) }
        function acknowledgeAll() { root.calls = root.calls.concat(["acknowledgeAll"]) }
        function overrideAll() { root.calls = root.calls.concat(["overrideAll"]) }
        function resetAll() { root.calls = root.calls.concat(["resetAll"]) }
        AButton { id: ackAll; objectName: "ackAll"; x: 0; y: 150; width: 100; height: 50
            Rectangle { anchors.fill: parent; color: "blue" } }
        AButton { id: overrideAll; objectName: "overrideAll"; x: 100; y: 150; width: 100; height: 50
            Rectangle { anchors.fill: parent; color: "blue" } }
    }
    AButton { id: ack; objectName: "ack"; x: 200; y: 0; width: 100; height: 50
        Rectangle { anchors.fill: parent; color: "red" } }
    AButton { id: reset; objectName: "reset"; x: 200; y: 50; width: 100; height: 50
        Rectangle { anchors.fill: parent; color: "red" } }
    AButton { id: spare; objectName: "spare"; x: 200; y: 100; width: 100; height: 50
        Rectangle { anchors.fill: parent; color: "red" } }
}
)";

} // namespace

// Each test starts from a newly loaded scene and changes the screen's model, flags or focus, then
// looks at three things: the state the screen reports, the visibility of its buttons, and the
// function names gathered in root.calls. Hidden buttons are checked by emitting their clicked
// signal directly, since a mouse cannot reach them.
class tst_QZDeclarativeAAEventManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutModel();
    void modelStateRelayed();
    void readOnlyRules();
    void eventLogModelChildIsActiveWhileVisible();
    void modelChildrenAddedAndRemoved();
    void singleEventButtonsInEditMode();
    void allEventsButtonsWhileFocused();
    void readOnlyHidesAllEventsButtons();
    void replacedButtonIsHiddenAndDisconnected();
    void buttonsNotCreatable();

private:
    // The default type is enough for visibility and geometry; tests that need a class's own
    // signals or setters name it.
    template<typename T = QQuickItem>
    T *item(const char *name) const
    {
        return m_view->find<T>(QString::fromLatin1(name));
    }
    QStringList calls() const { return m_view->rootObject()->property("calls").toStringList(); }
    void click(const char *name)
    {
        QQuickItem *button = item(name);
        // Mapping to the scene makes this work for nested buttons too: ackAll, at (0, 150) with
        // size 100 by 50 in a screen at the origin, is clicked at (50, 175).
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, centre.toPoint());
    }

    std::unique_ptr<QmlTestView> m_view;
    // Borrowed from the scene in m_view, so it dangles once cleanup has reset the view; init
    // fetches it anew.
    QZDeclarativeAAEventManager *m_manager = nullptr;
};

void tst_QZDeclarativeAAEventManager::init()
{
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(screenQml), qPrintable(m_view->errors()));
    m_manager = item<QZDeclarativeAAEventManager>("manager");
    QVERIFY(m_manager);
}

void tst_QZDeclarativeAAEventManager::cleanup()
{
    // Has to come before the reset, since the grab needs the view.
    m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QZDeclarativeAAEventManager::withoutModel()
{
    // A screen without a model counts as broken and read-only, but it has no message to show and
    // no lock.
    QCOMPARE(m_manager->getModel(), nullptr);
    QVERIFY(m_manager->getError());
    QCOMPARE(m_manager->getErrorMessage(), QString());
    QVERIFY(!m_manager->getSecurityLock());
    QVERIFY(m_manager->getReadOnly());
    QVERIFY(m_manager->isFocusScope());
    QSignalSpy edited(m_manager, &QZDeclarativeAAEventManager::editedChanged);
    QSignalSpy index(m_manager, &QZDeclarativeAAEventManager::currentIndexChanged);
    m_manager->setEdited(true);
    // Repeating a value must not emit again, hence one signal for two calls, here and for the
    // index below.
    m_manager->setEdited(true);
    m_manager->setCurrentIndex(4);
    m_manager->setCurrentIndex(4);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(index.count(), 1);
    QCOMPARE(m_manager->getCurrentIndex(), 4);
}

void tst_QZDeclarativeAAEventManager::modelStateRelayed()
{
    TestEventModel model;
    QStringList order;
    // The three signals take no arguments and so share one pointer type, which lets a single loop
    // connect them. The lambda copies signal, as the loop variable is gone when the signal
    // arrives.
    for (auto signal : {&QZDeclarativeAAEventManager::modelChanged, &QZDeclarativeAAEventManager::securityLockChanged,
                        &QZDeclarativeAAEventManager::errorChanged}) {
        connect(m_manager, signal, this, [&order, signal] {
            order << (signal == &QZDeclarativeAAEventManager::modelChanged         ? QStringLiteral("model")
                      : signal == &QZDeclarativeAAEventManager::securityLockChanged ? QStringLiteral("lock")
                                                                                    : QStringLiteral("error"));
        });
    }
    m_manager->setModel(&model);
    // Setting a model announces the new model first, then the lock and error states that come with
    // it.
    QCOMPARE(order, (QStringList{"model", "lock", "error"}));
    QVERIFY(!m_manager->getError());
    order.clear();
    model.setErrorState(true);
    model.setLockState(true);
    QCOMPARE(order, (QStringList{"error", "lock"}));
    QVERIFY(m_manager->getError());
    QCOMPARE(m_manager->getErrorMessage(), QStringLiteral("broken"));
    QVERIFY(m_manager->getSecurityLock());
    // Setting the same model again is no change, so the list stays at the two entries from above.
    m_manager->setModel(&model);
    QCOMPARE(order.size(), 2);
    // The model itself is still locked; the screen must stop reporting a lock that belongs to a
    // model it no longer has.
    m_manager->setModel(nullptr);
    QVERIFY(!m_manager->getSecurityLock());
}

void tst_QZDeclarativeAAEventManager::readOnlyRules()
{
    TestEventModel model;
    m_manager->setModel(&model);
    QSignalSpy readOnly(m_manager, &QZDeclarativeAAEventManager::readOnlyChanged);
    // The model is writable, so this comes from the screen's own flag, which starts as true.
    QVERIFY(m_manager->getReadOnly());
    m_manager->setReadOnly(false);
    QVERIFY(!m_manager->getReadOnly());
    QCOMPARE(readOnly.count(), 1);
    QCOMPARE(readOnly.at(0).at(0).toBool(), false);
    model.setReadOnlyState(true);
    QVERIFY(m_manager->getReadOnly());
    model.setReadOnlyState(false);
    QVERIFY(!m_manager->getReadOnly());
    // Disabling counts as read-only as well. The screen is writable only when its own flag, the
    // model and the enabled state all allow it.
    m_manager->setEnabled(false);
    QVERIFY(m_manager->getReadOnly());
    m_manager->setEnabled(true);
    QVERIFY(!m_manager->getReadOnly());
    // One signal for each change of the combined state: own flag cleared, model read-only, model
    // writable, screen disabled, screen enabled.
    QCOMPARE(readOnly.count(), 5);

    // An event-log model is always read-only.
    QZDeclarativeEventLogModel log;
    // The screen's own flag is still false here, so the read-only state can come only from the log
    // model.
    m_manager->setModel(&log);
    QVERIFY(m_manager->getReadOnly());
}

void tst_QZDeclarativeAAEventManager::eventLogModelChildIsActiveWhileVisible()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ae_eventlog.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2019-Jun-05 13:45:10.250,Src,Text,x,3\n");
    // Closing flushes the row to disk before the model opens the file by its path.
    file.close();
    QmlTestView view;
    // Set before loading, because the logFile binding reads logUrl while the document is created.
    // This test uses its own view, as the scene from init has no model children.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("logUrl"), QUrl::fromLocalFile(path));
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 100; height: 100
    AAEventManager { objectName: "manager"; anchors.fill: parent
        EventLogModel { objectName: "first" }
        EventLogModel { objectName: "log"; logFile: logUrl }
        ListView { anchors.fill: parent; model: parent.model; delegate: Text { text: description } } }
}
)"),
             qPrintable(view.errors()));
    auto *manager = view.find<QZDeclarativeAAEventManager>(QStringLiteral("manager"));
    auto *log = view.find<QZDeclarativeEventLogModel>(QStringLiteral("log"));
    // Of two model children the one declared last becomes the model. The other is left inactive,
    // as checked below.
    QCOMPARE(manager->getModel(), log);
    QVERIFY(log->getActive());
    QVERIFY(!view.find<QZDeclarativeEventLogModel>(QStringLiteral("first"))->getActive());
    QVERIFY(!manager->getError());
    // Clearing the screen's own flag does not help: the log model keeps the screen read-only.
    manager->setReadOnly(false);
    QVERIFY(manager->getReadOnly());
    // Hiding the screen deactivates its model and showing it activates the model again, so a
    // hidden screen does not keep the log running.
    manager->setVisible(false);
    QVERIFY(!log->getActive());
    manager->setVisible(true);
    QVERIFY(log->getActive());
}

void tst_QZDeclarativeAAEventManager::modelChildrenAddedAndRemoved()
{
    auto *first = new TestEventModel(m_manager);
    // Polled, because the parent is passed to the constructor: the parent is told of the child
    // while only its QObject part exists, so the child cannot yet be recognised as a model at that
    // moment.
    QTRY_COMPARE(m_manager->getModel(), first);
    QVERIFY(first->getActive());
    auto *second = new TestEventModel;
    // This model is complete before it gets its parent, so the screen can take it at once and no
    // polling is needed.
    second->setParent(m_manager);
    QCOMPARE(m_manager->getModel(), second);
    QVERIFY(second->getActive());
    QSignalSpy changed(m_manager, &QZDeclarativeAAEventManager::modelChanged);
    // Losing the current model makes the screen fall back to the child that remains, rather than
    // to no model.
    delete second;
    QCOMPARE(m_manager->getModel(), first);
    QVERIFY(changed.count() >= 1);
    // Unparenting removes a model just as deleting does. The test now owns the object and has to
    // delete it.
    first->setParent(nullptr);
    QCOMPARE(m_manager->getModel(), nullptr);
    delete first;
}

void tst_QZDeclarativeAAEventManager::singleEventButtonsInEditMode()
{
    QVERIFY(!item("ack")->isVisible());
    QVERIFY(!item("reset")->isVisible());
    // The point (250, 25) is the centre of ack, which spans x 200 to 300 and y 0 to 50. White is
    // the background showing through while the button is hidden.
    QCOMPARE(m_view->pixel(250, 25), QColor(Qt::white));
    m_manager->setEdited(true);
    QVERIFY(item("ack")->isVisible());
    QVERIFY(item("reset")->isVisible());
    QCOMPARE(m_view->pixel(250, 25), QColor(Qt::red));
    // Both buttons lie outside the screen item, yet their clicks must call the screen's functions
    // through the attached properties.
    click("ack");
    click("reset");
    QCOMPARE(calls(), (QStringList{"acknowledgeEvent", "resetEvent"}));
    m_manager->setEdited(false);
    QVERIFY(!item("ack")->isVisible());
    // Disconnected as well as hidden.
    Q_EMIT item<QZDeclarativeAButton>("ack")->clicked();
    QCOMPARE(calls().size(), 2);
    QCOMPARE(m_view->pixel(250, 25), QColor(Qt::white));
}

void tst_QZDeclarativeAAEventManager::allEventsButtonsWhileFocused()
{
    QVERIFY(!item("ackAll")->isVisible());
    // The focus alone brings up these buttons; edit mode is not needed for them.
    m_manager->forceActiveFocus();
    QVERIFY(item("ackAll")->isVisible());
    QVERIFY(item("overrideAll")->isVisible());
    QCOMPARE(m_view->pixel(50, 175), QColor(Qt::blue));
    // A click inside the screen keeps the screen's focus.
    click("overrideAll");
    click("ackAll");
    // Had the first click taken the focus away from the screen, both buttons would be hidden and
    // the second click would record nothing.
    QCOMPARE(calls(), (QStringList{"overrideAll", "acknowledgeAll"}));
    item("elsewhere")->forceActiveFocus();
    QVERIFY(!item("ackAll")->isVisible());
    // Emitted by hand on the hidden button: the count stays at 2 only if losing the focus also
    // disconnected it.
    Q_EMIT item<QZDeclarativeAButton>("ackAll")->clicked();
    QCOMPARE(calls().size(), 2);
}

void tst_QZDeclarativeAAEventManager::readOnlyHidesAllEventsButtons()
{
    TestEventModel model;
    m_manager->setModel(&model);
    // Needed first, because the screen starts read-only and would not show these buttons on
    // gaining the focus.
    m_manager->setReadOnly(false);
    m_manager->forceActiveFocus();
    QVERIFY(item("ackAll")->isVisible());
    // Disabling makes the screen read-only, which hides the buttons at once.
    m_manager->setEnabled(false);
    QVERIFY(!item("ackAll")->isVisible());
    m_manager->setEnabled(true);
    m_manager->forceActiveFocus();
    QVERIFY(!m_manager->getReadOnly());
    // Hidden until the focus is lost and gained again.
    QVERIFY(!item("ackAll")->isVisible());
    item("elsewhere")->forceActiveFocus();
    m_manager->forceActiveFocus();
    QVERIFY(item("ackAll")->isVisible());
    // Gaining the focus while read-only shows nothing.
    item("elsewhere")->forceActiveFocus();
    // Changed while the focus is elsewhere, so the check covers gaining the focus in a read-only
    // state, not a change of state under the focus.
    model.setReadOnlyState(true);
    m_manager->forceActiveFocus();
    QVERIFY(!item("ackAll")->isVisible());
}

void tst_QZDeclarativeAAEventManager::replacedButtonIsHiddenAndDisconnected()
{
    // The false asks for the attached object without creating one. The scene's EventManagerButtons
    // bindings have already made it, so a null here means they did not take effect.
    auto *attached = qobject_cast<QZDeclarativeEventManagerAttached *>(
        qmlAttachedPropertiesObject<QZDeclarativeEventManagerButtons>(m_manager, false));
    QVERIFY(attached);
    m_manager->setEdited(true);
    QVERIFY(item("ack")->isVisible());
    QSignalSpy changed(attached, &QZDeclarativeEventManagerAttached::acknowledgeEventChanged);
    attached->setAcknowledgeEvent(item<QZDeclarativeAButton>("spare"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!item("ack")->isVisible());
    // A button attached during edit mode stays hidden until the mode is next entered, which is why
    // edited is switched off and on again below.
    QVERIFY(!item("spare")->isVisible());
    // The replaced button must be cut off as well as hidden, otherwise it would go on calling
    // acknowledgeEvent.
    Q_EMIT item<QZDeclarativeAButton>("ack")->clicked();
    QCOMPARE(calls(), QStringList());
    m_manager->setEdited(false);
    m_manager->setEdited(true);
    QVERIFY(item("spare")->isVisible());
    QVERIFY(!item("ack")->isVisible());
    click("spare");
    QCOMPARE(calls(), QStringList{"acknowledgeEvent"});
    // Attaching the same button again is no change, so the signal count stays at 1.
    attached->setAcknowledgeEvent(item<QZDeclarativeAButton>("spare"));
    QCOMPARE(changed.count(), 1);
}

void tst_QZDeclarativeAAEventManager::buttonsNotCreatable()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import Zarvel 1.0\nEventManagerButtons { }\n", QUrl());
    // The type is refused when the text is compiled, so the error is there without calling
    // create().
    QVERIFY(component.isError());
    QVERIFY2(component.errorString().contains(QStringLiteral(
                 "EventManagerButtons is an abstract class and an instance of it cannot be created, use it only "
                 "for attached properties.")),
             qPrintable(component.errorString()));
}

QTEST_MAIN(tst_QZDeclarativeAAEventManager)
#include "tst_qzdeclarativeaaeventmanager.moc"
