// Pages on a page stack: push, pop, clear and the three push rules with the
// order of their signals, visibility and z order as drawn, focus, Escape,
// swallowed clicks and pages destroyed while on the stack; the application
// item and the indicator lamps.

#include "qmltestview.h"
#include "qzdeclarativeapplication.h"
#include "qzdeclarativeindicator.h"
#include "qzdeclarativepage.h"
#include "qzdeclarativepagestack.h"
#include "qzdeclarativesimulatorindicator.h"
#include "qzindicatorevent.h"

#include <qzdevice.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Full-size pages are red (home) and blue (full); the popup is green and
// covers the top-left quarter; "small" is yellow, the bottom-right quarter.
const QByteArray stackQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 200; height: 200
    property int clicks: 0
    MouseArea { anchors.fill: parent; onClicked: clicks++ }
    PageStack {
        id: stack; objectName: "stack"; anchors.fill: parent; pushOnInit: home
        APage { id: home; objectName: "home"; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "red" } }
        APage { objectName: "full"; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "blue" } }
        APage { objectName: "other"; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "black" } }
        APage { objectName: "popup"; popup: true; width: 100; height: 100
            Rectangle { anchors.fill: parent; color: "lime" } }
        APage { objectName: "small"; x: 100; y: 100; width: 100; height: 100
            Rectangle { anchors.fill: parent; color: "yellow" } }
    }
}
)";

// Records signals of the stack and its pages in the order they came.
class Recorder : public QObject
{
public:
    // The recorder is the context object of the connection, so it ends when either the stack or
    // the recorder is destroyed. That lets one recorder serve the stacks of many tests in turn.
    void watchStack(QZDeclarativePageStack *stack)
    {
        connect(stack, &QZDeclarativePageStack::pageStackUpdated, this, [this] { names << QStringLiteral("updated"); });
    }
    // The name is copied into the lambdas when the page is connected, so entries read like
    // "full.pushed" and do not follow a later change of objectName. A page has to have its name
    // before it is watched.
    void watchPage(QZDeclarativePage *page)
    {
        const QString name = page->objectName();
        connect(page, &QZDeclarativePage::pushed, this, [this, name] { names << name + QStringLiteral(".pushed"); });
        connect(page, &QZDeclarativePage::poped, this, [this, name] { names << name + QStringLiteral(".poped"); });
        connect(page, &QZDeclarativePage::closed, this, [this, name] { names << name + QStringLiteral(".closed"); });
    }
    // Returns the entries and empties the list, so the next comparison sees just what came in
    // between. Tests also call it without using the result, to drop the signals of their
    // preparation.
    QStringList take()
    {
        const QStringList result = names;
        names.clear();
        return result;
    }
    // One list for all senders, which is what makes the order between stack and page signals
    // visible; separate signal spies would lose it.
    QStringList names;
};

} // namespace

// init() builds the same stack before every test function, including those that go on to make
// views of their own.
class tst_QZDeclarativePageStack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void initialPage();
    void pushAndPopFullPage();
    void popupOverFullPage();
    void smallPageDoesNotCover();
    void allowMultiplePush();
    void closeTopPages();
    void ignoreConsequentPush();
    void bottomPageIsNeverPopped();
    void escapeClosesTopPage();
    void clicksStopAtPages();
    void clear();
    void destroyedPageLeavesStack();
    void stackFoundOrSet();
    void application();
    void indicators();
    void indicatorDeclaredOnReachesReceiver_data();
    void indicatorDeclaredOnReachesReceiver();
    void indicatorTextNeedsRevision();

private:
    // The page is looked up anew by objectName on each call, so the tests hold few pointers that a
    // deleted page could leave behind.
    QZDeclarativePage *page(const char *name) const
    {
        return m_view->find<QZDeclarativePage>(QString::fromLatin1(name));
    }
    QColor pixel(int x, int y) { return m_view->pixel(x, y); }

    std::unique_ptr<QmlTestView> m_view;
    // Owned by m_view and set again by init() for each test.
    QZDeclarativePageStack *m_stack = nullptr;
    // Lives as long as the test object, across all tests, which is why init() empties it.
    Recorder m_recorder;
};

void tst_QZDeclarativePageStack::init()
{
    m_view = std::make_unique<QmlTestView>();
    // When a check in init() fails, Qt Test skips the test function, so the tests may use m_stack
    // and the pages without checking them again.
    QVERIFY2(m_view->loadText(stackQml), qPrintable(m_view->errors()));
    m_stack = m_view->find<QZDeclarativePageStack>(QStringLiteral("stack"));
    QVERIFY(m_stack);
    // Watching begins after the load, so the push of home by pushOnInit is not in the list and
    // every test starts with an empty record.
    m_recorder.names.clear();
    m_recorder.watchStack(m_stack);
    for (const char *name : {"home", "full", "other", "popup", "small"})
        m_recorder.watchPage(page(name));
}

void tst_QZDeclarativePageStack::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QZDeclarativePageStack::initialPage()
{
    QCOMPARE(m_stack->depth(), 1);
    QCOMPARE(m_stack->currentPage(), page("home"));
    // The z values count up from this base: the bottom page gets 1000000, the second entry 1000001
    // and the fourth 1000003. Later tests read a page's place in the stack from them.
    QCOMPARE(m_stack->z(), 1000000.0);
    QCOMPARE(page("home")->z(), 1000000.0);
    QVERIFY(page("home")->isVisible());
    QVERIFY(page("home")->hasActiveFocus());
    // The QML does not set visible on these pages; being in the stack's children without having
    // been pushed is enough to be hidden.
    for (const char *name : {"full", "other", "popup", "small"})
        QVERIFY(!page(name)->isVisible());
    QCOMPARE(pixel(150, 150), QColor(Qt::red));
    QCOMPARE(page("home")->getPageStack(), m_stack);
}

void tst_QZDeclarativePageStack::pushAndPopFullPage()
{
    QZDeclarativePage *full = page("full");
    full->push();
    // The stack reports before the page does, so a handler of pushed runs after the handlers of
    // pageStackUpdated. Popping keeps the same order.
    QCOMPARE(m_recorder.take(), (QStringList{"updated", "full.pushed"}));
    QCOMPARE(m_stack->depth(), 2);
    // full is the second entry, one above the base of 1000000.
    QCOMPARE(full->z(), 1000001.0);
    QVERIFY(full->hasActiveFocus());
    // full is as large as the stack and is not a popup, so the page under it is hidden and not
    // merely painted over.
    QVERIFY(!page("home")->isVisible());
    QCOMPARE(pixel(50, 50), QColor(Qt::blue));

    full->pop();
    QCOMPARE(m_recorder.take(), (QStringList{"updated", "full.poped"}));
    QCOMPARE(m_stack->depth(), 1);
    QVERIFY(!full->isVisible());
    QVERIFY(page("home")->isVisible());
    QVERIFY(page("home")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::red));
}

void tst_QZDeclarativePageStack::popupOverFullPage()
{
    page("full")->push();
    page("popup")->push();
    // popup covers a quarter of the stack and is declared as a popup, so full stays visible
    // beneath it. home, under full, plays no part here.
    QVERIFY(page("full")->isVisible());
    QVERIFY(page("popup")->isVisible());
    QVERIFY(page("popup")->z() > page("full")->z());
    QVERIFY(page("popup")->hasActiveFocus());
    // QML's "lime" is the pure green that Qt::green stands for; the colour that QML calls "green"
    // is darker and would not match.
    QCOMPARE(pixel(50, 50), QColor(Qt::green));
    QCOMPARE(pixel(150, 150), QColor(Qt::blue));
}

void tst_QZDeclarativePageStack::smallPageDoesNotCover()
{
    page("small")->push();
    // small is not marked as a popup. Its size decides: 100 by 100 within 200 by 200 leaves part
    // of home in view, so home must not be hidden.
    QVERIFY(page("home")->isVisible());
    QVERIFY(page("small")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::red));
    QCOMPARE(pixel(150, 150), QColor(Qt::yellow));
}

void tst_QZDeclarativePageStack::allowMultiplePush()
{
    QZDeclarativePage *full = page("full");
    full->push();
    page("popup")->push();
    full->push();
    // No push rule has been set, so this is the default one: the second push of full adds an
    // entry. From the bottom up the stack is home, full, popup, full.
    QCOMPARE(m_stack->depth(), 4);
    // One item stands for two entries and can have a single z, so the topmost entry counts: index
    // 3 gives 1000003.
    QCOMPARE(full->z(), 1000003.0);
    // The upper entry of full covers the whole stack, which hides the popup under it although full
    // is also below the popup.
    QVERIFY(!page("popup")->isVisible());
    full->pop();
    QCOMPARE(m_stack->depth(), 3);
    // The remaining entry of the page keeps it visible, at that entry's z.
    QCOMPARE(full->z(), 1000001.0);
    QVERIFY(full->isVisible());
    // With the upper entry gone the popup is on top again and gets the focus, while full is
    // visible as the page under it.
    QVERIFY(page("popup")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::green));
    QCOMPARE(pixel(150, 150), QColor(Qt::blue));
    // Below a covering page both entries are hidden.
    page("other")->push();
    // other is now the fourth entry, above home, full and popup, and fills the stack.
    QVERIFY(!full->isVisible());
    QCOMPARE(pixel(50, 50), QColor(Qt::black));
}

void tst_QZDeclarativePageStack::closeTopPages()
{
    QSignalSpy changed(m_stack, &QZDeclarativePageStack::multiplePushChanged);
    m_stack->setMultiplePush(QZDeclarativePageStack::CloseTopPages);
    // The signal also proves that CloseTopPages differs from the rule the stack starts with.
    QCOMPARE(changed.count(), 1);
    page("full")->push();
    page("other")->push();
    page("small")->push();
    m_recorder.take();
    // The stack is home, full, other, small at this point, so full has two pages above it.
    QCOMPARE(m_stack->depth(), 4);
    page("full")->push();
    // other and small leave the stack without a poped or closed signal of their own. Code that
    // waits for those signals is not told when this rule removes a page.
    QCOMPARE(m_recorder.take(), (QStringList{"updated", "full.pushed"}));
    // Pushing full again goes back to its existing entry instead of adding one: the depth falls
    // from 4 to 2, and full keeps index 1 and with it z 1000001.
    QCOMPARE(m_stack->depth(), 2);
    QVERIFY(!page("other")->isVisible());
    QVERIFY(!page("small")->isVisible());
    QVERIFY(page("full")->isVisible());
    QVERIFY(page("full")->hasActiveFocus());
    QCOMPARE(page("full")->z(), 1000001.0);
    QCOMPARE(pixel(150, 150), QColor(Qt::blue));
}

void tst_QZDeclarativePageStack::ignoreConsequentPush()
{
    m_stack->setMultiplePush(QZDeclarativePageStack::IgnoreConsequentPush);
    page("full")->push();
    page("popup")->push();
    m_recorder.take();
    page("full")->push();
    // The push is announced although nothing moves: the stack stays home, full, popup. Under this
    // rule a pushed signal does not mean that the page is on top, so a handler has to ask
    // currentPage().
    QCOMPARE(m_recorder.take(), (QStringList{"updated", "full.pushed"}));
    QCOMPARE(m_stack->depth(), 3);
    QCOMPARE(m_stack->currentPage(), page("popup"));
    QVERIFY(page("popup")->hasActiveFocus());
}

void tst_QZDeclarativePageStack::bottomPageIsNeverPopped()
{
    page("home")->pop();
    // A refused pop is silent. Neither the stack nor the page sends a signal, so a caller can tell
    // it from the depth but not from a handler.
    QCOMPARE(m_recorder.take(), QStringList());
    QCOMPARE(m_stack->depth(), 1);
    page("full")->push();
    m_recorder.take();
    // Not on top: refused.
    page("home")->pop();
    // home is refused twice over here, being both the bottom page and covered by full. pop() asked
    // of a page does not take away the pages above it.
    QCOMPARE(m_recorder.take(), QStringList());
    QCOMPARE(m_stack->depth(), 2);
}

void tst_QZDeclarativePageStack::escapeClosesTopPage()
{
    page("full")->push();
    m_recorder.take();
    // The key is sent to the window and reaches the page through the active focus, so this depends
    // on the push having focused full.
    QTest::keyClick(m_view->view(), Qt::Key_Escape);
    // closed comes last, when the page has already left the stack and the stack has reported it.
    QCOMPARE(m_recorder.take(), (QStringList{"updated", "full.poped", "full.closed"}));
    QCOMPARE(m_stack->depth(), 1);
    QVERIFY(page("home")->hasActiveFocus());
    // The bottom page closes without a pop.
    QTest::keyClick(m_view->view(), Qt::Key_Escape);
    // On the bottom page Escape gives closed alone, without updated or poped, so the application
    // hears of the wish to close while the page stays where it is.
    QCOMPARE(m_recorder.take(), (QStringList{"home.closed"}));
    QCOMPARE(m_stack->depth(), 1);
}

void tst_QZDeclarativePageStack::clicksStopAtPages()
{
    // The MouseArea lies behind the stack and fills the window, so a left click let through by
    // home would be counted.
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(m_view->view(), Qt::RightButton, {}, QPoint(150, 150));
    QCOMPARE(m_view->rootObject()->property("clicks").toInt(), 0);
}

void tst_QZDeclarativePageStack::clear()
{
    page("full")->push();
    page("popup")->push();
    m_recorder.take();
    m_stack->clear();
    // Unlike pop(), clear() sends none of the recorded signals, not even the stack's own update.
    // Code that follows the stack by its signals does not notice it.
    QCOMPARE(m_recorder.take(), QStringList());
    // The bottom page survives a clear: the depth goes from 3 to 1, not to 0, and home is shown
    // and focused again.
    QCOMPARE(m_stack->depth(), 1);
    QCOMPARE(m_stack->currentPage(), page("home"));
    QVERIFY(!page("full")->isVisible());
    QVERIFY(!page("popup")->isVisible());
    QVERIFY(page("home")->isVisible());
    QVERIFY(page("home")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::red));
}

void tst_QZDeclarativePageStack::destroyedPageLeavesStack()
{
    page("full")->push();
    page("small")->push();
    page("popup")->push();
    // From the bottom up: home, full, small, popup. The deletions below take a page from the
    // middle first and then the top one twice.
    QCOMPARE(m_stack->depth(), 4);
    m_recorder.take();

    // A page in the middle goes: the others keep their order and the top its focus.
    delete page("small");
    QCOMPARE(m_stack->depth(), 3);
    // pageAt() counts from 0 at the bottom, so index 1 is the page right above home.
    QCOMPARE(m_stack->pageAt(1), page("full"));
    QCOMPARE(m_stack->currentPage(), page("popup"));
    QVERIFY(page("popup")->hasActiveFocus());
    // A destroyed page is reported by the stack alone; the page itself sends neither poped nor
    // closed.
    QCOMPARE(m_recorder.take(), QStringList{"updated"});

    // The top page goes: the page below becomes the current one, focused.
    delete page("popup");
    QCOMPARE(m_stack->depth(), 2);
    // small, which used to lie between the two, is already gone, so the page below the popup is
    // full.
    QCOMPARE(m_stack->currentPage(), page("full"));
    QVERIFY(page("full")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::blue));

    // The full page goes: the home page shows again.
    delete page("full");
    QCOMPARE(m_stack->depth(), 1);
    QVERIFY(page("home")->isVisible());
    QVERIFY(page("home")->hasActiveFocus());
    QCOMPARE(pixel(50, 50), QColor(Qt::red));
    // Pushing goes on from what is left.
    page("other")->push();
    QCOMPARE(m_stack->depth(), 2);
    // The z follows from the present depth, not from how many pages were pushed before: the second
    // entry gets 1000001 once more.
    QCOMPARE(page("other")->z(), 1000001.0);
    page("other")->pop();
    QCOMPARE(m_stack->depth(), 1);
}

void tst_QZDeclarativePageStack::stackFoundOrSet()
{
    QmlTestView view;
    // Three ways to a stack: outside is declared beside the stack and names it, deep has no
    // PageStack among its parents, and tenth has nine items between itself and its stack, which
    // makes that stack the tenth parent up and still within reach.
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 100; height: 100
    PageStack { id: stack; objectName: "stack"; anchors.fill: parent }
    APage { objectName: "outside"; pageStack: stack }
    Item { Item { Item { Item { Item { Item { Item { Item { Item { Item {
        APage { objectName: "deep" } } } } } } } } } } }
    PageStack { Item { Item { Item { Item { Item { Item { Item { Item { Item {
        APage { objectName: "tenth" } } } } } } } } } } }
}
)"),
             qPrintable(view.errors()));
    auto *stack = view.find<QZDeclarativePageStack>(QStringLiteral("stack"));
    auto *outside = view.find<QZDeclarativePage>(QStringLiteral("outside"));
    QCOMPARE(outside->getPageStack(), stack);
    // Setting pageStack also moves the page into the stack as a visual child, so its anchors and z
    // then refer to the stack.
    QCOMPARE(outside->parentItem(), stack);
    QCOMPARE(view.find<QZDeclarativePage>(QStringLiteral("deep"))->getPageStack(), nullptr);
    QVERIFY(view.find<QZDeclarativePage>(QStringLiteral("tenth"))->getPageStack() != nullptr);
    // A page without a stack: push still announces itself, pop does nothing.
    auto *deep = view.find<QZDeclarativePage>(QStringLiteral("deep"));
    QSignalSpy pushed(deep, &QZDeclarativePage::pushed);
    QSignalSpy poped(deep, &QZDeclarativePage::poped);
    deep->push();
    deep->pop();
    QCOMPARE(pushed.count(), 1);
    QCOMPARE(poped.count(), 0);
    // Showing a page is the work of its stack, so the push of a page without one announces itself
    // but leaves the page hidden.
    QVERIFY(!deep->isVisible());
}

void tst_QZDeclarativePageStack::application()
{
    QmlTestView view;
    // The QML itself calls loadCompleted() when the component is complete, so the lists below are
    // read after that call.
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.0
Application {
    objectName: "app"; width: 10; height: 10
    devices: [ Device { name: "pump" }, Device { name: "valve" } ]
    indicators: [ Indicator { key: 1 }, Indicator { key: 2 } ]
    Component.onCompleted: loadCompleted()
}
)"),
             qPrintable(view.errors()));
    auto *app = qobject_cast<QZDeclarativeApplication *>(view.rootObject());
    QVERIFY(app);
    QCOMPARE(app->objectName(), QStringLiteral("app"));
    QCOMPARE(app->indicatorList().size(), 2);
    // The lists keep the order of declaration: index 1 is the second indicator, with key 2, and
    // likewise the second device, "valve".
    QCOMPARE(app->indicatorList().at(1)->getKey(), 2);
    QCOMPARE(app->deviceList().size(), 2);
    QCOMPARE(app->deviceList().at(1)->getName(), QStringLiteral("valve"));
    QZDeclarativeApplication plain;
    // Without a name from QML the object is called after its class; the "app" above replaced that
    // default.
    QCOMPARE(plain.objectName(), QStringLiteral("QZDeclarativeApplication"));
}

void tst_QZDeclarativePageStack::indicators()
{
    QmlTestView view;
    // The objectName "three" and the id three belong to different objects: the name to the first
    // receiver of key 3, the id to the later one inside the rectangle. The rectangle's colour
    // follows the id.
    QVERIFY2(view.loadText(R"(
import QtQuick 2.0
import Zarvel 1.1
Item {
    width: 40; height: 20
    Indicator { id: lamp; objectName: "lamp"; key: 3; text: "Run" }
    SimulatorIndicator { objectName: "three"; key: 3 }
    IndicatorReceiver { objectName: "four"; key: 4 }
    Rectangle { width: 20; height: 20; color: three.state ? "lime" : "black"
        SimulatorIndicator { id: three; key: 3 } }
}
)"),
             qPrintable(view.errors()));
    auto *lamp = view.find<QZDeclarativeIndicator>(QStringLiteral("lamp"));
    auto *older = view.find<QZDeclarativeSimulatorIndicator>(QStringLiteral("three"));
    // IndicatorReceiver is a second QML name for the same C++ class as SimulatorIndicator, so both
    // are looked up as one type.
    auto *four = view.find<QZDeclarativeSimulatorIndicator>(QStringLiteral("four"));
    QVERIFY(lamp && older && four);
    QSignalSpy stateChanged(lamp, &QZDeclarativeIndicator::stateChanged);

    lamp->setState(true);
    QCOMPARE(stateChanged.count(), 1);
    // The signal carries key, state and text in that order, so a listener needs no access to the
    // indicator itself.
    QCOMPARE(stateChanged.at(0).at(0).toInt(), 3);
    QCOMPARE(stateChanged.at(0).at(1).toBool(), true);
    QCOMPARE(stateChanged.at(0).at(2).toString(), QStringLiteral("Run"));
    // Only the newest receiver of key 3 takes it: the one drawn as the lamp.
    QCOMPARE(view.pixel(10, 10), QColor(Qt::green));
    // older has the right key but was created first, so the newer receiver has taken the event
    // before it could get there. four is left alone because of its key.
    QCOMPARE(older->getState(), false);
    QCOMPARE(four->getState(), false);
    QCOMPARE(four->getText(), QString());

    // The same state again sends nothing; a text alone travels with the next state.
    lamp->setState(true);
    QCOMPARE(stateChanged.count(), 1);
    lamp->setText(QStringLiteral("Stop"));
    // The newest receiver has no objectName, so it is reached by its place: the last child of the
    // root is the rectangle, and its first child is the receiver. New items in the QML above would
    // break this path.
    QObject *newest = view.rootItem()->childItems().last()->childItems().first();
    QCOMPARE(newest->property("text").toString(), QStringLiteral("Run"));
    lamp->setState(false);
    // "Stop" was set while the lamp was on and arrives here together with the state false.
    QCOMPARE(newest->property("text").toString(), QStringLiteral("Stop"));
    QCOMPARE(view.pixel(10, 10), QColor(Qt::black));

    // An event of the receiver's own state still updates its text, and is taken.
    auto *receiver = qobject_cast<QZDeclarativeSimulatorIndicator *>(newest);
    QSignalSpy receiverState(receiver, &QZDeclarativeSimulatorIndicator::stateChanged);
    // The event is built by hand to reach a case the lamp cannot cause: the lamp sends nothing
    // when its state stays the same, but here the state is false as before and the text is new.
    QZIndicatorEvent event(3, false, QStringLiteral("Idle"));
    // Events are sent to the application object and not to a receiver. sendEvent() returns after
    // delivery, so the results can be read at once, and true means that somebody took the event.
    QVERIFY(QCoreApplication::sendEvent(qApp, &event));
    QCOMPARE(receiver->getText(), QStringLiteral("Idle"));
    // The text changed without a stateChanged signal, since the state was false already.
    QCOMPARE(receiverState.count(), 0);
    QZIndicatorEvent other(4, true, QStringLiteral("Four"));
    QCoreApplication::sendEvent(qApp, &other);
    QCOMPARE(four->getState(), true);
    QCOMPARE(four->getText(), QStringLiteral("Four"));
    QCOMPARE(receiver->getText(), QStringLiteral("Idle"));
}

// The panel's receiver exists before the application starts; an indicator
// the application declares switched on shows at once, whatever the order of
// its properties, and one declared off leaves the receiver as it is.
void tst_QZDeclarativePageStack::indicatorDeclaredOnReachesReceiver_data()
{
    // The column names must be the same as the names given to QFETCH in the test function.
    QTest::addColumn<QByteArray>("indicator");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("text");

    // Here state stands before key and text, so an indicator that sent its event the moment state
    // was assigned could miss key 5 or the text "Run". The next row has the opposite order and
    // expects the same result.
    QTest::newRow("state first") << QByteArray("Indicator { state: true; key: 5; text: \"Run\" }") << true
                                 << QStringLiteral("Run");
    QTest::newRow("state last") << QByteArray("Indicator { key: 5; text: \"Run\"; state: true }") << true
                                << QStringLiteral("Run");
    // false is what the receiver already has, so nothing is sent, and the declared text "Run" does
    // not arrive either: the expected text is empty.
    QTest::newRow("declared off") << QByteArray("Indicator { key: 5; text: \"Run\"; state: false }") << false
                                  << QString();
    QTest::newRow("other key") << QByteArray("Indicator { key: 6; state: true }") << false << QString();
}

void tst_QZDeclarativePageStack::indicatorDeclaredOnReachesReceiver()
{
    QFETCH(QByteArray, indicator);
    QFETCH(bool, state);
    QFETCH(QString, text);

    // Two separate views: the receiver lives in the panel and the indicator in the application,
    // with no QML connection between them. The panel is loaded first, so its receiver is there
    // when the indicator is created.
    QmlTestView panel;
    QVERIFY2(panel.loadText("import QtQuick 2.0\nimport Zarvel 1.1\n"
                            "Item { width: 20; height: 20\n"
                            "  IndicatorReceiver { id: lamp; objectName: \"lamp\"; key: 5 }\n"
                            "  Rectangle { anchors.fill: parent; color: lamp.state ? \"lime\" : \"black\" } }\n"),
             qPrintable(panel.errors()));
    auto *receiver = panel.find<QZDeclarativeSimulatorIndicator>(QStringLiteral("lamp"));
    QVERIFY(receiver);
    // The spy must stand before the application is loaded, because the state arrives during that
    // load.
    QSignalSpy receiverState(receiver, &QZDeclarativeSimulatorIndicator::stateChanged);

    QmlTestView application;
    QVERIFY2(application.loadText("import QtQuick 2.0\nimport Zarvel 1.1\nItem { " + indicator + " }\n"),
             qPrintable(application.errors()));
    QCOMPARE(receiver->getState(), state);
    QCOMPARE(receiver->getText(), text);
    // One signal for an indicator declared on, so the state may not be sent once for each property
    // assigned.
    QCOMPARE(receiverState.count(), state ? 1 : 0);
    // State and text have to be right as soon as the load returns; only the drawn colour is given
    // time to follow.
    QTRY_COMPARE(panel.pixel(10, 10), state ? QColor(Qt::green) : QColor(Qt::black));
}

void tst_QZDeclarativePageStack::indicatorTextNeedsRevision()
{
    QQmlEngine engine;
    // This test uses a bare engine instead of a QmlTestView, so it has to name the directory of
    // the Zarvel module itself.
    engine.addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
    for (const char *type : {"Indicator", "SimulatorIndicator", "IndicatorReceiver"}) {
        QQmlComponent old(&engine);
        old.setData(QByteArray("import QtQuick 2.0\nimport Zarvel 1.0\n") + type + " { text: \"x\" }\n", QUrl());
        // With version 1.0 imported, the text property is unknown and the component fails while it
        // is compiled, before any object is made. The type name is passed as the message to tell
        // which of the three failed.
        QVERIFY2(old.isError(), type);
        QQmlComponent current(&engine);
        current.setData(QByteArray("import QtQuick 2.0\nimport Zarvel 1.1\n") + type + " { text: \"x\" }\n", QUrl());
        QVERIFY2(!current.isError(), qPrintable(current.errorString()));
        // create() hands the new object to the caller, so the unique_ptr deletes it at the end of
        // each round.
        std::unique_ptr<QObject> object(current.create());
        QCOMPARE(object->property("text").toString(), QStringLiteral("x"));
    }
}

QTEST_MAIN(tst_QZDeclarativePageStack)
#include "tst_qzdeclarativepagestack.moc"
