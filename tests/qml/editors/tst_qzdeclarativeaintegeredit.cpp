// The integer value editor driven by real key events: whole numbers as typed,
// refusals of other text or of a number outside the limits, the trace of a
// value not written, whole-number stepping, and the read-only paths.

#include "editorfixture.h"
#include "keypadinputtranslator.h"
#include "qzdeclarativeaintegeredit.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The tests bind signed and unsigned fixture variables to the editor, send key strings through the
// window and compare the text, the stored value and the recorded writes. The scene, the fixture
// and m_edit are shared members, set up for each test or row, and load() has to succeed before
// m_edit is touched. Several tests hold writes open and finish them by hand, so that they can look
// at the editor between sending a value and its confirmation or rollback. Writes made while
// preparing a variable are cleared before they are counted.
class tst_QZDeclarativeAIntegerEdit : public QObject, private EditorTestBench<QZDeclarativeAIntegerEdit>
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void smoothReachesText();

    void showsValue();
    void typing_data();
    void typing();
    void confirmRefused_data();
    void confirmRefused();
    void refusalClearedByStepOrFocusLoss();
    void returnDuringWrite();
    void unsignedVariable_data();
    void unsignedVariable();
    void floatNotBound();
    void notWrittenLastsUntilNextEditOrFocusLoss();
    void stepping_data();
    void stepping();
    void blockedWritesNothing_data();
    void blockedWritesNothing();
    void drawsValueAndIndication();
    void buttonsTypesAreAttachedOnly_data();
    void buttonsTypesAreAttachedOnly();
    void integerSpeedButton();

private:
    void startEditing();

};

// Called by QTest before each test and each data row, so rows can change limits, speed or
// read-only state without affecting later ones.
void tst_QZDeclarativeAIntegerEdit::init()
{
    setUpBench();
}

void tst_QZDeclarativeAIntegerEdit::cleanup()
{
    tearDownBench();
}

void tst_QZDeclarativeAIntegerEdit::smoothReachesText()
{
    checkSmoothReachesText(2);
}

// Opens an edit by focus and Return; call it only while none is open, since Return would otherwise
// confirm. The keypad mode must be Digits here: a whole number needs no decimal point from the
// keypad.
void tst_QZDeclarativeAIntegerEdit::startEditing()
{
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(m_edit->getEditMode());
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Digits));
}

// Binding takes over the number and the unit from the variable. A unit set on the editor
// afterwards replaces the variable's, in the property as well as in the drawn text.
void tst_QZDeclarativeAIntegerEdit::showsValue()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // No variable, no number.
    QCOMPARE(m_edit->textEdit()->text(), QString());
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    count->setValue(-42);
    // Created before the binding, so it sees the unit arrive with the variable, which must be
    // announced once only.
    QSignalSpy unitsChanged(m_edit, &QZDeclarativeNumberEditBase::unitsChanged);
    m_edit->setSidVariable(count);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("-42"));
    QCOMPARE(m_edit->getUnits(), QStringLiteral("pcs"));
    QCOMPARE(unitsChanged.count(), 1);
    m_edit->setUnits(QStringLiteral("m"));
    QCOMPARE(m_edit->getUnits(), QStringLiteral("m"));
    QCOMPARE(m_edit->unitsEdit()->text(), QStringLiteral("m"));
}

// The typed column is the raw text before Return. After the confirmation the editor shows the
// plain number instead, so +7 becomes 7 and 075 becomes 75. No row writes 5, the start value, and
// so one write can be expected of each.
void tst_QZDeclarativeAIntegerEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("written");

    // Return starts the edit with everything selected: what is typed first
    // replaces it, a sign included.
    QTest::newRow("digits") << "42" << "42" << 42;
    QTest::newRow("keypad digits in digit mode") << "cd" << "23" << 23;
    QTest::newRow("held keypad key gives digits only") << "j" << "9" << 9;
    QTest::newRow("plus-minus") << "42~" << "-42" << -42;
    QTest::newRow("minus at the start") << "B-7" << "-7" << -7;
    QTest::newRow("minus typed first") << "-7" << "-7" << -7;
    QTest::newRow("plus sign typed first") << "+7" << "+7" << 7;
    QTest::newRow("plus-minus first, then digits") << "~7" << "-7" << -7;
    // With no digits following, plus-minus works on the whole value on show: 5 becomes -5. In the
    // row above the digits typed next replace what was selected, and only the sign is kept.
    QTest::newRow("plus-minus alone negates the value") << "~" << "-5" << -5;
    // Plus-minus puts the sign at the front wherever the cursor stands: here it is between 7 and
    // 5, and the text becomes -75, not 7-5.
    QTest::newRow("plus-minus with the cursor inside") << "75<~" << "-75" << -75;
    QTest::newRow("Home, then minus") << "75H-" << "-75" << -75;
    QTest::newRow("zero before the digits") << "75<<0" << "075" << 75;
    QTest::newRow("zero after a digit") << "70" << "70" << 70;
    // Blanks around the number are accepted and dropped on confirmation. A blank between digits is
    // refused, as a later test shows.
    QTest::newRow("spaces around the number") << "' 70 '" << " 70 " << 70;
    // 123 with the cursor two steps back stands after the 1; delete removes the 2, backspace the
    // 1, and 3 is left.
    QTest::newRow("backspace and delete") << "123<<DB" << "3" << 3;
}

// Checks the text twice, as typed and as shown after Return, because the confirmation rewrites it
// from the variable.
void tst_QZDeclarativeAIntegerEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, written);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    count->setValue(5);
    m_edit->setSidVariable(count);
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), keys);
    QCOMPARE(m_edit->textEdit()->text(), typed);
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(count->getValue(), written);
    QCOMPARE(m_fixture->writes.size(), 1);
    QCOMPARE(m_fixture->writes.first().second.toInt(), written);
    QCOMPARE(m_edit->textEdit()->text(), QString::number(written));
    QVERIFY(!m_edit->getError());
}

// The rows fall into two groups by message. Text that is not a whole number is invalid, while a
// whole number of whatever length that the variable cannot take exceeds the limits. The variable's
// name chooses the limits: Edit.Count ends at -1000 and 100.
void tst_QZDeclarativeAIntegerEdit::confirmRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");

    QTest::newRow("above the maximum") << "Edit.Count" << "150" << "Value exceeds limits";
    QTest::newRow("below the minimum") << "Edit.Count" << "2000~" << "Value exceeds limits";
    QTest::newRow("empty text") << "Edit.Count" << "B" << "Invalid value";
    QTest::newRow("only a sign") << "Edit.Count" << "B-" << "Invalid value";
    // Text that is not a whole number is never read as another one.
    QTest::newRow("minus inside the digits") << "Edit.Count" << "5-3" << "Invalid value";
    QTest::newRow("minus after the digits") << "Edit.Count" << "7-" << "Invalid value";
    // 7 and plus-minus give -7; two steps left and a 3 make it 3-7, which must not end up as a
    // written 3 or -7.
    QTest::newRow("digit before the sign") << "Edit.Count" << "7~<<3" << "Invalid value";
    QTest::newRow("two signs") << "Edit.Count" << "--7" << "Invalid value";
    // Nothing is rounded or cut off: 4.2 is refused and not written as 4. The exponent in the next
    // row is refused too, although 1e2 would be a whole number.
    QTest::newRow("decimal point") << "Edit.Count" << "4.2" << "Invalid value";
    QTest::newRow("exponent") << "Edit.Count" << "1'e'2" << "Invalid value";
    QTest::newRow("letter") << "Edit.Count" << "1'x'" << "Invalid value";
    QTest::newRow("space inside") << "Edit.Count" << "1' '2" << "Invalid value";
    QTest::newRow("negative below the minimum") << "Edit.Positive" << "-50" << "Value exceeds limits";
    // One more than the largest signed 32-bit number, 2147483647. Converted without a check it
    // would wrap round to a negative value.
    QTest::newRow("beyond 32 bits") << "Edit.Steps" << "2147483648" << "Value exceeds limits";
    // 20 digits do not fit into 64 bits either. The overflow must still be recognised as a number
    // that is too large, not as invalid text.
    QTest::newRow("beyond any integer") << "Edit.Steps" << "99999999999999999999" << "Value exceeds limits";
    // A signed byte ends at 127 and, in the next row, at -128. Both numbers lie one step outside
    // and would wrap to the opposite end.
    QTest::newRow("beyond a one-byte integer") << "Edit.Small" << "128" << "Value exceeds limits";
    QTest::newRow("below a one-byte integer") << "Edit.Small" << "-129" << "Value exceeds limits";
    // 0 lies outside 10..1000: an empty text must not become a written 0 nor a clamped 10.
    QTest::newRow("empty text, zero outside the limits") << "Edit.Positive" << "B" << "Invalid value";
    QTest::newRow("zero outside the limits") << "Edit.Positive" << "0" << "Value exceeds limits";
}

// The start value 20 lies within the limits of the variables used here, so the text that comes
// back after a refusal is the same 20 for each row.
void tst_QZDeclarativeAIntegerEdit::confirmRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *variable = m_fixture->integer(name);
    variable->setValue(20);
    m_edit->setSidVariable(variable);
    m_fixture->writes.clear();
    m_fixture->connection.clearCalls();
    startEditing();
    typeKeys(m_view->view(), keys + QStringLiteral("R"));
    QVERIFY(m_fixture->writes.isEmpty());
    // Checked besides the recorded writes, so that a refused number is not even announced to the
    // connection.
    QCOMPARE(m_fixture->connection.callCount(TestConnection::CallType::ValueChanged), 0);
    QCOMPARE(variable->getValue(), 20);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("20"));
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), message);
    // The scene colours this spot outside the box by the editor's error. It is drawn after the
    // property has changed, hence the polling.
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::red));
}

// Two ways out of a refusal other than a newly typed value: a step, which writes a value, and
// leaving the editor, which writes none.
void tst_QZDeclarativeAIntegerEdit::refusalClearedByStepOrFocusLoss()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    count->setValue(20);
    m_edit->setSidVariable(count);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("150R"));
    QVERIFY(m_edit->getError());
    typeKeys(m_view->view(), QStringLiteral("U"));
    QVERIFY(!m_edit->getError());
    // The step starts from the variable's 20 and not from the refused 150. 1 % of 20 is less than
    // 1, so the smallest step of 1 applies.
    QCOMPARE(count->getValue(), 21);

    startEditing();
    typeKeys(m_view->view(), QStringLiteral("150R"));
    QVERIFY(m_edit->getError());
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    QVERIFY(!m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QString());
}

// The first 30 stays open while a second number is confirmed, the variable gets an error of its
// own and steps are tried. None of this may add a write, and the rollback at the end still finds
// the old 20.
void tst_QZDeclarativeAIntegerEdit::returnDuringWrite()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    m_fixture->holdWrites = true;
    count->setValue(20);
    // Confirms the 20, so that the later rollback has a value to return to.
    m_fixture->finishWrites(true);
    m_edit->setSidVariable(count);
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("30R"));
    QVERIFY(m_edit->getWriteInProgress());
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("77R"));
    QCOMPARE(m_fixture->writes.size(), 1);
    // The refused 77 gives way to the pending 30.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("30"));
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Write in progress"));
    // The variable's own error comes first, the refusal after it: two
    // messages, not one run-on text.
    count->setError(QZSidError(QZSidError::WriteValueFailed,
                               QStringLiteral("Connection closed before the write was answered"), QString()));
    QCOMPARE(m_edit->getErrorMessage(),
             QStringLiteral("Connection closed before the write was answered;\nWrite in progress"));
    // Clearing the variable's error leaves the editor's refusal in place, so the two are held
    // apart and only joined for the message.
    count->clearError(QZSidError::WriteValueFailed);
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Write in progress"));
    // Stepping while the write is open does nothing either.
    typeKeys(m_view->view(), QStringLiteral("U"));
    QMetaObject::invokeMethod(m_edit, "incrementValue");
    // Neither the key nor the invokable method started a write: the count is still the one for the
    // 30.
    QCOMPARE(m_fixture->writes.size(), 1);
    m_fixture->finishWrites(false);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("20"));
}

// A null QVariant in the written column marks a refusal, and the message column is compared only
// then. For accepted rows the test checks that there is no error at all.
void tst_QZDeclarativeAIntegerEdit::unsignedVariable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("written"); // null: refused
    QTest::addColumn<QString>("message");

    const QString exceeds = QStringLiteral("Value exceeds limits");
    QTest::newRow("16 bits, largest") << "Edit.U16" << "65535" << QVariant(65535u) << QString();
    QTest::newRow("16 bits, keypad digits") << "Edit.U16" << "cd" << QVariant(23u) << QString();
    // As 16 bits -1 would turn into 65535, a value the variable accepts. It has to be refused as a
    // negative number before any conversion.
    QTest::newRow("16 bits, negative") << "Edit.U16" << "-1" << QVariant() << exceeds;
    QTest::newRow("16 bits, plus-minus") << "Edit.U16" << "5~" << QVariant() << exceeds;
    QTest::newRow("16 bits, beyond") << "Edit.U16" << "65536" << QVariant() << exceeds;
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the row fails if the number
    // passes through a signed int on its way.
    QTest::newRow("32 bits, beyond a signed value") << "Edit.U32" << "4000000000" << QVariant(4000000000u)
                                                    << QString();
    // The number would fit into 32 bits, but this variable's maximum is exclusive, so the limit
    // itself is already refused.
    QTest::newRow("32 bits, exclusive maximum") << "Edit.U32" << "4294967295" << QVariant() << exceeds;
    QTest::newRow("32 bits, below the minimum") << "Edit.U32" << "4" << QVariant() << exceeds;
}

// An unsigned variable binds like a signed one: its whole range is typed and
// written, a negative number is refused.
void tst_QZDeclarativeAIntegerEdit::unsignedVariable()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(QVariant, written);
    QFETCH(QString, message);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidUInteger *variable = m_fixture->unsignedInteger(name);
    variable->setValue(7u);
    // Sets the property by name with a plain QObject pointer, as QML does, instead of calling the
    // setter. setProperty() returns false if the type is not accepted.
    QVERIFY(m_edit->setProperty("sidVariable", QVariant::fromValue<QObject *>(variable)));
    QCOMPARE(m_edit->getSidVariable(), variable);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("7"));
    QVERIFY(!m_edit->isInputBlocked());
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), keys + QStringLiteral("R"));
    // Refused rows end here: nothing was written, and the 7 from the start is still there.
    if (written.isNull()) {
        QVERIFY(m_fixture->writes.isEmpty());
        QCOMPARE(variable->getValue(), 7u);
        QCOMPARE(m_edit->getErrorMessage(), message);
        return;
    }
    QCOMPARE(m_fixture->writes.size(), 1);
    QCOMPARE(m_fixture->writes.first().second, written);
    QCOMPARE(m_edit->textEdit()->text(), written.toString());
    QVERIFY(!m_edit->getError());
}

// A float is no integer: the editor binds nothing and says so.
void tst_QZDeclarativeAIntegerEdit::floatNotBound()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidFloat *level = m_fixture->real(QStringLiteral("Edit.Level"));
    // Registered before the binding because the warning comes from the setter. The test fails if
    // the warning is missing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("edits integer variables.*Edit\\.Level")));
    m_edit->setSidVariable(level);
    QCOMPARE(m_edit->getSidVariable(), nullptr);
    // A refused binding leaves the editor as if it had no variable, and so its input is blocked.
    QVERIFY(m_edit->isInputBlocked());
}

// A value the control did not take leaves the editor in error, saying so and
// why, after the value has gone back to the control's; the next written value
// or the focus leaving the editor ends it.
void tst_QZDeclarativeAIntegerEdit::notWrittenLastsUntilNextEditOrFocusLoss()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    // Held writes allow the test to choose the outcome of each one: confirmed for 20 and 40,
    // rolled back for 30 and 50.
    m_fixture->holdWrites = true;
    count->setValue(20);
    m_fixture->finishWrites(true);
    m_edit->setSidVariable(count);
    QSignalSpy errorChanged(m_edit, &QZDeclarativeValueEditBase::errorChanged);

    startEditing();
    typeKeys(m_view->view(), QStringLiteral("30R"));
    QVERIFY(m_edit->getWriteInProgress());
    // An open write is not an error yet; the trace appears only when the outcome is known.
    QVERIFY(!m_edit->getError());
    // The variable's error has to be there before the rollback, because the editor takes the
    // reason after the colon from it.
    count->setError(QZSidError(QZSidError::WriteValueTimedOut, QStringLiteral("Writing Value timed out."),
                               QString()));
    m_fixture->finishWrites(false);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("20"));
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Value not written: Writing Value timed out."));
    QVERIFY(errorChanged.size() >= 1);
    // The variable's own error going (a link that came back) leaves the trace.
    count->clearError();
    // The reason stays readable although the variable no longer has the error, so the editor keeps
    // its own copy of the text.
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Value not written: Writing Value timed out."));
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::red));

    // The next value written ends it.
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("40R"));
    m_fixture->finishWrites(true);
    // The confirmed 40 removes both the error and the old reason.
    QVERIFY(!m_edit->getError());
    QCOMPARE(count->getValue(), 40);

    // So does the focus leaving the editor.
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("50R"));
    m_fixture->finishWrites(false);
    // This time the variable has no error, so the message stands alone, without a colon. The
    // timeout text from the first failure must not turn up again.
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Value not written"));
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    QVERIFY(!m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QString());
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::green));
}

// A step is 1 % of the value when slow and 10 % when fast, rounded to a whole number and never
// less than 1. At the limits it stops instead of being refused.
void tst_QZDeclarativeAIntegerEdit::stepping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");

    QTest::newRow("100 slow: step 1") << "Edit.Steps" << 100 << false << true << 101;
    // 1 % of 150 is 1.5 and is rounded up to 2. For 30 in the next row it is 0.3, which rounding
    // alone would make 0, so the minimum of 1 applies.
    QTest::newRow("150 slow: step 2") << "Edit.Steps" << 150 << false << true << 152;
    QTest::newRow("30 slow: at least 1") << "Edit.Steps" << 30 << false << true << 31;
    QTest::newRow("0 slow") << "Edit.Steps" << 0 << false << true << 1;
    QTest::newRow("0 down") << "Edit.Steps" << 0 << false << false << -1;
    QTest::newRow("200 fast down") << "Edit.Steps" << 200 << true << false << 180;
    // 10 % of 95 would lead past 100, and in the next row 10 % of 990 past -1000. Both end exactly
    // on the limit.
    QTest::newRow("95 fast stops at the maximum") << "Edit.Count" << 95 << true << true << 100;
    QTest::newRow("-990 fast stops at the minimum") << "Edit.Count" << -990 << true << false << -1000;
    // Adding 1 % to the largest int would overflow. The value must stay where it is and not wrap
    // to a negative number.
    QTest::newRow("largest int saturates") << "Edit.Steps" << 2147483647 << false << true << 2147483647;
}

// Runs the same step twice from the same start, first by key with the focus, then by the invokable
// method.
void tst_QZDeclarativeAIntegerEdit::stepping()
{
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(bool, fast);
    QFETCH(bool, up);
    QFETCH(int, expected);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *variable = m_fixture->integer(name);
    variable->setValue(start);
    m_edit->setSidVariable(variable);
    if (fast)
        m_edit->toggleSpeedAdjustment();
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    typeKeys(m_view->view(), up ? QStringLiteral("U") : QStringLiteral("N"));
    QCOMPARE(variable->getValue(), expected);
    QCOMPARE(m_edit->textEdit()->text(), QString::number(expected));

    variable->setValue(start);
    QMetaObject::invokeMethod(m_edit, up ? "incrementValue" : "decrementValue");
    QCOMPARE(variable->getValue(), expected);
}

// The reasons for a block sit in different places: in the editor's own properties, in the
// variable's rights, in a name that is not known, or in there being no variable.
void tst_QZDeclarativeAIntegerEdit::blockedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("name");
    QTest::newRow("own read-only flag") << QByteArray("readOnly: true") << "Edit.Count";
    QTest::newRow("disabled") << QByteArray("enabled: false") << "Edit.Count";
    QTest::newRow("read-only variable") << QByteArray() << "Edit.CountShown";
    QTest::newRow("write-locked variable") << QByteArray() << "Edit.CountGuarded";
    QTest::newRow("unknown name") << QByteArray() << "Edit.Missing";
    QTest::newRow("no variable") << QByteArray() << QString();
}

// Tries keys, a mouse click and both step methods in one go. The focus is not awaited, as a
// disabled item does not get it.
void tst_QZDeclarativeAIntegerEdit::blockedWritesNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, name);
    QVERIFY2(load(settings), qPrintable(m_view->errors()));
    QZSidInteger *variable = name.isEmpty() ? nullptr : m_fixture->integer(name);
    m_edit->setSidVariable(variable);
    const int before = variable ? variable->getValue() : 0;
    m_fixture->writes.clear();
    m_fixture->connection.clearCalls();
    m_edit->forceActiveFocus();
    // Opens, types, confirms and steps both ways if the block fails. A step up and one down could
    // leave the old value behind, so the recorded writes are the check that counts.
    typeKeys(m_view->view(), QStringLiteral("R12RUN"));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    QVERIFY(!m_edit->getEditMode());
    QMetaObject::invokeMethod(m_edit, "incrementValue");
    QMetaObject::invokeMethod(m_edit, "decrementValue");
    QVERIFY(m_fixture->writes.isEmpty());
    QCOMPARE(m_fixture->connection.callCount(TestConnection::CallType::ValueChanged), 0);
    if (variable)
        QCOMPARE(variable->getValue(), before);
}

void tst_QZDeclarativeAIntegerEdit::drawsValueAndIndication()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Count"));
    count->setValue(7);
    m_edit->setSidVariable(count);
    const QRect box(10, 10, 200, 40);
    QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
    // The picture before the edit. Comparing with it at the end shows that neither the typed 150
    // nor a cursor or selection is left in the box.
    const QImage seven = m_view->grab().copy(box);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("150R"));
    QTRY_COMPARE(m_view->pixel(270, 20), QColor(Qt::red));
    // The refused number is not left on show.
    QTRY_COMPARE(m_view->grab().copy(box), seven);
}

void tst_QZDeclarativeAIntegerEdit::buttonsTypesAreAttachedOnly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("AnalogEditButtons") << QByteArray("AnalogEditButtons");
    QTest::newRow("IntegerEditButtons") << QByteArray("IntegerEditButtons");
}

// Both names stand for the same attached class, each refusing creation with its own message.
void tst_QZDeclarativeAIntegerEdit::buttonsTypesAreAttachedOnly()
{
    QFETCH(QByteArray, name);
    // Loading must fail here: the names exist in the module but cannot be created as elements.
    QVERIFY(!m_view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { " + name + " {} }\n"));
    QVERIFY2(m_view->errors().contains(QString::fromLatin1(name)
                                       + QStringLiteral(" is an abstract class and an instance of it cannot be "
                                                        "created, use it only for attached properties.")),
             qPrintable(m_view->errors()));
}

// The attached property works under the integer name too. The button's click switches to fast,
// which shows in the next step and not only in a property.
void tst_QZDeclarativeAIntegerEdit::integerSpeedButton()
{
    QVERIFY2(load("IntegerEditButtons.toggleSpeedAdjustment: speed\n"
                  "  AButton { id: speed; objectName: \"speed\"; width: 10; height: 10 }"),
             qPrintable(m_view->errors()));
    auto *button = m_view->find<QQuickItem>(QStringLiteral("speed"));
    QVERIFY(button);
    QVERIFY(!button->isVisible());
    QZSidInteger *count = m_fixture->integer(QStringLiteral("Edit.Steps"));
    count->setValue(200);
    m_edit->setSidVariable(count);
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    QVERIFY(button->isVisible());
    // A signal can be invoked by name through the meta-object, so the plain QQuickItem pointer is
    // enough to emit the click.
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    typeKeys(m_view->view(), QStringLiteral("U"));
    // Fast is 10 % of 200, so the step is 20. At slow speed it would have been 2.
    QCOMPARE(count->getValue(), 220);

    // A read-only editor keeps the button hidden.
    m_view->find<QQuickItem>(QStringLiteral("other"))->forceActiveFocus();
    m_edit->setReadOnly(true);
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    // Having the focus is not enough: a speed button would be of no use on an editor that cannot
    // step.
    QVERIFY(!button->isVisible());
}

// Supplies main() and runs the slots. The moc file follows because the test class is declared in
// this source file itself.
QTEST_MAIN(tst_QZDeclarativeAIntegerEdit)
#include "tst_qzdeclarativeaintegeredit.moc"
