#ifndef QZSIDELEMENT_P_H
#define QZSIDELEMENT_P_H

#include "qtzarvelsid_export.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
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

QTZARVELSID_TESTS_EXPORT Id classify(QStringView localName);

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

// Whether a text equals a Latin-1 name, compared here without a call into
// Qt: the readers compare short attribute values with a few fixed words.
inline bool sameText(QStringView text, QLatin1StringView name)
{
    if (text.size() != name.size())
        return false;
    const char *latin = name.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() != uchar(latin[i]))
            return false;
    }
    return true;
}

// The value of the attribute with the given qualified name, or a null string
// when the element has no such attribute (an attribute written as "" gives an
// empty, non-null string).
QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);
// The same without making a string: a view into attributes, valid while they
// live (keep the copy that attributes() returned, not a temporary); nullopt
// when the element has no such attribute.
std::optional<QStringView> attributeView(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);
bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView qualifiedName);

// The text of the element the reader stands on, read as
// QXmlStreamReader::readElementText() reads it: the same tokens consumed up to
// the element's end tag, comments and processing instructions passed over,
// the same error raised when anything else comes before the end tag. The
// characters land in a buffer on the stack, so numbers and short texts cost
// no allocation. Null (nothing read) when the reader is not on a start tag,
// and null when the element holds no character data.
class QTZARVELSID_TESTS_EXPORT ElementText
{
public:
    explicit ElementText(QXmlStreamReader &reader);

    bool isNull() const { return m_null; }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    QString toString() const { return m_null ? QString() : QString(m_chars.constData(), m_chars.size()); }

private:
    QVarLengthArray<QChar, 256> m_chars;
    bool m_null = true;
};

// Numbers as QStringView's toInt(), toUInt() (base 10) and toDouble() read
// them, 0 for a text that is no such number; the common plain decimals are
// read here without the general conversion.
QTZARVELSID_TESTS_EXPORT qint32 toInt(QStringView text);
QTZARVELSID_TESTS_EXPORT quint32 toUInt(QStringView text);
QTZARVELSID_TESTS_EXPORT double toDouble(QStringView text);

} // namespace QZSidElement

#endif // QZSIDELEMENT_P_H
