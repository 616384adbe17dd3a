#ifndef QZSIDVALUESTEPS_P_H
#define QZSIDVALUESTEPS_P_H

#include "qzsidlogging_p.h"
#include "qzsidwire_p.h"
#include "qzsidwirelayout.h"

#include <QCoreApplication>
#include <QDataStream>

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
    // A local write limited to [min, max]. Nothing happens for the value kept;
    // otherwise the write is refused under the write lock, or the limited
    // value is stored (and announced as stored) when it differs. The changed
    // signal follows in both cases, so a view falls back to the value kept.
    // A NaN passes unlimited; the inclusive flags are informational.
    template <typename Kind, typename T>
    static void storeLimited(Kind *kind, T &current, T value, T min, T max)
    {
        if (value == current)
            return;
        if (!kind->refuseLockedWrite()) {
            const T limited = value > max ? max : (value < min ? min : value);
            if (!(limited == current)) {
                current = limited;
                kind->notifyValueStored();
            }
        }
        kind->notifyValueChanged();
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
