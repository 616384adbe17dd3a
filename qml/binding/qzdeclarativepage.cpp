/*
 * Ties a page to the nearest page stack among its ancestors and hands open and close requests to
 * it. On completion the page finds its stack and becomes a child of it; from then on push() and
 * pop() delegate to the stack, which settles visibility, order and focus. The page may lack a
 * stack, so the link is checked before use.
 */
#include "qzdeclarativepage.h"

#include "qzdeclarativepagestack.h"
#include "qzpagemouse_p.h"

#include <QKeyEvent>

namespace {
// How far up the item tree a page looks for its stack.
constexpr int maxStackSearchDepth = 10;
} // namespace

QZDeclarativePage::QZDeclarativePage(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setVisible(false);
}

QZDeclarativePage::~QZDeclarativePage()
{
    // Leave the stack, so that it never holds a dangling entry.
    if (m_pageStack)
        m_pageStack->removePage(this);
}

QZDeclarativePageStack *QZDeclarativePage::getPageStack() const
{
    return m_pageStack.data();
}

void QZDeclarativePage::setPageStack(QZDeclarativePageStack *pageStack)
{
    if (pageStack == m_pageStack.data())
        return;
    m_pageStack = pageStack;
    Q_EMIT pageStackChanged();
}

void QZDeclarativePage::setPopup(bool popup)
{
    if (popup == m_popup)
        return;
    m_popup = popup;
    Q_EMIT popupChanged();
}

void QZDeclarativePage::push()
{
    if (m_pageStack)
        m_pageStack->pushPage(this);
    // Emitted even without a stack, or when the stack ignores a repeated push.
    Q_EMIT pushed();
}

void QZDeclarativePage::pop()
{
    // The stack refuses a page that is not on top or is the last one left; no signal follows then.
    if (m_pageStack && m_pageStack->popPage(this))
        Q_EMIT poped();
}

bool QZDeclarativePage::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        pop();
        // Emitted even when the stack refused the pop.
        Q_EMIT closed();
        event->accept();
        return true;
    }
    if (takeMouseEvent(event))
        return true;
    return QQuickItem::event(event);
}

void QZDeclarativePage::componentComplete()
{
    findPageStack();
    QQuickItem::componentComplete();
}

void QZDeclarativePage::findPageStack()
{
    QZDeclarativePageStack *stack = m_pageStack.data();
    if (!stack) {
        QQuickItem *item = parentItem();
        // Level 0 is the parent itself, so at most ten ancestors are tried.
        for (int level = 0; item && level < maxStackSearchDepth; ++level, item = item->parentItem()) {
            if (auto *found = qobject_cast<QZDeclarativePageStack *>(item)) {
                stack = found;
                break;
            }
        }
    }
    if (stack != m_pageStack.data()) {
        m_pageStack = stack;
        Q_EMIT pageStackChanged();
    }
    // Z-values only order siblings, so pages must share the stack as their parent.
    if (stack && parentItem() != stack)
        setParentItem(stack);
}
