/*
 * Builds a key event from a received one and writes its accepted flag back on destruction, so the
 * received event must outlive it or be detached first.
 */
#include "qzkeypadinputevent.h"

QZKeypadInputEvent::QZKeypadInputEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                       const QString &text, bool autoRepeat, quint16 count,
                                       QKeyEvent *sourceEvent, bool newCharacter)
    : QKeyEvent(type, key, modifiers, text, autoRepeat, count)
    , m_sourceEvent(sourceEvent)
    , m_newCharacter(newCharacter)
{
}

QZKeypadInputEvent::~QZKeypadInputEvent()
{
    if (m_sourceEvent)
        m_sourceEvent->setAccepted(isAccepted());
}
