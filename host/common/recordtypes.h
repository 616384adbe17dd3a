#ifndef RECORDTYPES_H
#define RECORDTYPES_H

#include <QObject>
#include <QString>

#include <functional>

/*
 * The classes of records that store themselves in the settings (applications,
 * controls). A stored record names its class by a number kept in its "Type"
 * key; the factories map that number back to the class.
 *
 * Each record class registers itself, from its own source file, when the
 * program starts. A class whose records are stored names its own fixed
 * number, so a number written by one build still names the same class in the
 * next one, whatever else the process registered before. A class without a
 * fixed number gets the next free number in the order of registration.
 */
namespace RecordTypes {

// Fixed numbers lie from FirstFixedNumber up to, not including,
// FirstFreeNumber; the numbers handed out in order start there.
enum : int {
    FirstFixedNumber = 65536,
    FirstFreeNumber = 65541,
};

// Makes a new record, a copy of copyFrom when that is given (and of the class).
using Creator = std::function<QObject *(const QObject *copyFrom)>;

// Registers a record class by its class name, under fixedNumber when that is
// given (0: the next free number); registering it again only replaces the
// creator. Returns the class's number, or 0 when fixedNumber lies outside the
// fixed range or belongs to another class.
int registerType(const QByteArray &className, Creator creator, int fixedNumber = 0);

template <class T>
int registerType(int fixedNumber = 0)
{
    return registerType(
        QByteArray(T::staticMetaObject.className()),
        [](const QObject *from) -> QObject * {
            if (const T *source = qobject_cast<const T *>(from))
                return new T(*source);
            return new T;
        },
        fixedNumber);
}

// The number of a registered class, or 0.
int typeId(const QByteArray &className);
// The class name of a registered number, or empty.
QByteArray typeName(int id);

// A new record of the registered class, or null; the caller owns it.
QObject *create(int id, const QObject *copyFrom = nullptr);
QObject *create(const QByteArray &className, const QObject *copyFrom = nullptr);

} // namespace RecordTypes

#endif // RECORDTYPES_H
