#include "qzsidparsercached.h"

#include "qzlog.h"
#include "qzsidbitvectorconstdata.h"
#include "qzsidboolconstdata.h"
#include "qzsidelement_p.h"
#include "qzsidenumerationconstdata.h"
#include "qzsideventconstdata.h"
#include "qzsidfloatconstdata.h"
#include "qzsidfunctionconstdata.h"
#include "qzsidintegerconstdata.h"
#include "qzsideventstatusreader_p.h"
#include "qzsiditemreader_p.h"
#include "qzsidmomentaryfunctionconstdata.h"
#include "qzsidstringconstdata.h"
#include "qzsiduintegerconstdata.h"
#include "qzsidzgtimeconstdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

using namespace QZSidElement;

namespace {

// Access value of an access text; any text that is not one of the five is
// Unknown.
QZSidVariable::AccessType accessOf(const QString &text)
{
    return QZSidVariable::stringToAccessType(text);
}

} // namespace

QZSidParserCached::QZSidParserCached(QIODevice *device)
    : QZSidParser(device)
{
}

QZSidParserCached::~QZSidParserCached() = default;

void QZSidParserCached::clearAll()
{
    m_integers.clear();
    m_uintegers.clear();
    m_bools.clear();
    m_floats.clear();
    m_strings.clear();
    m_zgTimes.clear();
    m_bitVectors.clear();
    m_functions.clear();
    m_momentaryFunctions.clear();
    m_events.clear();
    m_enumerations.clear();
}

bool QZSidParserCached::parse()
{
    if (!m_device || !m_device->isOpen())
        return false;
    if (const auto *file = qobject_cast<const QFile *>(m_device)) {
        qzLog().noquote() << "SID file: " << file->fileName();
        qzLog().noquote() << " file size: " << file->size() << "bytes";
    }

    struct ParsingFlag
    {
        bool &flag;
        explicit ParsingFlag(bool &f) : flag(f) { flag = true; }
        ~ParsingFlag() { flag = false; }
    } parsingFlag(m_parsing);

    QZSidItemReader items(this, QZSidItemReader::Cached);
    rewind();

    // The walk's view of the current token. After an item reader has run it
    // still describes the token on which the reader was entered, so the token
    // the reader stopped on is stepped over, not looked at.
    Token walk;
    QList<QString> namespaces;
    QString itemName;
    // Invalid until events are first handled.
    QElapsedTimer sinceEvents;
    quint32 tokensSinceEvents = 0;

    auto failInvalidToken = [this]() {
        clearAll();
        reportInvalidToken();
        return false;
    };

    while (!m_reader.atEnd()) {
        if (walk.id == Namespace && walk.isStart) {
            namespaces.append(m_reader.attributes().value(QLatin1StringView("Name")).toString());
        } else if (walk.id == Namespace && walk.isEnd) {
            // Can be met with an empty stack only after an item reader stopped
            // early on a Namespace start tag; nothing is removed then.
            if (!namespaces.isEmpty())
                namespaces.removeLast();
        } else if (walk.id == DataItem && walk.isStart) {
            itemName = prepareName(&namespaces);
            QZSidVariable::AccessType access = QZSidVariable::ReadOnly;
            {
                // Dropped before reading on: a copy held across the next start
                // tag costs the token reader a new attribute list there.
                const QXmlStreamAttributes itemAttributes = m_reader.attributes();
                if (const auto accessText = attributeView(itemAttributes, QLatin1StringView("Access")))
                    access = QZSidVariable::stringToAccessType(*accessText);
            }
            // Scan for the kind element; events are not processed in here.
            for (;;) {
                if (m_reader.atEnd())
                    break;
                walk = Token::of(m_reader);
                if ((walk.isEnd && walk.id == DataItem) || walk.id == Namespace)
                    break;
                if (walk.isStart) {
                    bool read = true;
                    switch (walk.id) {
                    case Integer: {
                        const QXmlStreamAttributes attributes = m_reader.attributes();
                        const std::optional<QStringView> isSigned = attributeView(attributes, QLatin1StringView("IsSigned"));
                        if (isSigned && sameText(*isSigned, QLatin1StringView("false")))
                            m_uintegers.append(items.readUInteger(itemName, false, access));
                        else if (!isSigned || sameText(*isSigned, QLatin1StringView("true")))
                            m_integers.append(items.readInteger(itemName, false, access));
                        break;
                    }
                    case Boolean:
                        m_bools.append(items.readBoolean(itemName, false, access));
                        break;
                    case Float:
                        m_floats.append(items.readFloat(itemName, false, access));
                        break;
                    case String:
                        m_strings.append(items.readString(itemName, access));
                        break;
                    case ZGTime:
                        m_zgTimes.append(items.readZgTime(itemName, access));
                        break;
                    case BitVector:
                        m_bitVectors.append(items.readBitVector(itemName, access));
                        break;
                    default:
                        read = false;
                        break;
                    }
                    if (read)
                        break;
                }
                if (m_reader.readNext() == QXmlStreamReader::Invalid)
                    return failInvalidToken();
            }
            continue; // straight to the loop test, no token read
        } else if (walk.id == Function || walk.id == MomentaryFunction) {
            // Functions are named by their own Name alone, at any depth; an
            // element without Name keeps the previous item name.
            const QString name = attribute(m_reader.attributes(), QLatin1StringView("Name"));
            if (!name.isNull())
                itemName = name;
            if (walk.id == Function)
                m_functions.append(items.readFunction(itemName));
            else
                m_momentaryFunctions.append(items.readMomentaryFunction(itemName));
        } else if (walk.id == EventStatus || walk.id == Enumeration) {
            if (hasAttribute(m_reader.attributes(), QLatin1StringView("Name")))
                itemName = prepareName(&namespaces);
            if (walk.id == EventStatus)
                m_events.append(QZSidEventStatusReader(this, QZSidItemReader::Cached).read(itemName));
            else
                m_enumerations.append(items.readEnumeration(itemName));
        }

        if (m_reader.readNext() == QXmlStreamReader::Invalid)
            return failInvalidToken();
        walk = Token::of(m_reader);
        // Pending events are handled before the first token that can add a
        // record, then before such a token once a millisecond has passed
        // since they were last handled, at least every few milliseconds in
        // between, and at the end. Handlers thus see the lists as they stand
        // between two records, and are answered within a millisecond or so,
        // without the parse paying for a turn of the event loop per item
        // (which costs more than reading a small item). Without handling
        // events the clock is not read at all.
        if (!m_processEvents)
            continue;
        const bool addsRecord = (walk.isStart && walk.id == DataItem) || walk.id == Function
            || walk.id == MomentaryFunction || walk.id == EventStatus || walk.id == Enumeration;
        const bool due = !sinceEvents.isValid()
            ? addsRecord
            : addsRecord ? sinceEvents.hasExpired(1) : ((++tokensSinceEvents & 63) == 0 && sinceEvents.hasExpired(5));
        if (due || m_reader.atEnd()) {
            QCoreApplication::processEvents();
            sinceEvents.start();
            tokensSinceEvents = 0;
        }
    }

    if (m_reader.hasError()) {
        clearAll();
        reportReaderError();
        return false;
    }
    return true;
}

template<typename Ptr, typename Record>
Ptr QZSidParserCached::lookup(RecordList<Ptr> &list, const QString &name)
{
    list.index();
    if (const auto it = list.firstByName.constFind(name); it != list.firstByName.cend())
        return it.value();
    Ptr record(new Record(name));
    // While the definition is still being read the item may yet come: a
    // name-only record kept now would hide it afterwards.
    if (!m_parsing)
        list.append(record);
    return record;
}

QZSidParser::VariableData QZSidParserCached::getInteger(const QString &name)
{
    return lookup<VariableData, QZSidIntegerConstData>(m_integers, name);
}

QZSidParser::VariableData QZSidParserCached::getUInteger(const QString &name)
{
    return lookup<VariableData, QZSidUIntegerConstData>(m_uintegers, name);
}

QZSidParser::VariableData QZSidParserCached::getBool(const QString &name)
{
    return lookup<VariableData, QZSidBoolConstData>(m_bools, name);
}

QZSidParser::VariableData QZSidParserCached::getFloat(const QString &name)
{
    return lookup<VariableData, QZSidFloatConstData>(m_floats, name);
}

QZSidParser::VariableData QZSidParserCached::getString(const QString &name)
{
    return lookup<VariableData, QZSidStringConstData>(m_strings, name);
}

QZSidParser::VariableData QZSidParserCached::getZgTime(const QString &name)
{
    return lookup<VariableData, QZSidZgTimeConstData>(m_zgTimes, name);
}

QZSidParser::VariableData QZSidParserCached::getBitVector(const QString &name)
{
    return lookup<VariableData, QZSidBitVectorConstData>(m_bitVectors, name);
}

QZSidParser::EnumerationData QZSidParserCached::getEnumeration(const QString &name)
{
    return lookup<EnumerationData, QZSidEnumerationConstData>(m_enumerations, name);
}

QZSidParser::EventData QZSidParserCached::getEvent(const QString &name)
{
    return lookup<EventData, QZSidEventConstData>(m_events, name);
}

QZSidParser::FunctionTypeData QZSidParserCached::getFunction(const QString &name)
{
    return lookup<FunctionTypeData, QZSidFunctionConstData>(m_functions, name);
}

QZSidParser::FunctionTypeData QZSidParserCached::getMomentaryFunction(const QString &name)
{
    return lookup<FunctionTypeData, QZSidMomentaryFunctionConstData>(m_momentaryFunctions, name);
}

QStringList QZSidParserCached::getNames(ItemKind kind, const QString &access)
{
    const RecordList<VariableData> *variables = nullptr;
    switch (kind) {
    case ItemKind::Integer: variables = &m_integers; break;
    case ItemKind::UInteger: variables = &m_uintegers; break;
    case ItemKind::Boolean: variables = &m_bools; break;
    case ItemKind::Float: variables = &m_floats; break;
    case ItemKind::String: variables = &m_strings; break;
    case ItemKind::ZGTime: variables = &m_zgTimes; break;
    case ItemKind::BitVector: variables = &m_bitVectors; break;
    default: break;
    }

    QStringList names;
    if (variables) {
        const QZSidVariable::AccessType wanted = accessOf(access);
        for (const VariableData &record : variables->records) {
            if (record->m_accessType == wanted)
                names.append(record->m_name);
        }
    } else if (kind == ItemKind::Function || kind == ItemKind::MomentaryFunction) {
        const auto &list = kind == ItemKind::Function ? m_functions : m_momentaryFunctions;
        for (const FunctionTypeData &record : list.records)
            names.append(record->m_name);
    } else if (kind == ItemKind::EventStatus) {
        for (const EventData &record : m_events.records)
            names.append(record->m_name);
    } else if (kind == ItemKind::Enumeration) {
        for (const EnumerationData &record : m_enumerations.records)
            names.append(QString(record->m_name).remove(QLatin1StringView("_Enum")));
    }
    return names;
}
