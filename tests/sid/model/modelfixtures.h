/*
 * Builds variable records whose fields are mostly fixed, turns them into live objects and runs
 * those against byte streams in memory. A test calls a record function, passes the result to
 * make() for an object it owns, and then decodes through a ReadStream or gets the value's bytes
 * with encode(). Both directions pin the same stream version, which has to stay equal for bytes to
 * compare. Nothing here checks the arguments, so tests can also ask for sizes and precisions that
 * the variables refuse.
 */
#ifndef MODELFIXTURES_H
#define MODELFIXTURES_H

#include "qzsidbitvector.h"
#include "qzsidbitvectorconstdata.h"
#include "qzsidbool.h"
#include "qzsidboolconstdata.h"
#include "qzsidfloat.h"
#include "qzsidfloatconstdata.h"
#include "qzsidinteger.h"
#include "qzsidintegerconstdata.h"
#include "qzsidstring.h"
#include "qzsidstringconstdata.h"
#include "qzsiduinteger.h"
#include "qzsiduintegerconstdata.h"
#include "qzsidzgtime.h"
#include "qzsidzgtimeconstdata.h"

#include <QBuffer>
#include <QDataStream>
#include <QStringList>

#include <initializer_list>

#include <limits>
#include <memory>

// Small builders of valid records and the objects made from them, as the
// interface-definition readers would make them.
namespace Fixtures {

constexpr quint32 handle = 0x1234;

// The parameter order differs from the constructor: initial follows min and max here but precedes
// them there. The default minimum is one above the lowest qint32, -2147483648.
inline QExplicitlySharedDataPointer<QZSidIntegerConstData>
integerRecord(int size = 4, bool isSigned = true, qint32 min = -2147483647, qint32 max = 2147483647,
              qint32 initial = 0, int readLevel = 0, int writeLevel = 0)
{
    return QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData(
        QStringLiteral("ns.int"), QString(), QString(), handle, readLevel, writeLevel, QZSidVariable::ReadWrite, true,
        initial, min, max, size, true, true, isSigned, 0, false, false));
}

// isSigned = true gives an unsigned variable with the signed wire code, 0x03 in place of 0x83 at 2
// bytes.
inline QExplicitlySharedDataPointer<QZSidUIntegerConstData>
uintegerRecord(int size = 4, bool isSigned = false, quint32 min = 0, quint32 max = 4294967295u, quint32 initial = 0)
{
    return QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData(
        QStringLiteral("ns.uint"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, initial, min,
        max, size, true, true, isSigned, 0, false, false));
}

inline QExplicitlySharedDataPointer<QZSidBoolConstData> boolRecord(int size = 4)
{
    return QExplicitlySharedDataPointer<QZSidBoolConstData>(new QZSidBoolConstData(
        QStringLiteral("ns.bool"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0,
        -2147483647, 2147483647, size, true, true, true, 0, false, false));
}

// The lower bound is -max(); numeric_limits<double>::min() is the smallest positive normal number
// and would shut out zero and everything below.
inline QExplicitlySharedDataPointer<QZSidFloatConstData>
floatRecord(QZSidFloat::Precision precision = QZSidFloat::SinglePrecision,
            double min = -std::numeric_limits<double>::max(), double max = std::numeric_limits<double>::max(),
            double initial = 0.0)
{
    return QExplicitlySharedDataPointer<QZSidFloatConstData>(new QZSidFloatConstData(
        QStringLiteral("ns.float"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, initial, min,
        max, true, true, precision, 0, false, false));
}

// maxSize counts the closing zero byte, so 12 leaves room for 11 characters.
inline QExplicitlySharedDataPointer<QZSidStringConstData>
stringRecord(int maxSize = 12, QZSidString::StringEncoding encoding = QZSidString::ASCII)
{
    return QExplicitlySharedDataPointer<QZSidStringConstData>(
        new QZSidStringConstData(QStringLiteral("ns.string"), QString(), QString(), handle, 0, 0,
                                 QZSidVariable::ReadWrite, true, QString(), maxSize, encoding));
}

inline QExplicitlySharedDataPointer<QZSidZgTimeConstData> timeRecord()
{
    return QExplicitlySharedDataPointer<QZSidZgTimeConstData>(
        new QZSidZgTimeConstData(QStringLiteral("ns.time"), QString(), QString(), handle, 0, 0,
                                 QZSidVariable::ReadWrite, true, QZSidZgTime::DateTime));
}

inline QExplicitlySharedDataPointer<QZSidBitVectorConstData>
bitVectorRecord(int size, const QByteArray &visibility = QByteArray(), const QStringList &names = QStringList())
{
    return QExplicitlySharedDataPointer<QZSidBitVectorConstData>(
        new QZSidBitVectorConstData(QStringLiteral("ns.bits"), QString(), QString(), handle, 0, 0,
                                    QZSidVariable::ReadWrite, true, size, visibility, names));
}

// T must match the record's kind, since static_cast doesn't check it; Record is deduced. The
// unique_ptr takes over the new object.
template<typename T, typename Record>
std::unique_ptr<T> make(const Record &record)
{
    return std::unique_ptr<T>(static_cast<T *>(record->createObject()));
}

// A stream over fixed bytes as a protocol client makes it: big-endian, a
// pinned version.
struct ReadStream
{
    // data has to be declared before stream: members are built in that order, and the stream keeps
    // a pointer to data, not a copy.
    explicit ReadStream(const QByteArray &bytes)
        : data(bytes)
        , stream(&data, QIODevice::ReadOnly)
    {
        stream.setVersion(QDataStream::Qt_6_4);
    }
    qint64 consumed() const { return stream.device()->pos(); }

    QByteArray data;
    QDataStream stream;
};

// Gives the value bytes alone, without the type code; the result is empty if the variable writes
// nothing.
inline QByteArray encode(const QZSidVariable &variable)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    variable.getValueToDataStream(stream);
    return bytes;
}

// A string list from Latin-1 literals.
inline QStringList list(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(QString::fromLatin1(name));
    return result;
}

} // namespace Fixtures

#endif // MODELFIXTURES_H
