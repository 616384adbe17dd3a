/*
 * Carries an address pool and a destination through Qt's event system as two strings, under a type
 * number taken once from the registration singleton. Constructors and clone() use that shared
 * number.
 */
#include "qzswitchoverevent.h"
#include "qzeventtypes_p.h"

// Initialised when the library is loaded.
QEvent::Type QZSwitchoverEvent::m_type = QZEventTypeRegistration::instance().switchover;

QZSwitchoverEvent::QZSwitchoverEvent(const QString &ipPool, const QString &destination)
    : QEvent(m_type)
    , m_ipPool(ipPool)
    , m_destination(destination)
{
}

// The base is built afresh from m_type, so a copy starts with QEvent's default accepted state
// instead of the other event's.
QZSwitchoverEvent::QZSwitchoverEvent(const QZSwitchoverEvent &other)
    : QEvent(m_type)
    , m_ipPool(other.m_ipPool)
    , m_destination(other.m_destination)
{
}

QZSwitchoverEvent &QZSwitchoverEvent::operator=(const QZSwitchoverEvent &other)
{
    QEvent::operator=(other);
    m_ipPool = other.m_ipPool;
    m_destination = other.m_destination;
    return *this;
}

QZSwitchoverEvent::~QZSwitchoverEvent() = default;

QZSwitchoverEvent *QZSwitchoverEvent::clone() const
{
    // The copy is on the heap and belongs to the caller.
    return new QZSwitchoverEvent(*this);
}

QString QZSwitchoverEvent::getIpPool() const
{
    return m_ipPool;
}

QString QZSwitchoverEvent::getDestination() const
{
    return m_destination;
}

QEvent::Type QZSwitchoverEvent::type()
{
    return m_type;
}
