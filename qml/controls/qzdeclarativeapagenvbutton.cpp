#include "qzdeclarativeapagenvbutton.h"

#include "qzdeclarativepagestack.h"

QZDeclarativeAPageNvButton::QZDeclarativeAPageNvButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    connect(this, &QZDeclarativeAButton::clicked, this, &QZDeclarativeAPageNvButton::onClicked);
}

QZDeclarativeAPageNvButton::~QZDeclarativeAPageNvButton() = default;

QZDeclarativePage *QZDeclarativeAPageNvButton::getPage() const
{
    return m_page.data();
}

void QZDeclarativeAPageNvButton::setPage(QZDeclarativePage *page)
{
    if (m_page.data() == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

void QZDeclarativeAPageNvButton::setClearPageStack(bool clear)
{
    if (m_clearPageStack == clear)
        return;
    m_clearPageStack = clear;
    Q_EMIT clearPageStackChanged();
}

void QZDeclarativeAPageNvButton::onClicked()
{
    if (!m_page)
        return;
    if (m_clearPageStack) {
        if (QZDeclarativePageStack *stack = m_page->getPageStack())
            stack->clear();
    }
    // Clearing the stack may have let the page go (a QML handler of the
    // stack); only a page that still exists is pushed.
    if (m_page)
        m_page->push();
}
