// The masked text editor driven by real key events: what the display shows
// while a key is down and after its release, what maskedText holds, the end
// of an edit, and that a read-only editor takes no input at all.

#include "editorfixture.h"
#include "keypadinputtranslator.h"
#include "qzdeclarativeamaskededit.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Checks a masked text input in a loaded QML scene by sending key and mouse events to the window
// and comparing the shown text with the stored one. A test first calls load(), which builds the
// scene and sets m_edit, and then usually startEditing(), which focuses the editor and opens an
// edit with Return. Typed keys then reach the inner text item, whose text() is the display, while
// getMaskedText() gives the real characters. init() makes the view and cleanup() drops it, so
// m_edit can be used only between load() and cleanup().
class tst_QZDeclarativeAMaskedEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void smoothReachesText();

    void typedCharacterShowsUntilRelease();
    void keypadMultiTapMasked();
    void unmaskedShowsText();
    void maskChar_data();
    void maskChar();
    void writingMaskedText();
    void returnReportsEscapeDiscards();
    void clearIsSilent();
    void backspaceAndDeleteAtTheEnds();
    void readOnlyRefusesAllInput();
    void becomingReadOnlyEndsEdit();
    void drawsMaskNotText();
    void editStartsAndEndsAsTheGuideSays();

private:
    bool load(const QByteArray &extra = QByteArray());
    void startEditing();

    std::unique_ptr<QmlTestView> m_view;
    QZDeclarativeAMaskedEdit *m_edit = nullptr;
};

// Qt Test calls this before each test function and before each data row. The translator is one
// shared instance, so a mode left over from an earlier test would change what the keypad keys
// type.
void tst_QZDeclarativeAMaskedEdit::init()
{
    KeypadInputTranslator::instance()->setMode(KeypadInputTranslator::Text);
    m_view = std::make_unique<QmlTestView>();
}

// The picture has to be saved while the view still exists, so the reset comes after it. m_edit
// points into the scene of that view and is set to null along with it.
void tst_QZDeclarativeAMaskedEdit::cleanup()
{
    m_view->saveGrabIfFailed();
    m_view.reset();
    m_edit = nullptr;
}

// The editor drawn smooth or not draws its text so too.
void tst_QZDeclarativeAMaskedEdit::smoothReachesText()
{
    // A Qt Quick item is smooth by default, so only the value false can show that the setting is
    // passed on.
    QVERIFY2(load("smooth: false"), qPrintable(m_view->errors()));
    QCOMPARE(m_edit->smooth(), false);
    const QString mismatch = smoothOfTextItems(m_edit, 1);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The extra text is pasted into the AMaskedEdit element, so it must be valid QML such as
// "readOnly: true"; empty keeps the defaults. The result is false when the scene does not load or
// the editor is not found. Other tests rely on the geometry: the editor covers x 10 to 210 and y
// 10 to 50, and "other" lies outside it as a place for the focus to go.
bool tst_QZDeclarativeAMaskedEdit::load(const QByteArray &extra)
{
    const bool ok = m_view->loadText(
        "import QtQuick 2.0\nimport Zarvel 1.0\n"
        "Item { width: 300; height: 80\n"
        "  Rectangle { anchors.fill: parent; color: \"black\" }\n"
        "  AMaskedEdit { id: edit; objectName: \"edit\"; x: 10; y: 10; width: 200; height: 40; " + extra + " }\n"
        "  Item { objectName: \"other\"; x: 220; width: 10; height: 10 }\n"
        "}\n");
    if (!ok)
        return false;
    m_edit = m_view->find<QZDeclarativeAMaskedEdit>(QStringLiteral("edit"));
    return m_edit != nullptr;
}

// Return on the focused editor gives the focus to the inner text item and emits editActivated
// once. The spy is local and counts just this activation, so a test can call the helper several
// times.
void tst_QZDeclarativeAMaskedEdit::startEditing()
{
    m_edit->forceActiveFocus();
    // The window may become active a little later, so the focus is awaited before a key is sent.
    QTRY_VERIFY(m_edit->hasActiveFocus());
    QSignalSpy activated(m_edit, &QZDeclarativeAMaskedEdit::editActivated);
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(activated.count(), 1);
    QVERIFY(m_edit->textEdit()->hasActiveFocus());
}

void tst_QZDeclarativeAMaskedEdit::typedCharacterShowsUntilRelease()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    startEditing();
    QSignalSpy textChanged(m_edit, &QZDeclarativeAMaskedEdit::maskedTextChanged);
    QQuickTextEdit *display = m_edit->textEdit();
    // Press and release are sent apart because the display differs between them: the open
    // character is readable, and its release turns it into the mask character.
    QTest::keyPress(m_view->view(), 'k');
    QCOMPARE(display->text(), QStringLiteral("k"));
    QTest::keyRelease(m_view->view(), 'k');
    QCOMPARE(display->text(), QStringLiteral("*"));
    QTest::keyPress(m_view->view(), 'w');
    QCOMPARE(display->text(), QStringLiteral("*w"));
    QTest::keyRelease(m_view->view(), 'w');
    QCOMPARE(display->text(), QStringLiteral("**"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("kw"));
    // Typing changes the stored text without emitting the change signal. A write from code does
    // emit it, as writingMaskedText() checks.
    QCOMPARE(textChanged.count(), 0);
}

void tst_QZDeclarativeAMaskedEdit::keypadMultiTapMasked()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    startEditing();
    QQuickTextEdit *display = m_edit->textEdit();
    // A click includes the release, so the "w" of this key is finished and masked before the next
    // key goes down.
    QTest::keyClick(m_view->view(), Qt::Key_F29);
    QTest::keyPress(m_view->view(), Qt::Key_F22);
    QCOMPARE(display->text(), QStringLiteral("*a"));
    // These presses come without a release, so they step the open character: the first press gave
    // "a", the second keeps it and the third moves on to "b".
    QTest::keyPress(m_view->view(), Qt::Key_F22);
    QTest::keyPress(m_view->view(), Qt::Key_F22);
    QCOMPARE(display->text(), QStringLiteral("*b"));
    QTest::keyRelease(m_view->view(), Qt::Key_F22);
    QCOMPARE(display->text(), QStringLiteral("**"));
    // A step replaces the open letter instead of adding one, so the stored text is "wb" and not
    // "wab".
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("wb"));
}

void tst_QZDeclarativeAMaskedEdit::unmaskedShowsText()
{
    QVERIFY2(load("maskPassword: false"), qPrintable(m_view->errors()));
    startEditing();
    typeText(m_view->view(), QStringLiteral("pin7"));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("pin7"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("pin7"));
}

// The column set goes to setMaskChar(); read is what the getter must return and what stands for
// one typed character.
void tst_QZDeclarativeAMaskedEdit::maskChar_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("read");
    QTest::newRow("empty gives the star") << "" << "*";
    QTest::newRow("first character taken") << "#x" << "#";
}

void tst_QZDeclarativeAMaskedEdit::maskChar()
{
    QFETCH(QString, set);
    QFETCH(QString, read);
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // Another character is set first, so the empty row has to bring "+" back to "*". Without this
    // line a setter that ignores an empty text would pass too.
    m_edit->setMaskChar(QStringLiteral("+"));
    m_edit->setMaskChar(set);
    QCOMPARE(m_edit->getMaskChar(), read);
    startEditing();
    typeText(m_view->view(), QStringLiteral("ab"));
    QCOMPARE(m_edit->textEdit()->text(), read + read);
}

void tst_QZDeclarativeAMaskedEdit::writingMaskedText()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QSignalSpy textChanged(m_edit, &QZDeclarativeAMaskedEdit::maskedTextChanged);
    m_edit->setMaskedText(QStringLiteral("abcd"));
    // The same text again must not emit, so two calls give one signal. No edit is open, yet the
    // display follows: four characters, four stars.
    m_edit->setMaskedText(QStringLiteral("abcd"));
    QCOMPARE(textChanged.count(), 1);
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("****"));
}

// One spy covers four edits in a row. Its count is 0 after an empty Return, 1 after "1234", and
// still 1 after the Escape and another empty Return.
void tst_QZDeclarativeAMaskedEdit::returnReportsEscapeDiscards()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    QSignalSpy finished(m_edit, &QZDeclarativeAMaskedEdit::editFinished);
    startEditing();
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(finished.count(), 0); // nothing typed, nothing reported

    startEditing();
    typeText(m_view->view(), QStringLiteral("1234"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("1234"));
    QVERIFY(!m_edit->textEdit()->hasActiveFocus());

    startEditing();
    typeText(m_view->view(), QStringLiteral("99"));
    typeKeys(m_view->view(), QStringLiteral("E"));
    // Escape empties the editor; it does not go back to "1234", the text confirmed before.
    QCOMPARE(m_edit->getMaskedText(), QString());
    QCOMPARE(m_edit->textEdit()->text(), QString());
    startEditing();
    // The discarded "99" must not count as typed text in this new edit, so Return has nothing to
    // report.
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(finished.count(), 1);
}

void tst_QZDeclarativeAMaskedEdit::clearIsSilent()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    m_edit->setMaskedText(QStringLiteral("secret"));
    // The spy is made after the write of "secret", whose own signal would otherwise be counted.
    QSignalSpy textChanged(m_edit, &QZDeclarativeAMaskedEdit::maskedTextChanged);
    // The method is looked up by name at run time, so a rename still compiles. The text would then
    // stay "secret" and the next compare would fail.
    QMetaObject::invokeMethod(m_edit, "clear");
    QCOMPARE(m_edit->getMaskedText(), QString());
    QCOMPARE(m_edit->textEdit()->text(), QString());
    QCOMPARE(textChanged.count(), 0);
}

void tst_QZDeclarativeAMaskedEdit::backspaceAndDeleteAtTheEnds()
{
    QVERIFY2(load("maskPassword: false"), qPrintable(m_view->errors()));
    startEditing();
    typeText(m_view->view(), QStringLiteral("abc"));
    // The cursor stands behind the "c", so Delete finds nothing to its right.
    typeKeys(m_view->view(), QStringLiteral("D"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("abc"));
    // One step to the left puts the cursor between "b" and "c", so Backspace takes the "b".
    typeKeys(m_view->view(), QStringLiteral("<B"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("ac"));
    typeKeys(m_view->view(), QStringLiteral("BB")); // the second one at the start does nothing
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("c"));
    // The cursor is now in front of the "c", so this time Delete has a character to take.
    typeKeys(m_view->view(), QStringLiteral("D"));
    QCOMPARE(m_edit->getMaskedText(), QString());
    QCOMPARE(m_edit->textEdit()->text(), QString());
}

// Keyboard, keypad and mouse: a read-only editor starts no edit and takes no text.
void tst_QZDeclarativeAMaskedEdit::readOnlyRefusesAllInput()
{
    QVERIFY2(load("readOnly: true"), qPrintable(m_view->errors()));
    // The flag holds back the user, not the code: this write is taken, and it gives the later
    // checks a text that could be damaged.
    m_edit->setMaskedText(QStringLiteral("kept"));
    QSignalSpy activated(m_edit, &QZDeclarativeAMaskedEdit::editActivated);
    QSignalSpy finished(m_edit, &QZDeclarativeAMaskedEdit::editFinished);
    m_edit->forceActiveFocus();
    QTRY_VERIFY(m_edit->hasActiveFocus());
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(!m_edit->textEdit()->hasActiveFocus());
    // The point lies inside the editor, so the click really reaches it.
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    QVERIFY(!m_edit->textEdit()->hasActiveFocus());
    typeText(m_view->view(), QStringLiteral("zz"));
    QTest::keyClick(m_view->view(), Qt::Key_F22);
    typeKeys(m_view->view(), QStringLiteral("BR"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("kept"));
    QCOMPARE(activated.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void tst_QZDeclarativeAMaskedEdit::becomingReadOnlyEndsEdit()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    startEditing();
    typeText(m_view->view(), QStringLiteral("ab"));
    QSignalSpy readOnlyChanged(m_edit, &QZDeclarativeAMaskedEdit::readOnlyChanged);
    // Setting the flag closes the open edit at once but, unlike Escape, keeps the typed "ab". The
    // later "cd" no longer reaches the text.
    m_edit->setReadOnly(true);
    QCOMPARE(readOnlyChanged.count(), 1);
    QVERIFY(!m_edit->textEdit()->hasActiveFocus());
    typeText(m_view->view(), QStringLiteral("cd"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("ab"));
    QCOMPARE(m_edit->textEdit()->text(), QStringLiteral("**"));
}

// The drawn display depends on the length of the text only, never on its characters.
void tst_QZDeclarativeAMaskedEdit::drawsMaskNotText()
{
    QVERIFY2(load(), qPrintable(m_view->errors()));
    // This is the rectangle of the editor in load(); change the two together.
    const QRect box(10, 10, 200, 40);
    m_edit->setMaskedText(QStringLiteral("abc"));
    QTRY_VERIFY(inkIn(m_view->grab(), box, Qt::black) > 0);
    const QImage abc = m_view->grab().copy(box);
    m_edit->setMaskedText(QStringLiteral("xyz"));
    QTRY_COMPARE(m_edit->textEdit()->text(), QStringLiteral("***"));
    // Both texts have three characters, so the two pictures must be equal pixel by pixel.
    QCOMPARE(m_view->grab().copy(box), abc);
    m_edit->setMaskPassword(false);
    m_edit->setMaskedText(QStringLiteral("abc"));
    // The same "abc" without the mask has to look different. Otherwise a display that is never
    // redrawn would pass the compare above.
    QTRY_VERIFY(m_view->grab().copy(box) != abc);
}

// How an edit starts and ends, as the guide tells an author: Enter on the
// focused editor starts it with the old text selected, so the first character
// replaces it; Enter ends it, reports a typed text and leaves the focus on the
// editor, which keeps the text until clear(); moving the focus away ends it
// silently with the text kept; a click on the text starts it without
// editActivated.
void tst_QZDeclarativeAMaskedEdit::editStartsAndEndsAsTheGuideSays()
{
    QVERIFY2(load("maskPassword: false"), qPrintable(m_view->errors()));
    QSignalSpy activated(m_edit, &QZDeclarativeAMaskedEdit::editActivated);
    QSignalSpy finished(m_edit, &QZDeclarativeAMaskedEdit::editFinished);
    startEditing();
    typeText(m_view->view(), QStringLiteral("old"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_edit->hasActiveFocus());
    QVERIFY(!m_edit->textEdit()->hasActiveFocus());
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("old"));

    startEditing();
    // The text "old" is selected when the edit opens, so one letter leaves "n" and not "oldn".
    typeText(m_view->view(), QStringLiteral("n"));
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("n"));
    // The focus moves on: no report, the text stays.
    QQuickItem *other = m_view->find<QQuickItem>(QStringLiteral("other"));
    QVERIFY(other);
    other->forceActiveFocus();
    QTRY_VERIFY(!m_edit->textEdit()->hasActiveFocus());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("n"));

    // The text is emptied so that "ab", typed after the click, is the whole text wherever the
    // click puts the cursor.
    QMetaObject::invokeMethod(m_edit, "clear");
    // Both calls of startEditing() have raised this count, so the click is judged by the count not
    // growing further.
    const int activations = int(activated.count());
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTRY_VERIFY(m_edit->textEdit()->hasActiveFocus());
    QCOMPARE(activated.count(), activations);
    typeText(m_view->view(), QStringLiteral("ab"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    // An edit opened by a click still reports its text. This is the second report, after "old";
    // the "n" left behind by the focus change added none.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(m_edit->getMaskedText(), QStringLiteral("ab"));
}

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class, or
// the meta-object is missing at link time.
QTEST_MAIN(tst_QZDeclarativeAMaskedEdit)
#include "tst_qzdeclarativeamaskededit.moc"
