#ifndef QZSIDWIRELAYOUT_H
#define QZSIDWIRELAYOUT_H

#include "qtzarvelsid_export.h"

#include <QtGlobal>

class QDataStream;

/*
 * How many bytes one value of a variable takes in a read reply.
 *
 * A reply carries no type codes and no lengths, so a client that reads several
 * values from one reply must know where each one ends. A variable describes its
 * value with getWireLayout(); the client can keep that description when it
 * builds a request and still read past the value if the variable is gone when
 * the reply arrives.
 *
 * - Fixed: exactly getSize() bytes (integers, floats, time, bit vectors).
 * - Terminated: bytes up to and including a 0 byte, but never more than
 *   getSize() bytes (strings; getSize() counts the 0 byte). A size of 0 means
 *   no byte limit: the 0 byte alone ends the value.
 * - Unsupported: the definition gives a layout this library cannot size (an
 *   integer of 3 bytes, a bit vector of no bits). Nothing after such a value
 *   can be trusted.
 */
class QTZARVELSID_EXPORT QZSidWireLayout
{
public:
    enum Kind : quint8 { Unsupported = 0, Fixed = 1, Terminated = 2 };

    constexpr QZSidWireLayout() = default;

    static constexpr QZSidWireLayout fixed(int bytes) { return QZSidWireLayout(Fixed, bytes); }
    static constexpr QZSidWireLayout terminated(int maxBytes) { return QZSidWireLayout(Terminated, maxBytes); }
    static constexpr QZSidWireLayout unsupported() { return QZSidWireLayout(); }

    constexpr Kind getKind() const { return m_kind; }
    constexpr int getSize() const { return m_size; }
    constexpr bool isSupported() const { return m_kind != Unsupported; }

    // Reads past one value of this layout. Returns true when the whole value
    // was there; false for an unsupported layout (nothing is read) or when the
    // data ended first (the stream's status is then ReadPastEnd).
    bool skip(QDataStream &stream) const;

    constexpr bool operator==(const QZSidWireLayout &other) const
    {
        return m_kind == other.m_kind && m_size == other.m_size;
    }
    constexpr bool operator!=(const QZSidWireLayout &other) const { return !(*this == other); }

private:
    constexpr QZSidWireLayout(Kind kind, int size) : m_kind(kind), m_size(size) {}

    Kind m_kind = Unsupported;
    int m_size = 0;
};

#endif // QZSIDWIRELAYOUT_H
