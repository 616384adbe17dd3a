#include "qzsidelement_p.h"

#include <QXmlStreamAttributes>

#include <iterator>

namespace QZSidElement {

namespace {

struct Entry
{
    QLatin1StringView name;
    Id id;
};

// In order of length, so that a token name is compared with a handful of
// candidates at most.
constexpr Entry kNames[] = {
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

constexpr qsizetype kLongest = 31;

// For each name length, the range of kNames with that length: every token
// of a definition is classified, so a token is compared only with the names
// of its own length, and character by character from the first one (which
// tells most of them apart).
struct Buckets
{
    quint8 begin[kLongest + 2] = {};

    constexpr Buckets()
    {
        const int count = int(sizeof(kNames) / sizeof(kNames[0]));
        int at = 0;
        for (qsizetype length = 0; length <= kLongest; ++length) {
            begin[length] = quint8(at);
            while (at < count && kNames[at].name.size() == length)
                ++at;
        }
        begin[kLongest + 1] = quint8(at);
    }
};

constexpr Buckets kBuckets;
static_assert(kBuckets.begin[kLongest + 1] == std::size(kNames), "kNames must be in order of length");

bool sameName(QStringView token, QLatin1StringView name)
{
    const char *latin = name.data();
    for (qsizetype i = 0; i < token.size(); ++i) {
        if (token[i].unicode() != uchar(latin[i]))
            return false;
    }
    return true;
}

} // namespace

Id classify(QStringView localName)
{
    const qsizetype size = localName.size();
    if (size < 3 || size > kLongest)
        return Other;
    for (int i = kBuckets.begin[size]; i < kBuckets.begin[size + 1]; ++i) {
        if (sameName(localName, kNames[i].name))
            return kNames[i].id;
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

std::optional<QStringView> attributeView(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == qualifiedName)
            return a.value();
    }
    return std::nullopt;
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
