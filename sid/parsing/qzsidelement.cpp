#include "qzsidelement_p.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>

namespace QZSidElement {

namespace {

struct Entry
{
    QLatin1StringView name;
    Id id;
};

// Three to 31 characters long (kLongest), in order of length.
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

// Every token of a definition is classified, so a name is found with one
// probe: a hash of its length and three of its characters picks the one
// candidate it can be (the table has no two names on one slot), and a full
// comparison confirms it.
constexpr unsigned kSlotCount = 64;

constexpr unsigned slotOf(qsizetype size, char16_t first, char16_t second, char16_t last)
{
    return (unsigned(size) * 3u + unsigned(first) * 11u + unsigned(second) * 9u + unsigned(last) * 6u)
        & (kSlotCount - 1);
}

struct Slots
{
    // Index into kNames plus one; 0 for an empty slot.
    quint8 entry[kSlotCount] = {};
    bool collides = false;

    constexpr Slots()
    {
        const int count = int(sizeof(kNames) / sizeof(kNames[0]));
        for (int i = 0; i < count; ++i) {
            const QLatin1StringView name = kNames[i].name;
            const unsigned slot = slotOf(name.size(), char16_t(uchar(name.data()[0])),
                                         char16_t(uchar(name.data()[1])),
                                         char16_t(uchar(name.data()[name.size() - 1])));
            if (entry[slot])
                collides = true;
            entry[slot] = quint8(i + 1);
        }
    }
};

constexpr Slots kSlots;
static_assert(!kSlots.collides, "two element names share a slot: change the hash");

bool sameName(QStringView token, QLatin1StringView name)
{
    if (token.size() != name.size())
        return false;
    const char *latin = name.data();
    for (qsizetype i = 0; i < token.size(); ++i) {
        if (token[i].unicode() != uchar(latin[i]))
            return false;
    }
    return true;
}

// Plain decimal digits without a leading zero (or "0" alone), at most nine
// of them, so the value fits every type the numbers are read into.
bool readPlainDigits(QStringView text, quint32 *value)
{
    const qsizetype size = text.size();
    if (size < 1 || size > 9 || (size > 1 && text[0] == u'0'))
        return false;
    quint32 v = 0;
    for (const QChar c : text) {
        const char16_t digit = char16_t(c.unicode() - u'0');
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    *value = v;
    return true;
}

} // namespace

Id classify(QStringView localName)
{
    const qsizetype size = localName.size();
    if (size < 3 || size > kLongest)
        return Other;
    const quint8 entry = kSlots.entry[slotOf(size, localName[0].unicode(), localName[1].unicode(),
                                             localName[size - 1].unicode())];
    if (entry && sameName(localName, kNames[entry - 1].name))
        return kNames[entry - 1].id;
    return Other;
}

QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (sameName(a.qualifiedName(), qualifiedName)) {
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
        if (sameName(a.qualifiedName(), qualifiedName))
            return a.value();
    }
    return std::nullopt;
}

bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (sameName(a.qualifiedName(), qualifiedName))
            return true;
    }
    return false;
}

ElementText::ElementText(QXmlStreamReader &reader)
{
    if (!reader.isStartElement())
        return;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: {
            const QStringView text = reader.text();
            m_chars.append(text.data(), text.size());
            m_null = false;
            break;
        }
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Comment:
            break;
        default:
            // A child element, the end of the data or broken data: the error
            // readElementText() leaves, unless the reader already has one.
            if (!reader.hasError())
                reader.raiseError(QCoreApplication::translate("QXmlStream", "Expected character data."));
            return;
        }
    }
}

qint32 toInt(QStringView text)
{
    quint32 value = 0;
    if (!text.isEmpty() && text[0] == u'-') {
        if (readPlainDigits(text.mid(1), &value) && value != 0)
            return -qint32(value);
    } else if (readPlainDigits(text, &value)) {
        return qint32(value);
    }
    return text.toInt(nullptr, 10);
}

quint32 toUInt(QStringView text)
{
    quint32 value = 0;
    if (readPlainDigits(text, &value))
        return value;
    return text.toUInt(nullptr, 10);
}

double toDouble(QStringView text)
{
    quint32 value = 0;
    if (!text.isEmpty() && text[0] == u'-') {
        if (readPlainDigits(text.mid(1), &value) && value != 0)
            return -double(value);
    } else if (readPlainDigits(text, &value)) {
        return double(value);
    }
    return text.toDouble(nullptr);
}

} // namespace QZSidElement
