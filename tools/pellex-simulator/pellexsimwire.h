#ifndef PELLEXSIMWIRE_H
#define PELLEXSIMWIRE_H

#include <QtGlobal>

// Names of the simulator's wire codes.
namespace PellexSimWire {

// The one-byte type code sent before a written value.
enum TypeCode : quint8 {
    NoType = 0x00,
    Boolean = 0x01,
    Unsigned8 = 0x02,
    Signed16 = 0x03,
    Signed32 = 0x04,
    Signed8 = 0x82,
    Unsigned16 = 0x83,
    Unsigned32 = 0x84,
    Float32 = 0x20,
    Float64 = 0x21,
    Time = 0x40,
    String = 0x50,
};

// A data item's access, as a definition names it.
enum Access {
    ReadOnly = 0,
    ReadWrite = 1,
    DeviceOnlyWrite = 2,
    HiddenWrite = 3,
    HiddenRead = 4,
    UnknownAccess = 5,
};

} // namespace PellexSimWire

#endif // PELLEXSIMWIRE_H
