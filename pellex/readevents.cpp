#include "readevents.h"

#include "qzpxreplyvalue_p.h"
#include "qzsidevent.h"

#include <QDataStream>

namespace QZPellexInternal {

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
    m_listRejected = false;
    if (!m_event)
        return;
    // The decoder reads to the end of the reply on its own. A list it refuses
    // keeps the error it set; a list cut short leaves the stream past its end,
    // which fails the exchange as a short value reply does.
    if (!m_event->setValueFromDataStream(stream))
        m_listRejected = true;
}

bool ReadEvents::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::UnrecognizedHandle},
                                    {2, QZPellexError::OutOfBounds},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    // A refused list leaves the event's own error in place.
    QZPXReplyValue::recordRead(m_event.data(), ok, !m_listRejected, m_protocolError);
    return ok;
}

void ReadEvents::handleTimeout()
{
    if (m_event)
        m_event->setError(QZSidError(QZSidError::ReadValueTimeout, tr("Reading Events timed out."),
                                     QStringLiteral("")));
    Request::handleTimeout();
}

} // namespace QZPellexInternal
