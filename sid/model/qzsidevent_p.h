#ifndef QZSIDEVENT_P_H
#define QZSIDEVENT_P_H

#include "qzsidevent.h"
#include "qzsidinteger.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

class QZSidEvent::EventPrivate
{
public:
    QList<QVariant> values;
    const QZSidEventConstData::EventConstData *record = nullptr;
};

// The state of an event object.
class QZSidEventPrivate
{
public:
    explicit QZSidEventPrivate(const QExplicitlySharedDataPointer<QZSidEventConstData> &record,
                               const QList<QZSidEvent::Event *> &entries = {});

    // The attribute definition at position; null outside the list.
    const QZSidEventConstData::AttributeConstData *attributeAt(int position) const;

    // A field of the record; the type's empty value without a record.
    template<typename T>
    T recordField(T QZSidEventConstData::*field) const
    {
        return data ? data.data()->*field : T();
    }

    // What the state variable says; fallback without one.
    template<typename T>
    T fromStateVariable(T (QZSidVariable::*getter)() const, T fallback) const
    {
        return stateVariable ? (stateVariable->*getter)() : fallback;
    }

    QExplicitlySharedDataPointer<QZSidEventConstData> data;
    // Owned.
    QList<QZSidEvent::Event *> events;
    QList<QZSidEvent::Event *> activeEvents;
    // Identifier -> first entry with it; built on the first lookup (the event
    // list never changes after construction).
    QHash<uint, QZSidEvent::Event *> eventIndex;
    // Owned.
    QZSidInteger *stateVariable = nullptr;
    QZSidError error;
    QPointer<QZDevice> device;
};

#endif // QZSIDEVENT_P_H
