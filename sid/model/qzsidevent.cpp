#include "qzsidevent.h"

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
    return type == QLatin1String("Integer") || type == QLatin1String("Boolean") || type == QLatin1String("String")
        || type == QLatin1String("ZGTime");
}

bool isSupportedIntegerSize(quint32 size)
{
    return size == 1 || size == 2 || size == 4;
}

template<typename T>
void storeIfChanged(QVariant *stored, T value)
{
    if (qvariant_cast<T>(*stored) != value)
        *stored = QVariant::fromValue<T>(value);
}

} // namespace

QZSidEvent::Event::Event(const QList<QVariant> &values, const QZSidEventConstData::EventConstData *record)
    : m_values(values)
    , m_record(record)
{
}

uint QZSidEvent::Event::getId() const
{
    return m_record ? m_record->m_identifier : 0;
}

QString QZSidEvent::Event::getDescription() const
{
    return m_record ? m_record->m_description : QString();
}

QString QZSidEvent::Event::getConstantDescription() const
{
    return m_record ? m_record->m_constantDescription : QString();
}

QVariant QZSidEvent::Event::getConstAttributeValue(int index) const
{
    if (!m_record || index < 0 || index >= m_record->m_constantAttributeValues.size())
        return QVariant();
    return m_record->m_constantAttributeValues.at(index);
}

QZSidEvent::QZSidEvent(QObject *parent)
    : QObject(parent)
{
    createStateVariable();
}

QZSidEvent::QZSidEvent(const QString &name, QObject *parent)
    : QObject(parent)
    , m_data(new QZSidEventConstData(name))
{
    m_stateVariable = new QZSidInteger(stateVariableName, nullptr);
    connectStateVariable();
}

QZSidEvent::QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, const QList<Event *> &events,
                       QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_events(events)
{
    createStateVariable();
}

QZSidEvent::QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, QObject *parent)
    : QObject(parent)
    , m_data(data)
{
    createStateVariable();
    if (!m_data)
        return;
    // Every entry starts from its own copy of one template of attribute values.
    QList<QVariant> values;
    for (const QZSidEventConstData::AttributeConstData *attribute : std::as_const(m_data->m_attributes)) {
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
    m_events.reserve(m_data->m_events.size());
    for (const QZSidEventConstData::EventConstData *record : std::as_const(m_data->m_events))
        m_events.append(new Event(values, record));
}

QZSidEvent::~QZSidEvent()
{
    if (m_stateVariable) {
        m_stateVariable->setActive(false);
        delete m_stateVariable;
        m_stateVariable = nullptr;
    }
    m_activeEvents.clear();
    m_eventIndex.clear();
    qDeleteAll(m_events);
    m_events.clear();
}

void QZSidEvent::createStateVariable()
{
    if (m_data) {
        const QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
            stateVariableName, QStringLiteral(""), QStringLiteral(""), m_data->m_stateHandle,
            m_data->m_readSecurityLevel, m_data->m_writeSecurityLevel, QZSidVariable::ReadOnly, m_data->m_valid, 0,
            std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 4, true, true, true, 0, false,
            false));
        m_stateVariable = static_cast<QZSidInteger *>(record->createObject());
    } else {
        m_stateVariable = new QZSidInteger(stateVariableName, nullptr);
    }
    connectStateVariable();
}

void QZSidEvent::connectStateVariable()
{
    connect(m_stateVariable, &QZSidVariable::valueChanged, this, &QZSidEvent::onStateVariableValueChanged);
    connect(m_stateVariable, &QZSidVariable::errorChanged, this, &QZSidEvent::onErrorChanged);
    connect(m_stateVariable, &QZSidVariable::readSecurityLockChanged, this, &QZSidEvent::onReadSecurityLockChanged);
    connect(m_stateVariable, &QZSidVariable::writeSecurityLockChanged, this, &QZSidEvent::writeSecurityLockChanged);
    connect(m_stateVariable, &QZSidVariable::activeChanged, this, &QZSidEvent::activeChanged);
}

QString QZSidEvent::getName() const { return m_data ? m_data->m_name : QString(); }
QString QZSidEvent::getCommandName() const { return m_data ? m_data->m_commandName : QString(); }
QString QZSidEvent::getCommandAllName() const { return m_data ? m_data->m_commandAllName : QString(); }
uint QZSidEvent::getCommunicationProperties() const { return m_data ? m_data->m_listHandle : 0; }
uint QZSidEvent::getStateCommunicationProperties() const { return m_data ? m_data->m_stateHandle : 0; }
uint QZSidEvent::getCommandCommunicationProperties() const { return m_data ? m_data->m_commandHandle : 0; }
uint QZSidEvent::getSelectorCommunicationProperties() const { return m_data ? m_data->m_selectorHandle : 0; }

uint QZSidEvent::getStateCommunicationValue() const
{
    return m_stateVariable ? uint(m_stateVariable->getValue()) : 0;
}

int QZSidEvent::getReadSecurityLevel() const
{
    return m_stateVariable ? m_stateVariable->getReadSecurityLevel() : 0;
}

bool QZSidEvent::getReadSecurityLock() const
{
    return m_stateVariable ? m_stateVariable->getReadSecurityLock() : true;
}

int QZSidEvent::getWriteSecurityLevel() const
{
    return m_stateVariable ? m_stateVariable->getWriteSecurityLevel() : 0;
}

bool QZSidEvent::getWriteSecurityLock() const
{
    return m_stateVariable ? m_stateVariable->getWriteSecurityLock() : false;
}

bool QZSidEvent::getActive() const
{
    return m_stateVariable ? m_stateVariable->getActive() : false;
}

void QZSidEvent::setActive(bool active)
{
    if (m_stateVariable)
        m_stateVariable->setActive(active);
}

int QZSidEvent::getErrorCode() const { return int(m_error.getCode()); }
QString QZSidEvent::getErrorMessage() const { return m_error.getMessage(); }
QString QZSidEvent::getErrorSource() const { return m_error.getSource(); }

bool QZSidEvent::getValid() const
{
    return m_data ? m_data->m_valid : false;
}

QZSidEvent::Event *QZSidEvent::findEvent(uint identifier)
{
    if (m_eventIndex.isEmpty() && !m_events.isEmpty()) {
        m_eventIndex.reserve(m_events.size());
        for (Event *event : std::as_const(m_events)) {
            if (!m_eventIndex.contains(event->getId()))
                m_eventIndex.insert(event->getId(), event);
        }
    }
    return m_eventIndex.value(identifier, nullptr);
}

QString QZSidEvent::getAttributeName(int position) const
{
    if (!m_data || position < 0 || position >= m_data->m_attributes.size())
        return QString();
    return m_data->m_attributes.at(position)->m_name;
}

bool QZSidEvent::getAttributeIsConst(int position) const
{
    if (!m_data || position < 0 || position >= m_data->m_attributes.size())
        return false;
    return m_data->m_attributes.at(position)->m_isConst;
}

QString QZSidEvent::getAttributeType(int position) const
{
    if (!m_data || position < 0 || position >= m_data->m_attributes.size())
        return QString();
    return m_data->m_attributes.at(position)->m_type;
}

uint QZSidEvent::getAttributeSize(int position) const
{
    if (!m_data || position < 0 || position >= m_data->m_attributes.size())
        return 0;
    return m_data->m_attributes.at(position)->m_size;
}

void QZSidEvent::setDevice(QZDevice *device)
{
    if (device == m_device.data())
        return;
    m_device = device;
    if (m_stateVariable)
        m_stateVariable->setDevice(device);
}

void QZSidEvent::setError(const QZSidError &error)
{
    m_error = error;
    Q_EMIT errorChanged();
}

void QZSidEvent::clearError(QZSidError::ErrorCode code)
{
    if (clearMatchingSidError(m_error, code))
        Q_EMIT errorChanged();
}

bool QZSidEvent::setValueFromDataStream(QDataStream &stream)
{
    m_activeEvents.clear();

    const QList<QZSidEventConstData::AttributeConstData *> attributes =
        m_data ? m_data->m_attributes : QList<QZSidEventConstData::AttributeConstData *>();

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
    if (failure.isEmpty() && stream.status() != QDataStream::Ok)
        failure = tr("Event list cut short by the end of the reply");

    // One entry's values, read before they are applied, so an entry cut short
    // changes nothing.
    QList<QVariant> values;
    while (failure.isEmpty() && !stream.atEnd()) {
        qint16 identifier = 0;
        stream >> identifier;
        values.clear();
        for (const QZSidEventConstData::AttributeConstData *attribute : attributes) {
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
                stream >> seconds >> useconds;
                values.append(QVariant(QZSidZgTime::toDateTime(seconds, useconds)));
            } else if (type == QLatin1String("String")) {
                qCCritical(lcZarvelSid) << "String not implemented";
                values.append(QVariant());
            } else if (type == QLatin1String("BitVector")) {
                qCCritical(lcZarvelSid) << "BitVector not implemented";
            }
        }
        if (stream.status() != QDataStream::Ok) {
            failure = tr("Event list cut short by the end of the reply");
            break;
        }
        // The identifier is sign-extended: definition identifiers above 32767
        // never match.
        Event *entry = findEvent(uint(qint32(identifier)));
        if (!entry)
            continue; // read past and dropped
        QList<QVariant> &stored = *entry->getAttributesList();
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
        m_activeEvents.append(entry);
    }

    Q_EMIT activeEventListChanged();
    if (!failure.isEmpty()) {
        setError(QZSidError(QZSidError::ReadWrongResponse, failure, QString()));
        return false;
    }
    return true;
}

void QZSidEvent::getValueToDataStream(QDataStream &) const
{
}

QString QZSidEvent::toString() const
{
    const QString text = QStringLiteral("QZSidEvent (name: %1 ; commandName: %2 ; commandAllName: %3)");
    if (!m_data)
        return text;
    return text.arg(m_data->m_name).arg(m_data->m_commandName).arg(m_data->m_commandAllName);
}

void QZSidEvent::onStateVariableValueChanged()
{
    Q_EMIT stateValueChanged(this);
}

void QZSidEvent::onErrorChanged()
{
    if (m_stateVariable)
        m_error = m_stateVariable->getError();
    Q_EMIT errorChanged();
}

void QZSidEvent::onReadSecurityLockChanged()
{
    if (!m_stateVariable || m_stateVariable->getReadSecurityLock()) {
        m_activeEvents.clear();
        Q_EMIT activeEventListChanged();
    }
    Q_EMIT readSecurityLockChanged();
}
