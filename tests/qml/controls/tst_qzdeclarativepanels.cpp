// Switchable panels, the drop-down list buttons and the page-navigation
// button: what is shown for each value, focus hand-over, one action per
// press however often a list expands, and navigation on the page stack.

#include "controlfixture.h"
#include "controlstestsupport.h"
#include "qmltestview.h"
#include "qzdeclarativeabutton.h"
#include "qzdeclarativeapagenvbutton.h"
#include "qzdeclarativeapanel.h"
#include "qzdeclarativeaswitchablepanel.h"
#include "qzdeclarativedropdownlistbuttons.h"
#include "qzdeclarativepagestack.h"
#include "signalrecorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

namespace {

// p2 and p2b share the value 2, so only their order can decide between them. p1 and p3 name a
// focusItem, p2 does not, which lets a test start with the focus outside the edit items.
const QByteArray PanelsQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 300; height: 200
    SwitchablePanel {
        objectName: "switch"; width: 300; height: 200
        Panel { objectName: "p1"; value: 1; focusItem: edit1; anchors.fill: parent
            Item { id: edit1; objectName: "edit1" } }
        Panel { objectName: "p2"; value: 2; anchors.fill: parent }
        Panel { objectName: "p2b"; value: 2; anchors.fill: parent }
        Panel { objectName: "p3"; value: 3; focusItem: edit3; anchors.fill: parent
            Item { id: edit3; objectName: "edit3" } }
    }
}
)";

// Up adds one and down takes one away, so the balance in moves tells which handler ran and how
// often. "spare" is not attached to the list and so stays visible until a test makes it a list
// button.
const QByteArray ListQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    id: list
    objectName: "list"
    width: 300; height: 200
    property bool expanded: false
    property int moves: 0
    function moveSelectionUp() { moves += 1 }
    function moveSelectionDown() { moves -= 1 }
    DropDownListButtons.moveSelectionUp: up
    DropDownListButtons.moveSelectionDown: down
    AButton { id: up; objectName: "up"; x: 10; y: 10 }
    AButton { id: down; objectName: "down"; x: 10; y: 100 }
    AButton { id: spare; objectName: "spare"; x: 100; y: 10 }
}
)";

// "detail" is 100 x 100 in a stack of 300 x 200, so a page beneath it can stay visible, whereas
// "settings" fills the stack. "toNothing" has no page set.
const QByteArray PagesQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 300; height: 200
    PageStack {
        objectName: "stack"; anchors.fill: parent
        pushOnInit: home
        APage { id: home; objectName: "home"; anchors.fill: parent
            APageNvButton { objectName: "toSettings"; x: 10; y: 10; page: settings }
            APageNvButton { objectName: "toNothing"; x: 100; y: 10 } }
        APage { id: settings; objectName: "settings"; anchors.fill: parent
            APageNvButton { objectName: "toDetail"; x: 10; y: 60; page: detail }
            APageNvButton { objectName: "restart"; x: 100; y: 60; page: detail; clearPageStack: true } }
        APage { id: detail; objectName: "detail"; width: 100; height: 100 }
    }
}
)";

} // namespace

// There is no init(): a test picks its scene through load(), and those that need no control
// variables do without it. cleanup() therefore has to cope with members that were never set.
class tst_QZDeclarativePanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void switching_data();
    void switching();
    void noVariableHidesAll();
    void sameValueDoesNothing();
    void focusMovesIntoPanel();
    void destroyedPanelLeaves();
    void addedPanelTakesPart();
    void dropDownShowsWhileExpanded();
    void dropDownOnePressOneMove();
    void dropDownReplaceButton();
    void dropDownButtonDestroyed();
    void dropDownNotCreatable();
    void dropDownOwnerWithoutSignal();
    void pageNavigation();

private:
    bool load(const QByteArray &qml);
    template<typename T>
    T *item(const char *name) { return m_view->find<T>(QString::fromLatin1(name)); }
    // Tells what is really on screen, independent of what the switchable panel reports as its
    // current panel.
    QZDeclarativeAPanel *shown();

    std::unique_ptr<ControlFixture> m_control;
    std::unique_ptr<QmlTestView> m_view;
};

bool tst_QZDeclarativePanels::load(const QByteArray &qml)
{
    // Replacing the control first is fine only while no earlier scene exists, so a test calls
    // load() at most once.
    m_control = std::make_unique<ControlFixture>();
    m_view = std::make_unique<QmlTestView>();
    if (!m_view->loadText(qml)) {
        // The caller only sees false in its QVERIFY, so the QML errors are printed here.
        qWarning("%s", qPrintable(m_view->errors()));
        return false;
    }
    return ControlsTest::activate(*m_view);
}

void tst_QZDeclarativePanels::cleanup()
{
    // The grab needs the window, so it comes before the reset. The view is null in a test that
    // never made one.
    if (m_view)
        m_view->saveGrabIfFailed();
    // The scene goes before the control, because its items may still point to variables that the
    // control fixture provided.
    m_view.reset();
    m_control.reset();
}

// Walks the four declared panels and returns the single visible one. nullptr stands for none as
// well as for more than one, so a test that expects nothing on screen needs a further check, such
// as currentPanel() or isVisible() of one panel. A deleted panel is no longer found and is
// skipped.
QZDeclarativeAPanel *tst_QZDeclarativePanels::shown()
{
    QZDeclarativeAPanel *visible = nullptr;
    for (const char *name : {"p1", "p2", "p2b", "p3"}) {
        auto *panel = item<QZDeclarativeAPanel>(name);
        if (panel && panel->isVisible()) {
            if (visible)
                return nullptr; // two shown: wrong
            visible = panel;
        }
    }
    return visible;
}

void tst_QZDeclarativePanels::switching_data()
{
    // An empty expected name means that no panel may be shown.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("value 1") << "Panel.Mode" << 1 << "p1";
    QTest::newRow("value 3") << "Panel.Mode" << 3 << "p3";
    QTest::newRow("equal values: first declared") << "Panel.Mode" << 2 << "p2";
    QTest::newRow("no panel for the value") << "Panel.Mode" << 7 << "";
    // Value 1 would match p1, so an empty result here comes from the state of the variable and not
    // from a missing panel. The same holds for the next row.
    QTest::newRow("read-locked variable") << "Panel.Secret" << 1 << "";
    QTest::newRow("invalid variable") << "Panel.Nope" << 1 << "";
}

void tst_QZDeclarativePanels::switching()
{
    QFETCH(QString, variable);
    QFETCH(int, value);
    QFETCH(QString, expected);

    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    QCOMPARE(panels->panelCount(), 4);
    QZSidInteger *mode = m_control->integer(variable);
    // The value arrives before the variable is set on the panel, so setSidVariable() itself has to
    // choose the panel; no later change helps it.
    ControlFixture::receive(mode, value);
    panels->setSidVariable(mode);
    QZDeclarativeAPanel *panel = shown();
    QCOMPARE(panel ? panel->objectName() : QString(), expected);
    // currentPanel() has to agree with the screen, also when both are null. This catches two
    // visible panels, for which shown() gives null, as long as one of them is reported as current.
    QCOMPARE(panels->currentPanel(), panel);
}

void tst_QZDeclarativePanels::noVariableHidesAll()
{
    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    QZSidInteger *mode = m_control->integer(QStringLiteral("Panel.Mode"));
    ControlFixture::receive(mode, 1);
    panels->setSidVariable(mode);
    QCOMPARE(shown(), item<QZDeclarativeAPanel>("p1"));
    panels->setSidVariable(nullptr);
    QCOMPARE(shown(), nullptr);
    // shown() would also give null with two panels visible, so the panel that was on screen is
    // checked by itself.
    QVERIFY(!item<QZDeclarativeAPanel>("p1")->isVisible());
}

void tst_QZDeclarativePanels::sameValueDoesNothing()
{
    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    QZSidInteger *mode = m_control->integer(QStringLiteral("Panel.Mode"));
    ControlFixture::receive(mode, 3);
    panels->setSidVariable(mode);
    // Recording starts after the first switch to p3, so that one is not counted. Receiving 3 again
    // must leave the count at 0, and the change to 1 raises it to 1.
    SignalRecorder recorder(panels, &QQuickItem::staticMetaObject);
    ControlFixture::receive(mode, 3);
    QCOMPARE(recorder.count(QStringLiteral("panelSwitched")), 0);
    ControlFixture::receive(mode, 1);
    QCOMPARE(recorder.count(QStringLiteral("panelSwitched")), 1);
    QCOMPARE(shown(), item<QZDeclarativeAPanel>("p1"));
}

void tst_QZDeclarativePanels::focusMovesIntoPanel()
{
    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    // As a focus scope the panel can hold the active focus itself and pass it on to an item inside
    // it.
    panels->setFocusScope(true);
    QZSidInteger *mode = m_control->integer(QStringLiteral("Panel.Mode"));
    // Starts on p2, which has no focusItem, so edit3 gets the focus only through the switch to 3.
    // The later switch to 1 checks the hand-over from one edit item to another.
    ControlFixture::receive(mode, 2);
    panels->setSidVariable(mode);
    panels->forceActiveFocus();
    ControlFixture::receive(mode, 3);
    QTRY_VERIFY(item<QQuickItem>("edit3")->hasActiveFocus());
    ControlFixture::receive(mode, 1);
    QTRY_VERIFY(item<QQuickItem>("edit1")->hasActiveFocus());
}

void tst_QZDeclarativePanels::destroyedPanelLeaves()
{
    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    QZSidInteger *mode = m_control->integer(QStringLiteral("Panel.Mode"));
    ControlFixture::receive(mode, 3);
    panels->setSidVariable(mode);
    // The panel deleted is the one on screen, so both the count and the current panel must follow,
    // without a dangling pointer.
    delete item<QZDeclarativeAPanel>("p3");
    QCOMPARE(panels->panelCount(), 3);
    QCOMPARE(panels->currentPanel(), nullptr);
    ControlFixture::receive(mode, 2);
    QCOMPARE(shown(), item<QZDeclarativeAPanel>("p2"));
    delete item<QZDeclarativeAPanel>("p2");
    // With p3 gone, 3 matches nothing. Going there and back makes 2 a real change, so a panel is
    // chosen anew and p2b, now the first with that value, is shown.
    ControlFixture::receive(mode, 3);
    ControlFixture::receive(mode, 2);
    QCOMPARE(shown(), item<QZDeclarativeAPanel>("p2b"));
}

void tst_QZDeclarativePanels::addedPanelTakesPart()
{
    QVERIFY(load(PanelsQml));
    auto *panels = item<QZDeclarativeASwitchablePanel>("switch");
    QZSidInteger *mode = m_control->integer(QStringLiteral("Panel.Mode"));
    // No declared panel has the value 5, so nothing is current until the new panel arrives.
    ControlFixture::receive(mode, 5);
    panels->setSidVariable(mode);
    QCOMPARE(panels->currentPanel(), nullptr);
    auto *added = new QZDeclarativeAPanel;
    // The value is set before the parent, so the panel already matches when it joins and has to be
    // shown without another value being received.
    added->setValue(5);
    added->setParentItem(panels);
    QCOMPARE(panels->panelCount(), 5);
    QCOMPARE(panels->currentPanel(), added);
    QVERIFY(added->isVisible());
    // setParentItem() sets the visual parent only and passes on no ownership, so the test deletes
    // the panel itself. This must also bring the count back to 4.
    delete added;
    QCOMPARE(panels->panelCount(), 4);
}

// --- drop-down list buttons ----------------------------------------------------------

void tst_QZDeclarativePanels::dropDownShowsWhileExpanded()
{
    QVERIFY(load(ListQml));
    auto *up = item<QZDeclarativeAButton>("up");
    auto *down = item<QZDeclarativeAButton>("down");
    QObject *list = item<QObject>("list");
    QVERIFY(!up->isVisible());
    QVERIFY(!down->isVisible());
    list->setProperty("expanded", true);
    QVERIFY(up->isVisible());
    QVERIFY(down->isVisible());
    ControlsTest::click(*m_view, up);
    ControlsTest::click(*m_view, up);
    ControlsTest::click(*m_view, down);
    // Two presses up and one down: 1 + 1 - 1 = 1.
    QCOMPARE(list->property("moves").toInt(), 1);
    list->setProperty("expanded", false);
    QVERIFY(!up->isVisible());
    // A hidden button gets no clicks, and a click while collapsed moves nothing.
    Q_EMIT up->clicked();
    QCOMPARE(list->property("moves").toInt(), 1);
}

// Reporting the expanded state again must not wire the buttons twice.
void tst_QZDeclarativePanels::dropDownOnePressOneMove()
{
    QVERIFY(load(ListQml));
    auto *up = item<QZDeclarativeAButton>("up");
    QObject *list = item<QObject>("list");
    list->setProperty("expanded", true);
    // Calls the signal by name while expanded stays true, so the handler runs again without any
    // change of state.
    QMetaObject::invokeMethod(list, "expandedChanged");
    QMetaObject::invokeMethod(list, "expandedChanged");
    ControlsTest::click(*m_view, up);
    // If each report added a connection, the one at expansion and the two repeats would make this
    // a 3.
    QCOMPARE(list->property("moves").toInt(), 1);
    // A key press goes to the item with active focus. Return must count as one press too, taking
    // moves from 1 to 2.
    up->forceActiveFocus();
    QTest::keyClick(m_view->view(), Qt::Key_Return);
    QCOMPARE(list->property("moves").toInt(), 2);
}

void tst_QZDeclarativePanels::dropDownReplaceButton()
{
    QVERIFY(load(ListQml));
    auto *up = item<QZDeclarativeAButton>("up");
    auto *spare = item<QZDeclarativeAButton>("spare");
    QObject *list = item<QObject>("list");
    // Passing false asks only for an attached object that already exists. It is there because the
    // QML sets DropDownListButtons properties on the list; otherwise the result would be null.
    auto *attached = qobject_cast<QZDeclarativeDropDownListAttached *>(
        qmlAttachedPropertiesObject<QZDeclarativeDropDownListButtons>(list, false));
    QVERIFY(attached);
    list->setProperty("expanded", true);
    // Visible although it is no list button yet, so the check after the replacement shows that
    // joining the list hides it.
    QVERIFY(spare->isVisible());
    // Replaced while the list is expanded: the old button is hidden and let go, and the new one
    // stays hidden until the list expands the next time.
    attached->setMoveSelectionUp(spare);
    QVERIFY(!up->isVisible());
    QVERIFY(!spare->isVisible());
    // Emitted directly because a hidden button cannot be clicked. The old button must no longer
    // move the selection.
    Q_EMIT up->clicked();
    QCOMPARE(list->property("moves").toInt(), 0);
    // The new button is shown and connected by a full collapse and expansion, not by setting it.
    list->setProperty("expanded", false);
    list->setProperty("expanded", true);
    ControlsTest::click(*m_view, spare);
    QCOMPARE(list->property("moves").toInt(), 1);
    attached->setMoveSelectionUp(nullptr);
    QCOMPARE(attached->getMoveSelectionUp(), nullptr);
    // After the slot is emptied the last button must be disconnected as well, so moves stays at 1.
    Q_EMIT spare->clicked();
    QCOMPARE(list->property("moves").toInt(), 1);
}

void tst_QZDeclarativePanels::dropDownButtonDestroyed()
{
    QVERIFY(load(ListQml));
    QObject *list = item<QObject>("list");
    // Deleted before the first expansion, so both changes of state below run with the up button
    // already gone and must not touch it.
    delete item<QZDeclarativeAButton>("up");
    list->setProperty("expanded", true);
    list->setProperty("expanded", false);
    auto *attached = qobject_cast<QZDeclarativeDropDownListAttached *>(
        qmlAttachedPropertiesObject<QZDeclarativeDropDownListButtons>(list, false));
    QCOMPARE(attached->getMoveSelectionUp(), nullptr);
}

void tst_QZDeclarativePanels::dropDownNotCreatable()
{
    // Made by hand instead of through load(), because here the failure to load is the wanted
    // result and its error text is compared.
    m_view = std::make_unique<QmlTestView>();
    QVERIFY(!m_view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { DropDownListButtons { } }"));
    QVERIFY2(m_view->errors().contains(QStringLiteral(
                 "DropDownListButtons is an abstract class and an instance of it cannot be created, use it "
                 "only for attached properties.")),
             qPrintable(m_view->errors()));
}

void tst_QZDeclarativePanels::dropDownOwnerWithoutSignal()
{
    QObject owner;
    // Has to be registered before the code that logs the warning. Qt Test also fails the test if
    // the message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no expandedChanged"));
    QZDeclarativeDropDownListAttached attached(&owner);
    QZDeclarativeAButton button;
    attached.setMoveSelectionUp(&button);
    // With no signal to follow, the owner cannot show or hide a button, so the one just set is not
    // kept.
    QCOMPARE(attached.getMoveSelectionUp(), nullptr);
    // Makes sure that the owner does not have this stack object as a child when the locals are
    // destroyed.
    attached.setParent(nullptr);
}

// --- page navigation -----------------------------------------------------------------

void tst_QZDeclarativePanels::pageNavigation()
{
    QVERIFY(load(PagesQml));
    auto *settings = item<QQuickItem>("settings");
    auto *detail = item<QQuickItem>("detail");
    auto *home = item<QQuickItem>("home");
    QVERIFY(home->isVisible());
    QVERIFY(!settings->isVisible());
    // A click on a button without a page must leave the stack as it is.
    ControlsTest::click(*m_view, item<QQuickItem>("toNothing"));
    QVERIFY(!settings->isVisible());
    ControlsTest::click(*m_view, item<QQuickItem>("toSettings"));
    QVERIFY(settings->isVisible());
    ControlsTest::click(*m_view, item<QQuickItem>("toDetail"));
    QVERIFY(detail->isVisible());
    QVERIFY(settings->isVisible()); // the small page does not cover it
    // Clearing first: settings leaves, detail lies on the start page.
    item<QZDeclarativeAPageNvButton>("restart")->setClickConfirm(nullptr);
    // The stack goes from home, settings, detail to home, detail. Home is visible again because
    // detail covers only a 100 x 100 part of it.
    Q_EMIT item<QZDeclarativeAPageNvButton>("restart")->clicked();
    QVERIFY(!settings->isVisible());
    QVERIFY(detail->isVisible());
    QVERIFY(home->isVisible());
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included below,
// after the definition it needs.
QTEST_MAIN(tst_QZDeclarativePanels)
#include "tst_qzdeclarativepanels.moc"
