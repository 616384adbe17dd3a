/*
 * Reads an interface definition in a single forward pass of one QXmlStreamReader and collects
 * items, event lists and the application identifier. parse keeps the stack of open namespaces and
 * hands each item, function or event status to a helper while the reader stands on its start
 * element. The helper has to consume everything up to the matching end element, or the namespace
 * stack and the rest of the document would be read out of step. Handle 0 stands for no handle, and
 * items without one are left out.
 */
#include "pellexsimdefinition.h"

#include "pellexsimlogging_p.h"
#include "pellexsimulator.h"
#include "pellexsimwire.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

bool hasAttribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().hasAttribute(QLatin1String(name));
}

// Reads one data item (or function invoke item) from its start element to its end
// element. False when the item has no usable wire layout and is to be skipped.
bool readDataItem(QXmlStreamReader &xml, PellexSimDefinition::Item *item)
{
    // The element's own attributes have to be read here, before the loop moves the reader on to
    // the children.
    item->access = PellexSimDefinition::accessFromText(attribute(xml, "Access"),
                                                        hasAttribute(xml, "Access"));
    QString kind;
    QXmlStreamAttributes kindAttributes;
    QString initialText;
    bool hasInitial = false;
    bool expectPellex = false;
    // Counts the open child elements, so an end element at depth 0 is the item's own and ends the
    // loop. Comparing names instead would fail if an element of the same name were nested inside.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        // The handle is taken only from a Pellex element that is the next start element after
        // CommunicationProperties. If another element comes first, the handle keeps its 0 and the
        // callers discard the item. Text that is not a number also becomes 0.
        if (expectPellex) {
            expectPellex = false;
            if (name == QLatin1String("Pellex"))
                item->handle = attribute(xml, "Handle").toUInt();
        }
        if (name == QLatin1String("InitialValue")) {
            // Reading the text moves the reader past the end element, so depth must not be raised
            // for it. The name view is not used again either, since it refers to the token just
            // left behind.
            initialText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            hasInitial = true;
            continue; // the end element has been consumed
        }
        ++depth;
        if (name == QLatin1String("CommunicationProperties")) {
            expectPellex = true;
        } else if (name == QLatin1String("Security")) {
            const QString operation = attribute(xml, "Operation");
            if (operation == QLatin1String("Read"))
                item->readLevel = attribute(xml, "Level").toInt();
            else if (operation == QLatin1String("Write"))
                item->writeLevel = attribute(xml, "Level").toInt();
        } else if (kind.isEmpty()
                   && (name == QLatin1String("Integer") || name == QLatin1String("Boolean")
                       || name == QLatin1String("Float") || name == QLatin1String("String")
                       || name == QLatin1String("ZGTime") || name == QLatin1String("BitVector"))) {
            kind = name.toString();
            kindAttributes = xml.attributes();
        }
    }
    if (xml.hasError())
        return false;
    // Writing never needs less than reading: Read 5 with Write 2 gives 5 for both, and so does
    // Read 5 alone. This waits until the loop is done because the Security elements may come in
    // either order.
    item->writeLevel = qMax(item->writeLevel, item->readLevel);

    const auto kindAttr = [&](const char *n) { return kindAttributes.value(QLatin1String(n)).toString(); };
    const auto kindHas = [&](const char *n) { return kindAttributes.hasAttribute(QLatin1String(n)); };
    if (kind == QLatin1String("Integer") || kind == QLatin1String("Boolean")) {
        // Size is given in bits and shifted to bytes: 16 becomes 2, and without the attribute the
        // item takes 4. A size of 64 becomes 8 and is refused below. The same rule applies to
        // Boolean items.
        const int size = kindHas("Size") ? int(kindAttr("Size").toUInt() >> 3) : 4;
        // Only the exact text "true" keeps an explicit IsSigned signed; clients that
        // look such an item up by kind encode it as unsigned.
        const bool isSigned = !kindHas("IsSigned") || kindAttr("IsSigned") == QLatin1String("true");
        if (size != 1 && size != 2 && size != 4)
            return false;
        item->valueSize = size;
        if (kind == QLatin1String("Boolean")) {
            item->typeCode = PellexSimWire::Boolean;
            const bool on = initialText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            item->initialValue = PellexSimulator::encodeInteger(on ? 1 : 0, size);
        } else {
            // Indexed by the size in bytes. Entries 0 and 3 only fill the gaps, since the check
            // above lets through nothing but 1, 2 and 4.
            static const quint8 signedCodes[] = {PellexSimWire::NoType, PellexSimWire::Signed8,
                                                 PellexSimWire::Signed16, PellexSimWire::NoType,
                                                 PellexSimWire::Signed32};
            static const quint8 unsignedCodes[] = {PellexSimWire::NoType, PellexSimWire::Unsigned8,
                                                   PellexSimWire::Unsigned16, PellexSimWire::NoType,
                                                   PellexSimWire::Unsigned32};
            item->typeCode = isSigned ? signedCodes[size] : unsignedCodes[size];
            // Each signedness needs its own conversion: 4294967295 fits toUInt, but toInt fails on
            // it and gives 0. Missing or unreadable text also starts the variable at 0.
            const qint64 initial = isSigned ? qint64(initialText.toInt()) : qint64(initialText.toUInt());
            item->initialValue = PellexSimulator::encodeInteger(initial, size);
        }
    } else if (kind == QLatin1String("Float")) {
        // Double precision needs the exact text "Double"; anything else, including a missing
        // attribute, gives a 4-byte Float32.
        const bool isDouble = kindAttr("Precision") == QLatin1String("Double");
        item->typeCode = isDouble ? PellexSimWire::Float64 : PellexSimWire::Float32;
        item->valueSize = isDouble ? 8 : 4;
        const double initial = initialText.toDouble();
        item->initialValue = isDouble ? PellexSimulator::encodeDouble(initial)
                                      : PellexSimulator::encodeFloat(float(initial));
    } else if (kind == QLatin1String("String")) {
        item->typeCode = PellexSimWire::String;
        item->valueSize = -1;
        // A missing MaximumSize gives 12, while a negative or unreadable one becomes 0, which
        // switches off the length check on writes.
        item->maxSize = kindHas("MaximumSize") ? qMax(0, kindAttr("MaximumSize").toInt()) : 12;
        item->initialValue = PellexSimulator::encodeString(hasInitial ? initialText : QString());
    } else if (kind == QLatin1String("ZGTime")) {
        item->typeCode = PellexSimWire::Time;
        item->valueSize = 8;
        item->initialValue = QByteArray(8, '\0');
    } else if (kind == QLatin1String("BitVector")) {
        const int bits = kindAttr("Size").toInt();
        // Rounds up to whole bytes: 9 bits take (9 + 7) / 8 = 2 bytes and are typed Unsigned16. 17
        // bits take 3 bytes, for which there is no integer code, so the item keeps its size but is
        // marked NoType.
        const int bytes = bits > 0 ? (bits + 7) / 8 : 0;
        if (bytes == 0)
            return false;
        item->typeCode = bytes == 1   ? PellexSimWire::Unsigned8
                : bytes == 2 ? PellexSimWire::Unsigned16
                : bytes == 4 ? PellexSimWire::Unsigned32
                             : PellexSimWire::NoType;
        item->valueSize = bytes;
        item->initialValue = QByteArray(bytes, '\0');
    } else {
        return false;
    }
    return true;
}

// Reads a Function or MomentaryFunction element; its invoke data item becomes a
// variable named by the invoke item's own Name.
void readFunction(QXmlStreamReader &xml, QList<PellexSimDefinition::Item> *items)
{
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The name is used as it stands, without the namespaces that parse puts before ordinary
        // items. lenientType lets clients write the item with another integer code of the same
        // size. Several invoke items in one function each become an entry.
        if (xml.name() == QLatin1String("InvokeDataItem")) {
            PellexSimDefinition::Item item;
            item.name = attribute(xml, "Name");
            item.lenientType = true;
            if (readDataItem(xml, &item) && item.handle != 0)
                items->append(item);
            continue; // readDataItem consumed the end element
        }
        ++depth;
    }
}

void readEventStatus(QXmlStreamReader &xml, const QString &name,
                     QList<PellexSimDefinition::EventList> *lists)
{
    PellexSimDefinition::EventList list;
    list.name = name;
    // Points at the handle field that the next start element may fill, and is cleared by that
    // element whether or not it is a Pellex.
    quint32 *pendingHandle = nullptr;
    int depth = 0;
    int commandsDepth = -1; // depth of an open Commands element
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            // Has to be compared before depth is lowered. A Commands element opened at depth 1 is
            // recorded as 1, and its end element arrives while depth is still 1; nested elements
            // end at greater depths and leave the mark alone.
            if (depth == commandsDepth)
                commandsDepth = -1;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView element = xml.name();
        if (pendingHandle) {
            if (element == QLatin1String("Pellex"))
                *pendingHandle = attribute(xml, "Handle").toUInt();
            pendingHandle = nullptr;
        }
        // Inside Commands, CommunicationProperties describes the command handle instead of the
        // list handle, and Event elements are not counted. numberOfEvents thus covers the events
        // outside Commands, the count an array read is checked against.
        const bool inCommands = commandsDepth >= 0;
        if (element == QLatin1String("CommunicationProperties"))
            pendingHandle = inCommands ? &list.commandHandle : &list.listHandle;
        else if (element == QLatin1String("StateCommunicationProperties"))
            pendingHandle = &list.stateHandle;
        else if (element == QLatin1String("CommandCommunicationProperties"))
            pendingHandle = &list.commandHandle;
        else if (element == QLatin1String("SelectorCommunicationProperties"))
            pendingHandle = &list.selectorHandle;
        else if (element == QLatin1String("Commands") && !inCommands)
            commandsDepth = depth;
        else if (element == QLatin1String("Event") && !inCommands)
            ++list.numberOfEvents;
        else if (element == QLatin1String("Security")) {
            const QString operation = attribute(xml, "Operation");
            if (operation == QLatin1String("Read"))
                list.readLevel = attribute(xml, "Level").toInt();
            else if (operation == QLatin1String("Write"))
                list.writeLevel = attribute(xml, "Level").toInt();
        }
    }
    // After an XML error the list may be incomplete and is left out. Otherwise it is added even if
    // some or all of its handles are still 0.
    if (!xml.hasError())
        lists->append(list);
}

// For example, the namespaces "Plant" and "Line" with the name "Speed" give "Plant.Line.Speed";
// with no open namespace the name is returned unchanged.
QString dotted(const QStringList &namespaces, const QString &name)
{
    QString result;
    for (const QString &part : namespaces)
        result += part + QLatin1Char('.');
    return result + name;
}

} // namespace

int PellexSimDefinition::accessFromText(const QString &text, bool present)
{
    if (!present)
        return PellexSimWire::ReadOnly;
    // The position in this table is returned as the access value, so its order has to match
    // PellexSimWire::Access. Matching is case-sensitive, and an attribute that is present but
    // empty ends up as UnknownAccess, unlike an absent one.
    static const char *const names[] = {"ReadOnly", "ReadWrite", "DeviceOnlyWrite", "HiddenWrite", "HiddenRead"};
    for (int i = 0; i < 5; ++i) {
        if (text == QLatin1String(names[i]))
            return i;
    }
    return PellexSimWire::UnknownAccess;
}

bool PellexSimDefinition::parse(const QByteArray &xmlBytes)
{
    // Cleared first so that one object can parse several documents without mixing their contents.
    m_items.clear();
    m_eventLists.clear();
    m_applicationId.clear();
    m_error.clear();

    QXmlStreamReader xml(xmlBytes);
    QStringList namespaces;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The root element is never pushed, so a root that happens to be a Namespace ends with
            // an empty stack; the check covers that case. The ends of items, functions and event
            // statuses do not arrive here, because the helpers consume them.
            if (xml.name() == QLatin1String("Namespace") && !namespaces.isEmpty())
                namespaces.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (!rootSeen) {
            rootSeen = true;
            // Any other root is accepted as well; its content is still read, but the application
            // identifier stays empty.
            if (element == QLatin1String("ServiceInterfaceDefinition"))
                m_applicationId = attribute(xml, "Identifier");
            continue;
        }
        if (element == QLatin1String("Namespace")) {
            namespaces.append(attribute(xml, "Name"));
        } else if (element == QLatin1String("DataItem")) {
            Item item;
            item.name = dotted(namespaces, attribute(xml, "Name"));
            if (readDataItem(xml, &item) && item.handle != 0)
                m_items.append(item);
            else if (!xml.hasError())
                qCInfo(lcPellexSim) << "data item without a usable handle or type:" << item.name;
        } else if (element == QLatin1String("Function") || element == QLatin1String("MomentaryFunction")) {
            readFunction(xml, &m_items);
        } else if (element == QLatin1String("EventStatus")) {
            readEventStatus(xml, dotted(namespaces, attribute(xml, "Name")), &m_eventLists);
        } else if (element == QLatin1String("Enumeration")) {
            // Skipped as a whole so that nothing inside an enumeration is taken for an item of the
            // interface.
            xml.skipCurrentElement();
        }
        // Any other element is a transparent wrapper: its content is read in place.
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("line %1, column %2: %3")
                .arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString());
        return false;
    }
    if (!rootSeen) {
        m_error = QStringLiteral("no root element");
        return false;
    }
    return true;
}
