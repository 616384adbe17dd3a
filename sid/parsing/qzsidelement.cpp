#include "qzsidelement_p.h"

#include <QXmlStreamAttributes>

namespace QZSidElement {

namespace {

struct Entry
{
    QLatin1StringView name;
    Id id;
};

// Grouped by length so that a token name is compared with a handful of
// candidates at most.
const Entry kNames[] = {
    {QLatin1StringView("Bit"), Bit},
    {QLatin1StringView("Units"), Units},
    {QLatin1StringView("Float"), Float},
    {QLatin1StringView("Error"), Error},
    {QLatin1StringView("Event"), Event},
    {QLatin1StringView("ZGTime"), ZGTime},
    {QLatin1StringView("String"), String},
    {QLatin1StringView("Pellex"), Pellex},
    {QLatin1StringView("Element"), Element},
    {QLatin1StringView("Integer"), Integer},
    {QLatin1StringView("Boolean"), Boolean},
    {QLatin1StringView("Minimum"), Minimum},
    {QLatin1StringView("Maximum"), Maximum},
    {QLatin1StringView("Command"), Command},
    {QLatin1StringView("DataItem"), DataItem},
    {QLatin1StringView("Function"), Function},
    {QLatin1StringView("Security"), Security},
    {QLatin1StringView("Commands"), Commands},
    {QLatin1StringView("Namespace"), Namespace},
    {QLatin1StringView("BitVector"), BitVector},
    {QLatin1StringView("Attribute"), Attribute},
    {QLatin1StringView("EventStatus"), EventStatus},
    {QLatin1StringView("Enumeration"), Enumeration},
    {QLatin1StringView("Description"), Description},
    {QLatin1StringView("InitialValue"), InitialValue},
    {QLatin1StringView("InvokeDataItem"), InvokeDataItem},
    {QLatin1StringView("MomentaryFunction"), MomentaryFunction},
    {QLatin1StringView("ParameterDataItem"), ParameterDataItem},
    {QLatin1StringView("CommunicationProperties"), CommunicationProperties},
    {QLatin1StringView("ServiceInterfaceDefinition"), ServiceInterfaceDefinition},
    {QLatin1StringView("StateCommunicationProperties"), StateCommunicationProperties},
    {QLatin1StringView("CommandCommunicationProperties"), CommandCommunicationProperties},
    {QLatin1StringView("SelectorCommunicationProperties"), SelectorCommunicationProperties},
};

} // namespace

Id classify(QStringView localName)
{
    const qsizetype size = localName.size();
    if (size < 3 || size > 31)
        return Other;
    for (const Entry &entry : kNames) {
        if (entry.name.size() == size && localName == entry.name)
            return entry.id;
    }
    return Other;
}

QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == qualifiedName) {
            QString value = a.value().toString();
            if (value.isNull())
                value = QLatin1StringView("");
            return value;
        }
    }
    return QString();
}

bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == qualifiedName)
            return true;
    }
    return false;
}

} // namespace QZSidElement
