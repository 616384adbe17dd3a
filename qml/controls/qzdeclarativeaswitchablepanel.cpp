/*
 * Keeps a list of child panels and an index to the visible one, and lets an integer variable
 * choose between them. Changes of value, read lock or children all lead to switchPanels(), which
 * hides the old panel and shows the match. Panels are gathered once in componentComplete(); from
 * then on itemChange() follows children that come and go. The list holds guarded pointers, so its
 * users check for null.
 */
#include "qzdeclarativeaswitchablepanel.h"

#include <QQuickWindow>

QZDeclarativeASwitchablePanel::QZDeclarativeASwitchablePanel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QZDeclarativeASwitchablePanel::~QZDeclarativeASwitchablePanel()
{
    // Child panels may be destroyed by the base destructor, when m_panels no longer exists; a
    // panelDestroying() signal must not reach removePanel() then.
    for (const QPointer<QZDeclarativeAPanel> &panel : std::as_const(m_panels)) {
        if (panel)
            disconnect(panel.data(), nullptr, this, nullptr);
    }
}

QZSidInteger *QZDeclarativeASwitchablePanel::getSidVariable() const
{
    return m_binding.variableAs<QZSidInteger>();
}

void QZDeclarativeASwitchablePanel::setSidVariable(QZSidInteger *variable)
{
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeASwitchablePanel::switchPanels));
        m_binding.track(
            connect(v, &QZSidVariable::readSecurityLockChanged, this, &QZDeclarativeASwitchablePanel::switchPanels));
    });
    if (!changed)
        return;
    // Switched before the signal, so that its handlers already find the panel of the new variable.
    switchPanels();
    Q_EMIT sidVariableChanged();
}

// Qt Quick fixes the focus-scope flag when an item is created; the panels
// carry the focus on themselves while this is set.
void QZDeclarativeASwitchablePanel::setFocusScope(bool focusScope)
{
    if (m_focusScope == focusScope)
        return;
    m_focusScope = focusScope;
    for (const QPointer<QZDeclarativeAPanel> &panel : std::as_const(m_panels)) {
        if (panel)
            panel->setIsFocusScope(focusScope);
    }
    Q_EMIT focusScopeChanged();
}

QZDeclarativeAPanel *QZDeclarativeASwitchablePanel::currentPanel() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_panels.size() ? m_panels.at(m_currentIndex).data() : nullptr;
}

void QZDeclarativeASwitchablePanel::componentComplete()
{
    QQuickItem::componentComplete();
    const QObjectList objects = children();
    // Gathered backwards because switchPanels() searches from the end: children A, B, C are stored
    // as C, B, A, and A is tried first.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        if (auto *panel = qobject_cast<QZDeclarativeAPanel *>(*it))
            addPanel(panel);
    }
    // Set only after the loop: until then itemChange() ignores new children, which the loop picks
    // up instead.
    m_completed = true;
    switchPanels();
    m_binding.activate();
}

void QZDeclarativeASwitchablePanel::addPanel(QZDeclarativeAPanel *panel)
{
    m_panels.append(panel);
    panel->setIsFocusScope(m_focusScope);
    panel->setVisible(false);
    // A panel being destroyed can no longer be recognised as one when it
    // leaves its parent: it reports itself first.
    connect(panel, &QZDeclarativeAPanel::panelDestroying, this, &QZDeclarativeASwitchablePanel::removePanel);
}

// Only the list and the index are updated here; choosing another panel is left to the caller. With
// index 2 current, removing entry 0 makes it 1, while removing entry 2 itself makes it -1.
void QZDeclarativeASwitchablePanel::removePanel(QZDeclarativeAPanel *panel)
{
    const int index = int(m_panels.indexOf(panel));
    if (index < 0)
        return;
    disconnect(panel, &QZDeclarativeAPanel::panelDestroying, this, &QZDeclarativeASwitchablePanel::removePanel);
    if (index == m_currentIndex)
        m_currentIndex = -1;
    else if (index < m_currentIndex)
        --m_currentIndex;
    m_panels.removeAt(index);
}

void QZDeclarativeASwitchablePanel::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (!m_completed || !data.item)
        return;
    if (change == ItemChildAddedChange) {
        auto *panel = qobject_cast<QZDeclarativeAPanel *>(data.item);
        if (!panel || m_panels.contains(panel))
            return;
        addPanel(panel);
        switchPanels();
    } else if (change == ItemChildRemovedChange) {
        // Compared by address only: the child may be half destroyed.
        for (const QPointer<QZDeclarativeAPanel> &panel : std::as_const(m_panels)) {
            if (static_cast<QQuickItem *>(panel.data()) == data.item) {
                // removePanel() takes the entry out of the list being walked, so the pointer is
                // copied first and the loop must end right after.
                QZDeclarativeAPanel *removed = panel.data();
                removePanel(removed);
                removed->setVisible(false);
                switchPanels();
                break;
            }
        }
    }
}

void QZDeclarativeASwitchablePanel::hideCurrent()
{
    QZDeclarativeAPanel *panel = currentPanel();
    // Cleared even when the guarded pointer is already null, so no stale index stays behind.
    m_currentIndex = -1;
    if (!panel)
        return;
    if (m_focusScope)
        panel->setFocus(false);
    panel->setVisible(false);
}

void QZDeclarativeASwitchablePanel::switchPanels()
{
    const QZSidInteger *variable = getSidVariable();
    if (!variable || !variable->getValid() || variable->getReadSecurityLock()) {
        hideCurrent();
        return;
    }
    // Read before hideCurrent(), since hiding the old panel can take the active focus away from
    // it.
    QQuickItem *focused = window() ? window()->activeFocusItem() : nullptr;
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    const int value = variable->getValue();
    if (QZDeclarativeAPanel *shown = currentPanel()) {
        // An unchanged choice leaves the panel, its focus and panelSwitched() alone.
        if (shown->getValue() == value)
            return;
        hideCurrent();
    }
    for (int i = int(m_panels.size()) - 1; i >= 0; --i) {
        QZDeclarativeAPanel *panel = m_panels.at(i).data();
        if (!panel || panel->getValue() != value)
            continue;
        panel->setVisible(true);
        if (m_focusScope)
            panel->setFocus(true);
        m_currentIndex = i;
        // The active focus moves only if it was already in here, so a value change from the
        // control does not pull it away from another item.
        if (hadFocus)
            panel->forceActiveFocus();
        Q_EMIT panelSwitched();
        return;
    }
    // No panel has this value: the old one is hidden by now, and panelSwitched() is not emitted.
    m_currentIndex = -1;
}

void QZDeclarativeASwitchablePanel::activateSidVariables()
{
    m_binding.activate();
}
