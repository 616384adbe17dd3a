#ifndef QZPXDATALINK_P_H
#define QZPXDATALINK_P_H

#include "qzpxdatalink.h"

class QZPXDataLinkPrivate
{
public:
    virtual ~QZPXDataLinkPrivate() = default;

    // Frames written whose reply has not been read.
    int m_pendingMessages = 0;
    QZPXDataLink::LinkState m_linkState = QZPXDataLink::LinkDown;
    // The stream frames are written through (big-endian), set by the subclass.
    QDataStream *m_stream = nullptr;
};

#endif // QZPXDATALINK_P_H
