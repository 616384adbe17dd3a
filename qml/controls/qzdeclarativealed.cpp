/*
 * Turns a boolean variable into the lamp state that QML draws from. setSidVariable() hands the
 * variable to m_binding and ties its signals to slots here, which refresh the cached error and
 * lock flags and pass changes on as property signals. The `on` state is not cached: getOn()
 * computes it on each read, so anything that affects it must emit onChanged().
 */
#include "qzdeclarativealed.h"

QZDeclarativeALed::QZDeclarativeALed(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QZDeclarativeALed::~QZDeclarativeALed() = default;

bool QZDeclarativeALed::getOn() const
{
    const QZSidBool *variable = getSidVariable();
    // Comparing with != works as exclusive-or: value true with m_inverted true gives false, value
    // false with m_inverted true gives true.
    return variable ? (variable->getValue() != m_inverted) : m_inverted;
}

QZSidBool *QZDeclarativeALed::getSidVariable() const
{
    return m_binding.variableAs<QZSidBool>();
}

void QZDeclarativeALed::setSidVariable(QZSidBool *variable)
{
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        // Each connection is handed to track(), so that the binding knows which ones belong to
        // this variable.
        m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeALed::onChanged));
        m_binding.track(
            connect(v, &QZSidVariable::readSecurityLockChanged, this, &QZDeclarativeALed::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeALed::updateError));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeALed::textChanged));
    });
    if (!changed)
        return;
    Q_EMIT sidVariableChanged();
    updateSecurityLock();
    updateError();
    // Sent after the lock and error flags are refreshed, so a handler of `on` reads the flags of
    // the new variable.
    Q_EMIT onChanged();
    Q_EMIT textChanged();
}

void QZDeclarativeALed::setInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    Q_EMIT invertedChanged();
    Q_EMIT onChanged();
}

QString QZDeclarativeALed::getErrorMessage() const
{
    return m_binding.errorMessage();
}

void QZDeclarativeALed::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void QZDeclarativeALed::activateSidVariables()
{
    m_binding.activate();
}

void QZDeclarativeALed::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeALed::updateSecurityLock()
{
    QZSidBinding::updateFlag(m_securityLock, m_binding.securityLock(), [this] { Q_EMIT securityLockChanged(); });
}

void QZDeclarativeALed::componentComplete()
{
    QQuickItem::componentComplete();
    // Runs after the base call, when QML has already set the initial properties, sidVariable among
    // them.
    m_binding.activate();
}
