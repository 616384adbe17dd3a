#include "qzsidelement_p.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>

#include <cstring>

namespace QZSidElement {

namespace {

struct Entry
{
    QStringView name;
    Id id;
};

// Three to 31 characters long (kLongest), in order of length; in UTF-16, as
// the tokens are, so that they compare a few characters at a time.
constexpr Entry kNames[] = {
    {QStringView(u"Bit"), Bit},
    {QStringView(u"Units"), Units},
    {QStringView(u"Float"), Float},
    {QStringView(u"Error"), Error},
    {QStringView(u"Event"), Event},
    {QStringView(u"ZGTime"), ZGTime},
    {QStringView(u"String"), String},
    {QStringView(u"Pellex"), Pellex},
    {QStringView(u"Element"), Element},
    {QStringView(u"Integer"), Integer},
    {QStringView(u"Boolean"), Boolean},
    {QStringView(u"Minimum"), Minimum},
    {QStringView(u"Maximum"), Maximum},
    {QStringView(u"Command"), Command},
    {QStringView(u"DataItem"), DataItem},
    {QStringView(u"Function"), Function},
    {QStringView(u"Security"), Security},
    {QStringView(u"Commands"), Commands},
    {QStringView(u"Namespace"), Namespace},
    {QStringView(u"BitVector"), BitVector},
    {QStringView(u"Attribute"), Attribute},
    {QStringView(u"EventStatus"), EventStatus},
    {QStringView(u"Enumeration"), Enumeration},
    {QStringView(u"Description"), Description},
    {QStringView(u"InitialValue"), InitialValue},
    {QStringView(u"InvokeDataItem"), InvokeDataItem},
    {QStringView(u"MomentaryFunction"), MomentaryFunction},
    {QStringView(u"ParameterDataItem"), ParameterDataItem},
    {QStringView(u"CommunicationProperties"), CommunicationProperties},
    {QStringView(u"ServiceInterfaceDefinition"), ServiceInterfaceDefinition},
    {QStringView(u"StateCommunicationProperties"), StateCommunicationProperties},
    {QStringView(u"CommandCommunicationProperties"), CommandCommunicationProperties},
    {QStringView(u"SelectorCommunicationProperties"), SelectorCommunicationProperties},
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
            const QStringView name = kNames[i].name;
            const unsigned slot = slotOf(name.size(), name[0].unicode(), name[1].unicode(),
                                         name[name.size() - 1].unicode());
            if (entry[slot])
                collides = true;
            entry[slot] = quint8(i + 1);
        }
    }
};

constexpr Slots kSlots;
static_assert(!kSlots.collides, "two element names share a slot: change the hash");

// Equal UTF-16 texts, compared four characters at a time.
bool sameName(QStringView token, QStringView name)
{
    qsizetype left = token.size();
    if (left != name.size())
        return false;
    const char16_t *a = token.utf16();
    const char16_t *b = name.utf16();
    for (; left >= 4; left -= 4, a += 4, b += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        if (x != y)
            return false;
    }
    for (; left > 0; --left) {
        if (*a++ != *b++)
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

// Plain digits as above after an optional minus sign; not "-0", which the
// general conversion reads (a floating-point zero keeps its sign).
bool readPlainInteger(QStringView text, qint64 *value)
{
    const bool negative = !text.isEmpty() && text[0] == u'-';
    quint32 digits = 0;
    if (!readPlainDigits(negative ? text.mid(1) : text, &digits) || (negative && digits == 0))
        return false;
    *value = negative ? -qint64(digits) : qint64(digits);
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
        if (sameText(a.qualifiedName(), qualifiedName)) {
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
        if (sameText(a.qualifiedName(), qualifiedName))
            return a.value();
    }
    return std::nullopt;
}

bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (sameText(a.qualifiedName(), qualifiedName))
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
    qint64 value = 0;
    return readPlainInteger(text, &value) ? qint32(value) : text.toInt(nullptr, 10);
}

quint32 toUInt(QStringView text)
{
    quint32 value = 0;
    return readPlainDigits(text, &value) ? value : text.toUInt(nullptr, 10);
}

double toDouble(QStringView text)
{
    qint64 value = 0;
    return readPlainInteger(text, &value) ? double(value) : text.toDouble(nullptr);
}

} // namespace QZSidElement
