/*
 * Turns held keys into true and false writes on two boolean variables. A key event changes the
 * press state of a side, which announces the change and passes it to write(); that either sends it
 * or leaves it for updateWriteInProgress() to send later. The press flags hold what is wanted, the
 * holding flags what this item has written and still has to take back. Read-only state, errors and
 * locks are merged from both sides and announced when the merged result changes.
 */
#include "qzdeclarativeaadjustbutton.h"

#include <qzsidbool.h>

#include <QKeyEvent>
#include <QMouseEvent>

QZDeclarativeAAdjustButton::QZDeclarativeAAdjustButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    m_up.trackItem(connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAAdjustButton::activateSidVariables));
    m_up.trackItem(connect(this, &QQuickItem::enabledChanged, this, &QZDeclarativeAAdjustButton::updateReadOnly));
    m_up.trackItem(
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAAdjustButton::onActiveFocusChanged));
}

QZDeclarativeAAdjustButton::~QZDeclarativeAAdjustButton() = default;

QZSidBool *QZDeclarativeAAdjustButton::getSidUpVariable() const
{
    return m_up.variableAs<QZSidBool>();
}

QZSidBool *QZDeclarativeAAdjustButton::getSidDownVariable() const
{
    return m_down.variableAs<QZSidBool>();
}

// The binding must be m_up or m_down itself, because its address selects the holding flag and the
// lambda keeps a reference to it. Returns what rebind() reports, and the setters announce a change
// only on true.
bool QZDeclarativeAAdjustButton::bindVariable(QZSidBinding &binding, QZSidBool *variable)
{
    // An adjustment held on the variable being replaced ends first.
    bool &holding = &binding == &m_up ? m_upHolding : m_downHolding;
    QZSidBool *previous = binding.variableAs<QZSidBool>();
    if (holding && previous && previous != variable) {
        previous->setValue(false);
        holding = false;
    }
    return binding.rebind(variable, [this, &binding](QZSidVariable *v) {
        binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                              &QZDeclarativeAAdjustButton::updateReadOnly));
        binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                              &QZDeclarativeAAdjustButton::updateSecurityLock));
        binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                              &QZDeclarativeAAdjustButton::updateWriteInProgress));
        binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeAAdjustButton::updateError));
    });
}

void QZDeclarativeAAdjustButton::setSidUpVariable(QZSidBool *variable)
{
    if (!bindVariable(m_up, variable))
        return;
    // bindVariable() clears the flag only if it still finds the old variable. This covers a hold
    // whose variable is already gone, which would otherwise be carried over to the new one.
    m_upHolding = false;
    Q_EMIT sidUpVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAAdjustButton::setSidDownVariable(QZSidBool *variable)
{
    if (!bindVariable(m_down, variable))
        return;
    m_downHolding = false;
    Q_EMIT sidDownVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAAdjustButton::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    updateReadOnly();
}

void QZDeclarativeAAdjustButton::updateReadOnly()
{
    // One read-only side makes the whole item read-only, so neither direction can be started
    // alone.
    const bool effective = m_up.effectiveReadOnly(m_readOnly) || m_down.effectiveReadOnly(m_readOnly);
    // Refreshed before the early return, since blocking can change while the effective read-only
    // state stays the same.
    m_inputBlocked = m_up.inputBlocked(m_readOnly) || m_down.inputBlocked(m_readOnly);
    if (effective == m_effectiveReadOnly)
        return;
    m_effectiveReadOnly = effective;
    Q_EMIT readOnlyChanged();
}

void QZDeclarativeAAdjustButton::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_up.hasError() || m_down.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

QString QZDeclarativeAAdjustButton::getErrorMessage() const
{
    // There is no message unless both sides are bound, although the error flag may be set.
    if (!m_error || !m_up.isBound() || !m_down.isBound())
        return QString();
    return QZSidBinding::joinMessages({m_up.errorMessage(), m_down.errorMessage()});
}

bool QZDeclarativeAAdjustButton::getWriteInProgress() const
{
    return m_up.writeInProgress() || m_down.writeInProgress();
}

void QZDeclarativeAAdjustButton::updateSecurityLock()
{
    const bool locked = m_up.securityLock() || m_down.securityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

// A true written by this item is always taken back, even when the item
// became read-only while held: a held adjustment must end.
void QZDeclarativeAAdjustButton::write(QZSidBool *variable, bool value, bool &holding)
{
    // A change that arrives during a write is not queued. The press flag keeps the wanted state,
    // and updateWriteInProgress() calls again with it.
    if (!variable || variable->getWriteInProgress())
        return;
    if (m_effectiveReadOnly && !(holding && !value))
        return;
    variable->setValue(value);
    holding = value;
}

void QZDeclarativeAAdjustButton::setUpPress(bool press)
{
    if (press == m_upPress)
        return;
    // The flag is set before the signal and the write, so a handler that reads the property sees
    // the new state and a repeated call with the same value returns at once.
    m_upPress = press;
    Q_EMIT upPressChanged();
    onUpPressChanged();
}

void QZDeclarativeAAdjustButton::setDownPress(bool press)
{
    if (press == m_downPress)
        return;
    m_downPress = press;
    Q_EMIT downPressChanged();
    onDownPressChanged();
}

void QZDeclarativeAAdjustButton::onUpPressChanged()
{
    write(getSidUpVariable(), m_upPress, m_upHolding);
}

void QZDeclarativeAAdjustButton::onDownPressChanged()
{
    write(getSidDownVariable(), m_downPress, m_downHolding);
}

// Runs for both the start and the end of a write; while a side is still writing, write() returns
// without effect. Example: Page Up writes true and is released before that write ends, so
// m_upPress is false and the end of the write sends false.
void QZDeclarativeAAdjustButton::updateWriteInProgress()
{
    Q_EMIT writeInProgressChanged();
    write(getSidUpVariable(), m_upPress, m_upHolding);
    write(getSidDownVariable(), m_downPress, m_downHolding);
}

void QZDeclarativeAAdjustButton::activateSidVariables()
{
    const bool visible = isVisible();
    const struct {
        QZSidBool *variable;
        bool *holding;
    } sides[] = {{getSidUpVariable(), &m_upHolding}, {getSidDownVariable(), &m_downHolding}};
    for (const auto &side : sides) {
        if (!side.variable)
            continue;
        // Hiding writes false directly instead of through write(), so a write in progress does not
        // hold it back. A writable item sends it even when nothing is held; a read-only one only
        // to end its own hold.
        if (!visible && (!m_effectiveReadOnly || *side.holding)) {
            side.variable->setValue(false);
            *side.holding = false;
        }
    }
    m_up.activate();
    m_down.activate();
}

void QZDeclarativeAAdjustButton::componentComplete()
{
    QQuickItem::componentComplete();
    activateSidVariables();
}

void QZDeclarativeAAdjustButton::onActiveFocusChanged(bool focus)
{
    m_up.itemFocusChanged(focus);
    m_down.itemFocusChanged(focus);
}

void QZDeclarativeAAdjustButton::keyPressEvent(QKeyEvent *event)
{
    if (!m_inputBlocked && event->key() == Qt::Key_PageUp) {
        // Auto-repeat emits the pressed signal again but leaves the press state alone. A first
        // press also ends the opposite side, so the key pressed last wins.
        if (!event->isAutoRepeat()) {
            setUpPress(true);
            setDownPress(false);
        }
        Q_EMIT upPressed();
        event->accept();
        return;
    }
    if (!m_inputBlocked && event->key() == Qt::Key_PageDown) {
        if (!event->isAutoRepeat()) {
            setUpPress(false);
            setDownPress(true);
        }
        Q_EMIT downPressed();
        event->accept();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void QZDeclarativeAAdjustButton::keyReleaseEvent(QKeyEvent *event)
{
    // The release is tied to the press state and not to m_inputBlocked, so a hold can end after
    // input became blocked. Example: with Page Up held, pressing Page Down clears m_upPress;
    // releasing Page Up then matches neither side and Page Down stays in force.
    const bool up = m_upPress && event->key() == Qt::Key_PageUp;
    const bool down = !up && m_downPress && event->key() == Qt::Key_PageDown;
    if (up || down) {
        if (!event->isAutoRepeat()) {
            setUpPress(false);
            setDownPress(false);
        }
        if (up)
            Q_EMIT upReleased();
        else
            Q_EMIT downReleased();
        event->accept();
        return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeAAdjustButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from items underneath.
    event->accept();
}

void QZDeclarativeAAdjustButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QZDeclarativeAAdjustButton::focusOutEvent(QFocusEvent *event)
{
    // The key release will go to another item once the focus has left, so both sides are ended
    // here.
    QQuickItem::focusOutEvent(event);
    setUpPress(false);
    setDownPress(false);
}
