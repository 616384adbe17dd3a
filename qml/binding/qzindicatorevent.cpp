/*
 * Gives each indicator event one process-wide type number, which a filter compares with
 * eventType() before casting.
 */
#include "qzindicatorevent.h"

namespace {
const QEvent::Type indicatorEventType = QEvent::Type(QEvent::registerEventType());
}

QZIndicatorEvent::QZIndicatorEvent(int key, bool state, const QString &text)
    : QEvent(indicatorEventType)
    , m_key(key)
    , m_state(state)
    , m_text(text)
{
}

QEvent::Type QZIndicatorEvent::eventType()
{
    return indicatorEventType;
}
