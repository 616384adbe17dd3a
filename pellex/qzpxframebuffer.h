#ifndef QZPXFRAMEBUFFER_H
#define QZPXFRAMEBUFFER_H

// Internal to the protocol library, in its own namespace: not installed.

#include "qtzarvelpellex_export.h"

#include <QByteArray>

class QIODevice;

namespace QZPellexInternal {

/*
 * The frame layout of a Pellex TCP link, in one place.
 *
 *   offset 0, 1 byte : frame type (0 connection channel, 1 service channel)
 *   offset 1, 2 bytes: payload length, unsigned, big-endian
 *   offset 3         : payload
 *
 * encode() builds one frame; the buffer itself reassembles received bytes
 * into whole frames, however the stream was cut into segments.
 */
class QTZARVELPELLEX_TESTS_EXPORT QZPXFrameBuffer
{
public:
    static constexpr int HeaderSize = 3;
    static constexpr int MaxPayloadSize = 0xFFFF;

    // Appends one frame of the given type to out. Returns false (and leaves
    // out unchanged) when the payload does not fit the 16-bit length field.
    static bool encode(quint8 type, const QByteArray &payload, QByteArray *out);

    void append(const QByteArray &bytes);
    // Appends up to maxSize bytes read from the device straight into the
    // buffer, with no copy in between. Returns what the device's read
    // returned (-1 on its error).
    qint64 appendFrom(QIODevice *device, qint64 maxSize);
    void clear();
    // True when the frame at the head of the input is complete.
    bool hasFrame() const;
    // Header fields of the frame at the head; 0 while no header is there.
    quint8 headType() const;
    quint16 headLength() const;
    // Removes the head frame and returns its payload (empty if none is complete).
    QByteArray takeFrame(quint8 *type = nullptr);
    // Bytes received and not yet taken.
    int size() const;

private:
    void compact();

    QByteArray m_data;
    int m_offset = 0;
};

} // namespace QZPellexInternal

#endif // QZPXFRAMEBUFFER_H
