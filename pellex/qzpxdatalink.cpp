#include "qzpxdatalink.h"

QZPXDataLink::QZPXDataLink(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QZDeviceConnectionError>("QZDeviceConnectionError");
}

QZPXDataLink::~QZPXDataLink() = default;

bool QZPXDataLink::hasRoomForMore()
{
    return false;
}

void QZPXDataLink::cancelMessage()
{
    if (m_pendingMessages > 0)
        --m_pendingMessages;
}
