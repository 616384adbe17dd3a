/*
 * Moves a stream past one value without decoding it, so that the values behind it in a reply can
 * still be read.
 */
#include "qzsidwirelayout.h"

#include <QDataStream>

bool QZSidWireLayout::skip(QDataStream &stream) const
{
    if (stream.status() != QDataStream::Ok)
        return false;
    switch (m_kind) {
    case Fixed: {
        if (m_size <= 0)
            return true;
        const int skipped = stream.skipRawData(m_size);
        if (skipped != m_size) {
            // The status stays set, so skip() refuses the following values too.
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        return true;
    }
    case Terminated: {
        int count = 0;
        // With a size of 4, the bytes 'a', 'b', 0 end after three and 'a', 'b', 'c', 'd' after
        // four, without a 0 byte.
        while (m_size <= 0 || count < m_size) {
            char byte = 0;
            if (stream.readRawData(&byte, 1) != 1) {
                stream.setStatus(QDataStream::ReadPastEnd);
                return false;
            }
            ++count;
            if (byte == 0)
                break;
        }
        return true;
    }
    case Unsupported:
        break;
    }
    return false;
}
