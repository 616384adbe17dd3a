#include "qzdeclarativeatogglebutton.h"

#include <qzsidbool.h>

QZDeclarativeAToggleButton::QZDeclarativeAToggleButton(QQuickItem *parent)
    : QZDeclarativeAButton(parent)
{
    setInputBlocked(true);
    m_binding.trackItem(
        connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAToggleButton::activateSidVariables));
    m_binding.trackItem(
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAToggleButton::onActiveFocusChanged));
    connect(this, &QZDeclarativeAButton::clicked, this, &QZDeclarativeAToggleButton::onClicked);
}

QZDeclarativeAToggleButton::~QZDeclarativeAToggleButton() = default;

QZSidBool *QZDeclarativeAToggleButton::getSidVariable() const
{
    return m_binding.variableAs<QZSidBool>();
}

void QZDeclarativeAToggleButton::setSidVariable(QZSidBool *variable)
{
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        m_binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                &QZDeclarativeAToggleButton::updateReadOnly));
        m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeAToggleButton::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeAToggleButton::updateError));
        m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                &QZDeclarativeAToggleButton::writeInProgressChanged));
    });
    if (!changed)
        return;
    Q_EMIT sidVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAToggleButton::updateReadOnly()
{
    const bool effective = m_binding.effectiveReadOnly(readOnlyRequested());
    setReadOnlyState(effective, m_binding.inputBlocked(readOnlyRequested()));
}

void QZDeclarativeAToggleButton::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

QString QZDeclarativeAToggleButton::getErrorMessage() const
{
    return m_binding.errorMessage();
}

void QZDeclarativeAToggleButton::updateSecurityLock()
{
    const bool locked = m_binding.securityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

bool QZDeclarativeAToggleButton::getWriteInProgress() const
{
    return m_binding.writeInProgress();
}

void QZDeclarativeAToggleButton::onClicked()
{
    // A click can also come from a confirmation answer: the read-only state
    // (which covers the write lock) is checked here as well.
    QZSidBool *variable = getSidVariable();
    if (!m_binding.canWrite(readOnlyRequested(), true))
        return;
    variable->setValue(!variable->getValue());
}

void QZDeclarativeAToggleButton::activateSidVariables()
{
    m_binding.activate();
}

void QZDeclarativeAToggleButton::onActiveFocusChanged(bool focus)
{
    if (!focus)
        m_binding.clearWriteErrors();
}

void QZDeclarativeAToggleButton::componentComplete()
{
    QZDeclarativeAButton::componentComplete();
    activateSidVariables();
}
