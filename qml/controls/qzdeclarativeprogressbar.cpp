#include "qzdeclarativeprogressbar.h"

#include <qzsidfloat.h>

QZDeclarativeProgressBar::QZDeclarativeProgressBar(QQuickItem *parent)
    : QQuickItem(parent)
{
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeProgressBar::activateSidVariables);
}

QZDeclarativeProgressBar::~QZDeclarativeProgressBar() = default;

QZSidFloat *QZDeclarativeProgressBar::getSidVariable() const
{
    return m_variable.data();
}

void QZDeclarativeProgressBar::setSidVariable(QZSidFloat *variable)
{
    if (m_variable.data() == variable)
        return;
    if (m_variable) {
        disconnect(m_variable.data(), nullptr, this, nullptr);
        m_variable->setActive(false);
    }
    m_variable = variable;
    if (variable) {
        connect(variable, &QZSidVariable::valueChanged, this, &QZDeclarativeProgressBar::refreshScaledValue);
        connect(variable, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeProgressBar::updateSecurityLock);
        connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativeProgressBar::updateError);
        variable->setActive(isVisible());
    }
    refreshScaledValue();
    Q_EMIT sidVariableChanged();
    updateSecurityLock();
    updateError();
    Q_EMIT unitsChanged();
}

void QZDeclarativeProgressBar::refreshScaledValue()
{
    if (!m_variable) {
        m_scaledValue = 0;
        Q_EMIT scaledValueChanged();
        return;
    }
    const double minimum = m_variable->getIsMinSpecified() ? m_variable->getMinValue() : 0;
    const double maximum = m_variable->getIsMaxSpecified() ? m_variable->getMaxValue() : 100;
    double scaled = 0;
    if (maximum - minimum != 0)
        scaled = qBound(0.0, (m_variable->getValue() - minimum) / (maximum - minimum), 1.0);
    if (scaled == m_scaledValue)
        return;
    m_scaledValue = scaled;
    Q_EMIT scaledValueChanged();
}

void QZDeclarativeProgressBar::setDecimalPlaces(int places)
{
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    Q_EMIT decimalPlacesChanged();
}

QString QZDeclarativeProgressBar::getErrorMessage() const
{
    return m_error && m_variable ? m_variable->getError().getMessage() : QString();
}

void QZDeclarativeProgressBar::updateError()
{
    const bool error = !m_variable || !m_variable->getValid() || m_variable->getError().getCode() != 0;
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void QZDeclarativeProgressBar::updateSecurityLock()
{
    const bool locked = m_variable && m_variable->getReadSecurityLock();
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

QString QZDeclarativeProgressBar::getUnits() const
{
    if (!m_units.isNull())
        return m_units;
    return m_variable ? m_variable->getUnit() : QString();
}

void QZDeclarativeProgressBar::setUnits(const QString &units)
{
    if (units == m_units && units.isNull() == m_units.isNull())
        return;
    m_units = units;
    Q_EMIT unitsChanged();
}

void QZDeclarativeProgressBar::activateSidVariables()
{
    if (m_variable)
        m_variable->setActive(isVisible());
}

void QZDeclarativeProgressBar::componentComplete()
{
    QQuickItem::componentComplete();
    activateSidVariables();
    refreshScaledValue();
}
