/*
 * Hands the focus to one stored item through resetFocus(), which both the pushed() signal and a
 * gain of active focus reach. componentComplete() fills in that item from the direct children if
 * none was set before.
 */
#include "qzdeclarativeapage.h"

QZDeclarativeAPage::QZDeclarativeAPage(QQuickItem *parent)
    : QZDeclarativePage(parent)
{
    connect(this, &QZDeclarativePage::pushed, this, &QZDeclarativeAPage::resetFocus);
}

QQuickItem *QZDeclarativeAPage::getResetFocusItem() const
{
    return m_resetFocusItem.data();
}

void QZDeclarativeAPage::setResetFocusItem(QQuickItem *item)
{
    if (item == m_resetFocusItem.data())
        return;
    m_resetFocusItem = item;
    Q_EMIT resetFocusItemChanged();
}

QQuickItem *QZDeclarativeAPage::focusedChild(const QQuickItem *item)
{
    QQuickItem *result = nullptr;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        // hasFocus() also holds for a child that is focused only within its scope, so this works
        // before the page is active. A later match overwrites an earlier one.
        if (child->hasFocus())
            result = child;
    }
    return result;
}

void QZDeclarativeAPage::resetFocus()
{
    if (m_resetFocusItem)
        m_resetFocusItem->setFocus(true);
}

void QZDeclarativeAPage::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Gaining the active focus, also as a scope on the way to an item inside.
    if (change == ItemActiveFocusHasChanged && value.boolValue)
        resetFocus();
    QZDeclarativePage::itemChange(change, value);
}

void QZDeclarativeAPage::componentComplete()
{
    // An item assigned in QML before completion wins over the search.
    if (!m_resetFocusItem)
        setResetFocusItem(focusedChild(this));
    QZDeclarativePage::componentComplete();
}
