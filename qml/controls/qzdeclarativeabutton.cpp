#include "qzdeclarativeabutton.h"

#include "qzqmllogging_p.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QZDeclarativeAButton::QZDeclarativeAButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
    setWidth(60);
    setHeight(40);
    connect(this, &QQuickItem::enabledChanged, this, &QZDeclarativeAButton::updateReadOnly);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAButton::resetPress);
}

QZDeclarativeAButton::~QZDeclarativeAButton()
{
    // The item base may still report its own changes while it is destroyed.
    disconnect(this, nullptr, this, nullptr);
}

QZDeclarativeAConfirmPage *QZDeclarativeAButton::getClickConfirm() const
{
    return m_clickConfirm.data();
}

void QZDeclarativeAButton::setClickConfirm(QZDeclarativeAConfirmPage *page)
{
    if (m_clickConfirm.data() == page && m_confirmRequired == (page != nullptr))
        return;
    m_clickConfirm = page;
    m_confirmRequired = page != nullptr;
    Q_EMIT clickConfirmChanged();
}

void QZDeclarativeAButton::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    updateReadOnly();
}

void QZDeclarativeAButton::updateReadOnly()
{
    const bool effective = m_readOnly || !isEnabled();
    setReadOnlyState(effective, effective);
}

void QZDeclarativeAButton::setReadOnlyState(bool effective, bool inputBlocked)
{
    m_inputBlocked = inputBlocked;
    if (m_effectiveReadOnly == effective)
        return;
    m_effectiveReadOnly = effective;
    Q_EMIT readOnlyChanged();
}

void QZDeclarativeAButton::clickConfirmResponded(int response)
{
    // Only the answer to a question this button asked counts, and only while
    // the button still takes input: a call from QML or a late answer after
    // the button became read-only clicks nothing.
    if (!m_confirmPending)
        return;
    m_confirmPending = false;
    if (response != 0 && !m_inputBlocked)
        Q_EMIT clicked();
}

void QZDeclarativeAButton::resetPress()
{
    if (!isVisible())
        cancelPress(true);
}

void QZDeclarativeAButton::setPress(bool press)
{
    if (m_press == press)
        return;
    m_press = press;
    Q_EMIT pressChanged();
}

void QZDeclarativeAButton::cancelPress(bool emitReleased)
{
    if (!m_press)
        return;
    setPress(false);
    if (emitReleased)
        Q_EMIT released();
}

void QZDeclarativeAButton::runClick()
{
    if (!m_confirmRequired) {
        Q_EMIT clicked();
        return;
    }
    QZDeclarativeAConfirmPage *page = m_clickConfirm.data();
    if (!page) {
        // The page the click must be confirmed by is gone: no answer can
        // come, so the click does not count.
        qCWarning(lcZarvelQml) << "Click refused: its confirmation page no longer exists";
        return;
    }
    m_confirmPending = askConfirmation(page);
    if (!m_confirmPending)
        qCWarning(lcZarvelQml) << "Click refused: the confirmation page did not take the question";
}

// The page answers through a queued-or-direct connection to this button's
// slot; the connection goes with the button if the button is destroyed first.
bool QZDeclarativeAButton::askConfirmation(QZDeclarativeAConfirmPage *page)
{
    return page->confirm(this, SLOT(clickConfirmResponded(int)));
}

void QZDeclarativeAButton::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event->key()) && !m_inputBlocked) {
        if (!event->isAutoRepeat())
            setPress(true);
        Q_EMIT pressed();
        event->accept();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void QZDeclarativeAButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_press && isActivationKey(event->key())) {
        if (!event->isAutoRepeat())
            setPress(false);
        Q_EMIT released();
        runClick();
        event->accept();
        return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeAButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::MiddleButton)
        forceActiveFocus(Qt::MouseFocusReason);
    if (m_inputBlocked)
        return;
    setPress(true);
    Q_EMIT pressed();
}

void QZDeclarativeAButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_press)
        return;
    setPress(false);
    Q_EMIT released();
    runClick();
}

void QZDeclarativeAButton::mouseUngrabEvent()
{
    // Another item or the window took the mouse away: the press is cancelled.
    cancelPress(true);
}

void QZDeclarativeAButton::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    cancelPress(false);
}
