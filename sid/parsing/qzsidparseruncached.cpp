/*
 * Answers each lookup by name by searching the XML for that single item, and remembers the record
 * under its kind and name so that a repeated lookup costs only a hash access. The typed getters
 * differ just in the table, the record type and the read callback they hand to lookup(), which
 * decides whether the callback runs at all. Name lists bypass these tables: getNames() rewinds the
 * shared stream reader and walks the whole document itself. parse() merely checks the device, so
 * lookups do not depend on it having been called.
 */
#include "qzsidparseruncached.h"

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

#include <QFile>

#include <algorithm>

using namespace QZSidElement;

QZSidParserUncached::QZSidParserUncached(QIODevice *device)
    : QZSidParser(device)
{
}

QZSidParserUncached::~QZSidParserUncached() = default;

bool QZSidParserUncached::deviceOpen() const
{
    return m_device && m_device->isOpen();
}

bool QZSidParserUncached::parse()
{
    // Succeeds without looking at the content, so a malformed definition is noticed only by a
    // later lookup or name list.
    if (!deviceOpen())
        return false;
    // Only a QFile has a file name to log; for other device types the cast gives null and the
    // result is the same.
    if (const auto *file = qobject_cast<const QFile *>(m_device)) {
        qzLog().noquote() << "SID file: " << file->fileName();
        qzLog().noquote() << " file size: " << file->size() << "bytes";
    }
    return true;
}

// Record cannot be deduced from the arguments, so callers spell out the first two template
// parameters and leave Read to deduction. The callback captures its caller's locals by reference,
// which is fine because it runs, if at all, before this returns.
template<typename Ptr, typename Record, typename Read>
Ptr QZSidParserUncached::lookup(QHash<QString, Ptr> &records, const QString &name, Read &&read)
{
    if (const auto it = records.constFind(name); it != records.cend())
        return it.value();
    // A name first asked for while the device was closed stays name-only for
    // the life of the reader, as does a name the definition lacks.
    Ptr record = deviceOpen() ? Ptr(read()) : Ptr(new Record(name));
    // Name-only records are stored too. Asking twice for a missing name therefore searches the XML
    // once, and the second call returns the same record.
    records.insert(name, record);
    return record;
}

QZSidParser::VariableData QZSidParserUncached::getInteger(const QString &name)
{
    return lookup<VariableData, QZSidIntegerConstData>(m_variables[IntegerKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readInteger(name, true, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getUInteger(const QString &name)
{
    // Signed and unsigned integers have separate tables: one name asked for through getInteger()
    // and getUInteger() causes two searches and leaves two records.
    return lookup<VariableData, QZSidUIntegerConstData>(m_variables[UIntegerKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readUInteger(name, true, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getBool(const QString &name)
{
    return lookup<VariableData, QZSidBoolConstData>(m_variables[BoolKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readBoolean(name, true, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getFloat(const QString &name)
{
    return lookup<VariableData, QZSidFloatConstData>(m_variables[FloatKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readFloat(name, true, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getString(const QString &name)
{
    return lookup<VariableData, QZSidStringConstData>(m_variables[StringKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readString(name, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getZgTime(const QString &name)
{
    return lookup<VariableData, QZSidZgTimeConstData>(m_variables[ZgTimeKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readZgTime(name, QZSidVariable::ReadOnly);
    });
}

QZSidParser::VariableData QZSidParserUncached::getBitVector(const QString &name)
{
    return lookup<VariableData, QZSidBitVectorConstData>(m_variables[BitVectorKind], name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readBitVector(name, QZSidVariable::ReadOnly);
    });
}

QZSidParser::EnumerationData QZSidParserUncached::getEnumeration(const QString &name)
{
    // The key is the name exactly as the caller spelled it, so two spellings make two entries.
    return lookup<EnumerationData, QZSidEnumerationConstData>(m_enumerations, name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readEnumeration(name);
    });
}

QZSidParser::EventData QZSidParserUncached::getEvent(const QString &name)
{
    return lookup<EventData, QZSidEventConstData>(m_events, name, [&] {
        return QZSidEventStatusReader(this, QZSidItemReader::Uncached).read(name);
    });
}

QZSidParser::FunctionTypeData QZSidParserUncached::getFunction(const QString &name)
{
    return lookup<FunctionTypeData, QZSidFunctionConstData>(m_functions, name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readFunction(name);
    });
}

QZSidParser::FunctionTypeData QZSidParserUncached::getMomentaryFunction(const QString &name)
{
    return lookup<FunctionTypeData, QZSidMomentaryFunctionConstData>(m_momentaryFunctions, name, [&] {
        return QZSidItemReader(this, QZSidItemReader::Uncached).readMomentaryFunction(name);
    });
}

// Data items are matched by a type element nested inside them, the other kinds by their own
// element, and access filters only data items. A read error gives an empty list, never a partial
// one.
QStringList QZSidParserUncached::getNames(ItemKind kind, const QString &access)
{
    // The type element of a data-item kind, and for Integer elements which
    // IsSigned values belong to the kind; or the element of the other kinds.
    Id typeElement = Other;
    // Other doubles as "not set": each known kind sets exactly one of the two variables, and
    // Unknown sets neither.
    Id itemElement = Other;
    enum { AnySign, Signed, Unsigned } sign = AnySign;
    switch (kind) {
    case ItemKind::Integer: typeElement = Integer; sign = Signed; break;
    case ItemKind::UInteger: typeElement = Integer; sign = Unsigned; break;
    case ItemKind::Boolean: typeElement = Boolean; break;
    case ItemKind::Float: typeElement = Float; break;
    case ItemKind::String: typeElement = String; break;
    case ItemKind::ZGTime: typeElement = ZGTime; break;
    case ItemKind::BitVector: typeElement = BitVector; break;
    case ItemKind::Function: itemElement = Function; break;
    case ItemKind::MomentaryFunction: itemElement = MomentaryFunction; break;
    case ItemKind::EventStatus: itemElement = EventStatus; break;
    case ItemKind::Enumeration: itemElement = Enumeration; break;
    case ItemKind::Unknown: break;
    }
    if (typeElement == Other && itemElement == Other)
        return QStringList();
    if (!m_device)
        return QStringList();

    // Reads the attributes of the token the reader stands on, so it must be called on the type
    // element's start tag. Without IsSigned an Integer counts as signed; "false" moves it to the
    // unsigned list.
    auto signMatches = [&]() {
        if (sign == AnySign)
            return true;
        const QString isSigned = attribute(m_reader.attributes(), QLatin1StringView("IsSigned"));
        if (sign == Unsigned)
            return isSigned == QLatin1StringView("false");
        return isSigned.isNull() || isSigned == QLatin1StringView("true");
    };
    auto failInvalid = [this]() {
        reportInvalidToken();
        return QStringList();
    };

    QStringList names;
    QList<QString> namespaces;
    rewind();
    while (!m_reader.atEnd()) {
        const Token t = Token::of(m_reader);
        if (t.id == Namespace && t.isStart) {
            namespaces.append(m_reader.attributes().value(QLatin1StringView("Name")).toString());
        } else if (t.id == Namespace && t.isEnd) {
            // removeLast() requires a non-empty list.
            if (!namespaces.isEmpty())
                namespaces.removeLast();
        } else if (t.id == DataItem && t.isStart) {
            QString itemAccess = attribute(m_reader.attributes(), QLatin1StringView("Access"));
            // An item without Access is listed for "ReadOnly" and for an empty access text, but
            // not for "ReadWrite".
            if (itemAccess.isNull())
                itemAccess = QLatin1StringView("ReadOnly");
            const bool accessMatches = access.isEmpty() || access == itemAccess;
            // Taken before the scan, while the reader is still on the item's own start tag.
            const QString itemName = prepareName(&namespaces);
            // Scan the item; the token it stops on is stepped over below.
            for (;;) {
                if (m_reader.readNext() == QXmlStreamReader::Invalid)
                    return failInvalid();
                if (m_reader.atEnd())
                    break;
                const Token s = Token::of(m_reader);
                if ((s.isEnd && s.id == DataItem) || s.id == Namespace)
                    break;
                // The test against Other keeps unset from matching tokens whose id is Other when
                // functions, say, are listed. Items that fail the access filter are still scanned,
                // so the outer loop does not meet their children.
                if (s.isStart && typeElement != Other && s.id == typeElement && accessMatches && signMatches())
                    names.append(itemName);
            }
        } else if (t.id == EventStatus && itemElement != EventStatus) {
            // Start or end tag alike. An end tag is met only when a data item
            // scan stopped inside the event list; skipping from it passes over
            // the rest of the enclosing element.
            m_reader.skipCurrentElement();
        } else if (t.isStart && itemElement != Other && t.id == itemElement) {
            QString name = prepareName(&namespaces);
            // Mode_Enum is listed as Mode.
            if (itemElement == Enumeration)
                name.remove(QLatin1StringView("_Enum"));
            names.append(name);
        }
        // Skipping an element or scanning an item may already have reached the end. atEnd() is
        // also true after an error, which the check behind the loop tells apart.
        if (m_reader.atEnd())
            break;
        if (m_reader.readNext() == QXmlStreamReader::Invalid)
            return failInvalid();
    }
    if (m_reader.hasError()) {
        reportReaderError();
        return QStringList();
    }
    // QString compares by character code, so "Zone" sorts before "alarm".
    std::sort(names.begin(), names.end());
    return names;
}
