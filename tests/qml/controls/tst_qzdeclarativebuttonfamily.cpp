// The buttons that write control variables or act on the panel: momentary,
// toggle, adjust and state-change buttons, driven by real key and mouse
// events; what reaches the connection, what is refused and why.

#include "controlfixture.h"
#include "controlstestsupport.h"
#include "qmltestview.h"
#include "qzdeclarativeaadjustbutton.h"
#include "qzdeclarativeamomentarybutton.h"
#include "qzdeclarativeastatechangebutton.h"
#include "qzdeclarativeatogglebutton.h"
#include "signalrecorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>

using Writes = QList<QPair<QString, QVariant>>;
// Needed to use the type as a test data column. The alias also matters: written out, the comma
// inside the template arguments would split the macro's argument in two.
Q_DECLARE_METATYPE(Writes)

namespace {

// Builds the expected write log for one variable, in order. For example, runWrites("Panel.Up",
// {true, false}) gives the pairs ("Panel.Up", true) and ("Panel.Up", false).
Writes runWrites(const QString &name, QList<bool> values)
{
    Writes writes;
    for (bool value : values)
        writes.append({name, value});
    return writes;
}

} // namespace

// There is no init(), because the tests need different QML: each calls load() first, then binds
// variables taken from the fixture to the buttons. The fixture logs the writes that get through,
// and holdWrites with finishWrites() lets a test keep a write open and decide its outcome.
// Comparing the whole log catches extra and misordered writes as well as missing ones.
class tst_QZDeclarativeButtonFamily : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void momentary_data();
    void momentary();
    void momentaryPressEnds_data();
    void momentaryPressEnds();
    void momentaryWriteInProgress();
    void momentaryWriteFails();
    void momentaryRebindWhileHeld();
    void momentaryHiddenWhileWriting();
    void momentaryRefusesQmlCalls();
    void toggle_data();
    void toggle();
    void toggleWhileWriting();
    void toggleRefusesQmlCalls();
    void adjustKeys();
    void adjustOneVariable();
    void adjustRefusesQmlCalls();
    void adjustFocusLoss();
    void stateChange();
    void writeErrorsClearedOnFocusLoss();

private:
    bool load(const QByteArray &qml, const QVariantMap &variables);
    template<typename T>
    T *item(const char *name) { return m_view->find<T>(QString::fromLatin1(name)); }

    std::unique_ptr<ControlFixture> m_control;
    std::unique_ptr<QmlTestView> m_view;
};

// Builds a fresh fixture and view, then loads the fragment as children of a 300 by 200 item, so a
// test can pass several sibling items at once. Returns true only when the text loads and the
// window becomes active, which the key tests depend on.
bool tst_QZDeclarativeButtonFamily::load(const QByteArray &qml, const QVariantMap &variables)
{
    m_control = std::make_unique<ControlFixture>();
    m_view = std::make_unique<QmlTestView>();
    // Context properties are set before loading, so that bindings can already find them when they
    // are first evaluated.
    for (auto it = variables.begin(); it != variables.end(); ++it)
        m_view->engine()->rootContext()->setContextProperty(it.key(), it.value());
    const QByteArray text = "import QtQuick 2.0\nimport Zarvel 1.0\nItem {\n width: 300; height: 200\n" + qml + "\n}\n";
    if (!m_view->loadText(text)) {
        // The caller's QVERIFY shows just that load() gave false, so the QML errors are printed
        // here.
        qWarning("%s", qPrintable(m_view->errors()));
        return false;
    }
    return ControlsTest::activate(*m_view);
}

void tst_QZDeclarativeButtonFamily::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    // The buttons in the view refer to variables obtained from the fixture, so the view is
    // destroyed first.
    m_view.reset();
    m_control.reset();
}

// --- momentary -------------------------------------------------------------------

void tst_QZDeclarativeButtonFamily::momentary_data()
{
    // The last column is the read-only state the button should report, not a setting. The setup
    // column does the setting.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("Return holds then releases") << "Panel.Run" << "" << "key" << true << false;
    QTest::newRow("mouse holds then releases") << "Panel.Run" << "" << "mouse" << true << false;
    QTest::newRow("refused: read-only access") << "Panel.Status" << "" << "key" << false << true;
    QTest::newRow("refused: hidden-read access") << "Panel.Hidden" << "" << "mouse" << false << true;
    QTest::newRow("refused: write-locked") << "Panel.Guarded" << "" << "key" << false << true;
    QTest::newRow("refused: unknown name") << "Panel.Nope" << "" << "key" << false << true;
    QTest::newRow("refused: readOnly set") << "Panel.Run" << "readOnly" << "key" << false << true;
    QTest::newRow("refused: disabled") << "Panel.Run" << "disabled" << "key" << false << true;
    // Without a variable the button is in error but not read-only, so here the press itself is
    // accepted and merely has nothing to write.
    QTest::newRow("refused: no variable") << "" << "" << "mouse" << false << false;
}

void tst_QZDeclarativeButtonFamily::momentary()
{
    QFETCH(QString, variable);
    QFETCH(QString, setup);
    QFETCH(QString, input);
    QFETCH(bool, writes);
    QFETCH(bool, readOnly);

    QVariantMap variables;
    QZSidBool *bound = nullptr;
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }", variables));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QVERIFY(button);
    if (!variable.isEmpty()) {
        bound = m_control->boolean(variable);
        button->setSidVariable(bound);
        // Binding a variable to a visible button activates it, provided the variable is valid. The
        // unknown name covers the other side: it stays inactive.
        QCOMPARE(bound->getActive(), bound->getValid());
    }
    // Both states are set after the variable, so the check below sees the combined result: the
    // property, the enabled state and the variable's own access can each make the button
    // read-only.
    button->setReadOnly(setup == QLatin1String("readOnly"));
    button->setEnabled(setup != QLatin1String("disabled"));
    QCOMPARE(button->getReadOnly(), readOnly);
    // A missing variable and an invalid one both count as an error. A valid variable that may not
    // be written does not: there the button is read-only without being in error.
    QCOMPARE(button->getError(), !bound || !bound->getValid());

    button->forceActiveFocus();
    if (input == QLatin1String("key")) {
        QTest::keyPress(m_view->view(), Qt::Key_Return);
        // This is checked between press and release, since the value has to be true for as long as
        // the button is held and not just at some moment.
        if (writes)
            QCOMPARE(bound->getValue(), true);
        QTest::keyRelease(m_view->view(), Qt::Key_Return);
    } else {
        ControlsTest::press(*m_view, button);
        if (writes)
            QCOMPARE(bound->getValue(), true);
        ControlsTest::release(*m_view, ControlsTest::centreOf(button));
    }
    QCOMPARE(m_control->writes, writes ? runWrites(variable, {true, false}) : Writes());
    // The connection is counted separately from the write log: a refused press must not reach it
    // at all, and an accepted one reaches it once for true and once for false.
    QCOMPARE(m_control->connection.callCount(TestConnection::CallType::ValueChanged), writes ? 2 : 0);
}

void tst_QZDeclarativeButtonFamily::momentaryPressEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("window loses focus") << "window";
    QTest::newRow("focus moves away") << "focus";
    QTest::newRow("hidden") << "hide";
    QTest::newRow("disabled while held by the mouse") << "disable";
    QTest::newRow("window loses focus while held by the mouse") << "mouse-window";
}

// However a press ends, a true that the button wrote is taken back.
void tst_QZDeclarativeButtonFamily::momentaryPressEnds()
{
    QFETCH(QString, how);
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }\n"
                 "Item { objectName: \"other\"; x: 100; y: 100; width: 10; height: 10 }",
                 {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    // Declared outside the branch that uses it, so the other window stays open while the end of
    // the press is checked.
    ControlsTest::OtherWindow other;
    // These two rows hold the button with the mouse, the others with Return, so that both ways of
    // holding are taken back.
    if (how == QLatin1String("disable") || how == QLatin1String("mouse-window")) {
        ControlsTest::press(*m_view, button);
    } else {
        button->forceActiveFocus();
        QTest::keyPress(m_view->view(), Qt::Key_Return);
    }
    QCOMPARE(run->getValue(), true);
    if (how == QLatin1String("window") || how == QLatin1String("mouse-window"))
        QVERIFY(other.activate());
    else if (how == QLatin1String("focus"))
        item<QQuickItem>("other")->forceActiveFocus();
    else if (how == QLatin1String("hide"))
        button->setVisible(false);
    else if (how == QLatin1String("disable"))
        button->setEnabled(false);
    // Losing the window's focus is reported through the event loop, while the other ways take
    // effect during the call. Polling covers both.
    QTRY_COMPARE(button->getPress(), false);
    QCOMPARE(run->getValue(), false);
    // The log must hold a single false: ending a press in an unusual way may not write it twice.
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, false}));
}

void tst_QZDeclarativeButtonFamily::momentaryWriteInProgress()
{
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    // From here on a write stays in progress until finishWrites(), as with a slow control.
    m_control->holdWrites = true;
    // Stopping at the push button base leaves the press and click signals out and keeps those the
    // derived classes add.
    SignalRecorder recorder(button, &QZDeclarativeAButton::staticMetaObject);
    ControlsTest::click(*m_view, button);
    // The release came while true was being written: nothing more yet.
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true}));
    QVERIFY(button->getWriteInProgress());
    m_control->finishWrites();
    // The write ended: the button sends its current state, false.
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, false}));
    // A lower bound, because the false sent after the first write can change the state again.
    QVERIFY(recorder.count(QStringLiteral("writeInProgressChanged")) >= 2);
}

// A refused write rolls the variable back; the held button sends its state again.
void tst_QZDeclarativeButtonFamily::momentaryWriteFails()
{
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    m_control->holdWrites = true;
    button->forceActiveFocus();
    QTest::keyPress(m_view->view(), Qt::Key_Return);
    // The refusal comes while Return is still down, so the button's state is true and the
    // variable's is back at false. The button closes the gap by writing true a second time, which
    // gives the log {true, true}.
    m_control->finishWrites(false);
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, true}));
    m_control->finishWrites(true);
    // The repeated write has succeeded by now, so the release can write its false without waiting
    // for anything.
    QTest::keyRelease(m_view->view(), Qt::Key_Return);
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, true, false}));
}

// Replacing the variable while the button is held ends the old function.
void tst_QZDeclarativeButtonFamily::momentaryRebindWhileHeld()
{
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    button->forceActiveFocus();
    QTest::keyPress(m_view->view(), Qt::Key_Return);
    // The old variable gets its false during this call, before the key is released. The new one
    // gets no true, although the key is still down: a hold does not carry over to another
    // variable.
    button->setSidVariable(m_control->boolean(QStringLiteral("Panel.Up")));
    QCOMPARE(run->getValue(), false);
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, false}));
    // The new variable already reads false: the release has nothing to send.
    QTest::keyRelease(m_view->view(), Qt::Key_Return);
    QCOMPARE(m_control->writes.size(), 2);
}

void tst_QZDeclarativeButtonFamily::momentaryHiddenWhileWriting()
{
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    m_control->holdWrites = true;
    button->forceActiveFocus();
    QTest::keyPress(m_view->view(), Qt::Key_Return);
    // The true must still be under way here, or the test would show the ordinary case of hiding a
    // button after its write has ended.
    QVERIFY(run->getWriteInProgress());
    button->setVisible(false);
    // Hiding writes false even while a write is under way.
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, false}));
    // Hiding also deactivates the variable. This is where it differs from a normal release, which
    // waits for the running write to end before it sends false.
    QCOMPARE(run->getActive(), false);
}

// --- toggle ------------------------------------------------------------------------

void tst_QZDeclarativeButtonFamily::toggle_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("input");
    QTest::addColumn<Writes>("expected");

    QTest::newRow("Return toggles") << "Panel.Run" << "key" << runWrites("Panel.Run", {true});
    QTest::newRow("click toggles") << "Panel.Run" << "mouse" << runWrites("Panel.Run", {true});
    // The second click writes the opposite of what the first one left behind. That works here
    // because writes are not held and the first has already ended.
    QTest::newRow("two clicks toggle back") << "Panel.Run" << "mouse2" << runWrites("Panel.Run", {true, false});
    QTest::newRow("refused: read-only access") << "Panel.Status" << "mouse" << Writes();
    QTest::newRow("refused: write-locked") << "Panel.Guarded" << "key" << Writes();
    // The word in the input column selects a setup here: the variable itself may be written, and
    // the property on the button is what blocks it.
    QTest::newRow("refused: readOnly set") << "Panel.Run" << "readOnly" << Writes();
}

void tst_QZDeclarativeButtonFamily::toggle()
{
    QFETCH(QString, variable);
    QFETCH(QString, input);
    QFETCH(Writes, expected);

    QVERIFY(load("AToggleButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAToggleButton>("button");
    button->setSidVariable(m_control->boolean(variable));
    button->forceActiveFocus();
    if (input == QLatin1String("key")) {
        QTest::keyClick(m_view->view(), Qt::Key_Return);
    } else if (input == QLatin1String("readOnly")) {
        // Set after the variable is bound, then tried with the mouse and with Enter, since both
        // lead to a toggle when the button is writable.
        button->setReadOnly(true);
        ControlsTest::click(*m_view, button);
        QTest::keyClick(m_view->view(), Qt::Key_Enter);
    } else {
        ControlsTest::click(*m_view, button);
        if (input == QLatin1String("mouse2"))
            ControlsTest::click(*m_view, button);
    }
    QCOMPARE(m_control->writes, expected);
}

// A toggle drops clicks that come during a write instead of saving them for later. Of the first
// two clicks only one writes, giving {true}; finishing that write adds nothing. The third click
// then toggles from the new value and gives {true, false}. A momentary button, in contrast,
// catches up by itself once its write ends.
void tst_QZDeclarativeButtonFamily::toggleWhileWriting()
{
    QVERIFY(load("AToggleButton { objectName: \"button\"; x: 10; y: 10 }", {}));
    auto *button = item<QZDeclarativeAToggleButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    m_control->holdWrites = true;
    ControlsTest::click(*m_view, button);
    ControlsTest::click(*m_view, button);
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true}));
    m_control->finishWrites();
    ControlsTest::click(*m_view, button);
    QCOMPARE(m_control->writes, runWrites(QStringLiteral("Panel.Run"), {true, false}));
}

// The functions QML can call do not write past a read-only state either.
void tst_QZDeclarativeButtonFamily::toggleRefusesQmlCalls()
{
    QVERIFY(load("AToggleButton { objectName: \"button\"; x: 10; y: 10; readOnly: true }", {}));
    auto *button = item<QZDeclarativeAToggleButton>("button");
    button->setSidVariable(m_control->boolean(QStringLiteral("Panel.Run")));
    // Both functions are called in one expression, with the button as scope object. The first
    // imitates an answer from a confirmation page, the second goes directly for the write.
    QQmlExpression call(m_view->engine()->contextForObject(button), button,
                        QStringLiteral("clickConfirmResponded(1); activateSidVariables()"));
    call.evaluate();
    // An error would stop the expression early and leave the log empty too, so it has to be ruled
    // out before the log means anything.
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    QCOMPARE(m_control->writes, Writes());
}

// Hidden and read-only, the momentary button's slot called from QML writes
// nothing; a press it never made has nothing to take back.
void tst_QZDeclarativeButtonFamily::momentaryRefusesQmlCalls()
{
    QVERIFY(load("AMomentaryButton { objectName: \"button\"; x: 10; y: 10; readOnly: true }", {}));
    auto *button = item<QZDeclarativeAMomentaryButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    // Hiding takes back a true written by a press, as momentaryPressEnds() shows. Without a press
    // there must be no false either, since that could overwrite a true set by someone else.
    button->setVisible(false);
    QQmlExpression call(m_view->engine()->contextForObject(button), button,
                        QStringLiteral("activateSidVariables(); clickConfirmResponded(1)"));
    call.evaluate();
    QVERIFY2(!call.hasError(), qPrintable(call.error().toString()));
    QCOMPARE(m_control->writes, Writes());
}

// --- adjust --------------------------------------------------------------------------

void tst_QZDeclarativeButtonFamily::adjustKeys()
{
    QVERIFY(load("AAdjustButton { objectName: \"adjust\"; x: 10; y: 10; width: 60; height: 40 }", {}));
    auto *adjust = item<QZDeclarativeAAdjustButton>("adjust");
    adjust->setSidUpVariable(m_control->boolean(QStringLiteral("Panel.Up")));
    adjust->setSidDownVariable(m_control->boolean(QStringLiteral("Panel.Down")));
    // An adjust button needs both variables: adjustOneVariable() shows the error that remains with
    // one of them.
    QCOMPARE(adjust->getError(), false);
    adjust->forceActiveFocus();
    SignalRecorder recorder(adjust, &QQuickItem::staticMetaObject);
    QTest::keyPress(m_view->view(), Qt::Key_PageUp);
    QTest::keyPress(m_view->view(), Qt::Key_PageDown);
    QCOMPARE(m_control->writes, (Writes{{"Panel.Up", true}, {"Panel.Up", false}, {"Panel.Down", true}}));
    // Page Up is no longer held: releasing it changes nothing.
    QTest::keyRelease(m_view->view(), Qt::Key_PageUp);
    QCOMPARE(m_control->writes.size(), 3);
    QTest::keyRelease(m_view->view(), Qt::Key_PageDown);
    // The second release belongs to the key that is still in effect, so it writes the closing
    // false, as the fourth entry in the log.
    QCOMPARE(m_control->writes.last(), (QPair<QString, QVariant>("Panel.Down", false)));
    QCOMPARE(recorder.count(QStringLiteral("upPressed")), 1);
    QCOMPARE(recorder.count(QStringLiteral("downPressed")), 1);
    // The up press was ended by the other key and not by its own release, so upReleased is not
    // sent for it, not even when Page Up is let go later.
    QCOMPARE(recorder.count(QStringLiteral("upReleased")), 0);
    QCOMPARE(recorder.count(QStringLiteral("downReleased")), 1);
}

void tst_QZDeclarativeButtonFamily::adjustOneVariable()
{
    QVERIFY(load("AAdjustButton { objectName: \"adjust\"; x: 10; y: 10; width: 60; height: 40 }", {}));
    auto *adjust = item<QZDeclarativeAAdjustButton>("adjust");
    adjust->setSidUpVariable(m_control->boolean(QStringLiteral("Panel.Up")));
    QCOMPARE(adjust->getError(), true);
    // The variable that is set has no error of its own, so there is no text to report. The error
    // state comes from the missing second variable.
    QCOMPARE(adjust->getErrorMessage(), QString());
    adjust->forceActiveFocus();
    QTest::keyClick(m_view->view(), Qt::Key_PageUp);
    QCOMPARE(m_control->writes, Writes());
    // Called as a function the up direction still writes, although the key just now did not: the
    // missing down variable blocks the key but not this call.
    QQmlExpression call(m_view->engine()->contextForObject(adjust), adjust, QStringLiteral("setUpPress(true)"));
    call.evaluate();
    QCOMPARE(m_control->writes, (Writes{{"Panel.Up", true}}));
}

// One locked variable makes the whole button read-only. Panel.Up could be written on its own, but
// because Panel.Guarded is locked neither direction writes, whether called from QML or asked for
// with a key.
void tst_QZDeclarativeButtonFamily::adjustRefusesQmlCalls()
{
    QVERIFY(load("AAdjustButton { objectName: \"adjust\"; x: 10; y: 10; width: 60; height: 40 }", {}));
    auto *adjust = item<QZDeclarativeAAdjustButton>("adjust");
    adjust->setSidUpVariable(m_control->boolean(QStringLiteral("Panel.Up")));
    adjust->setSidDownVariable(m_control->boolean(QStringLiteral("Panel.Guarded")));
    QVERIFY(adjust->getReadOnly());
    QQmlExpression call(m_view->engine()->contextForObject(adjust), adjust,
                        QStringLiteral("setUpPress(true); setDownPress(true)"));
    call.evaluate();
    // The same refusal is tried through the keyboard, with the direction whose variable is not
    // locked, so that the empty log covers both ways in.
    adjust->forceActiveFocus();
    QTest::keyClick(m_view->view(), Qt::Key_PageUp);
    QCOMPARE(m_control->writes, Writes());
}

void tst_QZDeclarativeButtonFamily::adjustFocusLoss()
{
    QVERIFY(load("AAdjustButton { objectName: \"adjust\"; x: 10; y: 10; width: 60; height: 40 }", {}));
    auto *adjust = item<QZDeclarativeAAdjustButton>("adjust");
    adjust->setSidUpVariable(m_control->boolean(QStringLiteral("Panel.Up")));
    adjust->setSidDownVariable(m_control->boolean(QStringLiteral("Panel.Down")));
    adjust->forceActiveFocus();
    // The key is not released anywhere in this test, so the false in the log has to come from the
    // loss of focus.
    QTest::keyPress(m_view->view(), Qt::Key_PageDown);
    ControlsTest::OtherWindow other;
    QVERIFY(other.activate());
    // Only the press state is waited for. By the time it is false the variable must have been
    // written back, which the log confirms at once.
    QTRY_COMPARE(adjust->getDownPress(), false);
    QCOMPARE(m_control->writes, (Writes{{"Panel.Down", true}, {"Panel.Down", false}}));
}

// --- state change ----------------------------------------------------------------------

void tst_QZDeclarativeButtonFamily::stateChange()
{
    QVERIFY(load("Item { objectName: \"first\"; width: 100; height: 100\n"
                 "  states: [ State { name: \"on\" } ]\n"
                 "  AStateChangeButton { objectName: \"button\"; x: 10; y: 10; targetState: \"on\" } }\n"
                 "Item { objectName: \"second\"; x: 150; width: 100; height: 100\n"
                 "  states: [ State { name: \"on\" } ] }",
                 {}));
    auto *button = item<QZDeclarativeAStateChangeButton>("button");
    auto *first = item<QQuickItem>("first");
    auto *second = item<QQuickItem>("second");
    // No target is set in the QML, so the button acts on its parent item.
    QCOMPARE(button->getTargetItem(), first);
    ControlsTest::click(*m_view, button);
    QCOMPARE(first->state(), QStringLiteral("on"));
    // Follows its parent until the target is set once.
    first->setState(QString());
    // The state was cleared first, so that a later change of either item can be told apart from
    // the first click.
    button->setParentItem(second);
    QCOMPARE(button->getTargetItem(), second);
    // This sets the item that is already the target. The value stays the same, but from now on the
    // button no longer follows its parent, as the next move shows.
    button->setTargetItem(second);
    button->setParentItem(first);
    QCOMPARE(button->getTargetItem(), second);
    button->setReadOnly(true);
    ControlsTest::click(*m_view, button);
    // The empty state shows that a read-only button leaves its target alone.
    QCOMPARE(second->state(), QString());
    button->setReadOnly(false);
    // The button now sits inside first while its target is second, so this click also proves that
    // the state change goes to the target and not to the parent.
    ControlsTest::click(*m_view, button);
    QCOMPARE(second->state(), QStringLiteral("on"));
}

void tst_QZDeclarativeButtonFamily::writeErrorsClearedOnFocusLoss()
{
    QVERIFY(load("AToggleButton { objectName: \"button\"; x: 10; y: 10 }\n"
                 "Item { objectName: \"other\"; x: 100; y: 100; width: 10; height: 10 }",
                 {}));
    auto *button = item<QZDeclarativeAToggleButton>("button");
    QZSidBool *run = m_control->boolean(QStringLiteral("Panel.Run"));
    button->setSidVariable(run);
    QCOMPARE(button->getError(), false);
    button->forceActiveFocus();
    // The error is put on the variable directly, without a failing write, so the test depends on
    // how the button shows and clears it and not on the fixture.
    run->setError(QZSidError(QZSidError::WriteValueFailed, QStringLiteral("test")));
    QCOMPARE(button->getError(), true);
    // The message follows from the error code. The detail text "test" is not part of it.
    QCOMPARE(button->getErrorMessage(), QStringLiteral("Write value failed"));
    item<QQuickItem>("other")->forceActiveFocus();
    // The error is cleared on the variable itself, where 0 stands for none, and not just hidden by
    // the button.
    QCOMPARE(run->getError().getCode(), 0);
    QCOMPARE(button->getError(), false);
}

QTEST_MAIN(tst_QZDeclarativeButtonFamily)
#include "tst_qzdeclarativebuttonfamily.moc"
