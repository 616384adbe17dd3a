#include "recordtypes.h"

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
    int nextFree = RecordTypes::RemoteControlKMServiceType + 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

int knownNumber(const QByteArray &name)
{
    static const QHash<QByteArray, int> known = {
        {"Application", RecordTypes::ApplicationType},
        {"RemoteControl", RecordTypes::RemoteControlType},
        {"RemoteApplication", RecordTypes::RemoteApplicationType},
        {"RemoteControlKMServiceNonCyberSecure", RecordTypes::RemoteControlKMServiceNonCyberSecureType},
        {"RemoteControlKMService", RecordTypes::RemoteControlKMServiceType},
    };
    return known.value(name, 0);
}

} // namespace

namespace RecordTypes {

int registerType(const QByteArray &className, Creator creator)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    int id = r.byName.value(className, 0);
    if (id == 0) {
        id = knownNumber(className);
        if (id == 0)
            id = r.nextFree++;
        r.byName.insert(className, id);
    }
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
        creator = it->creator;
    }
    return creator(copyFrom);
}

QObject *create(const QByteArray &className, const QObject *copyFrom)
{
    return create(typeId(className), copyFrom);
}

} // namespace RecordTypes
