/*
 * Holds a key, a text and an on/off state, and sends all three to the application object when the
 * state changes. Between classBegin() and componentComplete() events are held back, and only the
 * final state counts.
 */
#include "qzdeclarativeindicator.h"

#include "qzindicatorevent.h"

#include <QCoreApplication>

QZDeclarativeIndicator::QZDeclarativeIndicator(QObject *parent)
    : QObject(parent)
{
}

void QZDeclarativeIndicator::setKey(int key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void QZDeclarativeIndicator::setState(bool state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(m_key, m_state, m_text);
    if (m_complete)
        sendState();
}

void QZDeclarativeIndicator::sendState()
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QZIndicatorEvent event(m_key, m_state, m_text);
        // sendEvent() delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(application, &event);
    }
}

void QZDeclarativeIndicator::classBegin()
{
    m_complete = false;
}

void QZDeclarativeIndicator::componentComplete()
{
    m_complete = true;
    // A receiver starts switched off: only a lamp declared on has news for it.
    if (m_state)
        sendState();
}

void QZDeclarativeIndicator::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}
