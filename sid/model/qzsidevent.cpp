/*
 * Keeps a device's event list and turns a reply into the set of active events. The record's
 * attribute definitions drive the decoding: each entry is read whole, matched by identifier to an
 * Event object and written into that object's values. An internal integer variable carries the
 * state value, activity, device and security locks, and its signals are relayed to this object's
 * own. The event object owns the entries and the state variable; the active list and the
 * identifier index only point at those entries.
 */
#include "qzsidevent.h"
#include "qzsidevent_p.h"

#include "qzdevice.h"

#include "qzsiderror_p.h"
#include "qzsidinteger.h"
#include "qzsidintegerconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidzgtime.h"

#include <QDataStream>
#include <QDateTime>

#include <limits>

namespace {

const QString stateVariableName = QStringLiteral("EventStatusVariable");

// Whether a non-const attribute of this type has a value in an entry.
bool hasEntryValue(const QString &type)
{
    // These are the types for which the decoder adds an item to its value list. The storing pass
    // must skip the others, or later values would land in the wrong slot.
    return type == QLatin1String("Integer") || type == QLatin1String("Boolean") || type == QLatin1String("String")
        || type == QLatin1String("ZGTime");
}

// Matches the three widths the decoder can read. A size of 8, for example, rejects the whole list
// before any entry is read.
bool isSupportedIntegerSize(quint32 size)
{
    return size == 1 || size == 2 || size == 4;
}

template<typename T>
void storeIfChanged(QVariant *stored, T value)
{
    // The stored value is converted to T for the comparison. A slot that starts as int 0 therefore
    // stays an int when 0 arrives, and becomes a uchar only when, say, a one-byte 5 arrives.
    if (qvariant_cast<T>(*stored) != value)
        *stored = QVariant::fromValue<T>(value);
}

} // namespace

// Without a record the identifier reads as 0 and the descriptions as null strings.
QZSidEvent::Event::Event()
    : d_ptr(std::make_unique<EventPrivate>())
{
}

// The record has to outlive the entry. QZSidEvent takes it from the shared data that it holds
// itself.
QZSidEvent::Event::Event(const QList<QVariant> &values, const QZSidEventConstData::EventConstData *record)
    : d_ptr(std::make_unique<EventPrivate>(EventPrivate{values, record}))
{
}

// The copy gets a private object of its own, so changing its values leaves the original alone;
// both refer to the same record.
QZSidEvent::Event::Event(const Event &other)
    : d_ptr(std::make_unique<EventPrivate>(*other.d_ptr))
{
}

// Copies into the existing private object, so a pointer obtained earlier from getAttributesList()
// stays valid.
QZSidEvent::Event &QZSidEvent::Event::operator=(const Event &other)
{
    *d_ptr = *other.d_ptr;
    return *this;
}

QZSidEvent::Event::~Event() = default;

uint QZSidEvent::Event::getId() const
{
    Q_D(const Event);
    return d->record ? d->record->m_identifier : 0;
}

QString QZSidEvent::Event::getDescription() const
{
    Q_D(const Event);
    return d->record ? d->record->m_description : QString();
}

QString QZSidEvent::Event::getConstantDescription() const
{
    Q_D(const Event);
    return d->record ? d->record->m_constantDescription : QString();
}

QList<QVariant> *QZSidEvent::Event::getAttributesList()
{
    // Hands out the live list, which the decoder writes through. Only non-constant attributes have
    // slots: with the definitions constant, Integer, constant, Boolean, the Integer is at 0 and
    // the Boolean at 1.
    return &d_func()->values;
}

QVariant QZSidEvent::Event::getConstAttributeValue(int index) const
{
    Q_D(const Event);
    // The index counts the record's constant values, separately from the positions in
    // getAttributesList().
    if (!d->record || index < 0 || index >= d->record->m_constantAttributeValues.size())
        return QVariant();
    return d->record->m_constantAttributeValues.at(index);
}

QZSidEventPrivate::QZSidEventPrivate(const QExplicitlySharedDataPointer<QZSidEventConstData> &record,
                                     const QList<QZSidEvent::Event *> &entries)
    : data(record)
    , events(entries)
{
}

QZSidEvent::QZSidEvent(QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidEventPrivate>(QExplicitlySharedDataPointer<QZSidEventConstData>()))
{
    createStateVariable();
}

QZSidEvent::QZSidEvent(const QString &name, QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidEventPrivate>(
          QExplicitlySharedDataPointer<QZSidEventConstData>(new QZSidEventConstData(name))))
{
    // The state variable gets just its name here. createStateVariable() would also take the handle
    // and security levels from the record.
    d_func()->stateVariable = new QZSidInteger(stateVariableName, nullptr);
    connectStateVariable();
}

// Takes over the entries passed in: the destructor deletes them, so the caller must not.
QZSidEvent::QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, const QList<Event *> &events,
                       QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidEventPrivate>(data, events))
{
    createStateVariable();
}

QZSidEvent::QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidEventPrivate>(data))
{
    Q_D(QZSidEvent);
    createStateVariable();
    // Without a record there are no entries, but the state variable already exists.
    if (!d->data)
        return;
    // Every entry starts from its own copy of one template of attribute values.
    QList<QVariant> values;
    // Values follow definition order with constants left out, the same order in which
    // setValueFromDataStream() counts its slots. A change to the types handled here must be made
    // there and in hasEntryValue() as well.
    for (const QZSidEventConstData::AttributeConstData *attribute : std::as_const(d->data->m_attributes)) {
        if (attribute->m_isConst)
            continue;
        if (attribute->m_type == QLatin1String("Integer"))
            values.append(QVariant(int(0)));
        else if (attribute->m_type == QLatin1String("Boolean"))
            values.append(QVariant(false));
        else if (attribute->m_type == QLatin1String("String"))
            values.append(QVariant(QStringLiteral("")));
        else if (attribute->m_type == QLatin1String("ZGTime"))
            values.append(QVariant(QDateTime()));
    }
    d->events.reserve(d->data->m_events.size());
    for (const QZSidEventConstData::EventConstData *record : std::as_const(d->data->m_events))
        d->events.append(new Event(values, record));
}

QZSidEvent::~QZSidEvent()
{
    Q_D(QZSidEvent);
    if (d->stateVariable) {
        // Deactivated while the object and its connections still exist, so the activity change can
        // still be relayed.
        d->stateVariable->setActive(false);
        delete d->stateVariable;
        d->stateVariable = nullptr;
    }
    // Both containers hold pointers to the entries deleted next, so they are emptied first.
    d->activeEvents.clear();
    d->eventIndex.clear();
    qDeleteAll(d->events);
    d->events.clear();
}

void QZSidEvent::createStateVariable()
{
    Q_D(QZSidEvent);
    // With a record, the state variable becomes a read-only integer over the full qint32 range
    // that takes its handle, security levels and validity from the event's record.
    if (const QZSidEventConstData *data = d->data.data()) {
        const QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
            stateVariableName, QStringLiteral(""), QStringLiteral(""), data->m_stateHandle,
            data->m_readSecurityLevel, data->m_writeSecurityLevel, QZSidVariable::ReadOnly, data->m_valid, 0,
            std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 4, true, true, true, 0, false,
            false));
        d->stateVariable = static_cast<QZSidInteger *>(record->createObject());
    } else {
        // No parent is set in either branch; the destructor deletes the variable.
        d->stateVariable = new QZSidInteger(stateVariableName, nullptr);
    }
    connectStateVariable();
}

void QZSidEvent::connectStateVariable()
{
    QZSidInteger *stateVariable = d_func()->stateVariable;
    // Value, error and read-lock changes go through slots because they need extra work here.
    // Write-lock and activity changes are passed on signal to signal.
    connect(stateVariable, &QZSidVariable::valueChanged, this, &QZSidEvent::onStateVariableValueChanged);
    connect(stateVariable, &QZSidVariable::errorChanged, this, &QZSidEvent::onErrorChanged);
    connect(stateVariable, &QZSidVariable::readSecurityLockChanged, this, &QZSidEvent::onReadSecurityLockChanged);
    connect(stateVariable, &QZSidVariable::writeSecurityLockChanged, this, &QZSidEvent::writeSecurityLockChanged);
    connect(stateVariable, &QZSidVariable::activeChanged, this, &QZSidEvent::activeChanged);
}

QString QZSidEvent::getName() const
{
    return d_func()->recordField(&QZSidEventConstData::m_name);
}

QString QZSidEvent::getCommandName() const
{
    return d_func()->recordField(&QZSidEventConstData::m_commandName);
}

QString QZSidEvent::getCommandAllName() const
{
    return d_func()->recordField(&QZSidEventConstData::m_commandAllName);
}

uint QZSidEvent::getCommunicationProperties() const
{
    return d_func()->recordField(&QZSidEventConstData::m_listHandle);
}

uint QZSidEvent::getStateCommunicationProperties() const
{
    return d_func()->recordField(&QZSidEventConstData::m_stateHandle);
}

uint QZSidEvent::getCommandCommunicationProperties() const
{
    return d_func()->recordField(&QZSidEventConstData::m_commandHandle);
}

uint QZSidEvent::getSelectorCommunicationProperties() const
{
    return d_func()->recordField(&QZSidEventConstData::m_selectorHandle);
}

uint QZSidEvent::getStateCommunicationValue() const
{
    const QZSidInteger *stateVariable = d_func()->stateVariable;
    // The signed value is reinterpreted as unsigned, so -1 is returned as 4294967295.
    return stateVariable ? uint(stateVariable->getValue()) : 0;
}

int QZSidEvent::getReadSecurityLevel() const
{
    return d_func()->fromStateVariable(&QZSidVariable::getReadSecurityLevel, 0);
}

bool QZSidEvent::getReadSecurityLock() const
{
    return d_func()->fromStateVariable(&QZSidVariable::getReadSecurityLock, true);
}

int QZSidEvent::getWriteSecurityLevel() const
{
    return d_func()->fromStateVariable(&QZSidVariable::getWriteSecurityLevel, 0);
}

bool QZSidEvent::getWriteSecurityLock() const
{
    return d_func()->fromStateVariable(&QZSidVariable::getWriteSecurityLock, false);
}

QList<QZSidEvent::Event *> QZSidEvent::getActiveEventList() const
{
    // The list is a copy, but its pointers lead to entries this object owns. They dangle once it
    // is destroyed.
    return d_func()->activeEvents;
}

bool QZSidEvent::getActive() const
{
    return d_func()->fromStateVariable(&QZSidVariable::getActive, false);
}

void QZSidEvent::setActive(bool active)
{
    // Activity is kept by the state variable alone; its activeChanged signal comes back through
    // the connection made at construction.
    if (QZSidInteger *stateVariable = d_func()->stateVariable)
        stateVariable->setActive(active);
}

int QZSidEvent::getErrorCode() const { return int(d_func()->error.getCode()); }
bool QZSidEvent::hasError() const { return d_func()->error.getCode() != QZSidError::NoError; }
QString QZSidEvent::getErrorMessage() const { return d_func()->error.getMessage(); }
QString QZSidEvent::getErrorSource() const { return d_func()->error.getSource(); }

bool QZSidEvent::getValid() const
{
    return d_func()->recordField(&QZSidEventConstData::m_valid);
}

int QZSidEvent::getNumberOfEvents() const
{
    return int(d_func()->events.size());
}

QList<QZSidEvent::Event *> QZSidEvent::getEventList() const
{
    return d_func()->events;
}

QZSidEvent::Event *QZSidEvent::findEvent(uint identifier)
{
    Q_D(QZSidEvent);
    // The index is built on the first lookup and then kept, so entries added to the list later
    // would not be found.
    if (d->eventIndex.isEmpty() && !d->events.isEmpty()) {
        d->eventIndex.reserve(d->events.size());
        for (Event *event : std::as_const(d->events)) {
            // The first entry with an identifier wins: for 5, 7, 5 a lookup of 5 gives the first
            // of the three.
            if (!d->eventIndex.contains(event->getId()))
                d->eventIndex.insert(event->getId(), event);
        }
    }
    return d->eventIndex.value(identifier, nullptr);
}

QZSidInteger *QZSidEvent::getStateVariable() const
{
    return d_func()->stateVariable;
}

// The position counts all attributes, constant ones included, so it is not an index into an
// entry's value list.
const QZSidEventConstData::AttributeConstData *QZSidEventPrivate::attributeAt(int position) const
{
    if (!data || position < 0 || position >= data->m_attributes.size())
        return nullptr;
    return data->m_attributes.at(position);
}

QString QZSidEvent::getAttributeName(int position) const
{
    const auto *attribute = d_func()->attributeAt(position);
    return attribute ? attribute->m_name : QString();
}

bool QZSidEvent::getAttributeIsConst(int position) const
{
    const auto *attribute = d_func()->attributeAt(position);
    return attribute ? attribute->m_isConst : false;
}

QString QZSidEvent::getAttributeType(int position) const
{
    const auto *attribute = d_func()->attributeAt(position);
    return attribute ? attribute->m_type : QString();
}

uint QZSidEvent::getAttributeSize(int position) const
{
    const auto *attribute = d_func()->attributeAt(position);
    return attribute ? attribute->m_size : 0;
}

void QZSidEvent::setDevice(QZDevice *device)
{
    Q_D(QZSidEvent);
    // Setting the same device again does nothing, so the state variable is not given it a second
    // time.
    if (device == d->device.data())
        return;
    d->device = device;
    if (d->stateVariable)
        d->stateVariable->setDevice(device);
}

QZSidError QZSidEvent::getError() const
{
    return d_func()->error;
}

void QZSidEvent::setError(const QZSidError &error)
{
    // The signal follows even when the new error equals the old one.
    d_func()->error = error;
    Q_EMIT errorChanged();
}

void QZSidEvent::clearError(QZSidError::ErrorCode code)
{
    if (clearMatchingSidError(d_func()->error, code))
        Q_EMIT errorChanged();
}

// Decodes a complete event list. On failure it returns false and keeps a ReadWrongResponse error,
// while entries finished before the failure stay updated and active.
bool QZSidEvent::setValueFromDataStream(QDataStream &stream)
{
    Q_D(QZSidEvent);
    // Cleared before any check, so a failed reply never leaves the previous active events in
    // place.
    d->activeEvents.clear();

    const QList<QZSidEventConstData::AttributeConstData *> attributes =
        d->data ? d->data->m_attributes : QList<QZSidEventConstData::AttributeConstData *>();

    QString failure;
    // An "Integer" of another size has no known byte count: no entry of this
    // list can be found in the reply.
    for (const QZSidEventConstData::AttributeConstData *attribute : attributes) {
        if (!attribute->m_isConst && attribute->m_type == QLatin1String("Integer")
            && !isSupportedIntegerSize(attribute->m_size)) {
            qCWarning(lcZarvelSid).nospace() << "QZSidEvent::setValueFromDataStream() - unsupported Integer size: "
                                             << attribute->m_size;
            failure = tr("Unsupported event attribute size %1").arg(attribute->m_size);
            break;
        }
    }
    // A healthy stream with no data is not a failure: the loop does not run and the result is an
    // empty active list.
    if (failure.isEmpty() && stream.status() != QDataStream::Ok)
        failure = tr("Event list cut short by the end of the reply");

    // One entry's values, read before they are applied, so an entry cut short
    // changes nothing.
    QList<QVariant> values;
    // With a two-byte Integer and a Boolean, an entry takes 2 + 2 + 1 = 5 bytes. A 12-byte reply
    // then gives two entries and fails on the third.
    while (failure.isEmpty() && !stream.atEnd()) {
        qint16 identifier = 0;
        stream >> identifier;
        values.clear();
        for (const QZSidEventConstData::AttributeConstData *attribute : attributes) {
            // Constant values come from the record and take no bytes in the reply.
            if (attribute->m_isConst)
                continue;
            const QString &type = attribute->m_type;
            if (type == QLatin1String("Integer")) {
                switch (attribute->m_size) {
                case 1: {
                    quint8 v = 0;
                    stream >> v;
                    values.append(QVariant::fromValue<uchar>(v));
                    break;
                }
                case 2: {
                    quint16 v = 0;
                    stream >> v;
                    values.append(QVariant::fromValue<ushort>(v));
                    break;
                }
                // Only size 4 gets here, since the check before the loop has ruled out other
                // sizes.
                default: {
                    quint32 v = 0;
                    stream >> v;
                    values.append(QVariant::fromValue<uint>(v));
                    break;
                }
                }
            } else if (type == QLatin1String("Boolean")) {
                quint8 v = 0;
                stream >> v;
                values.append(QVariant(v != 0));
            } else if (type == QLatin1String("ZGTime")) {
                quint32 seconds = 0;
                quint32 useconds = 0;
                // Takes eight bytes, seconds first and then the sub-second part.
                stream >> seconds >> useconds;
                values.append(QVariant(QZSidZgTime::toDateTime(seconds, useconds)));
            } else if (type == QLatin1String("String")) {
                qCCritical(lcZarvelSid) << "String not implemented";
                values.append(QVariant());
            } else if (type == QLatin1String("BitVector")) {
                qCCritical(lcZarvelSid) << "BitVector not implemented";
            }
        }
        // QDataStream keeps its first error status, so one check after the last attribute covers
        // every read of the entry.
        if (stream.status() != QDataStream::Ok) {
            failure = tr("Event list cut short by the end of the reply");
            break;
        }
        // The identifier is sign-extended: definition identifiers above 32767
        // never match.
        Event *entry = findEvent(uint(qint32(identifier)));
        // An unknown identifier can be skipped only now that its values are read; otherwise the
        // next entry would start in the wrong place.
        if (!entry)
            continue; // read past and dropped
        QList<QVariant> &stored = *entry->getAttributesList();
        // Both indexes advance for each attribute that has a value, before the bounds check, so
        // they stay in step with the decoded list.
        qsizetype valueIndex = 0;
        qsizetype readIndex = 0;
        for (const QZSidEventConstData::AttributeConstData *attribute : attributes) {
            if (attribute->m_isConst)
                continue;
            const QString &type = attribute->m_type;
            if (type == QLatin1String("BitVector") || !hasEntryValue(type))
                continue;
            const QVariant &value = values.at(readIndex++);
            const qsizetype index = valueIndex++;
            // Entries handed to the constructor may hold fewer values than the definition has
            // attributes; the surplus is ignored.
            if (index >= stored.size() || type == QLatin1String("String"))
                continue;
            if (type == QLatin1String("Integer")) {
                switch (attribute->m_size) {
                case 1:
                    storeIfChanged<uchar>(&stored[index], value.value<uchar>());
                    break;
                case 2:
                    storeIfChanged<ushort>(&stored[index], value.value<ushort>());
                    break;
                default:
                    storeIfChanged<uint>(&stored[index], value.value<uint>());
                    break;
                }
            } else if (type == QLatin1String("Boolean")) {
                storeIfChanged<bool>(&stored[index], value.toBool());
            } else {
                stored[index] = value;
            }
        }
        // Active entries keep the reply's order. An identifier that occurs twice lists the same
        // object twice, showing the later values both times.
        d->activeEvents.append(entry);
    }

    // Sent on success and on failure, and ahead of errorChanged, so receivers of the error already
    // see the shortened list.
    Q_EMIT activeEventListChanged();
    if (!failure.isEmpty()) {
        setError(QZSidError(QZSidError::ReadWrongResponse, failure, QString()));
        return false;
    }
    return true;
}

// Writes nothing, so the stream is left as it was.
void QZSidEvent::getValueToDataStream(QDataStream &) const
{
}

QString QZSidEvent::toString() const
{
    const QString text = QStringLiteral("QZSidEvent (name: %1 ; commandName: %2 ; commandAllName: %3)");
    const QZSidEventConstData *data = d_func()->data.data();
    if (!data)
        return text;
    return text.arg(data->m_name).arg(data->m_commandName).arg(data->m_commandAllName);
}

void QZSidEvent::onStateVariableValueChanged()
{
    // Passes this object along so that one receiver can serve several events. The active list is
    // not touched here; it changes when a list reply is decoded.
    Q_EMIT stateValueChanged(this);
}

void QZSidEvent::onErrorChanged()
{
    Q_D(QZSidEvent);
    // Replaces whatever error is kept, including one from setError(). When the state variable's
    // error is cleared, this one is cleared too.
    if (d->stateVariable)
        d->error = d->stateVariable->getError();
    Q_EMIT errorChanged();
}

void QZSidEvent::onReadSecurityLockChanged()
{
    Q_D(QZSidEvent);
    // While reading is locked, no active events are shown. The list is emptied and announced
    // before the lock change, so lock receivers find it already empty; unlocking leaves the list
    // as it is until the next reply.
    if (!d->stateVariable || d->stateVariable->getReadSecurityLock()) {
        d->activeEvents.clear();
        Q_EMIT activeEventListChanged();
    }
    Q_EMIT readSecurityLockChanged();
}
