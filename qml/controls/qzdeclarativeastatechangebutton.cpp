/*
 * Turns a click into a setState() call on another item, found through a guarded pointer, so a
 * click after the target's destruction does nothing. Parent changes move the target until
 * setTargetItem() has run once; after that only setTargetItem() moves it.
 */
#include "qzdeclarativeastatechangebutton.h"

QZDeclarativeAStateChangeButton::QZDeclarativeAStateChangeButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    connect(this, &QZDeclarativeAButton::clicked, this, &QZDeclarativeAStateChangeButton::onClicked);
    connect(this, &QQuickItem::parentChanged, this, &QZDeclarativeAStateChangeButton::onParentChanged);
    // The base already took the parent before the connection above existed, so the first target is
    // picked up by hand.
    onParentChanged();
}

QZDeclarativeAStateChangeButton::~QZDeclarativeAStateChangeButton()
{
    // The item base may still report its own changes while it is destroyed.
    disconnect(this, nullptr, this, nullptr);
}

QQuickItem *QZDeclarativeAStateChangeButton::getTargetItem() const
{
    return m_target.data();
}

void QZDeclarativeAStateChangeButton::setTargetItem(QQuickItem *item)
{
    // Set before the comparison: assigning the item that is already the target, or null, also ends
    // the following of the parent.
    m_targetSet = true;
    if (m_target.data() == item)
        return;
    m_target = item;
    Q_EMIT targetItemChanged();
}

void QZDeclarativeAStateChangeButton::setTargetState(const QString &state)
{
    if (m_targetState == state)
        return;
    m_targetState = state;
    Q_EMIT targetStateChanged();
}

void QZDeclarativeAStateChangeButton::onParentChanged()
{
    if (m_targetSet)
        return;
    QQuickItem *item = parentItem();
    if (!item || item == m_target.data())
        return;
    m_target = item;
    Q_EMIT targetItemChanged();
}

void QZDeclarativeAStateChangeButton::onClicked()
{
    // Clicks only arrive through the base, which refuses them while read-only.
    if (m_target)
        m_target->setState(m_targetState);
}
