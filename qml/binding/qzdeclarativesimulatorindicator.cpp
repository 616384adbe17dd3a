/*
 * Each item filters the application object's events, so an indicator event passes through
 * eventFilter(), which checks type, then key, and hands a match to setState() and setText(). Both
 * signal only real changes, so a repeated event leaves bindings alone.
 */
#include "qzdeclarativesimulatorindicator.h"

#include "qzindicatorevent.h"

#include <QCoreApplication>

QZDeclarativeSimulatorIndicator::QZDeclarativeSimulatorIndicator(QQuickItem *parent)
    : QQuickItem(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QZDeclarativeSimulatorIndicator::~QZDeclarativeSimulatorIndicator()
{
    // An item can outlive the application object; instance() is null by then.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void QZDeclarativeSimulatorIndicator::setKey(int key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void QZDeclarativeSimulatorIndicator::setState(bool state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void QZDeclarativeSimulatorIndicator::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

bool QZDeclarativeSimulatorIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QZIndicatorEvent::eventType())
        return QQuickItem::eventFilter(watched, event);
    const auto *indicatorEvent = static_cast<const QZIndicatorEvent *>(event);
    // False passes the event on to filters installed earlier, one of which may hold its key.
    if (indicatorEvent->key() != m_key)
        return false;
    // State goes first, so a stateChanged handler still reads the old text.
    setState(indicatorEvent->state());
    setText(indicatorEvent->text());
    return true;
}
