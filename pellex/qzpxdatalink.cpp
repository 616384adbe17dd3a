/*
 * Keeps the message count, link state and stream that link implementations share, in a private
 * object a subclass can extend; connecting and framing are left to the subclass.
 */
#include "qzpxdatalink.h"
#include "qzpxdatalink_p.h"

QZPXDataLink::QZPXDataLink(QObject *parent)
    : QZPXDataLink(*new QZPXDataLinkPrivate, parent)
{
}

// Takes ownership of dd, which must therefore come from new.
QZPXDataLink::QZPXDataLink(QZPXDataLinkPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    qRegisterMetaType<QZDeviceConnectionError>("QZDeviceConnectionError");
}

// Defined here because unique_ptr needs the complete private class to delete it.
QZPXDataLink::~QZPXDataLink() = default;

bool QZPXDataLink::hasRoomForMore()
{
    return false;
}

void QZPXDataLink::cancelMessage()
{
    Q_D(QZPXDataLink);
    // A reply already read may have brought the count to 0.
    if (d->m_pendingMessages > 0)
        --d->m_pendingMessages;
}

int QZPXDataLink::getPendingMessages() const
{
    Q_D(const QZPXDataLink);
    return d->m_pendingMessages;
}

void QZPXDataLink::setPendingMessages(int count)
{
    Q_D(QZPXDataLink);
    d->m_pendingMessages = qMax(0, count);
}

QZPXDataLink::LinkState QZPXDataLink::getLinkState() const
{
    Q_D(const QZPXDataLink);
    return d->m_linkState;
}

void QZPXDataLink::setLinkState(LinkState state)
{
    Q_D(QZPXDataLink);
    d->m_linkState = state;
}

QDataStream *QZPXDataLink::getStream() const
{
    Q_D(const QZPXDataLink);
    return d->m_stream;
}

void QZPXDataLink::setStream(QDataStream *stream)
{
    Q_D(QZPXDataLink);
    d->m_stream = stream;
}
