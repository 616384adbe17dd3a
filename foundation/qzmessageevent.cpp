/*
 * Carries one text in an event whose type number is fetched once from the registration object and
 * shared by all instances.
 */
#include "qzmessageevent.h"
#include "qzeventtypes_p.h"

// Initialised when the library is loaded.
QEvent::Type QZMessageEvent::m_type = QZEventTypeRegistration::instance().message;

QZMessageEvent::QZMessageEvent(const QString &message)
    : QEvent(m_type)
    , m_message(message)
{
}

// The base is built afresh, so a copy starts accepted whatever the original's flag.
QZMessageEvent::QZMessageEvent(const QZMessageEvent &other)
    : QEvent(m_type)
    , m_message(other.m_message)
{
}

QZMessageEvent &QZMessageEvent::operator=(const QZMessageEvent &other)
{
    QEvent::operator=(other);
    m_message = other.m_message;
    return *this;
}

QZMessageEvent::~QZMessageEvent() = default;

QZMessageEvent *QZMessageEvent::clone() const
{
    return new QZMessageEvent(*this);
}

QString QZMessageEvent::getMessage() const
{
    return m_message;
}

QEvent::Type QZMessageEvent::type()
{
    return m_type;
}
