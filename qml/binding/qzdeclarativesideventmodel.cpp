/*
 * Presents the active events of a QZSidEvent as rows of a list model. The event object's signals
 * drive the updates: a changed active list rebuilds the rows inside a model reset, while error and
 * lock signals refresh cached flags that notify only when they flip. Rows hold copies of the event
 * values, so data() answers from them without going back to the event entries. The read lock acts
 * through count(), which hides the rows from both views and data().
 */
#include "qzdeclarativesideventmodel.h"

#include "qzdeclarativeeventitem.h"

#include <qzsidevent.h>

#include <QDateTime>

namespace {

using ItemList = QList<QZDeclarativeEventItem *>;

// The list functions work straight on the member list passed as the data pointer. They do not
// touch the rows: a filter item added later takes effect at the next rebuild, whereas descriptions
// are looked up on each data() call.
void appendItem(QQmlListProperty<QZDeclarativeEventItem> *property, QZDeclarativeEventItem *item)
{
    static_cast<ItemList *>(property->data)->append(item);
}

qsizetype itemCount(QQmlListProperty<QZDeclarativeEventItem> *property)
{
    return static_cast<ItemList *>(property->data)->size();
}

QZDeclarativeEventItem *itemAt(QQmlListProperty<QZDeclarativeEventItem> *property, qsizetype index)
{
    // An index out of range yields null.
    return static_cast<ItemList *>(property->data)->value(index, nullptr);
}

void clearItems(QQmlListProperty<QZDeclarativeEventItem> *property)
{
    static_cast<ItemList *>(property->data)->clear();
}

QQmlListProperty<QZDeclarativeEventItem> itemList(QObject *owner, ItemList *list)
{
    return QQmlListProperty<QZDeclarativeEventItem>(owner, list, &appendItem, &itemCount, &itemAt, &clearItems);
}

} // namespace

QZDeclarativeSidEventModel::QZDeclarativeSidEventModel(QObject *parent)
    : QZDeclarativeEventListModel(parent)
{
}

QZDeclarativeSidEventModel::~QZDeclarativeSidEventModel() = default;

QZSidEvent *QZDeclarativeSidEventModel::getSidEvent() const
{
    return m_sidEvent.data();
}

QQmlListProperty<QZDeclarativeEventItem> QZDeclarativeSidEventModel::events()
{
    return itemList(this, &m_events);
}

QQmlListProperty<QZDeclarativeEventItem> QZDeclarativeSidEventModel::filteredEvents()
{
    return itemList(this, &m_filteredEvents);
}

void QZDeclarativeSidEventModel::connectEvent(QZSidEvent *event, bool connect)
{
    if (!event)
        return;
    if (connect) {
        // The bool parameter hides QObject::connect, hence the qualified calls.
        QObject::connect(event, &QZSidEvent::activeEventListChanged, this,
                         &QZDeclarativeSidEventModel::updateModelData);
        QObject::connect(event, &QZSidEvent::readSecurityLockChanged, this,
                         &QZDeclarativeSidEventModel::updateReadSecurityLock);
        QObject::connect(event, &QZSidEvent::writeSecurityLockChanged, this,
                         &QZDeclarativeSidEventModel::updateReadOnly);
        QObject::connect(event, &QZSidEvent::errorChanged, this, &QZDeclarativeSidEventModel::updateError);
        // A deleted event object leaves the model without one.
        QObject::connect(event, &QObject::destroyed, this, [this] {
            // Without an event object the updates below settle on error set, no read lock and not
            // read-only.
            beginResetModel();
            m_rows.clear();
            endResetModel();
            updateError();
            updateReadSecurityLock();
            updateReadOnly();
            Q_EMIT sidEventChanged();
        });
    } else {
        // Removes every connection from the event to this model, including the destroyed lambda,
        // which has this model as its context.
        QObject::disconnect(event, nullptr, this, nullptr);
    }
}

void QZDeclarativeSidEventModel::setSidEvent(QZSidEvent *event)
{
    if (event == m_sidEvent.data())
        return;
    beginResetModel();
    // The old event is disconnected before the swap and the new one connected only after the
    // reset, so no signal of either can start another reset in between.
    connectEvent(m_sidEvent.data(), false);
    m_sidEvent = event;
    rebuildRows();
    endResetModel();
    connectEvent(event, true);
    updateError();
    // May run a model reset of its own when the lock changes, so it has to stay outside the reset
    // above.
    updateReadSecurityLock();
    updateReadOnly();
    Q_EMIT sidEventChanged();
}

// Must run between beginResetModel() and endResetModel(), as it replaces all rows without telling
// the views. With active ids 3, 7 and 9 and a filter item for 7, the rows are 3 and 9, in the
// order of the active list.
void QZDeclarativeSidEventModel::rebuildRows()
{
    m_rows.clear();
    if (!m_sidEvent)
        return;
    const QList<QZSidEvent::Event *> active = m_sidEvent->getActiveEventList();
    m_rows.reserve(size_t(active.size()));
    for (QZSidEvent::Event *entry : active) {
        if (!entry)
            continue;
        const int id = int(entry->getId());
        bool filtered = false;
        for (const QZDeclarativeEventItem *item : std::as_const(m_filteredEvents)) {
            if (item && item->getEventId() == id) {
                filtered = true;
                break;
            }
        }
        if (filtered)
            continue;
        Row row;
        row.id = id;
        // The first attribute is taken as the event time; an event without attributes keeps a null
        // time, which data() turns into an empty string.
        const QList<QVariant> *attributes = entry->getAttributesList();
        if (!attributes->isEmpty())
            row.time = attributes->first();
        row.constantDescription = entry->getConstantDescription();
        row.severity = entry->getConstAttributeValue(0);
        row.category = entry->getConstAttributeValue(1);
        row.source = entry->getConstAttributeValue(2);
        m_rows.push_back(std::move(row));
    }
}

void QZDeclarativeSidEventModel::updateModelData()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void QZDeclarativeSidEventModel::updateError()
{
    // A model without an event object counts as being in error; with one, both a zero error code
    // and a valid event are needed to clear it.
    bool error = true;
    if (m_sidEvent)
        error = m_sidEvent->getError().getCode() != 0 || !m_sidEvent->getValid();
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString QZDeclarativeSidEventModel::getErrorMessage() const
{
    // Without an event object there is no text, even though the error flag is set.
    if (!m_error || !m_sidEvent)
        return QString();
    return m_sidEvent->getError().getMessage();
}

void QZDeclarativeSidEventModel::updateReadSecurityLock()
{
    const bool lock = m_sidEvent ? m_sidEvent->getReadSecurityLock() : false;
    if (lock == m_securityLock)
        return;
    m_securityLock = lock;
    Q_EMIT securityLockChanged();
    // The lock changes what count() returns, say from 5 to 0, so views need a reset to read it
    // again.
    updateModelData();
}

void QZDeclarativeSidEventModel::updateReadOnly()
{
    const bool readOnly = m_sidEvent ? (!m_sidEvent->getValid() || m_sidEvent->getWriteSecurityLock()) : false;
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged(m_readOnly);
}

int QZDeclarativeSidEventModel::count() const
{
    return m_securityLock ? 0 : int(m_rows.size());
}

void QZDeclarativeSidEventModel::setActive(bool active)
{
    // Without an event object the request is dropped, not kept for a later one.
    if (m_sidEvent)
        m_sidEvent->setActive(active);
}

bool QZDeclarativeSidEventModel::getActive() const
{
    return m_sidEvent ? m_sidEvent->getActive() : false;
}

QVariant QZDeclarativeSidEventModel::data(int index, Roles role) const
{
    // Checking against count() rather than the row vector also blocks access while the read lock
    // is on.
    if (index < 0 || index >= count())
        return QVariant();
    const Row &row = m_rows[size_t(index)];
    switch (role) {
    case Id:
        return row.id;
    case EventTime:
        // With no AM/PM marker in the format, hh counts 24 hours, so nine in the evening starts
        // with 21.
        return row.time.toDateTime().toString(QStringLiteral("hh:mm:ss d MMM yyyy"));
    case Description:
        // A non-empty description from the events list replaces the event's own. The first item
        // with the id decides: if its text is empty, the search stops and the constant description
        // is used, even if a later item has the same id.
        for (const QZDeclarativeEventItem *item : m_events) {
            if (item && item->getEventId() == row.id) {
                if (!item->getDescription().isEmpty())
                    return item->getDescription();
                break;
            }
        }
        return row.constantDescription;
    case Severity:
        // toInt() gives 0 for a value that cannot be converted.
        return row.severity.toInt();
    case Category:
        return row.category.toInt();
    case TBXSource:
        return row.source.toString();
    }
    return QVariant();
}
