#include "keypadinputtranslator.h"

#include "qzkeypadinputevent.h"

#include <QKeyEvent>

namespace {

// How a key's sequence goes on after a character.
enum class Step {
    Advance, // the next press of the key gives the next character
    EndOfCycle, // the next press starts the sequence again
    Fresh, // the character is new and the sequence starts again
};

struct Entry {
    char16_t character; // 0: keep the received text and key code
    Step step;
};

// Key code of a translated character: letters give the capital letter's code
// in both cases, everything else its own code.
int keyCodeOf(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return Qt::Key_A + (c - u'a');
    return c;
}

// A key's sequence from index 0: every entry advances but the last, which ends the cycle.
Entry fromSequence(const char16_t *sequence, int index, Entry other)
{
    const std::u16string_view chars(sequence);
    if (index < 0 || index >= int(chars.size()))
        return other;
    return {chars[index], index + 1 == int(chars.size()) ? Step::EndOfCycle : Step::Advance};
}

constexpr int KeyF22 = Qt::Key_F22;
constexpr int ShiftOffset = 100;

struct LetterKey {
    const char16_t *plain; // lower case, digit, capitals
    const char16_t *shifted; // capitals, digit
    char16_t digit;
};

// F22 to F29 in key order.
const LetterKey letterKeys[] = {
    {u"abc2ABC", u"ABC2", u'2'},     {u"def3DEF", u"DEF3", u'3'},     {u"ghi4GHI", u"GHI4", u'4'},
    {u"jkl5JKL", u"JKL5", u'5'},     {u"mno6MNO", u"MNO6", u'6'},     {u"pqrs7PQRS", u"PQRS7", u'7'},
    {u"tuv8TUV", u"TUV8", u'8'},     {u"wxyz9WXYZ", u"WXYZ9", u'9'},
};

bool isLetterKey(int key)
{
    return key >= Qt::Key_F22 && key <= Qt::Key_F29;
}

bool isSequenceKey(int key)
{
    return key == Qt::Key_Period || key == Qt::Key_plusminus || (key >= Qt::Key_F20 && key <= Qt::Key_F29);
}

// Keys of the panel that type nothing.
bool isSilentKey(int key)
{
    return (key >= Qt::Key_F2 && key <= Qt::Key_F19) || (key >= Qt::Key_F30 && key <= Qt::Key_F34)
           || key == 0x010000C2;
}

Entry lookup(int key, int index, bool hasDecimalPoint)
{
    switch (key) {
    case Qt::Key_Period:
        return fromSequence(u".,?:\";'/\\|", index, {u'.', Step::Fresh});
    case Qt::Key_plusminus:
        return fromSequence(u"+-", index, {0, Step::Fresh});
    case Qt::Key_F20:
        return fromSequence(u" 0_()[]<>{}", index, {u'0', Step::Fresh});
    case Qt::Key_F21:
        if (index == KeypadInputTranslator::Digits)
            return {u'1', Step::Fresh};
        if (index == KeypadInputTranslator::Decimal)
            return {u'1', hasDecimalPoint ? Step::Fresh : Step::Advance};
        return fromSequence(u"1@!#$%^&*=", index, {u'1', Step::EndOfCycle});
    default:
        break;
    }
    const LetterKey &letters = letterKeys[key - KeyF22];
    const Entry other{letters.digit, Step::Fresh};
    if (index >= ShiftOffset && index < 2 * ShiftOffset)
        return fromSequence(letters.shifted, index - ShiftOffset, other);
    return fromSequence(letters.plain, index, other);
}

} // namespace

KeypadInputTranslator::KeypadInputTranslator() = default;

KeypadInputTranslator::~KeypadInputTranslator()
{
    // The received event of a leftover translation is gone by now.
    if (m_currentEvent)
        m_currentEvent->detachSourceEvent();
}

KeypadInputTranslator *KeypadInputTranslator::instance()
{
    // Destroyed with the plug-in library's static objects.
    static KeypadInputTranslator translator;
    return &translator;
}

bool KeypadInputTranslator::translate(QKeyEvent *event, bool hasDecimalPoint)
{
    QString text = event->text();
    int key = event->key();
    bool newCharacter = false;
    bool absorbed = false;

    if (key != m_lastKey) {
        m_lastKey = key;
        newCharacter = true;
        m_cycleIndex = 0;
        m_pressCounter = m_pressesPerStep;
    }

    if (key == Qt::Key_Shift) {
        m_shiftLatched = !m_shiftLatched;
        text.clear();
        event->accept();
        newCharacter = true;
    } else if (isSequenceKey(key)) {
        int index = m_mode + m_cycleIndex;
        if (m_shiftLatched && isLetterKey(key))
            index += ShiftOffset;
        const Entry entry = lookup(key, index, hasDecimalPoint);
        if (entry.character) {
            text = QString(QChar(entry.character));
            key = keyCodeOf(entry.character);
        }
        if (entry.step == Step::Fresh)
            newCharacter = true;
        const bool endOfCycle = entry.step != Step::Advance;

        if (m_pressCounter < m_pressesPerStep) {
            ++m_pressCounter;
            event->accept();
            absorbed = true;
        } else {
            m_pressCounter = 0;
            m_cycleIndex = endOfCycle ? 0 : m_cycleIndex + 1;
        }
    } else if (isSilentKey(key)) {
        text.clear();
        newCharacter = true;
    } else {
        newCharacter = true;
    }

    // An editor that did not delete its last event has returned from the
    // handler whose event it points to.
    if (m_currentEvent)
        m_currentEvent->detachSourceEvent();
    m_currentEvent = std::make_unique<QZKeypadInputEvent>(event->type(), key, event->modifiers(), text,
                                                          event->isAutoRepeat(), event->count(), event,
                                                          newCharacter);
    return !absorbed;
}

void KeypadInputTranslator::deleteCurrentEvent()
{
    m_currentEvent.reset();
}

void KeypadInputTranslator::reset()
{
    m_lastKey = NoKey;
    m_cycleIndex = 0;
    m_pressCounter = m_pressesPerStep;
}

void KeypadInputTranslator::setMode(int mode)
{
    m_shiftLatched = false;
    reset();
    m_mode = mode;
}
