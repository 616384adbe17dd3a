// The front-panel keypad: key sequences to the characters an editor types, in
// each mode, with the Shift latch, and the accepted flag handed back.

#include "keypadinputtranslator.h"
#include "qzkeypadinputevent.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// Checks how a KeypadInputTranslator turns key presses into typed characters. Table rows and the
// latch test write presses as short scripts, which run() feeds through one translator and renders
// as a string to compare; the remaining translation tests build key events by hand to inspect key
// codes, accepted flags and event lifetime. The translator carries state from press to press, so
// repeating a key means something different from pressing it after reset(). A translated press
// leaves a current event, which is read first and then ended with deleteCurrentEvent().
int keyByName(const QString &name)
{
    // Whole names are compared before the fallback at the end, which looks at the first letter
    // only and would turn "Period" into the P key.
    if (name == QLatin1String("Shift"))
        return Qt::Key_Shift;
    if (name == QLatin1String("Period"))
        return Qt::Key_Period;
    if (name == QLatin1String("PlusMinus"))
        return Qt::Key_plusminus;
    if (name == QLatin1String("C2"))
        return 0x010000C2;
    // The number follows the F: "F22" gives Key_F1 + 22 - 1, which is Key_F22. A step starting
    // with a capital F is always read this way, so F cannot serve as a PC letter in a script.
    if (name.startsWith(QLatin1Char('F')))
        return Qt::Key_F1 + name.mid(1).toInt() - 1;
    // Either case gives the same key code: "c" becomes 'C', two past 'A', hence Key_C. The case
    // survives only in the event's text, which run() sets.
    return Qt::Key_A + (name.at(0).toUpper().unicode() - 'A'); // a PC letter key
}

// Runs a script of key presses ("F22") and releases ("R") through the
// translator and describes each press: the text typed followed by "+" for a new
// character or "~" for a replacement, "_" for an empty text, or "." for an
// absorbed press. Presses are separated by spaces in the result.
QString run(KeypadInputTranslator &translator, const QString &script, bool hasDecimalPoint)
{
    QStringList out;
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // R is taken here, before the key lookup, and adds nothing to the result. State is not
        // cleared at the start of a run, so a second run on the same translator continues from the
        // last key of the first.
        if (step == QLatin1String("R")) {
            translator.reset();
            continue;
        }
        const int key = keyByName(step);
        const QString text = step.size() == 1 ? step : QString(); // only a PC key has text
        // The auto-repeat flag stays at its default of false, so a held key is simply the same key
        // again with no R between.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        if (!translator.translate(&press, hasDecimalPoint)) {
            out << QStringLiteral(".");
        } else {
            // The event must be read before deleteCurrentEvent() below, after which the pointer is
            // no longer valid.
            QZKeypadInputEvent *ev = translator.currentEvent();
            const QString shown = ev->text().isEmpty() ? QStringLiteral("_") : ev->text();
            out << shown + (ev->isNewCharacter() ? QLatin1Char('+') : QLatin1Char('~'));
        }
        // Called after absorbed presses too, as an editor would do whatever translate() returned.
        translator.deleteCurrentEvent();
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each slot in declaration order and pairs a slot with the one of the same name
// ending in _data, calling it once per row.
class tst_KeypadInputTranslator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void translatedKeyCodes_data();
    void translatedKeyCodes();
    void shiftLatch();
    void acceptedFlagGoesBack();
    void absorbedPressIsAccepted();
    void leftoverEventIsSafe();
    void instanceIsShared();
};

void tst_KeypadInputTranslator::sequences_data()
{
    // Column names and types must match the QFETCH lines in sequences(); a mismatch shows only
    // when the test runs.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasDecimalPoint");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // Copied into plain ints because a row value must have exactly the column's type, and an
    // enumerator streamed directly would not.
    const int text = KeypadInputTranslator::Text;
    const int digits = KeypadInputTranslator::Digits;
    const int decimal = KeypadInputTranslator::Decimal;

    QTest::newRow("text: one press is a new a") << text << false << "F22" << "a+";
    QTest::newRow("text: a release starts over") << text << false << "F22 R F22" << "a+ a+";
    // With the key held, odd presses type and even ones are absorbed, so five presses give three
    // characters. The first is new; the later ones replace it.
    QTest::newRow("text: held key steps every second press")
        << text << false << "F22 F22 F22 F22 F22" << "a+ . b~ . c~";
    // Seven characters at two presses each bring the first one back on press 15.
    QTest::newRow("text: F22 through its whole cycle")
        << text << false << "F22 F22 F22 F22 F22 F22 F22 F22 F22 F22 F22 F22 F22 F22 F22"
        << "a+ . b~ . c~ . 2~ . A~ . B~ . C~ . a~";
    QTest::newRow("text: F27 has four letters") << text << false << "F27 F27 F27 F27 F27 F27 F27 F27 F27"
                                                << "p+ . q~ . r~ . s~ . 7~";
    QTest::newRow("text: another key is a new character") << text << false << "F22 F23" << "a+ d+";
    // The expected text begins with the typed space itself; the other spaces separate presses.
    QTest::newRow("text: F20 space then zero") << text << false << "F20 F20 F20" << " + . 0~";
    QTest::newRow("text: F21 one then at") << text << false << "F21 F21 F21" << "1+ . @~";
    QTest::newRow("text: F21 ends its cycle on equals")
        << text << false << "F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21 F21"
        << "1+ . @~ . !~ . #~ . $~ . %~ . ^~ . &~ . *~ . =~ . 1~";
    QTest::newRow("text: period sequence") << text << false << "Period Period Period" << ".+ . ,~";
    // In "++" the first plus is the typed character and the second the marker for a new one.
    QTest::newRow("text: plus-minus alternates") << text << false << "PlusMinus PlusMinus PlusMinus PlusMinus PlusMinus"
                                                 << "++ . -~ . +~";
    QTest::newRow("text: F5 types nothing") << text << false << "F5" << "_+";
    QTest::newRow("text: F34 and C2 type nothing") << text << false << "F34 C2" << "_+ _+";
    QTest::newRow("text: a PC key passes") << text << false << "a" << "a+";
    QTest::newRow("text: F1 passes with its own text") << text << false << "F1" << "_+";

    QTest::newRow("digits: F24 gives 4 after each release") << digits << false << "F24 R F24" << "4+ 4+";
    // Repeats are absorbed as in text mode, but the mark stays "+": a held digit adds another 4
    // instead of replacing the last.
    QTest::newRow("digits: held F24 gives a new 4 every second press")
        << digits << false << "F24 F24 F24 F24 F24" << "4+ . 4+ . 4+";
    QTest::newRow("digits: F21 the same with 1") << digits << false << "F21 F21 F21" << "1+ . 1+";
    QTest::newRow("digits: F20 gives 0") << digits << false << "F20" << "0+";
    QTest::newRow("digits: period is fresh") << digits << false << "Period Period Period" << ".+ . .+";
    QTest::newRow("digits: plus-minus passes") << digits << false << "PlusMinus" << "_+";

    QTest::newRow("decimal: F21 with a point is always new")
        << decimal << true << "F21 F21 F21" << "1+ . 1+";
    // The only difference from the row above is hasDecimalPoint, which turns the third press from
    // a new character into a replacement.
    QTest::newRow("decimal: F21 without a point is new only first")
        << decimal << false << "F21 F21 F21" << "1+ . 1~";
    QTest::newRow("decimal: F29 gives 9") << decimal << false << "F29 F29 F29" << "9+ . 9+";
}

void tst_KeypadInputTranslator::sequences()
{
    QFETCH(int, mode);
    QFETCH(bool, hasDecimalPoint);
    QFETCH(QString, script);
    QFETCH(QString, expected);

    // A fresh translator for each row keeps a latch or half-finished cycle from reaching the next
    // one.
    KeypadInputTranslator translator;
    translator.setMode(mode);
    QCOMPARE(run(translator, script, hasDecimalPoint), expected);
}

void tst_KeypadInputTranslator::translatedKeyCodes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedKey");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("lower-case a has the code of A")
        << int(KeypadInputTranslator::Text) << int(Qt::Key_F22) << int(Qt::Key_A) << "a";
    QTest::newRow("digit 4") << int(KeypadInputTranslator::Digits) << int(Qt::Key_F24) << int(Qt::Key_4) << "4";
    QTest::newRow("space") << int(KeypadInputTranslator::Text) << int(Qt::Key_F20) << int(Qt::Key_Space) << " ";
    QTest::newRow("plus") << int(KeypadInputTranslator::Text) << int(Qt::Key_plusminus) << int(Qt::Key_Plus) << "+";
    QTest::newRow("plus-minus passes in digits")
        << int(KeypadInputTranslator::Digits) << int(Qt::Key_plusminus) << int(Qt::Key_plusminus) << "";
    QTest::newRow("F5 keeps its code") << int(KeypadInputTranslator::Text) << int(Qt::Key_F5) << int(Qt::Key_F5) << "";
}

void tst_KeypadInputTranslator::translatedKeyCodes()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(int, expectedKey);
    QFETCH(QString, expectedText);

    KeypadInputTranslator translator;
    translator.setMode(mode);
    // The press carries no text, so whatever text is found afterwards came from the translator.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QVERIFY(translator.translate(&press, false));
    QCOMPARE(translator.currentEvent()->key(), expectedKey);
    QCOMPARE(translator.currentEvent()->text(), expectedText);
    translator.deleteCurrentEvent();
}

void tst_KeypadInputTranslator::shiftLatch()
{
    KeypadInputTranslator translator;
    // Shift itself comes through as a press with empty text, and the latch then holds without the
    // key being down.
    QCOMPARE(run(translator, QStringLiteral("Shift F22"), false), QStringLiteral("_+ A+"));
    QVERIFY(translator.isShiftLatched());
    // Latched capitals advance and the digit ends the cycle.
    QCOMPARE(run(translator, QStringLiteral("R F22 F22 F22 F22 F22 F22 F22 F22 F22"), false),
             QStringLiteral("A+ . B~ . C~ . 2~ . A~"));
    // reset() keeps the latch, a second Shift releases it.
    translator.reset();
    QVERIFY(translator.isShiftLatched());
    QCOMPARE(run(translator, QStringLiteral("Shift F22"), false), QStringLiteral("_+ a+"));
    // setMode() clears it.
    QCOMPARE(run(translator, QStringLiteral("Shift"), false), QStringLiteral("_+"));
    QVERIFY(translator.isShiftLatched());
    // The mode is already Text here, so the latch is cleared even when setMode() changes nothing
    // else.
    translator.setMode(KeypadInputTranslator::Text);
    QVERIFY(!translator.isShiftLatched());
    // The latch has no effect on number keys in digits mode.
    translator.setMode(KeypadInputTranslator::Digits);
    QCOMPARE(run(translator, QStringLiteral("Shift F22"), false), QStringLiteral("_+ 2+"));
}

void tst_KeypadInputTranslator::acceptedFlagGoesBack()
{
    KeypadInputTranslator translator;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F22, Qt::NoModifier);
    press.accept();
    QVERIFY(translator.translate(&press, false));
    QCOMPARE(translator.currentEvent()->sourceEvent(), &press);
    translator.currentEvent()->ignore();
    translator.deleteCurrentEvent();
    QVERIFY(!press.isAccepted()); // an ignored translation lets the press propagate
    QVERIFY(!translator.currentEvent());
    translator.deleteCurrentEvent(); // nothing to delete: no effect

    QKeyEvent second(QEvent::KeyPress, Qt::Key_F23, Qt::NoModifier);
    // Starting from ignored makes the final check meaningful: only the hand-back can have set the
    // flag. The key differs from the first so that the press is not absorbed as a repeat.
    second.ignore();
    QVERIFY(translator.translate(&second, false));
    translator.deleteCurrentEvent(); // a new event starts accepted
    QVERIFY(second.isAccepted());
}

void tst_KeypadInputTranslator::absorbedPressIsAccepted()
{
    KeypadInputTranslator translator;
    QKeyEvent first(QEvent::KeyPress, Qt::Key_F22, Qt::NoModifier);
    QVERIFY(translator.translate(&first, false));
    translator.deleteCurrentEvent();
    // Same key with no reset() between, so this press is absorbed.
    QKeyEvent second(QEvent::KeyPress, Qt::Key_F22, Qt::NoModifier, QString(), true);
    second.ignore();
    QVERIFY(!translator.translate(&second, false));
    QVERIFY(second.isAccepted());
    translator.deleteCurrentEvent();
    QVERIFY(second.isAccepted());
}

void tst_KeypadInputTranslator::leftoverEventIsSafe()
{
    // An editor that forgot deleteCurrentEvent(): the next translation must not
    // write into the earlier, by then destroyed, received event.
    KeypadInputTranslator translator;
    {
        // Held on the heap and freed at the end of this scope while the translator still has its
        // current event, so that a late write would hit released memory, which a memory checker
        // can report.
        auto press = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F22, Qt::NoModifier);
        QVERIFY(translator.translate(press.get(), false));
    }
    QKeyEvent next(QEvent::KeyPress, Qt::Key_F23, Qt::NoModifier);
    QVERIFY(translator.translate(&next, false));
    QCOMPARE(translator.currentEvent()->text(), QStringLiteral("d"));
    translator.deleteCurrentEvent();
}

void tst_KeypadInputTranslator::instanceIsShared()
{
    KeypadInputTranslator *translator = KeypadInputTranslator::instance();
    QVERIFY(translator);
    QCOMPARE(KeypadInputTranslator::instance(), translator);
    // The other tests use translators of their own, so the shared one still has its initial mode
    // here.
    QCOMPARE(translator->mode(), int(KeypadInputTranslator::Text));
}

// Needs no display: the events are handed straight to translate(), never sent to a window.
QTEST_GUILESS_MAIN(tst_KeypadInputTranslator)
#include "tst_keypadinputtranslator.moc"
