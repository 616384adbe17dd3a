/*
 * Keeps a page's value and focus item and, while marked as a focus scope, passes active focus it
 * receives on to that item.
 */
#include "qzdeclarativeapanel.h"

QZDeclarativeAPanel::QZDeclarativeAPanel(QQuickItem *parent)
    : QQuickItem(parent)
{
    setVisible(false);
}

QZDeclarativeAPanel::~QZDeclarativeAPanel()
{
    // Emitted in the destructor body, while the QZDeclarativeAPanel part of the object that
    // receivers get is still intact.
    Q_EMIT panelDestroying(this);
}

void QZDeclarativeAPanel::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

QQuickItem *QZDeclarativeAPanel::getFocusItem() const
{
    return m_focusItem.data();
}

void QZDeclarativeAPanel::setFocusItem(QQuickItem *item)
{
    if (m_focusItem.data() == item)
        return;
    m_focusItem = item;
    Q_EMIT focusItemChanged();
}

// Qt Quick fixes the focus-scope flag when the item is created, so the
// panel keeps its own mark and forwards the focus itself while marked.
void QZDeclarativeAPanel::setIsFocusScope(bool focusScope)
{
    if (m_focusScope == focusScope)
        return;
    // The early return above keeps this to one connection, so focus is forwarded once per change.
    if (focusScope)
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAPanel::onActiveFocusChanged);
    else
        disconnect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAPanel::onActiveFocusChanged);
    m_focusScope = focusScope;
    Q_EMIT isFocusScopeChanged();
}

void QZDeclarativeAPanel::onActiveFocusChanged(bool focus)
{
    if (focus && m_focusItem)
        m_focusItem->forceActiveFocus();
}

void QZDeclarativeAPanel::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // A focus item that is a direct child is forgotten when it leaves the panel, so focus is not
    // forced onto an item elsewhere.
    if (change == ItemChildRemovedChange && data.item && data.item == m_focusItem.data()) {
        m_focusItem = nullptr;
        Q_EMIT focusItemChanged();
    }
}
