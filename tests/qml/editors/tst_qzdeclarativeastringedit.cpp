// The string value editor driven by real key events: multi-tap letters from
// the keypad (press sequences without release), PC typing, confirmation,
// refusal while a write is open, and the read-only paths.

#include "editorfixture.h"
#include "keypadinputtranslator.h"
#include "qzdeclarativeastringedit.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Checks an editor for a string variable by sending key and mouse events to its window and
// comparing the shown text, the value of the variable and the writes recorded by the fixture. The
// bench base class supplies m_view, m_edit and m_fixture, which init() and cleanup() set up and
// tear down. A test calls load(), binds a variable with setSidVariable() and, to type, opens an
// edit with startEditing(). Return then confirms the text, which ends in a recorded write or in an
// error with the text put back.
class tst_QZDeclarativeAStringEdit : public QObject, private EditorTestBench<QZDeclarativeAStringEdit>
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void smoothReachesText();

    void showsValueOrPlaceholder();
    void multiTap_data();
    void multiTap();
    void shiftLatchTypesCapitals();
    void pcKeyboardAndReturnWrites();
    void confirmFitsVariable_data();
    void confirmFitsVariable();
    void escapeRestores();
    void valueChangeReplacesTypedText();
    void returnDuringWrite();
    void blockedWritesNothing_data();
    void blockedWritesNothing();
    void longTextKeepsCursorVisible();
    void drawsValue();

private:
    void startEditing();

};

void tst_QZDeclarativeAStringEdit::init()
{
    setUpBench();
}

void tst_QZDeclarativeAStringEdit::cleanup()
{
    tearDownBench();
}

void tst_QZDeclarativeAStringEdit::smoothReachesText()
{
    checkSmoothReachesText(1);
}

// Return on the focused editor switches on the edit mode, and the keypad must then type text. This
// needs a variable that can be written; blockedWritesNothing() covers the cases where no edit
// starts.
void tst_QZDeclarativeAStringEdit::startEditing()
{
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(m_edit->getEditMode());
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Text));
}

void tst_QZDeclarativeAStringEdit::showsValueOrPlaceholder()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // No variable is bound yet, and the placeholder shows already.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("???"));
    // An unknown name gives the same placeholder, but it also raises the error and makes the
    // editor read-only.
    m_edit->setSidVariable(m_fixture->string(QStringLiteral("Edit.Missing")));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("???"));
    QVERIFY(m_edit->getError());
    QVERIFY(m_edit->getReadOnly());
    // Binding a known variable to the same editor must take back both flags, so neither may stick
    // from the variable before.
    m_edit->setSidVariable(m_fixture->string(QStringLiteral("Edit.Label")));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("pump"));
    QVERIFY(!m_edit->getError());
    QVERIFY(!m_edit->getReadOnly());
}

// The length of texts is also the number of presses. Row F22 has nine: a, b, c and 2 take two
// each, and the ninth goes on to the capital A.
void tst_QZDeclarativeAStringEdit::multiTap_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("texts");

    // One entry per press while the key stays down: every second press steps.
    QTest::newRow("F22") << int(Qt::Key_F22) << QStringList{"a", "a", "b", "b", "c", "c", "2", "2", "A"};
    QTest::newRow("F27") << int(Qt::Key_F27) << QStringList{"p", "p", "q", "q", "r", "r", "s", "s", "7"};
    QTest::newRow("F20") << int(Qt::Key_F20) << QStringList{" ", " ", "0", "0", "_"};
    QTest::newRow("period") << int(Qt::Key_Period) << QStringList{".", ".", ",", ",", "?"};
    // This key has two characters, so the fifth press has already come round to "+" again.
    QTest::newRow("plus-minus") << int(Qt::Key_plusminus) << QStringList{"+", "+", "-", "-", "+"};
}

void tst_QZDeclarativeAStringEdit::multiTap()
{
    QFETCH(int, key);
    QFETCH(QStringList, texts);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_edit->setSidVariable(label);
    startEditing();
    // Everything is selected: the first character replaces "pump"; then "x"
    // from the PC keyboard, so the multi-tap character follows it.
    QTest::keyClick(m_view->view(), Qt::Key_X);
    // There is no release inside the loop, so the presses step one character. The "x" must stay in
    // front of it, as a step replaces the last character only.
    for (const QString &text : std::as_const(texts)) {
        QTest::keyPress(m_view->view(), Qt::Key(key));
        QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("x") + text);
    }
    QTest::keyRelease(m_view->view(), Qt::Key(key));
    // After the release the same key types a new character.
    QTest::keyClick(m_view->view(), Qt::Key(key));
    // In row F22 this is "xAa": the A reached by the ninth press, then the a of a fresh start.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("x") + texts.last() + texts.first());
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(label->getValue(), QStringLiteral("x") + texts.last() + texts.first());
    // The list is not cleared in this test, so a single entry also shows that the key presses
    // before Return wrote nothing.
    QCOMPARE(m_fixture->writes.size(), 1);
}

// A clicked Shift stays on until it is clicked again. F23 gives "d" and, after Shift, "D"; three
// presses of F24 step from "G" to "H"; the second Shift ends the capitals, so F24 gives "g".
void tst_QZDeclarativeAStringEdit::shiftLatchTypesCapitals()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    m_edit->setSidVariable(m_fixture->string(QStringLiteral("Edit.Label")));
    startEditing();
    QTest::keyClick(m_view->view(), Qt::Key_F23);
    QTest::keyClick(m_view->view(), Qt::Key_Shift);
    QTest::keyClick(m_view->view(), Qt::Key_F23);
    QTest::keyPress(m_view->view(), Qt::Key_F24);
    QTest::keyPress(m_view->view(), Qt::Key_F24);
    QTest::keyPress(m_view->view(), Qt::Key_F24);
    // The release closes the "H", so the later F24 adds a character instead of stepping this one.
    QTest::keyRelease(m_view->view(), Qt::Key_F24);
    QTest::keyClick(m_view->view(), Qt::Key_Shift);
    QTest::keyClick(m_view->view(), Qt::Key_F24);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("dDHg"));
}

void tst_QZDeclarativeAStringEdit::pcKeyboardAndReturnWrites()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_edit->setSidVariable(label);
    // Emptied after the binding, so the count below comes from the edit alone.
    m_fixture->writes.clear();
    startEditing();
    typeText(m_view->view(), QStringLiteral("Fan 2"));
    // Backspace takes the "2" and the "3" follows at the cursor. Only the first typed character
    // replaces the selected old text; later ones add to it.
    typeKeys(m_view->view(), QStringLiteral("B3"));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("Fan 3"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(!m_edit->getEditMode());
    QCOMPARE(label->getValue(), QStringLiteral("Fan 3"));
    QCOMPARE(m_fixture->writes.size(), 1);
    QCOMPARE(m_fixture->writes.first().second.toString(), QStringLiteral("Fan 3"));
    QCOMPARE(KeypadInputTranslator::instance()->mode(), int(KeypadInputTranslator::Text));
}

// The keys go to typeKeys(), where quotes enclose plain characters and B is Backspace. A row with
// an empty message expects one write of the text in written; a row with a message expects no
// write, and its written is not used.
void tst_QZDeclarativeAStringEdit::confirmFitsVariable_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("message");

    // Edit.Short has the maximum size 10: nine characters and the zero byte.
    QTest::newRow("nine characters fit") << "'abcdefghi'" << "abcdefghi" << QString();
    QTest::newRow("ten characters do not") << "'abcdefghij'" << QString() << "Value exceeds limits";
    // Each of these letters is one byte in Latin-1, so the text needs three bytes and the zero
    // byte, four of the ten.
    QTest::newRow("Latin-1 letters") << QString::fromUtf8("'\u00e9t\u00e9'") << QString::fromUtf8("\u00e9t\u00e9") << QString();
    // Three characters fit by length, so the refusal can come only from the euro sign: U+20AC lies
    // beyond U+00FF, the end of Latin-1.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("'5 \u20ac'") << QString() << "Invalid value";
    // Backspace removes the selected old text, and the empty result is a value like others and
    // gets written.
    QTest::newRow("empty text") << "B" << "" << QString();
}

// A text is written whole or not at all: never cut to the size, never with a
// character the wire cannot carry replaced.
void tst_QZDeclarativeAStringEdit::confirmFitsVariable()
{
    QFETCH(QString, keys);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *variable = m_fixture->string(QStringLiteral("Edit.Short"));
    m_edit->setSidVariable(variable);
    m_fixture->writes.clear();
    startEditing();
    typeKeys(m_view->view(), keys + QStringLiteral("R"));
    if (message.isEmpty()) {
        QCOMPARE(m_fixture->writes.size(), 1);
        QCOMPARE(m_fixture->writes.first().second.toString(), written);
        QVERIFY(!m_edit->getError());
    } else {
        QVERIFY(m_fixture->writes.isEmpty());
        // After a refusal both the variable and the display hold the old "tag", and the error with
        // its message is what tells the user.
        QCOMPARE(variable->getValue(), QStringLiteral("tag"));
        QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("tag"));
        QVERIFY(m_edit->getError());
        QCOMPARE(m_edit->getErrorMessage(), message);
    }
}

void tst_QZDeclarativeAStringEdit::escapeRestores()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_edit->setSidVariable(label);
    m_fixture->writes.clear();
    startEditing();
    typeText(m_view->view(), QStringLiteral("valve"));
    typeKeys(m_view->view(), QStringLiteral("E"));
    // The display is filled from the variable again. Typing had not changed the variable, so no
    // write is needed to undo it.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("pump"));
    QVERIFY(m_fixture->writes.isEmpty());
    QVERIFY(!m_edit->getEditMode());
}

void tst_QZDeclarativeAStringEdit::valueChangeReplacesTypedText()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_edit->setSidVariable(label);
    startEditing();
    typeText(m_view->view(), QStringLiteral("valve"));
    // The value changes while the edit is still open. It takes the place of the typed "valve" at
    // once and does not wait for the edit to end.
    label->setValue(QStringLiteral("heater"));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("heater"));
}

// With holdWrites set, a write stays open until finishWrites() gives its result. Three values must
// be told apart: "start" is confirmed, "one" is open and "two" is refused.
void tst_QZDeclarativeAStringEdit::returnDuringWrite()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_fixture->holdWrites = true;
    label->setValue(QStringLiteral("start"));
    m_fixture->finishWrites(true); // "start" confirmed
    m_fixture->writes.clear();
    m_edit->setSidVariable(label);
    startEditing();
    typeText(m_view->view(), QStringLiteral("one"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(m_edit->getWriteInProgress());
    // An open write does not keep a new edit from starting; the refusal comes at Return.
    startEditing();
    typeText(m_view->view(), QStringLiteral("two"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(m_fixture->writes.size(), 1);
    // The refused "two" gives way to "one", the value still being written, and not to the
    // confirmed "start".
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("one"));
    QVERIFY(m_edit->getError());
    QCOMPARE(m_edit->getErrorMessage(), QStringLiteral("Write in progress"));
    m_fixture->finishWrites(false);
    // The write of "one" has failed, so the display falls back to the last confirmed value.
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("start"));
}

// The rows block the editor from two sides: a setting of the editor with a variable that other
// tests can write, or the variable itself. An empty name means that none is bound.
void tst_QZDeclarativeAStringEdit::blockedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("name");
    QTest::newRow("own read-only flag") << QByteArray("readOnly: true") << "Edit.Label";
    QTest::newRow("disabled") << QByteArray("enabled: false") << "Edit.Label";
    QTest::newRow("read-only variable") << QByteArray() << "Edit.LabelShown";
    QTest::newRow("unknown name") << QByteArray() << "Edit.Missing";
    QTest::newRow("no variable") << QByteArray() << QString();
}

void tst_QZDeclarativeAStringEdit::blockedWritesNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, name);
    QVERIFY2(load(settings), qPrintable(m_view->errors()));
    QZSidString *variable = name.isEmpty() ? nullptr : m_fixture->string(name);
    m_edit->setSidVariable(variable);
    const QString shown = m_edit->textEdit()->text();
    m_fixture->writes.clear();
    m_fixture->connection.clearCalls();
    m_edit->forceActiveFocus();
    // Return, text and Return make a full try by keyboard. The click with the same keys after it
    // is a second try, by mouse.
    typeKeys(m_view->view(), QStringLiteral("R"));
    typeText(m_view->view(), QStringLiteral("zz"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    QVERIFY(!m_edit->getEditMode());
    typeText(m_view->view(), QStringLiteral("zz"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(m_fixture->writes.isEmpty());
    // The record of the connection is checked too, so a change that reached it without an entry in
    // the list of writes would be noticed.
    QCOMPARE(m_fixture->connection.callCount(TestConnection::CallType::ValueChanged), 0);
    QCOMPARE(m_edit->textEdit()->text(), shown);
}

void tst_QZDeclarativeAStringEdit::longTextKeepsCursorVisible()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    m_edit->setSidVariable(m_fixture->string(QStringLiteral("Edit.Label")));
    startEditing();
    typeText(m_view->view(), QStringLiteral("a rather long text that does not fit"));
    QQuickTextEdit *text = m_edit->textEdit();
    // The text has 36 characters and is wider than the editor, so its item moves left, to a
    // negative x, to keep the end in view.
    QVERIFY(text->x() < 0);
    // The cursor rectangle counts from the left edge of the text item, so adding x gives the place
    // in the parent. With x at -80 and the cursor at 270, for example, that is 190.
    const qreal cursor = text->x() + text->cursorRectangle().x();
    QVERIFY2(cursor >= 0 && cursor <= m_edit->window()->width(), qPrintable(QString::number(cursor)));
    // Deleting most of it brings the text back to the right edge.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(m_view->view(), Qt::Key_Backspace);
    // Thirty of the 36 characters are gone and "a rath" is left. It fits, so the shift must be
    // back at exactly 0, or the start of the text would stay hidden.
    QCOMPARE(text->x(), 0.0);
}

void tst_QZDeclarativeAStringEdit::drawsValue()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    const QRect box(10, 10, 200, 40);
    // The placeholder must be drawn before it is grabbed. With an empty picture as the reference,
    // the next check would pass on the late placeholder alone.
    QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
    const QImage placeholder = m_view->grab().copy(box);
    QZSidString *label = m_fixture->string(QStringLiteral("Edit.Label"));
    m_edit->setSidVariable(label);
    QTRY_VERIFY(m_view->grab().copy(box) != placeholder);
    const QImage pump = m_view->grab().copy(box);
    label->setValue(QStringLiteral("valve"));
    // No edit is open here, so the new picture has to come from the change of the variable alone.
    QTRY_VERIFY(m_view->grab().copy(box) != pump);
}

// The macro also creates the application object, which has to exist before a Qt Quick view is
// made.
QTEST_MAIN(tst_QZDeclarativeAStringEdit)
#include "tst_qzdeclarativeastringedit.moc"
