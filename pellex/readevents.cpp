#include "readevents.h"

#include "qzpxreplyvalue_p.h"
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
    QZPXReplyValue::recordRead(m_event.data(), ok, true, m_protocolError);
    return ok;
}

void ReadEvents::handleTimeout()
{
    if (m_event)
        m_event->setError(QZSidError(QZSidError::ReadValueTimeout, tr("Reading Events timed out."),
                                     QStringLiteral("")));
    Request::handleTimeout();
}
