/*
 * Sends one read of a byte value and decodes its reply in one of two shapes, chosen by the
 * requested length. A length of 0 fills the size and data type fields; otherwise the reply's bytes
 * go to the caller's buffer, which is held as a plain pointer and must outlive the reply.
 */
#include "readbytes.h"

#include "qzpxreplyvalue_p.h"

#include <QDataStream>

namespace QZPellexInternal {

ReadBytes::ReadBytes(QByteArray *buffer, qint32 handle, qint32 offset, qint32 length, int timeout)
    : Request(timeout)
    , m_buffer(buffer)
    , m_handle(handle)
    , m_offset(offset)
    , m_length(length)
{
    // A size query is answered with size and data type; chunks are as long
    // as the control makes them.
    if (length == 0)
        setReplyArgumentsSize(8);
}

void ReadBytes::WriteRequestArguments(QDataStream &stream)
{
    stream << m_handle << m_offset << m_length;
}

void ReadBytes::ReadReplyArguments(QDataStream &stream)
{
    if (m_length == 0) {
        stream >> m_size >> m_dataType;
        return;
    }
    // The chunk has no length field of its own: whatever is left in the reply is data, and it may
    // be shorter than what was asked for.
    const QByteArray chunk = QZPXReplyValue::readRest(stream);
    if (m_buffer)
        m_buffer->append(chunk);
    // Counted even when there is no buffer, so the count tells how far the reply reached.
    m_count += qint32(chunk.size());
}

bool ReadBytes::interpretResultCode()
{
    return applyResultMap({{1, QZPellexError::UnrecognizedHandle},
                           {2, QZPellexError::OutOfBounds},
                           {SecurityLockoutResult, QZPellexError::SecurityLockout},
                           {UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

} // namespace QZPellexInternal
