/*
 * Connects a button to a boolean variable through m_binding and turns the variable's signals into
 * the button's own state. The update slots ask the binding for the current read-only, lock and
 * error state; the lock slot signals only a real change. Derived buttons add their writing and
 * join in through the virtual hooks, whose place before or after the other steps matters.
 */
#include "qzdeclarativeboolbuttonbase.h"

QZDeclarativeBoolButtonBase::QZDeclarativeBoolButtonBase(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    // A new button has no variable to write, so input starts out blocked; updateReadOnly() works
    // it out again.
    setInputBlocked(true);
    m_binding.trackItem(
        connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeBoolButtonBase::activateSidVariables));
    m_binding.trackItem(
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeBoolButtonBase::onActiveFocusChanged));
}

QZDeclarativeBoolButtonBase::~QZDeclarativeBoolButtonBase() = default;

QZSidBool *QZDeclarativeBoolButtonBase::getSidVariable() const
{
    return m_binding.variableAs<QZSidBool>();
}

void QZDeclarativeBoolButtonBase::setSidVariable(QZSidBool *variable)
{
    if (variable == m_binding.variable())
        return;
    // Called while the old variable is still bound, so a derived class can still reach it through
    // binding().
    variableReplacing();
    m_binding.rebind(variable, [this](QZSidVariable *v) {
        m_binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                &QZDeclarativeBoolButtonBase::updateReadOnly));
        m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeBoolButtonBase::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeBoolButtonBase::updateError));
        m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                &QZDeclarativeBoolButtonBase::updateWriteInProgress));
    });
    Q_EMIT sidVariableChanged();
    // Binding a variable is no change of that variable, so its signals cannot be relied on here;
    // the states are fetched by hand, also when null was bound.
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeBoolButtonBase::updateReadOnly()
{
    const bool effective = m_binding.effectiveReadOnly(readOnlyRequested());
    setReadOnlyState(effective, m_binding.inputBlocked(readOnlyRequested()));
}

void QZDeclarativeBoolButtonBase::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

QString QZDeclarativeBoolButtonBase::getErrorMessage() const
{
    return m_binding.errorMessage();
}

void QZDeclarativeBoolButtonBase::updateSecurityLock()
{
    const bool locked = m_binding.securityLock();
    if (locked == m_securityLock)
        return;
    // Stored before the signal, so handlers that read securityLock get the new value.
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

bool QZDeclarativeBoolButtonBase::getWriteInProgress() const
{
    return m_binding.writeInProgress();
}

void QZDeclarativeBoolButtonBase::updateWriteInProgress()
{
    Q_EMIT writeInProgressChanged();
    writeInProgressUpdated();
}

void QZDeclarativeBoolButtonBase::activateSidVariables()
{
    // The hook runs first, so a derived button can act before the binding reacts to the new
    // visibility.
    visibilityFollowing();
    m_binding.activate();
}

void QZDeclarativeBoolButtonBase::onActiveFocusChanged(bool focus)
{
    m_binding.itemFocusChanged(focus);
}

void QZDeclarativeBoolButtonBase::componentComplete()
{
    QZDeclarativeAButton::componentComplete();
    // Run once here too, as a button visible from the start need not see a visibleChanged().
    activateSidVariables();
}
