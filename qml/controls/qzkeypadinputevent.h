#ifndef QZKEYPADINPUTEVENT_H
#define QZKEYPADINPUTEVENT_H

#include "qtzarvelqml_export.h"

#include <QKeyEvent>

/*
 * QZKeypadInputEvent: a key press as the front-panel keypad means it. The
 * keypad translator builds it from the key event an editor received; the
 * editor acts on it instead of the received event.
 *
 * isNewCharacter() tells whether the text is a new character or replaces the
 * character before the cursor (the next step of a multi-tap sequence).
 * Accepting or ignoring this event is how the editor accepts or ignores the
 * received one: the destructor copies the accepted flag back.
 */
class QTZARVELQML_TEST_EXPORT QZKeypadInputEvent : public QKeyEvent
{
public:
    QZKeypadInputEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
                       bool autoRepeat, quint16 count, QKeyEvent *sourceEvent, bool newCharacter);
    ~QZKeypadInputEvent() override;

    bool isNewCharacter() const { return m_newCharacter; }
    QKeyEvent *sourceEvent() const { return m_sourceEvent; }

    // Forgets the received event, for when it no longer exists.
    void detachSourceEvent() { m_sourceEvent = nullptr; }

private:
    QKeyEvent *m_sourceEvent; // not owned
    bool m_newCharacter;
};

#endif // QZKEYPADINPUTEVENT_H
