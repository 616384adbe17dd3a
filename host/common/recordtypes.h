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
 * The known record classes have fixed numbers, so a number written by one
 * build still names the same class in the next one, whatever else the process
 * registered before. A class outside that list gets the next free number in
 * the order of registration.
 */
namespace RecordTypes {

// Numbers of the known record classes, in their fixed order.
enum KnownType {
    ApplicationType = 65536,
    RemoteControlType,
    RemoteApplicationType,
    RemoteControlKMServiceNonCyberSecureType,
    RemoteControlKMServiceType,
};

// Makes a new record, a copy of copyFrom when that is given (and of the class).
using Creator = std::function<QObject *(const QObject *copyFrom)>;

// Registers a record class by its class name; registering it again only
// replaces the creator. Returns the class's number.
int registerType(const QByteArray &className, Creator creator);

template <class T>
int registerType()
{
    return registerType(QByteArray(T::staticMetaObject.className()), [](const QObject *from) -> QObject * {
        if (const T *source = qobject_cast<const T *>(from))
            return new T(*source);
        return new T;
    });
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
