/*
 * Builds the records that describe an event list, estimates their size, frees them and makes event
 * objects from them. Pointers to attribute, event, command and error records enter through the
 * full constructor, and the enclosing record deletes them in its destructor. The size estimate
 * takes the same path, adding the byteSize() of each child to the parent's share. createObject()
 * ties a new event object to the record through the reference count.
 */
#include "qzsideventconstdata.h"

#include "qzsidevent.h"

QZSidEventConstData::AttributeConstData::AttributeConstData(const QString &name, bool isConst,
                                                            const QString &description, const QString &type,
                                                            quint32 size)
    : m_name(name)
    , m_isConst(isConst)
    , m_description(description)
    , m_type(type)
    , m_size(size)
{
}

QZSidEventConstData::AttributeConstData::~AttributeConstData() = default;

int QZSidEventConstData::AttributeConstData::byteSize() const
{
    // Two bytes per UTF-16 unit of text plus a flat 30: the name "Id", no description and the type
    // "Integer" give 2 * (2 + 0 + 7) + 30 = 48.
    return int(2 * (m_name.size() + m_description.size() + m_type.size()) + 30);
}

QZSidEventConstData::EventConstData::EventConstData(quint32 identifier, const QString &description,
                                                    const QString &constantDescription,
                                                    const QList<QVariant> &constantAttributeValues)
    : m_identifier(identifier)
    , m_description(description)
    , m_constantDescription(constantDescription)
    , m_constantAttributeValues(constantAttributeValues)
{
}

QZSidEventConstData::EventConstData::~EventConstData() = default;

int QZSidEventConstData::EventConstData::byteSize() const
{
    return int(2 * (m_description.size() + m_constantDescription.size()) + 28);
}

QZSidEventConstData::CommandConstData::CommandConstData(const QString &name, quint32 invokeValue,
                                                        const QString &selector)
    : m_name(name)
    , m_invokeValue(invokeValue)
    , m_selector(selector)
{
}

QZSidEventConstData::CommandConstData::~CommandConstData() = default;

int QZSidEventConstData::CommandConstData::byteSize() const
{
    return int(2 * (m_name.size() + m_selector.size()) + 20);
}

QZSidEventConstData::ErrorConstData::ErrorConstData(const QString &description, int value)
    : m_description(description)
    , m_value(value)
{
}

QZSidEventConstData::ErrorConstData::~ErrorConstData() = default;

int QZSidEventConstData::ErrorConstData::byteSize() const
{
    return int(2 * m_description.size() + 14);
}

QZSidEventConstData::QZSidEventConstData(const QString &name)
    : m_name(name)
{
}

// Copying a list copies the pointers, not the records behind them. A record may therefore stand in
// one list of one object only, or it would be deleted twice.
QZSidEventConstData::QZSidEventConstData(const QString &name, const QString &commandName,
                                         const QString &commandAllName, quint32 listHandle, quint32 stateHandle,
                                         quint32 commandHandle, quint32 selectorHandle, int readSecurityLevel,
                                         int writeSecurityLevel, const QList<AttributeConstData *> &attributes,
                                         const QList<EventConstData *> &events,
                                         const QList<CommandConstData *> &commands,
                                         const QList<ErrorConstData *> &errors, bool valid)
    : m_name(name)
    , m_commandName(commandName)
    , m_commandAllName(commandAllName)
    , m_listHandle(listHandle)
    , m_stateHandle(stateHandle)
    , m_commandHandle(commandHandle)
    , m_selectorHandle(selectorHandle)
    , m_readSecurityLevel(readSecurityLevel)
    , m_writeSecurityLevel(writeSecurityLevel)
    , m_valid(valid)
    , m_attributes(attributes)
    , m_events(events)
    , m_commands(commands)
    , m_errors(errors)
{
}

QZSidEventConstData::~QZSidEventConstData()
{
    qDeleteAll(m_attributes);
    qDeleteAll(m_events);
    qDeleteAll(m_commands);
    qDeleteAll(m_errors);
}

int QZSidEventConstData::byteSize() const
{
    // The loops call through every pointer, so the lists must not hold a null, although the
    // destructor would accept one.
    int size = 0;
    for (const AttributeConstData *a : m_attributes)
        size += a->byteSize();
    for (const EventConstData *e : m_events)
        size += e->byteSize();
    for (const CommandConstData *c : m_commands)
        size += c->byteSize();
    for (const ErrorConstData *e : m_errors)
        size += e->byteSize();
    // The name "Alarms", no command names and empty lists give 0 + 2 * 6 + 70 = 82.
    return size + int(2 * (m_name.size() + m_commandName.size() + m_commandAllName.size())) + 70;
}

QZSidEvent *QZSidEventConstData::createObject() const
{
    // The reference count sits in the record itself, so wrapping this again joins the existing
    // count instead of starting a second one. The record must come from new, because the last
    // pointer to go deletes it. The cast is needed since the pointer takes a non-const record.
    return new QZSidEvent(
        QExplicitlySharedDataPointer<QZSidEventConstData>(const_cast<QZSidEventConstData *>(this)), nullptr);
}
