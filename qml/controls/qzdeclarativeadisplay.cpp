/*
 * Keeps a variable's value available as formatted text, together with its error and lock state,
 * and writes nothing to the variable. Value changes are passed straight on as textChanged, and the
 * text is then built afresh on the next read. Error and lock changes run update slots that refresh
 * cached flags.
 */
#include "qzdeclarativeadisplay.h"

#include <qzsidvariable.h>

QZDeclarativeADisplay::QZDeclarativeADisplay(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QZDeclarativeADisplay::~QZDeclarativeADisplay() = default;

QZSidVariable *QZDeclarativeADisplay::getSidVariable() const
{
    return m_binding.variable();
}

void QZDeclarativeADisplay::setSidVariable(QZSidVariable *variable)
{
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                                &QZDeclarativeADisplay::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeADisplay::updateError));
        m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeADisplay::textChanged));
    });
    if (!changed)
        return;
    Q_EMIT sidVariableChanged();
    // Fetches the state the new variable already has, since its signals report only later changes.
    updateSecurityLock();
    updateError();
    Q_EMIT textChanged();
}

QString QZDeclarativeADisplay::getErrorMessage() const
{
    return m_binding.errorMessage();
}

void QZDeclarativeADisplay::setFormat(const QString &format)
{
    if (format == m_format)
        return;
    m_format = format;
    Q_EMIT formatChanged();
    // The text depends on the format as well as on the value, so both signals are needed.
    Q_EMIT textChanged();
}

QString QZDeclarativeADisplay::getText() const
{
    const QZSidVariable *variable = m_binding.variable();
    // An unbound display gives an empty string.
    return variable ? variable->toFormattedString(m_format) : QString();
}

void QZDeclarativeADisplay::activateSidVariables()
{
    m_binding.activate();
}

void QZDeclarativeADisplay::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeADisplay::updateSecurityLock()
{
    QZSidBinding::updateFlag(m_securityLock, m_binding.securityLock(), [this] { Q_EMIT securityLockChanged(); });
}

void QZDeclarativeADisplay::componentComplete()
{
    QQuickItem::componentComplete();
    // Waits for the base call and for QML's initial property values, so a variable assigned in QML
    // is already bound by now.
    m_binding.activate();
}
