// The push button base: Return/Enter and the left or middle mouse button
// through real events on a headless window; read-only and disabled states;
// every way a press ends; click confirmation that cannot be faked.

#include "controlstestsupport.h"
#include "qmltestview.h"
#include "qzdeclarativeabutton.h"
#include "qzdeclarativeaconfirmpage.h"
#include "signalrecorder.h"

#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>

namespace {

// The three items do not overlap. With its default size of 60 by 40 the button covers x 10 to 70
// and y 10 to 50, so a click on its centre hits (40, 30), clear of the page in the corner and of
// the item at x 100 that serves as another place for the focus.
const QByteArray ButtonQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Item {
    width: 200; height: 120
    AButton { objectName: "button"; x: 10; y: 10 }
    Item { objectName: "other"; x: 100; y: 10; width: 60; height: 40 }
    AConfirmationPage { objectName: "confirm"; width: 10; height: 10 }
}
)";

} // namespace

// Each test starts from a fresh view with a writable, enabled button that has no confirmation
// page. The recorder turns what the button does into a list of signal names, so most checks
// compare the exact order of signals and not just the final state.
class tst_QZDeclarativeAButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defaults();
    void keys_data();
    void keys();
    void mouse_data();
    void mouse();
    void autoRepeat();
    void pressEnds_data();
    void pressEnds();
    void readOnlySignals();
    void blockedTakesFocus();
    void confirmationCannotBeFaked();
    void confirmation_data();
    void confirmation();
    void confirmationPageGone();
    void confirmationReceiverGone();

private:
    std::unique_ptr<QmlTestView> m_view;
    QZDeclarativeAButton *m_button = nullptr;
    std::unique_ptr<SignalRecorder> m_signals;
};

void tst_QZDeclarativeAButton::init()
{
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(ButtonQml), qPrintable(m_view->errors()));
    QVERIFY(ControlsTest::activate(*m_view));
    m_button = m_view->find<QZDeclarativeAButton>(QStringLiteral("button"));
    QVERIFY(m_button);
    // Stopping at QQuickItem leaves out signals such as those for focus, visibility and size,
    // which would otherwise mix into the expected lists. The recorder is made last, so nothing
    // from loading is in it.
    m_signals = std::make_unique<SignalRecorder>(m_button, &QQuickItem::staticMetaObject);
}

void tst_QZDeclarativeAButton::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    // The recorder goes before the view, so that it is disconnected by the time the button is
    // destroyed.
    m_signals.reset();
    m_view.reset();
}

void tst_QZDeclarativeAButton::defaults()
{
    QCOMPARE(m_button->width(), 60.0);
    QCOMPARE(m_button->height(), 40.0);
    QCOMPARE(m_button->getPress(), false);
    QCOMPARE(m_button->getReadOnly(), false);
    QCOMPARE(m_button->getClickConfirm(), nullptr);
    QCOMPARE(m_button->acceptedMouseButtons(), Qt::LeftButton | Qt::MiddleButton);
}

void tst_QZDeclarativeAButton::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("expected");

    // The press state changes before the signal that reports it: it is already true when pressed
    // comes and already false when released comes. A click is reported last.
    const QStringList click = {"pressChanged", "pressed", "pressChanged", "released", "clicked"};
    QTest::newRow("Return clicks") << int(Qt::Key_Return) << false << true << click;
    QTest::newRow("Enter clicks") << int(Qt::Key_Enter) << false << true << click;
    QTest::newRow("Space is not a button key") << int(Qt::Key_Space) << false << true << QStringList();
    QTest::newRow("read-only refuses Return") << int(Qt::Key_Return) << true << true << QStringList();
    QTest::newRow("disabled refuses Return") << int(Qt::Key_Return) << false << false << QStringList();
}

void tst_QZDeclarativeAButton::keys()
{
    QFETCH(int, key);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(QStringList, expected);

    // The focus is taken while the button is still enabled, because a disabled item cannot get the
    // active focus. The read-only and enabled states are set afterwards.
    m_button->forceActiveFocus();
    QVERIFY(m_button->hasActiveFocus());
    m_button->setReadOnly(readOnly);
    m_button->setEnabled(enabled);
    // Changing the states above can itself emit readOnlyChanged, which is not part of what the key
    // does.
    m_signals->clear();
    QTest::keyClick(m_view->view(), Qt::Key(key));
    QCOMPARE(m_signals->names, expected);
    QCOMPARE(m_button->getPress(), false);
}

void tst_QZDeclarativeAButton::mouse_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("takesFocus");

    const QStringList click = {"pressChanged", "pressed", "pressChanged", "released", "clicked"};
    QTest::newRow("left clicks and takes focus") << int(Qt::LeftButton) << false << click << true;
    // The middle button gives the same signals as the left one but leaves the focus where it was.
    QTest::newRow("middle clicks without focus") << int(Qt::MiddleButton) << false << click << false;
    QTest::newRow("right is not accepted") << int(Qt::RightButton) << false << QStringList() << false;
    QTest::newRow("read-only: focus but no click") << int(Qt::LeftButton) << true << QStringList() << true;
}

void tst_QZDeclarativeAButton::mouse()
{
    QFETCH(int, button);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    QFETCH(bool, takesFocus);

    // The test does not give the button the focus itself, so the focus checked at the end can be
    // put down to the click.
    m_button->setReadOnly(readOnly);
    m_signals->clear();
    ControlsTest::click(*m_view, m_button, Qt::MouseButton(button));
    QCOMPARE(m_signals->names, expected);
    QCOMPARE(m_button->hasActiveFocus(), takesFocus);
    QCOMPARE(m_button->getPress(), false);
}

// An auto-repeated release and press count as a click and a new press, while the press state stays
// true throughout. The two repeated pairs add two clicks to the one from the real release, three
// in all, yet pressChanged appears only at the real press and the real release.
void tst_QZDeclarativeAButton::autoRepeat()
{
    m_button->forceActiveFocus();
    QTest::keyPress(m_view->view(), Qt::Key_Return);
    ControlsTest::autoRepeatKey(*m_view, false, Qt::Key_Return);
    ControlsTest::autoRepeatKey(*m_view, true, Qt::Key_Return);
    ControlsTest::autoRepeatKey(*m_view, false, Qt::Key_Return);
    ControlsTest::autoRepeatKey(*m_view, true, Qt::Key_Return);
    QCOMPARE(m_button->getPress(), true);
    QTest::keyRelease(m_view->view(), Qt::Key_Return);
    const QStringList expected = {"pressChanged", "pressed", "released", "clicked", "pressed", "released", "clicked",
                                  "pressed", "pressChanged", "released", "clicked"};
    QCOMPARE(m_signals->names, expected);
    QCOMPARE(m_button->getPress(), false);
}

// A press that ends without a normal release gives no clicked signal in these rows. They differ in
// released: hiding the button or cancelling the mouse grab sends it, losing the focus does not.
void tst_QZDeclarativeAButton::pressEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("hidden while held by key")
        << "hide" << QStringList{"pressChanged", "pressed", "pressChanged", "released"};
    QTest::newRow("window loses focus while held by key")
        << "window" << QStringList{"pressChanged", "pressed", "pressChanged"};
    QTest::newRow("focus moves to another item")
        << "focus" << QStringList{"pressChanged", "pressed", "pressChanged"};
    // The last entry comes from the way the grab is cancelled: disabling the button also makes it
    // read-only, and that is reported after the press has ended.
    QTest::newRow("mouse grab cancelled")
        << "ungrab" << QStringList{"pressChanged", "pressed", "pressChanged", "released", "readOnlyChanged"};
}

void tst_QZDeclarativeAButton::pressEnds()
{
    QFETCH(QString, how);
    QFETCH(QStringList, expected);

    // The window is created for all rows but shown in just one. It lives to the end of the test,
    // so the view cannot become active again because it closed.
    ControlsTest::OtherWindow other;
    auto *otherItem = m_view->find<QQuickItem>(QStringLiteral("other"));
    QVERIFY(otherItem);
    if (how == QLatin1String("ungrab")) {
        ControlsTest::press(*m_view, m_button);
        QCOMPARE(m_button->getPress(), true);
        // Disabling the held button cancels the mouse grab.
        m_button->setEnabled(false);
    } else {
        m_button->forceActiveFocus();
        QTest::keyPress(m_view->view(), Qt::Key_Return);
        QCOMPARE(m_button->getPress(), true);
        if (how == QLatin1String("hide"))
            m_button->setVisible(false);
        else if (how == QLatin1String("window"))
            QVERIFY(other.activate());
        else
            otherItem->forceActiveFocus();
    }
    // The loss of the window's focus arrives through the event loop, so the end of the press is
    // waited for.
    QTRY_COMPARE(m_button->getPress(), false);
    QCOMPARE(m_signals->names, expected);
    // Nothing that follows counts as a click.
    QTest::keyRelease(m_view->view(), Qt::Key_Return);
    // The release is placed on the button itself, where it would complete a click if the press
    // were still counted.
    ControlsTest::release(*m_view, ControlsTest::centreOf(m_button));
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 0);
}

// getReadOnly() is true when the property is set or the button is disabled, and the signal follows
// this combined value. Disabling a button that is already read-only changes nothing. Clearing the
// property while it is disabled changes nothing either. Enabling it again gives the second signal.
void tst_QZDeclarativeAButton::readOnlySignals()
{
    m_button->setReadOnly(true);
    QCOMPARE(m_signals->names, QStringList{"readOnlyChanged"});
    m_button->setEnabled(false);
    QCOMPARE(m_signals->names, QStringList{"readOnlyChanged"});
    m_button->setReadOnly(false);
    QCOMPARE(m_button->getReadOnly(), true);
    m_button->setEnabled(true);
    QCOMPARE(m_button->getReadOnly(), false);
    QCOMPARE(m_signals->names, (QStringList{"readOnlyChanged", "readOnlyChanged"}));
}

// Refusing a press does not mean ignoring it: the read-only button still takes the focus, though
// its press state stays false.
void tst_QZDeclarativeAButton::blockedTakesFocus()
{
    m_button->setReadOnly(true);
    ControlsTest::press(*m_view, m_button);
    QVERIFY(m_button->hasActiveFocus());
    QCOMPARE(m_button->getPress(), false);
    ControlsTest::release(*m_view, ControlsTest::centreOf(m_button));
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 0);
}

// The answer slot is public for the confirmation page; called by QML
// without a question asked it must not click.
void tst_QZDeclarativeAButton::confirmationCannotBeFaked()
{
    // The expression runs with the button as its scope object, so the bare function name resolves
    // to the button's own slot, as it would in a handler written on the button.
    QQmlExpression call(m_view->engine()->contextForObject(m_button), m_button,
                        QStringLiteral("clickConfirmResponded(1)"));
    call.evaluate();
    // Without this check a misspelt or missing function would also give no click, and the test
    // would pass for the wrong reason.
    QVERIFY(!call.hasError());
    m_button->clickConfirmResponded(5);
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 0);
}

void tst_QZDeclarativeAButton::confirmation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("readOnlyMeanwhile");
    QTest::addColumn<int>("clicks");

    QTest::newRow("confirmed") << 1 << false << 1;
    QTest::newRow("any non-zero answer confirms") << -3 << false << 1;
    QTest::newRow("cancelled") << 0 << false << 0;
    // The read-only state is looked at again when the answer comes, so a yes does not override a
    // lock set in the meantime.
    QTest::newRow("button became read-only while asking") << 1 << true << 0;
}

void tst_QZDeclarativeAButton::confirmation()
{
    QFETCH(int, answer);
    QFETCH(bool, readOnlyMeanwhile);
    QFETCH(int, clicks);

    auto *page = m_view->find<QZDeclarativeAConfirmPage>(QStringLiteral("confirm"));
    QVERIFY(page);
    m_button->setClickConfirm(page);
    ControlsTest::click(*m_view, m_button);
    QCOMPARE(m_signals->count(QStringLiteral("released")), 1);
    // With a page set, the mouse release ends the press as usual but the click is held back until
    // respond() is called.
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 0);
    m_button->setReadOnly(readOnlyMeanwhile);
    page->respond(answer);
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), clicks);
    // One answer per question: a repeated answer does nothing.
    page->respond(1);
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), clicks);
}

// A click that must be confirmed by a page that no longer exists is refused.
void tst_QZDeclarativeAButton::confirmationPageGone()
{
    auto *page = m_view->find<QZDeclarativeAConfirmPage>(QStringLiteral("confirm"));
    m_button->setClickConfirm(page);
    QCOMPARE(m_button->getClickConfirm(), page);
    delete page;
    // getClickConfirm() reads null both for a deleted page and for no page at all, yet the button
    // behaves differently: after a deletion it refuses clicks, and after an explicit null it
    // clicks directly.
    QCOMPARE(m_button->getClickConfirm(), nullptr);
    m_signals->clear();
    ControlsTest::click(*m_view, m_button);
    QCOMPARE(m_signals->count(QStringLiteral("released")), 1);
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 0);
    // Unsetting the page on purpose makes clicks direct again.
    m_button->setClickConfirm(nullptr);
    ControlsTest::click(*m_view, m_button);
    QCOMPARE(m_signals->count(QStringLiteral("clicked")), 1);
}

// The page answers after the asking button is gone: nothing is called.
void tst_QZDeclarativeAButton::confirmationReceiverGone()
{
    auto *page = m_view->find<QZDeclarativeAConfirmPage>(QStringLiteral("confirm"));
    m_button->setClickConfirm(page);
    ControlsTest::click(*m_view, m_button);
    // The recorder is dropped while its target still exists. The question asked by the click above
    // is still open when the button is deleted.
    m_signals.reset();
    delete m_button;
    m_button = nullptr;
    page->respond(1);
    QVERIFY(page);
}

QTEST_MAIN(tst_QZDeclarativeAButton)
#include "tst_qzdeclarativeabutton.moc"
