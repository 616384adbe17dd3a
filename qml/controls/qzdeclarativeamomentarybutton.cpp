#include "qzdeclarativeamomentarybutton.h"

#include <qzsidbool.h>

QZDeclarativeAMomentaryButton::QZDeclarativeAMomentaryButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    setInputBlocked(true);
    m_binding.trackItem(
        connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAMomentaryButton::activateSidVariables));
    m_binding.trackItem(
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAMomentaryButton::onActiveFocusChanged));
    connect(this, &QZDeclarativeAButton::pressChanged, this, &QZDeclarativeAMomentaryButton::onPressChanged);
}

QZDeclarativeAMomentaryButton::~QZDeclarativeAMomentaryButton() = default;

QZSidBool *QZDeclarativeAMomentaryButton::getSidVariable() const
{
    return m_binding.variableAs<QZSidBool>();
}

void QZDeclarativeAMomentaryButton::setSidVariable(QZSidBool *variable)
{
    // A function held on the variable being replaced ends first.
    QZSidBool *previous = getSidVariable();
    if (m_holding && previous && previous != variable) {
        previous->setValue(false);
        m_holding = false;
    }
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        m_binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                &QZDeclarativeAMomentaryButton::updateReadOnly));
        m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeAMomentaryButton::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeAMomentaryButton::updateError));
        m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                &QZDeclarativeAMomentaryButton::updateWriteInProgress));
    });
    if (!changed)
        return;
    m_holding = false;
    Q_EMIT sidVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAMomentaryButton::updateReadOnly()
{
    const bool effective = m_binding.effectiveReadOnly(readOnlyRequested());
    setReadOnlyState(effective, m_binding.inputBlocked(readOnlyRequested()));
}

void QZDeclarativeAMomentaryButton::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

QString QZDeclarativeAMomentaryButton::getErrorMessage() const
{
    return m_binding.errorMessage();
}

void QZDeclarativeAMomentaryButton::updateSecurityLock()
{
    const bool locked = m_binding.securityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

bool QZDeclarativeAMomentaryButton::getWriteInProgress() const
{
    return m_binding.writeInProgress();
}

void QZDeclarativeAMomentaryButton::updateWriteInProgress()
{
    Q_EMIT writeInProgressChanged();
    writePress();
}

void QZDeclarativeAMomentaryButton::onPressChanged()
{
    writePress();
}

// A true written by this button is always taken back, even when the button
// became read-only (disabled, locked) while held: a held function must end.
void QZDeclarativeAMomentaryButton::writePress()
{
    QZSidBool *variable = getSidVariable();
    if (!variable || variable->getWriteInProgress())
        return;
    if (getPress()) {
        if (getReadOnly())
            return;
        variable->setValue(true);
        m_holding = true;
    } else if (!getReadOnly() || m_holding) {
        variable->setValue(false);
        m_holding = false;
    }
}

void QZDeclarativeAMomentaryButton::activateSidVariables()
{
    QZSidBool *variable = getSidVariable();
    if (variable && !isVisible() && (!getReadOnly() || m_holding)) {
        variable->setValue(false);
        m_holding = false;
    }
    m_binding.activate();
}

void QZDeclarativeAMomentaryButton::onActiveFocusChanged(bool focus)
{
    if (!focus)
        m_binding.clearWriteErrors();
}

void QZDeclarativeAMomentaryButton::componentComplete()
{
    QZDeclarativeAButton::componentComplete();
    activateSidVariables();
}
