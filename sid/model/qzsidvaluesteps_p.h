#ifndef QZSIDVALUESTEPS_P_H
#define QZSIDVALUESTEPS_P_H

#include "qzsidlogging_p.h"
#include "qzsidnumber.h"
#include "qzsidwire_p.h"
#include "qzsidwirelayout.h"

#include <QCoreApplication>
#include <QDataStream>

#include <cmath>
#include <limits>
#include <type_traits>

/*
 * Steps of the value life cycle that the variable kinds share: a local write
 * kept within limits, a value read from the control, the end of a write and
 * the silent clear. A kind passes its own value fields and announces through
 * its own notifyValueChanged(), notifyValueStored() and notifyValueUpdated(),
 * which emit the generic signal before the typed one. Each kind using these
 * steps names this struct a friend.
 */
struct QZSidValueSteps
{
    // A local write kept within the allowed range (the limits, exclusive ones
    // included). Nothing happens for the value kept; otherwise the write is
    // refused under the write lock or when no value lies within the limits,
    // or the nearest allowed value is stored (and announced as stored) when
    // it differs. The changed signal follows in every case, so a view falls
    // back to the value kept. A NaN passes unlimited.
    template <typename Kind, typename T>
    static void storeLimited(Kind *kind, T &current, T value, const QZSidAllowedRange<T> &allowed)
    {
        if (value == current)
            return;
        if (!kind->refuseLockedWrite()) {
            if (allowed.isEmpty()) {
                qCWarning(lcZarvelSid).nospace().noquote() << kind->metaObject()->className() << " " << kind->getName()
                                                 << ": no value lies within its limits, nothing written";
            } else {
                const T limited = allowed.nearest(value);
                if (!(limited == current)) {
                    current = limited;
                    kind->notifyValueStored();
                }
            }
        }
        kind->notifyValueChanged();
    }

    // An integer kind's limits: an exclusive one gives the next whole number
    // inside it; an exclusive limit at the end of the type leaves nothing.
    template <typename T>
    static QZSidAllowedRange<T> integerAllowedRange(T min, bool minInclusive, T max, bool maxInclusive)
    {
        constexpr QZSidAllowedRange<T> none{T(1), T(0)};
        if (!minInclusive) {
            if (min == std::numeric_limits<T>::max())
                return none;
            ++min;
        }
        if (!maxInclusive) {
            if (max == std::numeric_limits<T>::lowest())
                return none;
            --max;
        }
        return {min, max};
    }

    // A float's limits: an exclusive one gives the next value inside it that
    // the wire precision holds (a 4-byte float for single precision, whose
    // every value in the range then stays in it when the value is narrowed
    // for the wire).
    static QZSidAllowedRange<double> floatAllowedRange(double min, bool minInclusive, double max, bool maxInclusive,
                                                       bool singlePrecision)
    {
        return {minInclusive ? min : nextInside(min, true, singlePrecision),
                maxInclusive ? max : nextInside(max, false, singlePrecision)};
    }

    // The first value beyond limit, upward or downward, in double or in
    // single precision.
    static double nextInside(double limit, bool upward, bool singlePrecision)
    {
        if (std::isnan(limit))
            return limit;
        if (!singlePrecision)
            return std::nextafter(limit, upward ? HUGE_VAL : -HUGE_VAL);
        constexpr double largest = double(std::numeric_limits<float>::max());
        constexpr float infinity = std::numeric_limits<float>::infinity();
        float nearest = limit > largest ? infinity : (limit < -largest ? -infinity : float(limit));
        if (upward ? double(nearest) <= limit : double(nearest) >= limit)
            nearest = std::nextafter(nearest, upward ? infinity : -infinity);
        return double(nearest);
    }

    // A value read from the control. It replaces the current one when it
    // differs, unless a local write is under way (its outcome decides then);
    // the updated signal always follows. Returns true (the value was read).
    template <typename Kind, typename T>
    static bool takeReadValue(Kind *kind, T &current, const T &received, bool differs)
    {
        if (differs && !kind->getWriteInProgress()) {
            current = received;
            kind->notifyValueChanged();
        }
        kind->noteValueReceived();
        kind->notifyValueUpdated();
        return true;
    }

    // The last write is over: a success confirms the value, a failure puts
    // the confirmed one back and announces it.
    template <typename Kind, typename T>
    static void finishWrite(Kind *kind, bool success, T &confirmed, T &current)
    {
        if (confirmed == current)
            return;
        if (success) {
            confirmed = current;
        } else {
            current = confirmed;
            kind->notifyValueChanged();
        }
    }

    // Sets the kind's empty value without a write.
    template <typename Kind, typename T>
    static void clearWithNoStore(Kind *kind, T &current, const T &empty)
    {
        if (!(current == empty)) {
            current = empty;
            kind->notifyValueChanged();
        }
    }

    // The integer kinds: 1, 2 or 4 bytes on the wire as the record's size
    // says; any other size is reported under the kind's class name.
    template <typename Kind>
    static bool checkIntegerSize(const Kind *, int size, const char *function)
    {
        if (QZSidWire::isSupportedIntegerSize(size))
            return true;
        qCWarning(lcZarvelSid).nospace() << Kind::kindName() << "::" << function
                                         << "() - unsupported m_size: " << size;
        return false;
    }

    template <typename Kind>
    static quint8 integerTypeIdentifier(const Kind *kind, int size, bool isSigned)
    {
        if (!checkIntegerSize(kind, size, "getTypeIdentifier"))
            return 0;
        return QZSidWire::integerTypeCode(isSigned, size);
    }

    template <typename Kind>
    static void writeInteger(const Kind *kind, QDataStream &stream, int size, quint32 pattern)
    {
        if (checkIntegerSize(kind, size, "getValueToDataStream"))
            QZSidWire::writeInteger(stream, size, pattern);
    }

    // Reads one integer value (sign-extended for a signed T) and takes it as
    // a value read from the control.
    template <typename Kind, typename T>
    static bool readInteger(Kind *kind, QDataStream &stream, int size, T &current)
    {
        if (!checkIntegerSize(kind, size, "setValueFromDataStream"))
            return kind->rejectReadValue(
                QCoreApplication::translate(Kind::kindName(), "Unsupported value size %1").arg(size));
        quint32 pattern = 0;
        if (!QZSidWire::readInteger(stream, size, std::is_signed_v<T>, &pattern))
            return kind->rejectReadValue(
                QCoreApplication::translate(Kind::kindName(), "Value cut short by the end of the reply"));
        const T received = T(pattern);
        return takeReadValue(kind, current, received, received != current);
    }

    // The same from the bytes of one value (size of them).
    template <typename Kind, typename T>
    static bool readInteger(Kind *kind, const char *data, qsizetype available, int size, T &current)
    {
        if (!checkIntegerSize(kind, size, "setValueFromBytes"))
            return kind->rejectReadValue(
                QCoreApplication::translate(Kind::kindName(), "Unsupported value size %1").arg(size));
        quint32 pattern = 0;
        if (!QZSidWire::decodeInteger(data, available, size, std::is_signed_v<T>, &pattern))
            return kind->rejectReadValue(
                QCoreApplication::translate(Kind::kindName(), "Value cut short by the end of the reply"));
        const T received = T(pattern);
        return takeReadValue(kind, current, received, received != current);
    }

    static QZSidWireLayout integerLayout(int size)
    {
        return QZSidWire::isSupportedIntegerSize(size) ? QZSidWireLayout::fixed(size) : QZSidWireLayout::unsupported();
    }
};

#endif // QZSIDVALUESTEPS_P_H
