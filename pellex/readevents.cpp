#include "readevents.h"

#include "qzsidevent.h"

#include <QDataStream>

ReadEvents::ReadEvents(QZSidEvent *event, int timeout)
    : Request(timeout)
    , m_event(event)
{
}

void ReadEvents::WriteRequestArguments(QDataStream &stream)
{
    if (!m_event)
        return;
    stream << quint32(m_event->getCommunicationProperties()) << m_reserved
           << qint32(m_event->getNumberOfEvents());
}

void ReadEvents::ReadReplyArguments(QDataStream &stream)
{
    if (m_event)
        m_event->setValueFromDataStream(stream);
    // The event decoder reads to the end on its own; a short entry is its
    // business, not a failed exchange.
    stream.resetStatus();
}

bool ReadEvents::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::UnrecognizedHandle},
                                    {2, QZPellexError::OutOfBounds},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    if (!m_event)
        return ok;
    if (ok) {
        m_event->clearError(QZSidError::ReadValueFailed);
        m_event->clearError(QZSidError::ReadValueTimeout);
        m_event->clearError(QZSidError::ReadWrongResponse);
    } else {
        m_event->setError(QZSidError(QZSidError::ReadValueFailed, m_protocolError, QStringLiteral("")));
    }
    return ok;
}

void ReadEvents::handleTimeout()
{
    if (m_event)
        m_event->setError(QZSidError(QZSidError::ReadValueTimeout, tr("Reading Events timed out."),
                                     QStringLiteral("")));
    Request::handleTimeout();
}
