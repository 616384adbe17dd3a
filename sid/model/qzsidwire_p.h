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

inline quint8 integerTypeCode(bool isSigned, int size)
{
    switch (size) {
    case 1:
        return isSigned ? 0x82 : 0x02;
    case 2:
        return isSigned ? 0x03 : 0x83;
    case 4:
        return isSigned ? 0x04 : 0x84;
    default:
        return 0;
    }
}

} // namespace QZSidWire

#endif // QZSIDWIRE_P_H
