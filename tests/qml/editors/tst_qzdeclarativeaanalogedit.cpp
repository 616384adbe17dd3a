// The analog value editor driven by real key events: what the keypad and the
// PC keyboard type, what a confirmation writes to the variable and what it
// refuses, stepping, the Shift speed boost, and the read-only paths.

#include "editorfixture.h"
#include "keypadinputtranslator.h"
#include "qzdeclarativeaanalogedit.h"
#include "qzdeclarativeabutton.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Each test loads a small QML scene, binds a fixture variable to the editor, sends key strings to
// the window and then compares the editor's text, the variable's value and the writes the fixture
// recorded. m_view, m_fixture and m_edit are shared by the tests and set up anew around each one,
// and m_edit is used only after load() has succeeded. Giving a variable its start value is itself
// recorded as a write, so tests that count writes clear the list after that and before the first
// key. Focus has to be on the editor before keys are sent.
class tst_QZDeclarativeAAnalogEdit : public QObject, private EditorTestBench<QZDeclarativeAAnalogEdit>
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void smoothReachesText();

    void showsValueWithDecimals();
    void typing_data();
    void typing();
    void confirmRefused_data();
    void confirmRefused();
    void refusalClearedByFocusLoss();
    void refusalNamesEditor();
    void returnDuringWrite_data();
    void returnDuringWrite();
    void escapeRestores();
    void valueChangeReplacesTypedText();
    void stepping_data();
    void stepping();
    void shiftBoostsSpeed();
    void blockedWritesNothing_data();
    void blockedWritesNothing();
    void becomingReadOnlyEndsEdit();
    void hidingEndsEdit();
    void attachedSpeedButton();
    void drawsValueAndIndication();
    void noNumberWithoutAnswer_data();
    void noNumberWithoutAnswer();
    void mousePressStartsEdit();
    void speedFromQml();

private:
    void startEditing();

};

// QTest runs this before each test function and, for a test with a _data function, before each
// row. No row therefore inherits text, focus, speed or recorded writes from the one before.
void tst_QZDeclarativeAAnalogEdit::init()
{
    setUpBench();
}

// Runs after each row as well, even when a check in it failed and returned early, so tests need no
// clean-up code of their own.
void tst_QZDeclarativeAAnalogEdit::cleanup()
{
    tearDownBench();
}

void tst_QZDeclarativeAAnalogEdit::smoothReachesText()
{
    checkSmoothReachesText(2);
}

// Puts the editor into edit mode the way a user does, by focus and Return. It must be called while
// no edit is open: in edit mode the same Return would confirm the text instead. A failed check
// returns only from this helper; the calling test is marked as failed but runs on.
void tst_QZDeclarativeAAnalogEdit::startEditing()
{
    m_edit->forceActiveFocus();
    // Focus may arrive only after the window has processed events, hence the retrying check. Keys
    // sent before that would not reach the editor.
    QTRY_VERIFY(m_edit->hasActiveFocus());
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(m_edit->getEditMode());
}

// Follows the text from an unbound editor to a bound one. Without a variable the text is empty and
// the editor is in error; binding brings the number, its unit and the end of the error at once.
void tst_QZDeclarativeAAnalogEdit::showsValueWithDecimals()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // No variable, no number.
    QCOMPARE(m_edit->textEdit()->text(), QString());
    QVERIFY(m_edit->getError());
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(1.5);
    m_edit->setSidVariable(level);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("1.50"));
    QCOMPARE(m_edit->getUnits(), QStringLiteral("bar"));
    QVERIFY(!m_edit->getError());
    // Changing the decimals redraws the number already on show, with rounding: 1.5 becomes 2 and
    // not a cut-off 1. No new value has to arrive for it.
    m_edit->setDecimalPlaces(0);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("2"));
}

// In the key strings lower-case letters are keypad keys (a gives 0, b gives 1, c gives 2), ~ is
// plus-minus, < moves the cursor left, H is Home, B is backspace and R is Return. Text in single
// quotes is typed literally, so the e in 1'e'1 is an exponent and not a keypad key. The column
// typed holds the text before the confirming Return, written the value after it.
void tst_QZDeclarativeAAnalogEdit::typing_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("written");

    // Return starts the edit with everything selected: the first character replaces it.
    QTest::newRow("digits replace the value") << 50.0 << "42" << "42" << 42.0;
    QTest::newRow("keypad digits") << 50.0 << "cb" << "21" << 21.0;
    QTest::newRow("keypad zero key") << 50.0 << "ba" << "10" << 10.0;
    QTest::newRow("decimal point") << 50.0 << "1.5" << "1.5" << 1.5;
    // A number may lack digits on one side of the point: .5 is written as 0.5 and, in the next
    // row, 5. as 5.
    QTest::newRow("point typed first") << 50.0 << ".5" << ".5" << 0.5;
    QTest::newRow("point typed last") << 50.0 << "5." << "5." << 5.0;
    QTest::newRow("plus-minus adds the sign") << 50.0 << "12~" << "-12" << -12.0;
    QTest::newRow("plus-minus twice removes it") << 50.0 << "12~~" << "12" << 12.0;
    QTest::newRow("minus typed first") << 50.0 << "-12.5" << "-12.5" << -12.5;
    // The sign alone replaces the selected 50.00 and waits for its digits; it does not turn the
    // old value into -50.
    QTest::newRow("plus-minus first, then digits") << 50.0 << "~12" << "-12" << -12.0;
    QTest::newRow("Home, then minus") << 50.0 << "12H-" << "-12" << -12.0;
    QTest::newRow("exponent") << 50.0 << "1'e'1" << "1e1" << 10.0;
    QTest::newRow("exponent with sign and capital E") << 50.0 << "1.5'E'-1" << "1.5E-1" << 0.15;
    QTest::newRow("zero typed twice") << 50.0 << "00" << "00" << 0.0;
    // 05 is typed, the cursor goes back twice to the front and a further 0 goes in: 005, which
    // still reads as 5. Leading zeros stay as typed until the confirmation.
    QTest::newRow("zero before a leading zero") << 50.0 << "05<<0" << "005" << 5.0;
    // The only row whose result equals its start value, so it covers the branch below that expects
    // no write at all.
    QTest::newRow("zero after a digit") << 50.0 << "50" << "50" << 50.0;
    // 5 and plus-minus give -5; one step left puts the cursor between sign and digit, where the 0
    // makes it -05, read as -5.
    QTest::newRow("zero after the sign") << 50.0 << "5~<0" << "-05" << -5.0;
    QTest::newRow("backspace") << 50.0 << "123B" << "12" << 12.0;
    // The point goes in at the cursor, not at the end: 15, one step left, then the point gives
    // 1.5.
    QTest::newRow("cursor left then insert") << 50.0 << "15<." << "1.5" << 1.5;
}

// Types a row's keys, checks the raw text, confirms with Return and checks what reached the
// variable.
void tst_QZDeclarativeAAnalogEdit::typing()
{
    QFETCH(double, start);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(double, written);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(start);
    m_edit->setSidVariable(level);
    // Setting the start value above was a write too. Without this the count of one further down
    // would not be right.
    m_fixture->writes.clear();
    startEditing();
    // The keypad translator is one shared object whose mode follows the edit: Decimal while a
    // number is typed, back to Text once the edit ends. A mode left behind would change what the
    // keypad types into the next field.
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Decimal));
    typeKeys(m_view->view(), keys);
    QTest::keyClick(m_view->view(), Qt::Key_F5); // a key that types nothing does nothing
    QCOMPARE(m_edit->textEdit()->text(), typed);
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(!m_edit->getEditMode());
    QCOMPARE(level->getValue(), written);
    // Confirming the value the variable already has sends nothing. Any other accepted text must
    // lead to one write only, carrying the value as typed.
    if (written != start) {
        QCOMPARE(m_fixture->writes.size(), 1);
        QCOMPARE(m_fixture->writes.first().second.toDouble(), written);
    } else {
        QVERIFY(m_fixture->writes.isEmpty());
    }
    QVERIFY(!m_edit->getError());
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Text));
}

// Return has selected the whole text when the row's keys arrive, so a leading B empties the field
// in one press. The message column separates two kinds of refusal: text that is no number, and a
// number outside the variable's limits.
void tst_QZDeclarativeAAnalogEdit::confirmRefused_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty text") << "B" << "Invalid value";
    QTest::newRow("only a sign") << "B-" << "Invalid value";
    QTest::newRow("only a point") << "B." << "Invalid value";
    QTest::newRow("sign and point") << "B-." << "Invalid value";
    // Text that is not a number is never read as another one.
    QTest::newRow("second point") << "1.5." << "Invalid value";
    QTest::newRow("minus after the digits") << "12-" << "Invalid value";
    // 5 and plus-minus give -5; two steps left put the cursor before the sign, and the 3 makes the
    // text 3-5. It must not be read as 3, as -5 or as a subtraction.
    QTest::newRow("digit before the sign") << "5~<<3" << "Invalid value";
    QTest::newRow("letter among the digits") << "1'x'2" << "Invalid value";
    QTest::newRow("exponent without digits") << "1'e'" << "Invalid value";
    // Only the point counts as decimal separator. Reading 1,5 as 15 or as 1 would write a number
    // nobody typed.
    QTest::newRow("decimal comma") << "1','5" << "Invalid value";
    QTest::newRow("group separator") << "1',000'" << "Invalid value";
    QTest::newRow("infinity") << "'inf'" << "Invalid value";
    QTest::newRow("hexadecimal") << "'0x10'" << "Invalid value";
    // 12e2 is a well-formed number, 1200, so it gets the limits message and not the one for
    // invalid text.
    QTest::newRow("exponent beyond the maximum") << "12'e'2" << "Value exceeds limits";
    // 1e400 lies beyond the largest double, about 1.8e308. The overflow is reported as a limit
    // exceeded, since the text itself is a proper number.
    QTest::newRow("beyond a double") << "1'e'400" << "Value exceeds limits";
    QTest::newRow("above the maximum") << "150" << "Value exceeds limits";
    QTest::newRow("below the minimum") << "150~" << "Value exceeds limits";
}

// Nothing is written (no 0, no clamped value), the control's value shows again
// and the refusal shows as an error with its message.
void tst_QZDeclarativeAAnalogEdit::confirmRefused()
{
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(25);
    m_edit->setSidVariable(level);
    // Both records are emptied after the 25 was set and bound, so anything found in them later
    // comes from the refused confirmation.
    m_fixture->writes.clear();
    m_fixture->connection.clearCalls();
    QSignalSpy errorChanged(m_edit, &QZDeclarativeValueEditBase::errorChanged);
    startEditing();
    typeKeys(m_view->view(), keys + QStringLiteral("R"));
    QVERIFY(m_fixture->writes.isEmpty());
    // The list of writes and the connection's calls are checked separately: nothing may be
    // recorded as written, and nothing may have been announced to the connection either.
    QCOMPARE(m_fixture->connection.callCount(TestConnection::CallType::ValueChanged), 0);
    QCOMPARE(level->getValue(), 25.0);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("25.00"));
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), message);
    QVERIFY(errorChanged.count() >= 1);
    // The pixel lies to the right of the editor's box, in a part of the scene that is red while
    // the editor is in error and green otherwise. The scene is drawn later than the property
    // changes, so the colour is polled.
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::red));

    // A value within the limits is written and clears the refusal.
    typeKeys(m_view->view(), QStringLiteral("R30R"));
    // The refusal had ended the edit. In the keys just sent the first R therefore opens a new one,
    // 30 replaces the selected text and the second R confirms.
    QCOMPARE(level->getValue(), 30.0);
    QVERIFY(!m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QString());
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::green));
}

// A refusal belongs to the visit in which it happened. Once the focus moves to another item the
// error goes without any value being written.
void tst_QZDeclarativeAAnalogEdit::refusalClearedByFocusLoss()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    m_edit->setSidVariable(m_fixture->real(QStringLiteral("Edit.Level")));
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("BR"));
    QVERIFY(m_edit->getError());
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    QVERIFY(!m_edit->hasActiveFocus());
    QVERIFY(!m_edit->getError());
}

void tst_QZDeclarativeAAnalogEdit::refusalNamesEditor()
{
    // The log line of a refusal says which editor refused: its type and its
    // objectName, or the variable it edits when it has none.
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // An empty objectName makes the editor fall back to the variable's name, which the pattern
    // below expects between the quotes.
    m_edit->setObjectName(QString());
    m_edit->setSidVariable(m_fixture->real(QStringLiteral("Edit.Level")));
    startEditing();
    // The expected message has to be registered before the keys that cause it. QTest fails the
    // test if no such message comes, so this line is a check and not merely a filter.
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression(QStringLiteral("^AAnalogEdit \"Edit\\.Level\" wrote nothing: .+")));
    typeKeys(m_view->view(), QStringLiteral("BR"));
    QVERIFY(m_edit->getError());
}

void tst_QZDeclarativeAAnalogEdit::returnDuringWrite_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("finalText");
    QTest::newRow("write confirmed") << true << "40.00";
    QTest::newRow("write rolled back") << false << "25.00";
}

// Return while the previous write is open: the typed text is not written and
// does not stay on show; the display follows the write's outcome.
void tst_QZDeclarativeAAnalogEdit::returnDuringWrite()
{
    QFETCH(bool, success);
    QFETCH(QString, finalText);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    // With writes held, a set value stays open until finishWrites() decides on it, which lets the
    // test act between sending and answer.
    m_fixture->holdWrites = true;
    level->setValue(25);
    // Gives the variable a confirmed 25, the value a later rollback returns to.
    m_fixture->finishWrites(true); // 25 confirmed
    m_edit->setSidVariable(level);
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("40R"));
    QVERIFY(m_edit->getWriteInProgress());
    QCOMPARE(m_fixture->writes.size(), 1);

    // The first Return ended the edit even though its write is still open, so a second edit can
    // begin.
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("77"));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("77"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(m_fixture->writes.size(), 1);
    // The display goes back to the pending 40, not to the confirmed 25 and not to the typed 77.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("40.00"));
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Write in progress"));

    m_fixture->finishWrites(success);
    QVERIFY(!m_edit->getWriteInProgress());
    QCOMPARE(m_edit->textEdit()->text(), finalText);
    // A rolled-back write of the editor's own value says so.
    QVERIFY(m_edit->getError());
    // After a success the refusal of the 77 is still what the editor reports. After a rollback the
    // lost 40 matters more, and its message takes the place of the refusal's.
    QCOMPARE(m_edit->getErrorMessage(),
             success ? QStringLiteral("Write in progress") : QStringLiteral("Value not written"));
}

// Escape drops the typed 99 and brings back the variable's value with its two decimals. Only the
// edit ends: the focus stays, and leaving an edit this way is not an error.
void tst_QZDeclarativeAAnalogEdit::escapeRestores()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(12.5);
    m_edit->setSidVariable(level);
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("99"));
    typeKeys(m_view->view(), QStringLiteral("E"));
    QVERIFY(!m_edit->getEditMode());
    QVERIFY(m_edit->hasActiveFocus());
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("12.50"));
    QVERIFY(m_fixture->writes.isEmpty());
    QVERIFY(!m_edit->getError());
}

// A value arriving during an edit wins over unfinished typing: the 99 is replaced by 3.00. A
// Return after that would no longer confirm the 99.
void tst_QZDeclarativeAAnalogEdit::valueChangeReplacesTypedText()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    m_edit->setSidVariable(level);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("99"));
    level->setValue(3);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("3.00"));
}

// U steps up and N steps down. The step is a percentage of the value's size: at 50 the slow 1 % is
// 0.5 and the fast 10 % is 5. Unlike a typed number, a step that would pass a limit stops at the
// limit instead of being refused.
void tst_QZDeclarativeAAnalogEdit::stepping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("expected");

    QTest::newRow("slow up 1 %") << "Edit.Level" << 50.0 << false << "U" << 50.5;
    QTest::newRow("slow down 1 %") << "Edit.Level" << 50.0 << false << "N" << 49.5;
    QTest::newRow("fast up 10 %") << "Edit.Level" << 50.0 << true << "U" << 55.0;
    // 10 % of 50 would lead to 55, and in the next row to 45; the variable's limits end the steps
    // at 52 and 48.
    QTest::newRow("fast up stops at the maximum") << "Edit.Narrow" << 50.0 << true << "U" << 52.0;
    QTest::newRow("fast down stops at the minimum") << "Edit.Narrow" << 50.0 << true << "N" << 48.0;
    // The size counts, not the sign: 1 % of 50 is added, so up means towards zero here. With a
    // signed percentage up would go down to -50.5.
    QTest::newRow("negative value steps by its size") << "Edit.Level" << -50.0 << false << "U" << -49.5;
    // 1 % of 0.05 would be 0.0005, yet the step is 0.001, and 0.01 when fast. Near zero the step
    // stops shrinking with the value; otherwise it would become ever smaller.
    QTest::newRow("small value slow") << "Edit.Free" << 0.05 << false << "U" << 0.051;
    QTest::newRow("small value fast") << "Edit.Free" << 0.05 << true << "U" << 0.06;
    QTest::newRow("small value down") << "Edit.Free" << 0.05 << false << "N" << 0.049;
    // A percentage of 0 is 0 and would leave the value stuck. The step must still be above zero,
    // here 0.0005 in either direction.
    QTest::newRow("limit close to zero") << "Edit.Tiny" << 0.0 << false << "U" << 0.0005;
    QTest::newRow("limit close to zero down") << "Edit.Tiny" << 0.0 << false << "N" << -0.0005;
}

// Steps once by key and once by the invokable method, from the same start value. The keys need the
// focus but no open edit.
void tst_QZDeclarativeAAnalogEdit::stepping()
{
    QFETCH(QString, name);
    QFETCH(double, start);
    QFETCH(bool, fast);
    QFETCH(QString, keys);
    QFETCH(double, expected);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *variable = m_fixture->real(name);
    variable->setValue(start);
    m_edit->setSidVariable(variable);
    if (fast)
        m_edit->toggleSpeedAdjustment();
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    m_fixture->writes.clear();
    typeKeys(m_view->view(), keys);
    // An absolute tolerance, because sums such as 0.05 + 0.001 have no exact binary form.
    QVERIFY(qAbs(variable->getValue() - expected) < 1e-9);
    QCOMPARE(m_fixture->writes.size(), 1);

    // The same step from QML.
    variable->setValue(start);
    // The reset to the start value was recorded as a write and is dropped again.
    m_fixture->writes.clear();
    if (keys == QLatin1String("U"))
        QMetaObject::invokeMethod(m_edit, "incrementValue");
    else
        QMetaObject::invokeMethod(m_edit, "decrementValue");
    QVERIFY(qAbs(variable->getValue() - expected) < 1e-9);
}

// Holding Shift lends the fast speed for as long as it is held. The test covers the ways it can
// end, and that it leaves a speed chosen by toggling alone.
void tst_QZDeclarativeAAnalogEdit::shiftBoostsSpeed()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(50);
    m_edit->setSidVariable(level);
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    QSignalSpy speedChanged(m_edit, &QZDeclarativeNumberEditBase::adjustSpeedChanged);
    QTest::keyPress(m_view->view(), Qt::Key_Shift);
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
    QTest::keyClick(m_view->view(), Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(level->getValue(), 55.0);
    QTest::keyRelease(m_view->view(), Qt::Key_Shift);
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustSlow));
    // One change on press and one on release; the step in between announces none.
    QCOMPARE(speedChanged.count(), 2);

    // The boost also ends when the editor loses focus.
    QTest::keyPress(m_view->view(), Qt::Key_Shift);
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    // No release of Shift is sent here, as happens when the focus moves while the key is down.
    // Without this rule the editor would stay fast.
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustSlow));

    // A toggled speed stays.
    m_edit->toggleSpeedAdjustment();
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    QTest::keyPress(m_view->view(), Qt::Key_Shift);
    QTest::keyRelease(m_view->view(), Qt::Key_Shift);
    // Releasing Shift returns to the speed that was chosen, not simply to slow.
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
}

// The settings are QML lines put into the editor, the name picks the variable. The first two rows
// block the editor itself, the others concern what is bound to it, down to nothing at all.
void tst_QZDeclarativeAAnalogEdit::blockedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("name");
    QTest::newRow("own read-only flag") << QByteArray("readOnly: true") << "Edit.Level";
    QTest::newRow("disabled") << QByteArray("enabled: false") << "Edit.Level";
    QTest::newRow("read-only variable") << QByteArray() << "Edit.Shown";
    QTest::newRow("write-locked variable") << QByteArray() << "Edit.Guarded";
    QTest::newRow("unknown name") << QByteArray() << "Edit.Missing";
    QTest::newRow("no variable") << QByteArray() << QString();
}

// Keys, mouse and the QML step functions all honour the input block.
void tst_QZDeclarativeAAnalogEdit::blockedWritesNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, name);
    QVERIFY2(load(settings), qPrintable(m_view->errors()));
    QZSidFloat *variable = name.isEmpty() ? nullptr : m_fixture->real(name);
    m_edit->setSidVariable(variable);
    // Value and text are taken after binding and compared at the end. They differ from row to row,
    // so no fixed number would do.
    const double before = variable ? variable->getValue() : 0.0;
    const QString shown = m_edit->textEdit()->text();
    m_fixture->writes.clear();
    m_fixture->connection.clearCalls();

    // Focus is requested but not awaited, because Qt Quick gives no active focus to a disabled
    // item.
    m_edit->forceActiveFocus();
    // On a free editor these keys would open an edit, type 12, confirm it and then step up and
    // down. Up and down can cancel out, which is why the writes are counted and not only the value
    // compared.
    typeKeys(m_view->view(), QStringLiteral("R12RUN"));
    QVERIFY(!m_edit->getEditMode());
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    QVERIFY(!m_edit->getEditMode());
    typeKeys(m_view->view(), QStringLiteral("12R"));
    QMetaObject::invokeMethod(m_edit, "incrementValue");
    QMetaObject::invokeMethod(m_edit, "decrementValue");

    QVERIFY(m_fixture->writes.isEmpty());
    QCOMPARE(m_fixture->connection.callCount(TestConnection::CallType::ValueChanged), 0);
    if (variable)
        QCOMPARE(variable->getValue(), before);
    QCOMPARE(m_edit->textEdit()->text(), shown);
}

// Turning read-only in the middle of an edit acts like Escape: the 99 is dropped, not written. The
// keys sent afterwards find no edit to go to and cannot open one.
void tst_QZDeclarativeAAnalogEdit::becomingReadOnlyEndsEdit()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(5);
    m_edit->setSidVariable(level);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("99"));
    QSignalSpy readOnlyChanged(m_edit, &QZDeclarativeValueEditBase::readOnlyChanged);
    m_edit->setReadOnly(true);
    QCOMPARE(readOnlyChanged.count(), 1);
    QVERIFY(!m_edit->getEditMode());
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("5.00"));
    typeKeys(m_view->view(), QStringLiteral("7R"));
    QCOMPARE(level->getValue(), 5.0);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("5.00"));
}

// Hiding drops the typed text as well, and the variable becomes inactive because the editor no
// longer shows it.
void tst_QZDeclarativeAAnalogEdit::hidingEndsEdit()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(5);
    m_edit->setSidVariable(level);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("99"));
    m_edit->setVisible(false);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("5.00"));
    QVERIFY(!level->getActive());
    QCOMPARE(level->getValue(), 5.0);
}

// The attached property ties a button to the editor: it is visible only while the editor has the
// focus, and its click toggles the speed.
void tst_QZDeclarativeAAnalogEdit::attachedSpeedButton()
{
    QVERIFY2(load("AnalogEditButtons.toggleSpeedAdjustment: speed\n"
                  "  AButton { id: speed; objectName: \"speed\"; x: 0; y: 0; width: 10; height: 10 }"),
             qPrintable(m_view->errors()));
    auto *button = m_view->find<QZDeclarativeAButton>(QStringLiteral("speed"));
    QVERIFY(button);
    QVERIFY(!button->isVisible());
    m_edit->setSidVariable(m_fixture->real(QStringLiteral("Edit.Level")));
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    QVERIFY(button->isVisible());
    // The signal is emitted directly, which also works further down, where the button is hidden
    // and no mouse could reach it.
    Q_EMIT button->clicked();
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    QVERIFY(!button->isVisible());
    Q_EMIT button->clicked();
    // A toggle would have brought the speed back to slow. That it is still fast shows the click
    // was ignored without the focus.
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));

    // Destroyed while it has the focus and its button shows.
    m_edit->forceActiveFocus();
    QTRY_VERIFY(button->isVisible());
    // Tears the scene down with editor and button still connected. m_edit must not be used after
    // this line, as its object goes with the view.
    m_view.reset();
    // Leaves the bench with a view again, because cleanup() still runs after this test.
    m_view = std::make_unique<QmlTestView>();
}

// The value is drawn inside the box, and a refusal shows in the QML that
// follows `error`.
void tst_QZDeclarativeAAnalogEdit::drawsValueAndIndication()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(1);
    m_edit->setSidVariable(level);
    const QRect box(10, 10, 200, 40);
    QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
    // Kept as a reference: a different number must give a different picture, which proves more
    // than some black pixels would.
    const QImage one = m_view->grab().copy(box);
    level->setValue(88.25);
    QTRY_VERIFY(m_view->grab().copy(box) != one);
    QCOMPARE(m_view->pixel(270, 20), QColor(Qt::green));
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("BR"));
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::red));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("88.25"));
}

// The editor draws only a value the control sent: before its first answer the
// variable holds the definition's initial value, after a lost connection a
// blanked 0; the box then stays empty, and no step starts from either.
void tst_QZDeclarativeAAnalogEdit::noNumberWithoutAnswer_data()
{
    QTest::addColumn<bool>("answeredFirst");
    QTest::newRow("before the first answer") << false;
    QTest::newRow("after a lost connection") << true;
}

void tst_QZDeclarativeAAnalogEdit::noNumberWithoutAnswer()
{
    QFETCH(bool, answeredFirst);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    const QRect box(10, 10, 200, 40);
    // Neither has a unit.
    QZSidFloat *shown = answeredFirst ? m_fixture->real(QStringLiteral("Edit.Free"))
                                      : m_fixture->unansweredReal(QStringLiteral("Edit.Narrow"));
    m_edit->setSidVariable(shown);
    if (answeredFirst) {
        shown->setValue(12.5);
        QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
        QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("12.50"));
        m_fixture->connection.simulateState(QZDeviceConnection::Disconnected);
        m_fixture->connection.simulateSecurityLevel(-1);
        // Losing the connection takes back the mark that a value was received, and this, not the
        // number held, decides whether the editor draws one.
        QVERIFY(!shown->getValueReceived());
    }
    QCOMPARE(m_edit->textEdit()->text(), QString());
    QTRY_COMPARE(inkIn(m_view->grab(), box, Qt::black), 0);
    m_edit->incrementValue();
    // The one write is the 12.5 set above; the step added none. Without an answer there was no
    // earlier write, so the count stays 0.
    QCOMPARE(m_fixture->writes.size(), answeredFirst ? 1 : 0);

    // The control answers: its value shows.
    if (answeredFirst) {
        m_fixture->connection.simulateState(QZDeviceConnection::Connected);
        m_fixture->connection.simulateSecurityLevel(0);
    }
    SidVariableFixture::receive(shown);
    // The same 0 that was hidden before is shown now because the control sent it. It is shown as
    // received, even for Edit.Narrow, whose steps stop at 48.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("0.00"));
    QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
}

// The whole box has to react, not just the digits. Either press opens the edit and switches the
// keypad to Decimal, as Return does.
void tst_QZDeclarativeAAnalogEdit::mousePressStartsEdit()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(5);
    m_edit->setSidVariable(level);
    // Into the empty left part of the box: the edit starts with the cursor in the text.
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QTRY_VERIFY(m_edit->getEditMode());
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Decimal));
    typeKeys(m_view->view(), QStringLiteral("E"));
    QVERIFY(!m_edit->getEditMode());
    // Onto the text itself.
    const QPointF onText = m_edit->textEdit()->mapToScene(QPointF(m_edit->textEdit()->width() / 2,
                                                                   m_edit->textEdit()->height() / 2));
    // The text's position depends on its width and alignment, so the point is computed from the
    // item instead of being fixed.
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, onText.toPoint());
    QTRY_VERIFY(m_edit->getEditMode());
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Decimal));
    typeKeys(m_view->view(), QStringLiteral("E"));
    QCOMPARE(level->getValue(), 5.0);
}

void tst_QZDeclarativeAAnalogEdit::speedFromQml()
{
    QVERIFY2(load("adjustSpeed: AAnalogEdit.eAdjustFast; adjustFast: -20; decimalPlaces: 1"),
             qPrintable(m_view->errors()));
    QCOMPARE(m_edit->getAdjustSpeed(), int(QZDeclarativeNumberEditBase::eAdjustFast));
    // A negative percentage is taken by its size. Kept as -20 it would turn up into down.
    QCOMPARE(m_edit->getAdjustFast(), 20.0);
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    level->setValue(50);
    m_edit->setSidVariable(level);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("50.0"));
    QMetaObject::invokeMethod(m_edit, "incrementValue");
    // 20 % of 50 is 10, so one step up gives 60, without focus or a key.
    QCOMPARE(level->getValue(), 60.0);
}

// Runs the private slots as tests. The moc output is included after it because the Q_OBJECT class
// is declared in this .cpp and not in a header.
QTEST_MAIN(tst_QZDeclarativeAAnalogEdit)
#include "tst_qzdeclarativeaanalogedit.moc"
