#include "qzdeclarativeatogglebutton.h"

#include "qzcontrolbinding_p.h"

#include <qzsidbool.h>

QZDeclarativeAToggleButton::QZDeclarativeAToggleButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    setInputBlocked(true);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAToggleButton::activateSidVariables);
    connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAToggleButton::onActiveFocusChanged);
    connect(this, &QZDeclarativeAButton::clicked, this, &QZDeclarativeAToggleButton::onClicked);
}

QZDeclarativeAToggleButton::~QZDeclarativeAToggleButton() = default;

QZSidBool *QZDeclarativeAToggleButton::getSidVariable() const
{
    return m_variable.data();
}

void QZDeclarativeAToggleButton::setSidVariable(QZSidBool *variable)
{
    if (m_variable.data() == variable)
        return;
    QZControlBinding::release(this, m_variable.data());
    m_variable = variable;
    if (variable) {
        connect(variable, &QZSidVariable::writeSecurityLockChanged, this,
                &QZDeclarativeAToggleButton::updateReadOnly);
        connect(variable, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeAToggleButton::updateSecurityLock);
        connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativeAToggleButton::updateError);
        connect(variable, &QZSidVariable::writeInProgressChanged, this,
                &QZDeclarativeAToggleButton::writeInProgressChanged);
        variable->setActive(isVisible());
    }
    Q_EMIT sidVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAToggleButton::updateReadOnly()
{
    const bool effective = QZControlBinding::effectiveReadOnly(readOnlyRequested(), isEnabled(), {m_variable.data()});
    setReadOnlyState(effective, effective || !m_variable);
}

void QZDeclarativeAToggleButton::updateError()
{
    const bool error = QZControlBinding::inError(m_variable.data());
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString QZDeclarativeAToggleButton::getErrorMessage() const
{
    return m_error ? QZControlBinding::errorMessage(m_variable.data()) : QString();
}

void QZDeclarativeAToggleButton::updateSecurityLock()
{
    const bool locked = m_variable && m_variable->getReadSecurityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

bool QZDeclarativeAToggleButton::getWriteInProgress() const
{
    return m_variable && m_variable->getWriteInProgress();
}

void QZDeclarativeAToggleButton::onClicked()
{
    // A click can also come from a confirmation answer: the read-only state
    // (which covers the write lock) is checked here as well.
    if (getReadOnly() || !m_variable || m_variable->getWriteSecurityLock() || m_variable->getWriteInProgress())
        return;
    m_variable->setValue(!m_variable->getValue());
}

void QZDeclarativeAToggleButton::activateSidVariables()
{
    if (m_variable)
        m_variable->setActive(isVisible());
}

void QZDeclarativeAToggleButton::onActiveFocusChanged(bool focus)
{
    if (!focus)
        QZControlBinding::clearWriteErrors(m_variable.data());
}

void QZDeclarativeAToggleButton::componentComplete()
{
    QZDeclarativeAButton::componentComplete();
    activateSidVariables();
}
