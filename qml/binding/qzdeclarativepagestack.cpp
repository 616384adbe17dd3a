/*
 * Keeps an ordered list of weak page references, bottom first, and derives visibility, z-order and
 * focus from it. Each change of the list is followed by an update of what is shown, mostly through
 * updateVisibility(), and by giving the focus to the page now on top. One page may have several
 * entries in the list, so hiding a page or setting its z-value has to take its other entries into
 * account.
 */
#include "qzdeclarativepagestack.h"

#include "qzdeclarativepage.h"
#include "qzpagemouse_p.h"

QZDeclarativePageStack::QZDeclarativePageStack(QQuickItem *parent)
    : QQuickItem(parent)
{
    setZ(BaseZ);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

QZDeclarativePage *QZDeclarativePageStack::getPushOnInit() const
{
    return m_pushOnInit.data();
}

void QZDeclarativePageStack::setPushOnInit(QZDeclarativePage *page)
{
    m_pushOnInit = page;
}

void QZDeclarativePageStack::setMultiplePush(MultiplePush multiplePush)
{
    if (multiplePush == m_multiplePush)
        return;
    m_multiplePush = multiplePush;
    Q_EMIT multiplePushChanged();
}

QZDeclarativePage *QZDeclarativePageStack::pageAt(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

QZDeclarativePage *QZDeclarativePageStack::currentPage() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().data();
}

void QZDeclarativePageStack::pushPage(QZDeclarativePage *page)
{
    Q_EMIT pageStackUpdated();
    if (!page)
        return;
    const qsizetype lowest = m_pages.indexOf(page);
    if (lowest >= 0 && m_multiplePush == IgnoreConsequentPush)
        return;
    // With A, B, C on the stack, pushing A again shows A, then takes off and hides C and B. A
    // keeps its entry and z-value.
    if (lowest >= 0 && m_multiplePush == CloseTopPages) {
        updateVisibility(int(lowest));
        while (!m_pages.isEmpty() && m_pages.last() != page) {
            if (QZDeclarativePage *top = m_pages.takeLast().data())
                top->setVisible(false);
        }
        page->forceActiveFocus();
        return;
    }
    // The z-value follows the list index: the first page gets 1000000, the third 1000002. A page
    // pushed again rises to its newest position.
    page->setZ(BaseZ + m_pages.size());
    m_pages.append(page);
    page->setVisible(true);
    // A popup hides nothing, so the pages below keep their state.
    if (!page->getPopup())
        updateVisibility(-1);
    page->forceActiveFocus();
}

bool QZDeclarativePageStack::popPage(QZDeclarativePage *page)
{
    if (m_pages.size() <= 1 || m_pages.last() != page)
        return false;
    m_pages.removeLast();
    updateVisibility(-1);
    // After popping the upper A of A, B, A, the page still has entry 0: it sinks to that z-value,
    // and updateVisibility() has already decided whether it shows.
    const qsizetype remaining = m_pages.lastIndexOf(page);
    if (remaining >= 0)
        page->setZ(BaseZ + remaining);
    else
        page->setVisible(false);
    if (QZDeclarativePage *top = currentPage())
        top->forceActiveFocus();
    Q_EMIT pageStackUpdated();
    return true;
}

bool QZDeclarativePageStack::covers(const QZDeclarativePage *page) const
{
    // QRectF::contains is false for an empty rectangle on either side.
    return QRectF(0, 0, page->width(), page->height()).contains(QRectF(0, 0, width(), height()));
}

// Walks down from `from`, or from the top when that is out of range, showing pages until a
// non-popup covers the stack. Returns the index of that page, or 0 if there is none. With
// full-size A and B under a popup C, it shows C and B, returns 1 and hides A.
int QZDeclarativePageStack::updateVisibility(int from)
{
    if (m_pages.isEmpty())
        return 0;
    if (from < 0 || from >= m_pages.size())
        from = int(m_pages.size()) - 1;
    int result = 0;
    for (int i = from; i >= 0; --i) {
        QZDeclarativePage *page = m_pages.at(i).data();
        if (!page)
            continue;
        page->setVisible(true);
        if (covers(page) && !page->getPopup()) {
            result = i;
            break;
        }
    }
    for (int i = 0; i < result; ++i) {
        QZDeclarativePage *page = m_pages.at(i).data();
        if (!page)
            continue;
        // Both entries of a repeated page are the same item, so hiding the lower one would also
        // hide the upper one.
        bool shownAbove = false;
        for (int j = result; j < m_pages.size(); ++j) {
            if (m_pages.at(j) == page) {
                shownAbove = true;
                break;
            }
        }
        if (!shownAbove)
            page->setVisible(false);
    }
    return result;
}

void QZDeclarativePageStack::clear()
{
    for (int i = 1; i < m_pages.size(); ++i) {
        if (QZDeclarativePage *page = m_pages.at(i).data())
            page->setVisible(false);
    }
    m_pages.clear();
    // The page is entered directly, not through push(), so neither pushed nor pageStackUpdated is
    // emitted.
    if (QZDeclarativePage *page = m_pushOnInit.data()) {
        m_pages.append(page);
        page->setZ(BaseZ);
        page->setVisible(true);
        page->forceActiveFocus();
    }
}

void QZDeclarativePageStack::removePage(QZDeclarativePage *page)
{
    const qsizetype before = m_pages.size();
    // Null entries go too, which lets the loop below dereference what remains.
    m_pages.removeIf([page](const QPointer<QZDeclarativePage> &entry) { return !entry || entry == page; });
    if (m_pages.size() == before)
        return;
    // The remaining entries decide what is shown and which page has the focus.
    updateVisibility(-1);
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setZ(BaseZ + m_pages.lastIndexOf(m_pages.at(i)));
    if (QZDeclarativePage *top = currentPage())
        top->forceActiveFocus();
    Q_EMIT pageStackUpdated();
}

bool QZDeclarativePageStack::event(QEvent *event)
{
    if (takeMouseEvent(event))
        return true;
    return QQuickItem::event(event);
}

void QZDeclarativePageStack::componentComplete()
{
    QQuickItem::componentComplete();
    // Going through the page emits its pushed signal, but the page is added only if it already
    // knows its stack.
    if (QZDeclarativePage *page = m_pushOnInit.data())
        page->push();
}
