/*
 * Builds wire frames and reassembles them from a byte stream. Received bytes go to the tail of one
 * array, while taking a frame just moves an offset past it; the consumed front is cut off later,
 * when more input arrives. Callers append, test for a whole frame, then take it.
 */
#include "qzpxframebuffer.h"

#include <QIODevice>

namespace QZPellexInternal {

bool QZPXFrameBuffer::encode(quint8 type, const QByteArray &payload, QByteArray *out)
{
    if (!out || payload.size() > MaxPayloadSize)
        return false;
    const quint16 length = quint16(payload.size());
    out->reserve(out->size() + HeaderSize + payload.size());
    out->append(char(type));
    out->append(char(length >> 8));
    out->append(char(length & 0xFF));
    out->append(payload);
    return true;
}

void QZPXFrameBuffer::compact()
{
    // Drop what was consumed before growing, so the buffer stays small on a
    // long-lived link.
    if (m_offset > 0 && (m_offset == m_data.size() || m_offset > 4096)) {
        m_data.remove(0, m_offset);
        m_offset = 0;
    }
}

void QZPXFrameBuffer::append(const QByteArray &bytes)
{
    compact();
    m_data.append(bytes);
}

qint64 QZPXFrameBuffer::appendFrom(QIODevice *device, qint64 maxSize)
{
    if (!device || maxSize <= 0)
        return 0;
    compact();
    const qsizetype held = m_data.size();
    m_data.resize(held + maxSize);
    const qint64 got = device->read(m_data.data() + held, maxSize);
    // A failed read returns -1 and counts as 0 here, so the unused tail is trimmed and the bytes
    // already held stay intact.
    m_data.resize(held + qMax<qint64>(got, 0));
    return got;
}

void QZPXFrameBuffer::clear()
{
    m_data.clear();
    m_offset = 0;
}

int QZPXFrameBuffer::size() const
{
    return m_data.size() - m_offset;
}

quint8 QZPXFrameBuffer::headType() const
{
    if (size() < HeaderSize)
        return 0;
    return quint8(m_data.at(m_offset));
}

quint16 QZPXFrameBuffer::headLength() const
{
    if (size() < HeaderSize)
        return 0;
    return quint16((quint8(m_data.at(m_offset + 1)) << 8) | quint8(m_data.at(m_offset + 2)));
}

bool QZPXFrameBuffer::hasFrame() const
{
    // The header test comes first because headLength() gives 0 for a partial header, which would
    // pass as an empty frame. With length bytes 01 2C the payload is 300 bytes, so the frame is
    // whole at 303.
    return size() >= HeaderSize && size() - HeaderSize >= int(headLength());
}

// A frame of length 0 also gives an empty result, so only hasFrame() tells it from no frame; type
// is left untouched when none is complete.
QByteArray QZPXFrameBuffer::takeFrame(quint8 *type)
{
    if (!hasFrame())
        return QByteArray();
    const int length = headLength();
    if (type)
        *type = headType();
    QByteArray payload = m_data.mid(m_offset + HeaderSize, length);
    m_offset += HeaderSize + length;
    if (m_offset == m_data.size()) {
        // Emptied, not released: the next segment lands in the same storage.
        m_data.resize(0);
        m_offset = 0;
    }
    return payload;
}

} // namespace QZPellexInternal
