#include "qzdeclarativeapagecontent.h"

#include "qzdeclarativeapage.h"
#include "qzdeclarativepage.h"

namespace {
// How far up the item tree content looks for its page.
constexpr int maxPageSearchDepth = 10;
} // namespace

QZDeclarativeAPageContent::QZDeclarativeAPageContent(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope, true);
    setVisible(false);
}

QZDeclarativePage *QZDeclarativeAPageContent::getPage() const
{
    return qobject_cast<QZDeclarativePage *>(m_page.data());
}

QQuickItem *QZDeclarativeAPageContent::getResetFocusItem() const
{
    return m_resetFocusItem.data();
}

void QZDeclarativeAPageContent::setResetFocusItem(QQuickItem *item)
{
    if (item == m_resetFocusItem.data())
        return;
    m_resetFocusItem = item;
    Q_EMIT resetFocusItemChanged();
}

void QZDeclarativeAPageContent::resetFocus()
{
    if (m_resetFocusItem)
        m_resetFocusItem->setFocus(true);
}

void QZDeclarativeAPageContent::onParentItemChanged()
{
    findPage();
}

void QZDeclarativeAPageContent::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Gaining the active focus, also as a scope on the way to an item inside.
    if (change == ItemActiveFocusHasChanged && value.boolValue)
        resetFocus();
    // A virtual hook rather than parentChanged(): the item's own destruction
    // drops its parent too, and by then only the base class may run.
    if (change == ItemParentHasChanged)
        onParentItemChanged();
    QQuickItem::itemChange(change, value);
}

void QZDeclarativeAPageContent::componentComplete()
{
    if (!m_resetFocusItem)
        setResetFocusItem(QZDeclarativeAPage::focusedChild(this));
    findPage();
    QQuickItem::componentComplete();
}

void QZDeclarativeAPageContent::findPage()
{
    QZDeclarativePage *page = nullptr;
    QQuickItem *item = parentItem();
    for (int level = 0; item && level < maxPageSearchDepth; ++level, item = item->parentItem()) {
        if (auto *found = qobject_cast<QZDeclarativePage *>(item)) {
            page = found;
            break;
        }
    }
    if (page == m_page.data())
        return;
    if (m_page)
        disconnect(m_page.data(), nullptr, this, nullptr);
    m_page = page;
    if (page)
        connect(page, &QZDeclarativePage::pushed, this, &QZDeclarativeAPageContent::resetFocus);
    Q_EMIT pageChanged();
}
