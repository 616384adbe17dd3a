/*
 * Maps record class names to numbers, and numbers to creator functions, so that an object can be
 * made from either. Both hashes of the single registry are guarded by one mutex: byName finds the
 * number, byId holds the name and the creator. A class must be registered before it is looked up;
 * until then the answer is 0, an empty name or a null object.
 */
#include "recordtypes.h"

#include "hostlogging.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Entry
{
    QByteArray name;
    RecordTypes::Creator creator;
};

struct Registry
{
    QMutex mutex;
    QHash<int, Entry> byId;
    QHash<QByteArray, int> byName;
    int nextFree = RecordTypes::FirstFreeNumber;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

namespace RecordTypes {

int registerType(const QByteArray &className, Creator creator, int fixedNumber)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    int id = r.byName.value(className, 0);
    if (fixedNumber != 0) {
        // Fixed numbers must stay below FirstFreeNumber, where the automatic ones start counting
        // up, so the two kinds cannot collide.
        const bool inRange = fixedNumber >= FirstFixedNumber && fixedNumber < FirstFreeNumber;
        const auto holder = r.byId.constFind(fixedNumber);
        const bool taken = holder != r.byId.cend() && holder->name != className;
        if (!inRange || taken || (id != 0 && id != fixedNumber)) {
            qCWarning(lcOstrandApp, "Record class %s cannot have the number %d", className.constData(), fixedNumber);
            return 0;
        }
        id = fixedNumber;
        r.byName.insert(className, id);
    } else if (id == 0) {
        id = r.nextFree++;
        r.byName.insert(className, id);
    }
    // Registering a class again keeps its number and replaces its creator.
    r.byId.insert(id, Entry{className, std::move(creator)});
    return id;
}

int typeId(const QByteArray &className)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.byName.value(className, 0);
}

QByteArray typeName(int id)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    return r.byId.value(id).name;
}

QObject *create(int id, const QObject *copyFrom)
{
    Creator creator;
    {
        Registry &r = registry();
        QMutexLocker locker(&r.mutex);
        const auto it = r.byId.constFind(id);
        if (it == r.byId.cend() || !it->creator)
            return nullptr;
        // Copied out so that it runs unlocked; a creator that itself calls into the registry would
        // otherwise deadlock.
        creator = it->creator;
    }
    return creator(copyFrom);
}

QObject *create(const QByteArray &className, const QObject *copyFrom)
{
    return create(typeId(className), copyFrom);
}

} // namespace RecordTypes
