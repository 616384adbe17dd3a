/*
 * Couples two numeric variables into one point by making and dropping signal connections at run
 * time. A change of one variable arms a listener on the other's next reading; when that fires,
 * both listeners are dropped and pointChanged goes out. Activation uses a second set of
 * connections with two flags, which must both be set before pointUpdated is emitted. The variables
 * are held through QPointer, so each use checks for one that has been destroyed.
 */
#include "qzdeclarativepoint.h"

#include "qzsidbinding.h"

#include <qzsidnumber.h>

QZDeclarativePoint::QZDeclarativePoint(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativePoint::~QZDeclarativePoint() = default;

void QZDeclarativePoint::setSidXVariable(QZSidNumber *variable)
{
    setVariable(Axis::X, variable);
}

void QZDeclarativePoint::setSidYVariable(QZSidNumber *variable)
{
    setVariable(Axis::Y, variable);
}

void QZDeclarativePoint::setVariable(Axis axis, QZSidNumber *variable)
{
    QPointer<QZSidNumber> &slot = axis == Axis::X ? m_x : m_y;
    // Setting the bound variable again, or null on an empty axis, emits nothing.
    if (variable == slot.data())
        return;
    // A separate slot per axis tells which coordinate changed without asking sender().
    const auto valueSlot = axis == Axis::X ? &QZDeclarativePoint::onXValueChanged : &QZDeclarativePoint::onYValueChanged;
    if (QZSidNumber *old = slot.data()) {
        old->setActive(false);
        // The replaced variable is released completely: it no longer moves or
        // reports this point.
        disconnect(old, nullptr, this, nullptr);
    }
    slot = variable;
    if (variable) {
        connect(variable, &QZSidVariable::valueChanged, this, valueSlot);
        connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativePoint::onErrorChanged);
        connect(variable, &QZSidVariable::readSecurityLockChanged, this, &QZDeclarativePoint::securityLockChanged);
    }
    Q_EMIT sidVariableChanged();
    Q_EMIT errorChanged();
    Q_EMIT securityLockChanged();
    // A listener armed for the previous pair must not fire for the new one.
    disarmUpdates();
    Q_EMIT pointChanged(this);
    const bool valid = m_x && m_y && m_x->getValid() && m_y->getValid();
    if (valid != m_valid) {
        m_valid = valid;
        Q_EMIT validChanged();
    }
}

void QZDeclarativePoint::disarmUpdates()
{
    // Either axis may have armed the other, so both are cleared. Disconnecting a listener that was
    // never connected does nothing.
    if (m_x)
        disconnect(m_x, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::updatePoint);
    if (m_y)
        disconnect(m_y, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::updatePoint);
}

// Example: x changes, so the point waits for y's next valueUpdated, which runs updatePoint(). If y
// changes as well before that, x is armed too, and whichever reports first publishes the point and
// drops both listeners.
void QZDeclarativePoint::armPairedUpdate(QZSidNumber *changed, QZSidNumber *other)
{
    if (!other)
        return;
    // A locked change also cancels an arming left from before. Qt::UniqueConnection keeps repeated
    // changes of one coordinate from publishing the point several times.
    if (changed && changed->getReadSecurityLock())
        disconnect(other, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::updatePoint);
    else
        connect(other, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::updatePoint, Qt::UniqueConnection);
}

void QZDeclarativePoint::onXValueChanged()
{
    armPairedUpdate(m_x, m_y);
}

void QZDeclarativePoint::onYValueChanged()
{
    armPairedUpdate(m_y, m_x);
}

void QZDeclarativePoint::updatePoint()
{
    // Disarming comes before the signal, so that an arming made by a receiver of pointChanged is
    // not lost.
    disarmUpdates();
    Q_EMIT pointChanged(this);
}

void QZDeclarativePoint::setPointActive(bool on)
{
    // Each call starts a new round: readings from an earlier activation do not count.
    m_xUpdated = false;
    m_yUpdated = false;
    // The listener is connected before setActive(), so a reading delivered during activation is
    // not missed.
    if (m_x) {
        if (on)
            connect(m_x, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onXVariableUpdated,
                    Qt::UniqueConnection);
        else
            disconnect(m_x, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onXVariableUpdated);
        if (m_x->getActive() != on)
            m_x->setActive(on);
    }
    if (m_y) {
        if (on)
            connect(m_y, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onYVariableUpdated,
                    Qt::UniqueConnection);
        else
            disconnect(m_y, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onYVariableUpdated);
        if (m_y && m_y->getActive() != on)
            m_y->setActive(on);
    }
}

void QZDeclarativePoint::onXVariableUpdated()
{
    m_xUpdated = true;
    // The coordinate that arrives second completes the pair: with x read first, this slot sets
    // only its flag and the slot for y emits.
    if (m_xUpdated && m_yUpdated) {
        if (m_x)
            disconnect(m_x, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onXVariableUpdated);
        Q_EMIT pointUpdated(this);
    }
}

void QZDeclarativePoint::onYVariableUpdated()
{
    m_yUpdated = true;
    if (m_xUpdated && m_yUpdated) {
        if (m_y)
            disconnect(m_y, &QZSidVariable::valueUpdated, this, &QZDeclarativePoint::onYVariableUpdated);
        Q_EMIT pointUpdated(this);
    }
}

void QZDeclarativePoint::onErrorChanged()
{
    // An unbound axis counts as an error, although errorMessage() then has no text for it.
    const bool error = !m_x || !m_y || m_x->getError().getCode() != 0 || m_y->getError().getCode() != 0;
    QZSidBinding::updateError(m_error, m_errorMessage, error, [this] { return errorMessage(); },
                              [this] { Q_EMIT errorChanged(); });
}

bool QZDeclarativePoint::securityLock() const
{
    // One locked coordinate locks the point, but a point with an unbound axis reports no lock.
    return m_x && m_y && (m_x->getReadSecurityLock() || m_y->getReadSecurityLock());
}

QString QZDeclarativePoint::errorMessage() const
{
    // The x error hides a simultaneous y error.
    if (m_x && m_x->getError().getCode() != 0)
        return m_x->getError().getMessage();
    if (m_y && m_y->getError().getCode() != 0)
        return m_y->getError().getMessage();
    return QString();
}

float QZDeclarativePoint::xValue() const
{
    // m_valid can outlive a destroyed variable, so the pointer is tested as well.
    return m_valid && m_x ? m_x->getValueAsQVariant().toFloat() : 0.0f;
}

float QZDeclarativePoint::yValue() const
{
    return m_valid && m_y ? m_y->getValueAsQVariant().toFloat() : 0.0f;
}
