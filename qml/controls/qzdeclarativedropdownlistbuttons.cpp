/*
 * Shows and wires an owner's two buttons purely through the meta-object system, so the owner can
 * be of any type that offers the right property, signal and functions. The constructor hooks the
 * owner's expandedChanged(); each emission runs expandedChange(), which shows and wires the
 * assigned buttons or hides and unwires them. Click connections run straight from button to owner,
 * so this object has to remove them itself.
 */
#include "qzdeclarativedropdownlistbuttons.h"

#include "qzdeclarativeabutton.h"
#include "qzqmllogging_p.h"

#include <QVariant>

namespace {

// The owner's function by name with no arguments (a QML function or a slot).
QMetaMethod ownerMethod(const QObject *owner, const char *name)
{
    const QMetaObject *meta = owner->metaObject();
    // Builds the full signature the lookup needs, for example "moveSelectionUp" becomes
    // "moveSelectionUp()". An overload with parameters is therefore not found.
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(QByteArray(name) + "()").constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

QZDeclarativeDropDownListAttached::QZDeclarativeDropDownListAttached(QObject *owner)
    : QObject(owner)
{
    m_up.ownerFunction = "moveSelectionUp";
    m_down.ownerFunction = "moveSelectionDown";
    const QMetaObject *meta = owner->metaObject();
    const int signalIndex = meta->indexOfSignal("expandedChanged()");
    if (signalIndex >= 0) {
        // The owner's class is unknown at compile time, so both ends are given as QMetaMethod. The
        // outcome decides whether setButton() accepts anything later.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("expandedChange()"));
        m_connected = bool(connect(owner, meta->method(signalIndex), this, slot));
    }
    if (!m_connected)
        qCWarning(lcZarvelQml, "DropDownListButtons: %s has no expandedChanged() signal; its buttons are ignored",
                 meta->className());
}

QZDeclarativeDropDownListAttached::~QZDeclarativeDropDownListAttached()
{
    // This object is neither sender nor receiver of the click connections, so its destruction
    // alone would leave them in place.
    unwire(m_up);
    unwire(m_down);
}

QZDeclarativeAButton *QZDeclarativeDropDownListAttached::getMoveSelectionUp() const
{
    return m_up.button.data();
}

void QZDeclarativeDropDownListAttached::setMoveSelectionUp(QZDeclarativeAButton *button)
{
    setButton(m_up, button, &QZDeclarativeDropDownListAttached::moveSelectionUpChanged);
}

QZDeclarativeAButton *QZDeclarativeDropDownListAttached::getMoveSelectionDown() const
{
    return m_down.button.data();
}

void QZDeclarativeDropDownListAttached::setMoveSelectionDown(QZDeclarativeAButton *button)
{
    setButton(m_down, button, &QZDeclarativeDropDownListAttached::moveSelectionDownChanged);
}

void QZDeclarativeDropDownListAttached::setButton(Side &side, QZDeclarativeAButton *button,
                                                  void (QZDeclarativeDropDownListAttached::*notify)())
{
    if (!m_connected || side.button.data() == button)
        return;
    // The old button is released before the pointer is overwritten; afterwards it could no longer
    // be reached, and it would stay visible and keep moving the selection.
    if (side.button) {
        unwire(side);
        side.button->setVisible(false);
    }
    side.button = button;
    if (button)
        button->setVisible(false);
    // The member pointer lets both properties share this setter while each raises its own change
    // signal.
    Q_EMIT(this->*notify)();
}

void QZDeclarativeDropDownListAttached::wire(Side &side)
{
    if (!side.button || side.connection)
        return;
    QObject *owner = parent();
    // Looked up at wiring time, not at construction. A missing function costs only a warning, and
    // the next expansion tries again.
    const QMetaMethod function = ownerMethod(owner, side.ownerFunction);
    if (!function.isValid()) {
        qCWarning(lcZarvelQml, "DropDownListButtons: %s has no %s() function", owner->metaObject()->className(),
                 side.ownerFunction);
        return;
    }
    const QMetaMethod clicked = QMetaMethod::fromSignal(&QZDeclarativeAButton::clicked);
    side.connection = connect(side.button.data(), clicked, owner, function);
}

void QZDeclarativeDropDownListAttached::unwire(Side &side)
{
    if (side.connection)
        disconnect(side.connection);
    // An empty handle is what lets wire() connect again at the next expansion.
    side.connection = QMetaObject::Connection();
}

void QZDeclarativeDropDownListAttached::expandedChange()
{
    // An owner without the property yields an invalid QVariant; the buttons then keep their
    // present state.
    const QVariant expanded = parent()->property("expanded");
    if (!expanded.isValid())
        return;
    for (Side *side : {&m_up, &m_down}) {
        if (!side->button)
            continue;
        if (expanded.toBool()) {
            side->button->setVisible(true);
            wire(*side);
        } else {
            side->button->setVisible(false);
            unwire(*side);
        }
    }
}

QZDeclarativeDropDownListAttached *QZDeclarativeDropDownListButtons::qmlAttachedProperties(QObject *owner)
{
    return new QZDeclarativeDropDownListAttached(owner);
}
