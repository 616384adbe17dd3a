/*
 * Stores an event identifier and its description text; each setter ignores an equal value, so
 * bindings are notified of real changes only.
 */
#include "qzdeclarativeeventitem.h"

QZDeclarativeEventItem::QZDeclarativeEventItem(QObject *parent)
    : QObject(parent)
{
}

void QZDeclarativeEventItem::setEventId(qint32 eventId)
{
    if (eventId == m_eventId)
        return;
    m_eventId = eventId;
    Q_EMIT eventIdChanged();
}

void QZDeclarativeEventItem::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged();
}
