#include "qzdeclarativeamomentarybutton.h"

#include "qzcontrolbinding_p.h"

#include <qzsidbool.h>

QZDeclarativeAMomentaryButton::QZDeclarativeAMomentaryButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    setInputBlocked(true);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAMomentaryButton::activateSidVariables);
    connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAMomentaryButton::onActiveFocusChanged);
    connect(this, &QZDeclarativeAButton::pressChanged, this, &QZDeclarativeAMomentaryButton::onPressChanged);
}

QZDeclarativeAMomentaryButton::~QZDeclarativeAMomentaryButton() = default;

QZSidBool *QZDeclarativeAMomentaryButton::getSidVariable() const
{
    return m_variable.data();
}

void QZDeclarativeAMomentaryButton::setSidVariable(QZSidBool *variable)
{
    if (m_variable.data() == variable)
        return;
    QZControlBinding::release(this, m_variable.data());
    m_variable = variable;
    m_holding = false;
    if (variable) {
        connect(variable, &QZSidVariable::writeSecurityLockChanged, this,
                &QZDeclarativeAMomentaryButton::updateReadOnly);
        connect(variable, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeAMomentaryButton::updateSecurityLock);
        connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativeAMomentaryButton::updateError);
        connect(variable, &QZSidVariable::writeInProgressChanged, this,
                &QZDeclarativeAMomentaryButton::updateWriteInProgress);
        variable->setActive(isVisible());
    }
    Q_EMIT sidVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAMomentaryButton::updateReadOnly()
{
    const bool effective = QZControlBinding::effectiveReadOnly(readOnlyRequested(), isEnabled(), {m_variable.data()});
    setReadOnlyState(effective, effective || !m_variable);
}

void QZDeclarativeAMomentaryButton::updateError()
{
    const bool error = QZControlBinding::inError(m_variable.data());
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString QZDeclarativeAMomentaryButton::getErrorMessage() const
{
    return m_error ? QZControlBinding::errorMessage(m_variable.data()) : QString();
}

void QZDeclarativeAMomentaryButton::updateSecurityLock()
{
    const bool locked = m_variable && m_variable->getReadSecurityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

bool QZDeclarativeAMomentaryButton::getWriteInProgress() const
{
    return m_variable && m_variable->getWriteInProgress();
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
    if (!m_variable || m_variable->getWriteInProgress())
        return;
    if (getPress()) {
        if (getReadOnly())
            return;
        m_variable->setValue(true);
        m_holding = true;
    } else if (!getReadOnly() || m_holding) {
        m_variable->setValue(false);
        m_holding = false;
    }
}

void QZDeclarativeAMomentaryButton::activateSidVariables()
{
    if (!m_variable)
        return;
    if (!isVisible() && (!getReadOnly() || m_holding)) {
        m_variable->setValue(false);
        m_holding = false;
    }
    m_variable->setActive(isVisible());
}

void QZDeclarativeAMomentaryButton::onActiveFocusChanged(bool focus)
{
    if (!focus)
        QZControlBinding::clearWriteErrors(m_variable.data());
}

void QZDeclarativeAMomentaryButton::componentComplete()
{
    QZDeclarativeAButton::componentComplete();
    activateSidVariables();
}
