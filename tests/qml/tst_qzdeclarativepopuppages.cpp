// The screen saver and the confirmation page: the screen saver covers the
// panel after the inactivity time and the next key or press, which it
// swallows, ends it; a confirmation answers yes, no and time-out (0) once, to
// a receiver that still exists.

#include "qmltestview.h"
#include "qzdeclarativeaconfirmpage.h"
#include "qzdeclarativeascreensaver.h"
#include "qzdeclarativepagestack.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Upper bound in milliseconds for each wait on a signal or value. The waits return as soon as the
// condition holds, so the size costs time only in a failing test.
constexpr int wait = 10000;

// The colours tell the pages apart in a grabbed pixel: home is white, the screen saver black, the
// confirmation lime, which equals Qt::green. The confirmation covers only 100 by 100 of the 200 by
// 200 root, so (50, 50) hits it while (150, 150) still shows home. The root's counters record what
// reached the QML, and the three handlers on the answer signal are attached in three different
// ways, each with its own counter.
const QByteArray popupQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    id: root
    width: 200; height: 200
    property int keys: 0
    property int clicks: 0
    property var answers: []
    property int calls: 0
    property int handled: 0
    property int connectionsHandled: 0
    property int scriptHandled: 0
    Component.onCompleted: confirmation.responeded.connect(function(response) { root.scriptHandled++ })
    Connections { target: confirmation; function onResponeded(response) { root.connectionsHandled++ } }
    PageStack {
        id: stack; objectName: "stack"; anchors.fill: parent; pushOnInit: home
        APage { id: home; objectName: "home"; anchors.fill: parent; resetFocusItem: keyTarget
            Rectangle { anchors.fill: parent; color: "white" }
            Item { id: keyTarget; focus: true; Keys.onPressed: root.keys++ }
            MouseArea { anchors.fill: parent; onPressed: root.clicks++ } }
        APage { objectName: "other"; popup: true; width: 50; height: 50 }
        AScreenSaver { objectName: "saver"; anchors.fill: parent; timeout: 0
            Rectangle { anchors.fill: parent; color: "black" } }
        AConfirmationPage { id: confirmation; objectName: "confirm"; width: 100; height: 100
            onResponeded: (response) => root.handled++
            Rectangle { anchors.fill: parent; color: "lime" }
            Item { focus: true
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Y) confirmation.respond(1)
                    else if (event.key === Qt.Key_N) confirmation.respond(2)
                } } }
    }
    QtObject { id: holder; objectName: "holder"; property int answer: -1 }
    function ask() {
        return confirmation.confirm(holder, function(response) {
            this.answer = response; root.answers = root.answers.concat([response]); root.calls++ })
    }
    function askTransient() {
        var receiver = Qt.createQmlObject('import QtQml 2.0; QtObject { }', root)
        var ok = confirmation.confirm(receiver, function(response) { root.calls++ })
        receiver.destroy()
        return ok
    }
}
)";

// A native receiver of answers.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, so one comparison checks the values and also that nothing was
    // delivered twice.
    QList<int> answers;
public Q_SLOTS:
    // Found at run time through the string SLOT() makes, so a rename or another parameter type
    // still compiles but makes confirm() return false.
    void onAnswer(int response) { answers << response; }
};

} // namespace

class tst_QZDeclarativePopupPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void screenSaverCoversAfterInactivity();
    void screenSaverEndsOnPress();
    void screenSaverEndsOnLaterPush();
    void screenSaverTimeoutZero();
    void confirmYesAndNo();
    void confirmTimeout();
    void confirmRefusedWithoutMember();
    void confirmEscapeCancels();
    void confirmReceiverGone();
    void confirmFromQml();
    void confirmReplacesReceiver();
    void confirmDropsQmlHandlers_data();
    void confirmDropsQmlHandlers();

private:
    // Looks an object up by the objectName set in popupQml, not by its QML id. The view keeps
    // ownership, so the pointer is good only until cleanup() drops the view.
    template<typename T = QQuickItem>
    T *item(const char *name) const
    {
        return m_view->find<T>(QString::fromLatin1(name));
    }
    // A property the root does not have also reads as 0, just like an untouched counter, so the
    // name must match the QML exactly.
    int rootInt(const char *name) const { return m_view->rootObject()->property(name).toInt(); }
    QZDeclarativeAScreenSaver *activeSaver();

    // Made anew for each test, so counters, time-outs and dropped handlers of one test do not
    // carry over to the next.
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QZDeclarativePopupPages::init()
{
    m_view = std::make_unique<QmlTestView>();
    // A failed check in init() makes QtTest skip the test function, so the tests can rely on a
    // loaded root object.
    QVERIFY2(m_view->loadText(popupQml), qPrintable(m_view->errors()));
}

void tst_QZDeclarativePopupPages::cleanup()
{
    // Comes before the reset because the grab needs the living view.
    m_view->saveGrabIfFailed();
    m_view.reset();
}

// Brings the screen saver up by real inactivity and returns it, or null if it did not activate in
// time. QVERIFY cannot be used here, as it expands to a return without a value, so callers check
// the pointer themselves.
QZDeclarativeAScreenSaver *tst_QZDeclarativePopupPages::activeSaver()
{
    auto *saver = item<QZDeclarativeAScreenSaver>("saver");
    // The spy is connected before the time-out is set, so the activation cannot slip past it.
    QSignalSpy activated(saver, &QZDeclarativeAScreenSaver::activated);
    saver->setTimeout(1);
    if (!activated.wait(wait))
        return nullptr;
    return saver;
}

void tst_QZDeclarativePopupPages::screenSaverCoversAfterInactivity()
{
    auto *saver = item<QZDeclarativeAScreenSaver>("saver");
    // The QML does not set popup on the screen saver; the type brings it along and starts hidden,
    // even though it is declared inside the stack.
    QVERIFY(saver->getPopup());
    QVERIFY(!saver->isVisible());
    QVERIFY(!saver->isTimerRunning());
    QVERIFY(activeSaver());
    QVERIFY(saver->isVisible());
    // The inactivity timer rests while the screen saver is up and runs again once it is taken
    // down, as checked below.
    QVERIFY(!saver->isTimerRunning());
    QCOMPARE(item<QZDeclarativePageStack>("stack")->currentPage(), saver);
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::black));

    // The waking key only takes the screen saver down.
    QSignalSpy deactivated(saver, &QZDeclarativeAScreenSaver::deactivated);
    QTest::keyClick(m_view->view(), Qt::Key_A);
    // keyClick() sends a press and a release. A count of 1, read without waiting, shows that the
    // press ends the screen saver at once and that the release does not end it a second time.
    QCOMPARE(deactivated.count(), 1);
    QVERIFY(!saver->isVisible());
    // keyTarget on the home page counts each key it receives, so 0 here means the waking key was
    // consumed and not passed down.
    QCOMPARE(rootInt("keys"), 0);
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::white));
    QVERIFY(saver->isTimerRunning());
    // The next key is the user's.
    QTest::keyClick(m_view->view(), Qt::Key_A);
    QCOMPARE(rootInt("keys"), 1);
}

void tst_QZDeclarativePopupPages::screenSaverEndsOnPress()
{
    // The pointer rests where it will press: moving it would wake the screen
    // saver by itself.
    QTest::mouseMove(m_view->view(), QPoint(100, 100));
    auto *saver = activeSaver();
    QVERIFY(saver);
    // Press and release are sent separately to show that the press alone hides the screen saver,
    // before the button is let go.
    QTest::mousePress(m_view->view(), Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!saver->isVisible());
    QTest::mouseRelease(m_view->view(), Qt::LeftButton, {}, QPoint(100, 100));
    // The MouseArea counts in onPressed. Neither the waking press nor its release reached it,
    // whereas the full click that follows raises the count to 1.
    QCOMPARE(rootInt("clicks"), 0);
    QTest::mouseClick(m_view->view(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(rootInt("clicks"), 1);
}

void tst_QZDeclarativePopupPages::screenSaverEndsOnLaterPush()
{
    auto *saver = activeSaver();
    QVERIFY(saver);
    QSignalSpy deactivated(saver, &QZDeclarativeAScreenSaver::deactivated);
    item<QZDeclarativePage>("other")->push();
    // Delivered on the next pass of the event loop; the stack refuses to pop
    // the covered screen saver, which hides anyway.
    QVERIFY(deactivated.wait(wait));
    QVERIFY(!saver->isVisible());
    // The other page is 50 by 50, so (100, 100) lies outside it and shows what is underneath:
    // white for home, black if the screen saver were still visible.
    QCOMPARE(m_view->pixel(100, 100), QColor(Qt::white));
}

void tst_QZDeclarativePopupPages::screenSaverTimeoutZero()
{
    auto *saver = item<QZDeclarativeAScreenSaver>("saver");
    QSignalSpy changed(saver, &QZDeclarativeAScreenSaver::timeoutChanged);
    saver->setTimeout(1800);
    QCOMPARE(changed.count(), 1);
    QVERIFY(saver->isTimerRunning());
    // While the screen saver is hidden a key passes through to the page, and the inactivity timer
    // keeps running.
    QTest::keyClick(m_view->view(), Qt::Key_B);
    QVERIFY(saver->isTimerRunning());
    QCOMPARE(rootInt("keys"), 1);
    saver->setTimeout(0);
    QVERIFY(!saver->isTimerRunning());
    // Input normally keeps the timer going; with a time-out of 0 it must not start it again.
    QTest::keyClick(m_view->view(), Qt::Key_B);
    QVERIFY(!saver->isTimerRunning());
}

void tst_QZDeclarativePopupPages::confirmYesAndNo()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    QVERIFY(page->getPopup());
    QCOMPARE(page->getTimeout(), 0);
    Receiver receiver;
    // confirm() links the receiver and shows the page; its result tells whether both happened. The
    // receiver is only referenced, and stays owned by the test.
    QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    QVERIFY(page->isVisible());
    QCOMPARE(m_view->pixel(50, 50), QColor(Qt::green));
    QCOMPARE(m_view->pixel(150, 150), QColor(Qt::white));
    // The key goes to the focused Item in the page, which calls respond(1); that delivers 1 to the
    // receiver and hides the page, all before keyClick() returns.
    QTest::keyClick(m_view->view(), Qt::Key_Y);
    QCOMPARE(receiver.answers, QList<int>{1});
    QVERIFY(!page->isVisible());
    // Once only.
    page->respond(5);
    QCOMPARE(receiver.answers, QList<int>{1});

    QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    QTest::keyClick(m_view->view(), Qt::Key_N);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(receiver.answers, (QList<int>{1, 2}));
    QVERIFY(!page->isVisible());
}

void tst_QZDeclarativePopupPages::confirmTimeout()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    page->setTimeout(1);
    // Setting a time-out on a hidden page does not start the timer; the confirm() below does.
    QVERIFY(!page->isTimerRunning());
    Receiver receiver;
    QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    QVERIFY(page->isTimerRunning());
    // Input on the page restarts the time; a key the page does not use.
    QTest::keyClick(m_view->view(), Qt::Key_Z);
    QVERIFY(page->isTimerRunning());
    // Runs the event loop until the list is exactly {0}, the answer that stands for the time-out.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.answers, QList<int>{0}, wait);
    QVERIFY(!page->isVisible());
    // Delivered once: the timer is stopped and later answers reach nobody.
    QVERIFY(!page->isTimerRunning());
    page->respond(1);
    QCOMPARE(receiver.answers, QList<int>{0});
    // A changed time-out while asking restarts the timer, or stops it at 0.
    QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    page->setTimeout(0);
    QVERIFY(!page->isTimerRunning());
    // A time-out of 0 removes only the clock. The question stays open, so this answer is still
    // delivered and the list becomes {0, 2}.
    page->respond(2);
    QCOMPARE(receiver.answers, (QList<int>{0, 2}));
}

void tst_QZDeclarativePopupPages::confirmRefusedWithoutMember()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    Receiver receiver;
    // QObject::connect() prints this warning when the slot does not exist. The expectation has to
    // be set before the call, and the test fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot")));
    QVERIFY(!page->confirm(&receiver, SLOT(noSuchSlot(int))));
    QVERIFY(!page->isVisible());
    QVERIFY(!page->confirm(nullptr, SLOT(onAnswer(int))));
    QVERIFY(!page->isVisible());
}

void tst_QZDeclarativePopupPages::confirmEscapeCancels()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    // Long enough that the page is closed by Escape and not by the time-out.
    page->setTimeout(30);
    Receiver receiver;
    QSignalSpy closed(page, &QZDeclarativePage::closed);
    QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    QTest::keyClick(m_view->view(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!page->isVisible());
    QVERIFY(!page->isTimerRunning());
    // Escape closes without an answer, unlike the time-out, which delivers 0.
    QVERIFY(receiver.answers.isEmpty());
}

void tst_QZDeclarativePopupPages::confirmReceiverGone()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    page->setTimeout(1);
    // Held on the heap so that it can be destroyed while the page is still asking.
    auto receiver = std::make_unique<Receiver>();
    QVERIFY(page->confirm(receiver.get(), SLOT(onAnswer(int))));
    receiver.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isVisible(), wait); // the time-out, to nobody
    QVERIFY(!page->isTimerRunning());

    // A script receiver that is gone gets nothing either.
    QVariant ok;
    // A QML function hands its result back as a QVariant, so the return argument must be of that
    // type and is converted afterwards.
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "askTransient", Q_RETURN_ARG(QVariant, ok)));
    QVERIFY(ok.toBool());
    // destroy() in the script only schedules the deletion. This carries it out now, so the
    // receiver is really gone before the key is answered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(m_view->view(), Qt::Key_Y);
    QVERIFY(!page->isVisible());
    QCOMPARE(rootInt("calls"), 0);
}

void tst_QZDeclarativePopupPages::confirmFromQml()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    QVariant ok;
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "ask", Q_RETURN_ARG(QVariant, ok)));
    QVERIFY(ok.toBool());
    QVERIFY(page->isVisible());
    QTest::keyClick(m_view->view(), Qt::Key_N);
    // The callback runs with the receiver as its this object, so the answer lands in holder,
    // replacing the initial -1.
    QCOMPARE(item<QObject>("holder")->property("answer").toInt(), 2);
    QCOMPARE(rootInt("calls"), 1);
    // Time-out from QML: 0, once.
    page->setTimeout(1);
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "ask", Q_RETURN_ARG(QVariant, ok)));
    // The count goes from 1, left by the first question, to 2, so this waits for the second answer
    // only.
    QTRY_COMPARE_WITH_TIMEOUT(rootInt("calls"), 2, wait);
    QCOMPARE(item<QObject>("holder")->property("answer").toInt(), 0);
    QVERIFY(!page->isTimerRunning());
    QCOMPARE(m_view->rootObject()->property("answers").toList(), (QVariantList{2, 0}));
}

void tst_QZDeclarativePopupPages::confirmReplacesReceiver()
{
    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    Receiver first;
    Receiver second;
    QVERIFY(page->confirm(&first, SLOT(onAnswer(int))));
    QVERIFY(page->confirm(&second, SLOT(onAnswer(int))));
    // Home and the confirmation make 2; asking again while the page is shown replaces the receiver
    // without stacking the page a second time.
    QCOMPARE(item<QZDeclarativePageStack>("stack")->depth(), 2);
    page->respond(3);
    QVERIFY(!page->isVisible());
    QVERIFY(first.answers.isEmpty());
    QCOMPARE(second.answers, QList<int>{3});
    // Shown by a plain push: no receiver, no time-out.
    page->setTimeout(1);
    page->push();
    QVERIFY(page->isVisible());
    // The time-out is set to 1, yet the timer rests: only a question asked through confirm()
    // starts it.
    QVERIFY(!page->isTimerRunning());
    page->pop();
    QVERIFY(!page->isVisible());
    QCOMPARE(second.answers, QList<int>{3});
}

// Handlers the QML declares on the answer signal (on the page, in a
// Connections, connected from script) go with the first confirm(), push(),
// pop() or answer, as every other receiver does: answers reach QML through
// confirm(receiver, slot) only.
void tst_QZDeclarativePopupPages::confirmDropsQmlHandlers_data()
{
    QTest::addColumn<QString>("action");
    // How often each of the three QML handlers must have run by the end of the test, after the
    // action and two further answers.
    QTest::addColumn<int>("reached");

    // No branch matches the empty action, so respond(1) is the first call on the page. It reaches
    // the handlers once and removes them, and respond(2) finds none.
    QTest::newRow("an answer first reaches them, then they are gone") << "" << 1;
    QTest::newRow("confirm") << "confirm" << 0;
    QTest::newRow("push") << "push" << 0;
    QTest::newRow("pop") << "pop" << 0;
    QTest::newRow("time-out") << "timeout" << 0;
    QTest::newRow("escape") << "escape" << 0;
}

void tst_QZDeclarativePopupPages::confirmDropsQmlHandlers()
{
    QFETCH(QString, action);
    QFETCH(int, reached);

    auto *page = item<QZDeclarativeAConfirmPage>("confirm");
    Receiver receiver;
    if (action == QLatin1String("confirm")) {
        QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
    } else if (action == QLatin1String("push")) {
        page->push();
        QVERIFY(page->isVisible());
    } else if (action == QLatin1String("pop")) {
        // The page was never shown, yet the pop still removes the handlers.
        page->pop();
    } else if (action == QLatin1String("timeout")) {
        page->setTimeout(1);
        QVERIFY(page->confirm(&receiver, SLOT(onAnswer(int))));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers, QList<int>{0}, wait);
    } else if (action == QLatin1String("escape")) {
        page->push();
        QTest::keyClick(m_view->view(), Qt::Key_Escape);
        QVERIFY(!page->isVisible());
    }
    // Two answers in a row, so that a handler which outlived the first would show up as a count of
    // 2.
    page->respond(1);
    page->respond(2);
    QCOMPARE(rootInt("handled"), reached);
    QCOMPARE(rootInt("connectionsHandled"), reached);
    QCOMPARE(rootInt("scriptHandled"), reached);
    // Only this row still has a receiver waiting here: it takes the 1 and is released before the
    // 2. In the time-out row the receiver already had its 0.
    if (action == QLatin1String("confirm"))
        QCOMPARE(receiver.answers, QList<int>{1});
}

// The generated moc source is included below because Receiver and the test class are declared in a
// .cpp and both carry Q_OBJECT.
QTEST_MAIN(tst_QZDeclarativePopupPages)
#include "tst_qzdeclarativepopuppages.moc"
