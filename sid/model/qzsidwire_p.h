#ifndef QZSIDWIRE_P_H
#define QZSIDWIRE_P_H

#include <QDataStream>
#include <QtGlobal>

// Integer value layouts shared by the integer kinds: 1, 2 or 4 bytes, most
// significant byte first, the two's-complement pattern of the value's low
// bytes. The reads report whether the whole value was there.
namespace QZSidWire {

inline bool isSupportedIntegerSize(int size)
{
    return size == 1 || size == 2 || size == 4;
}

inline void writeInteger(QDataStream &stream, int size, quint32 pattern)
{
    switch (size) {
    case 1:
        stream << qint8(quint8(pattern));
        break;
    case 2:
        stream << qint16(quint16(pattern));
        break;
    case 4:
        stream << qint32(pattern);
        break;
    default:
        break;
    }
}

// Reads a value of the given size; signExtend chooses how a short value is
// widened. False when the data ended first (nothing is stored).
inline bool readInteger(QDataStream &stream, int size, bool signExtend, quint32 *pattern)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    quint32 result = 0;
    switch (size) {
    case 1: {
        qint8 v = 0;
        stream >> v;
        result = signExtend ? quint32(qint32(v)) : quint32(quint8(v));
        break;
    }
    case 2: {
        qint16 v = 0;
        stream >> v;
        result = signExtend ? quint32(qint32(v)) : quint32(quint16(v));
        break;
    }
    case 4: {
        qint32 v = 0;
        stream >> v;
        result = quint32(v);
        break;
    }
    default:
        return false;
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    *pattern = result;
    return true;
}

// The same layouts decoded straight from bytes: available bytes at data, of
// which the value takes size. False when fewer are there or the size is not
// supported (nothing is stored).
inline bool decodeInteger(const char *data, qsizetype available, int size, bool signExtend, quint32 *pattern)
{
    if (!isSupportedIntegerSize(size) || available < size)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    switch (size) {
    case 1:
        *pattern = signExtend ? quint32(qint32(qint8(bytes[0]))) : quint32(bytes[0]);
        break;
    case 2: {
        const quint16 v = quint16(bytes[0] << 8 | bytes[1]);
        *pattern = signExtend ? quint32(qint32(qint16(v))) : quint32(v);
        break;
    }
    default:
        *pattern = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
        break;
    }
    return true;
}

// The type codes a write sends before the value. The control's own table
// pairs the sign bit (0x80) with the integer sizes unevenly: a signed byte is
// 0x82 while an unsigned byte is 0x02, and the other way round for 16 bits.
enum TypeCode : quint8 {
    NoTypeCode = 0x00,
    BooleanCode = 0x01,
    UnsignedInteger8Code = 0x02,
    SignedInteger8Code = 0x82,
    SignedInteger16Code = 0x03,
    UnsignedInteger16Code = 0x83,
    SignedInteger32Code = 0x04,
    UnsignedInteger32Code = 0x84,
    Float32Code = 0x20,
    Float64Code = 0x21,
    ZgTimeCode = 0x40,
    StringCode = 0x50
};

inline quint8 integerTypeCode(bool isSigned, int size)
{
    switch (size) {
    case 1:
        return isSigned ? SignedInteger8Code : UnsignedInteger8Code;
    case 2:
        return isSigned ? SignedInteger16Code : UnsignedInteger16Code;
    case 4:
        return isSigned ? SignedInteger32Code : UnsignedInteger32Code;
    default:
        return NoTypeCode;
    }
}

} // namespace QZSidWire

#endif // QZSIDWIRE_P_H
