/*
 * Turns a float variable into a fraction of its range and mirrors its error, lock and units for
 * QML. Binding a variable connects its signals to the refresh methods and then runs them once by
 * hand, so the properties match the new variable before it next changes. The refresh methods
 * compare with the stored state, which keeps unchanged results from being announced.
 */
#include "qzdeclarativeprogressbar.h"

#include <qzsidfloat.h>

QZDeclarativeProgressBar::QZDeclarativeProgressBar(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QZDeclarativeProgressBar::~QZDeclarativeProgressBar() = default;

QZSidFloat *QZDeclarativeProgressBar::getSidVariable() const
{
    return m_binding.variableAs<QZSidFloat>();
}

void QZDeclarativeProgressBar::setSidVariable(QZSidFloat *variable)
{
    const bool changed = m_binding.rebind(variable, [this](QZSidVariable *v) {
        // Each connection is handed to the binding, which is also what replaces the variable in
        // rebind().
        m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeProgressBar::refreshScaledValue));
        m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                                &QZDeclarativeProgressBar::updateSecurityLock));
        m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeProgressBar::updateError));
    });
    if (!changed)
        return;
    refreshScaledValue();
    Q_EMIT sidVariableChanged();
    updateSecurityLock();
    updateError();
    // The units depend on the variable as well as on the text set here, so a new variable may
    // change them.
    Q_EMIT unitsChanged();
}

void QZDeclarativeProgressBar::refreshScaledValue()
{
    const QZSidFloat *variable = getSidVariable();
    // Without a variable the bar is empty; this path signals even if the value was already 0.
    if (!variable) {
        m_scaledValue = 0;
        Q_EMIT scaledValueChanged();
        return;
    }
    // Each limit falls back separately: with only a maximum of 50 specified, the range is 0 to 50.
    const double minimum = variable->getIsMinSpecified() ? variable->getMinValue() : 0;
    const double maximum = variable->getIsMaxSpecified() ? variable->getMaxValue() : 100;
    double scaled = 0;
    // With limits 20 and 80, a value of 35 gives 15 / 60 = 0.25, and 95 gives 1.25, held to 1.
    // Equal limits would divide by zero, so they leave the fraction at 0.
    if (maximum - minimum != 0)
        scaled = qBound(0.0, (variable->getValue() - minimum) / (maximum - minimum), 1.0);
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
    return m_binding.errorMessage();
}

void QZDeclarativeProgressBar::updateError()
{
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeProgressBar::updateSecurityLock()
{
    QZSidBinding::updateFlag(m_securityLock, m_binding.securityLock(), [this] { Q_EMIT securityLockChanged(); });
}

QString QZDeclarativeProgressBar::getUnits() const
{
    return QZSidBinding::units(m_units, getSidVariable());
}

void QZDeclarativeProgressBar::setUnits(const QString &units)
{
    if (!QZSidBinding::storeUnits(m_units, units))
        return;
    Q_EMIT unitsChanged();
}

void QZDeclarativeProgressBar::activateSidVariables()
{
    m_binding.activate();
}

void QZDeclarativeProgressBar::componentComplete()
{
    QQuickItem::componentComplete();
    activateSidVariables();
    // Recomputes after activation, so the bar starts from the variable's state at that point.
    refreshScaledValue();
}
