#ifndef QZSIDELEMENT_P_H
#define QZSIDELEMENT_P_H

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>

// Element names of the interface-definition XML that the readers react to.
// Tokens are classified once, so the walks compare small integers instead of
// strings. Names are matched exactly and case-sensitively.
namespace QZSidElement {

enum Id : quint8 {
    Other,
    ServiceInterfaceDefinition,
    Namespace,
    DataItem,
    InvokeDataItem,
    ParameterDataItem,
    Function,
    MomentaryFunction,
    Enumeration,
    EventStatus,
    Integer,
    Boolean,
    Float,
    String,
    ZGTime,
    BitVector,
    Units,
    Description,
    CommunicationProperties,
    StateCommunicationProperties,
    CommandCommunicationProperties,
    SelectorCommunicationProperties,
    Pellex,
    Security,
    Minimum,
    Maximum,
    InitialValue,
    Element,
    Bit,
    Commands,
    Command,
    Error,
    Attribute,
    Event
};

Id classify(QStringView localName);

// The current token of a reader: its element (Other for tokens that are not
// elements) and whether it is a start or an end tag.
struct Token
{
    Id id = Other;
    bool isStart = false;
    bool isEnd = false;

    static Token of(const QXmlStreamReader &reader)
    {
        Token t;
        const QXmlStreamReader::TokenType type = reader.tokenType();
        t.isStart = type == QXmlStreamReader::StartElement;
        t.isEnd = type == QXmlStreamReader::EndElement;
        if (t.isStart || t.isEnd)
            t.id = classify(reader.name());
        return t;
    }
};

// The value of the attribute with the given qualified name, or a null string
// when the element has no such attribute (an attribute written as "" gives an
// empty, non-null string).
QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);
// The same without making a string: a view into attributes, valid while they
// live (keep the copy that attributes() returned, not a temporary); nullopt
// when the element has no such attribute.
std::optional<QStringView> attributeView(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);
bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);

} // namespace QZSidElement

#endif // QZSIDELEMENT_P_H
