/*
 * Drives six buttons from three signals of the attachee and turns their clicks into calls on it by
 * name. setButton() stores a button hidden and unconnected; editedChange(), focusChange() and
 * writeLockChange() then decide which group goes through show() or hide(). A button's visibility
 * and its click connection change together, and Kind is the index shared by the button slots and
 * the function names.
 */
#include "qzdeclarativeeventmanagerbuttons.h"

#include "qzdeclarativeabutton.h"
#include "qzqmllogging_p.h"

namespace {

// The attachee's function each button calls, by kind.
const char *const functionNames[] = {"acknowledgeEvent", "overrideEvent", "resetEvent",
                                     "acknowledgeAll",   "overrideAll",   "resetAll"};

} // namespace

QZDeclarativeEventManagerAttached::QZDeclarativeEventManagerAttached(QObject *attachee)
    : QObject(attachee)
    , m_attachee(attachee)
{
    // The attachee is an event manager, or an item with the same signals.
    if (attachee) {
        // Connecting by signature text accepts any QObject as attachee. A signal it lacks is
        // reported by Qt at run time, not by the compiler.
        connect(attachee, SIGNAL(editedChanged(bool)), this, SLOT(editedChange(bool)));
        connect(attachee, SIGNAL(activeFocusChanged(bool)), this, SLOT(focusChange(bool)));
        connect(attachee, SIGNAL(readOnlyChanged(bool)), this, SLOT(writeLockChange(bool)));
    }
}

QZDeclarativeEventManagerAttached::~QZDeclarativeEventManagerAttached()
{
    // Cut before the members go, so that no click can run the lambda on a partly destroyed object.
    for (Slot &slot : m_buttons)
        disconnect(slot.connection);
}

void QZDeclarativeEventManagerAttached::setButton(Kind kind, QZDeclarativeAButton *button)
{
    Slot &slot = m_buttons[kind];
    if (button == slot.button.data())
        return;
    if (slot.button)
        hide(kind);
    // hide() has done this already if the old button still exists; this covers a slot whose button
    // was deleted.
    disconnect(slot.connection);
    slot.connection = QMetaObject::Connection();
    slot.button = button;
    if (button)
        button->setVisible(false);
    switch (kind) {
    case AcknowledgeEvent:
        Q_EMIT acknowledgeEventChanged();
        break;
    case OverrideEvent:
        Q_EMIT overrideEventChanged();
        break;
    case ResetEvent:
        Q_EMIT resetEventChanged();
        break;
    case AcknowledgeAll:
        Q_EMIT acknowledgeAllChanged();
        break;
    case OverrideAll:
        Q_EMIT overrideAllChanged();
        break;
    case ResetAll:
        Q_EMIT resetAllChanged();
        break;
    case KindCount:
        break;
    }
}

void QZDeclarativeEventManagerAttached::show(Kind kind)
{
    Slot &slot = m_buttons[kind];
    if (!slot.button)
        return;
    slot.button->setVisible(true);
    // editedChanged(true) or a focus signal may come repeatedly; a second connection would call
    // the function twice per click.
    if (slot.connection)
        return;
    const char *function = functionNames[kind];
    // The name is captured when the connection is made, while the attachee is checked at each
    // click because it may be gone by then.
    slot.connection = connect(slot.button.data(), &QZDeclarativeAButton::clicked, this, [this, function] {
        if (m_attachee && !QMetaObject::invokeMethod(m_attachee.data(), function))
            qCWarning(lcZarvelQml, "EventManagerButtons: the event screen has no function %s()", function);
    });
}

void QZDeclarativeEventManagerAttached::hide(Kind kind)
{
    Slot &slot = m_buttons[kind];
    disconnect(slot.connection);
    slot.connection = QMetaObject::Connection();
    if (slot.button)
        slot.button->setVisible(false);
}

void QZDeclarativeEventManagerAttached::editedChange(bool edited)
{
    for (Kind kind : {AcknowledgeEvent, OverrideEvent, ResetEvent}) {
        if (edited)
            show(kind);
        else
            hide(kind);
    }
}

void QZDeclarativeEventManagerAttached::focusChange(bool focus)
{
    for (Kind kind : {AcknowledgeAll, OverrideAll, ResetAll}) {
        if (focus && !m_writeLocked)
            show(kind);
        else
            hide(kind);
    }
}

void QZDeclarativeEventManagerAttached::writeLockChange(bool readOnly)
{
    // Stored before hiding, since focusChange() reads it on the next focus signal. Both directions
    // of the change hide the all-events buttons.
    m_writeLocked = readOnly;
    for (Kind kind : {AcknowledgeAll, OverrideAll, ResetAll})
        hide(kind);
}

QZDeclarativeEventManagerAttached *QZDeclarativeEventManagerButtons::qmlAttachedProperties(QObject *attachee)
{
    return new QZDeclarativeEventManagerAttached(attachee);
}
