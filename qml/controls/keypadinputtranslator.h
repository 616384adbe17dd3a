#ifndef KEYPADINPUTTRANSLATOR_H
#define KEYPADINPUTTRANSLATOR_H

#include "qtzarvelqml_export.h"

#include <memory>

class QKeyEvent;
class QZKeypadInputEvent;

/*
 * KeypadInputTranslator: turns the front panel's keypad presses into the
 * characters an editor types. The ten number keys arrive as F20 to F29, the
 * others as Key_Period, Key_plusminus and Key_Shift.
 *
 * Like a telephone keypad it uses multi-tap: each number key owns a sequence of
 * characters, and repeated presses of the same key without a release in
 * between step through it. A step takes two presses (the second is absorbed:
 * translate() returns false), because a held key repeats.
 *
 * Calling protocol of an editor:
 *   key press:   if (!translate(event, hasPoint)) { deleteCurrentEvent(); return; }
 *                use currentEvent() (text, key, isNewCharacter()), accept or
 *                ignore it, then deleteCurrentEvent();
 *   key release: reset() before its own handling;
 *   editing starts: setMode(Decimal / Digits / Text); stops or loses focus: setMode(Text).
 *
 * One process-wide instance serves every editor (instance()); it is deleted
 * when the plug-in is unloaded.
 */
class QTZARVELQML_TEST_EXPORT KeypadInputTranslator
{
public:
    // The mode is an offset added to the position in a key's sequence.
    enum KeypadMode { Text = 0, Digits = 1000, Decimal = 2000 };

    static constexpr int NoKey = 0x1FFFFFF;

    KeypadInputTranslator();
    ~KeypadInputTranslator();

    static KeypadInputTranslator *instance();

    // Translates one key press and keeps the result as the current event.
    // Returns false when the press is absorbed: the editor does nothing with it.
    // hasDecimalPoint tells whether the editor's text holds a "." already.
    bool translate(QKeyEvent *event, bool hasDecimalPoint);

    QZKeypadInputEvent *currentEvent() const { return m_currentEvent.get(); }
    // Deletes the current event, which hands its accepted flag to the received event.
    void deleteCurrentEvent();

    // Forgets the last key; the Shift latch and the mode stay.
    void reset();
    // Clears the Shift latch, forgets the last key and sets the mode.
    void setMode(int mode);

    int mode() const { return m_mode; }
    bool isShiftLatched() const { return m_shiftLatched; }

private:
    int m_lastKey = NoKey;
    int m_cycleIndex = 0;
    const int m_pressesPerStep = 1;
    int m_pressCounter = 0;
    bool m_shiftLatched = false;
    int m_mode = Text;
    std::unique_ptr<QZKeypadInputEvent> m_currentEvent;
};

#endif // KEYPADINPUTTRANSLATOR_H
