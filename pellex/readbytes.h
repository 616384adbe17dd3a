#ifndef READBYTES_H
#define READBYTES_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

class QByteArray;

namespace QZPellexInternal {

/*
 * Reads a byte value (the interface definition) by handle, offset and length.
 * Length 0 asks for the value's size and data type; any other length (-1: the
 * rest) brings bytes, as many as the control puts in one reply, which are
 * appended to the caller's buffer.
 */
class QTZARVELPELLEX_TESTS_EXPORT ReadBytes : public Request
{
    Q_OBJECT

public:
    ReadBytes(QByteArray *buffer, qint32 handle, qint32 offset, qint32 length, int timeout);
    quint8 getIdentifier() const override { return ReadBytesId; }

    qint32 getSize() const { return m_size; }
    qint32 getDataType() const { return m_dataType; }
    // Bytes appended by this request's reply.
    qint32 getCount() const { return m_count; }
    qint32 getOffset() const { return m_offset; }
    qint32 getLength() const { return m_length; }

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QByteArray *m_buffer;
    qint32 m_handle;
    qint32 m_offset;
    qint32 m_length;
    qint32 m_size = 0;
    qint32 m_dataType = 0;
    qint32 m_count = 0;
};

} // namespace QZPellexInternal

#endif // READBYTES_H
