#include "qzsidparser.h"

#include "qzsidelement_p.h"
#include "qzsidlogging_p.h"

#include <QIODevice>

#include <vector>

using namespace QZSidElement;

QZSidParser::QZSidParser(QIODevice *device)
    : QObject(nullptr)
    , m_device(device)
{
    m_reader.setDevice(device);
}

QZSidParser::~QZSidParser() = default;

QZSidParser::ItemKind QZSidParser::itemKind(QStringView name)
{
    static const struct
    {
        QLatin1StringView name;
        ItemKind kind;
    } kinds[] = {
        {QLatin1StringView("Integer"), ItemKind::Integer},
        {QLatin1StringView("UInteger"), ItemKind::UInteger},
        {QLatin1StringView("Boolean"), ItemKind::Boolean},
        {QLatin1StringView("Float"), ItemKind::Float},
        {QLatin1StringView("String"), ItemKind::String},
        {QLatin1StringView("ZGTime"), ItemKind::ZGTime},
        {QLatin1StringView("BitVector"), ItemKind::BitVector},
        {QLatin1StringView("Function"), ItemKind::Function},
        {QLatin1StringView("MomentaryFunction"), ItemKind::MomentaryFunction},
        {QLatin1StringView("EventStatus"), ItemKind::EventStatus},
        {QLatin1StringView("Enumeration"), ItemKind::Enumeration},
    };
    for (const auto &entry : kinds) {
        if (name == entry.name)
            return entry.kind;
    }
    return ItemKind::Unknown;
}

void QZSidParser::rewind()
{
    // Setting the device again clears the token reader's state.
    m_reader.setDevice(m_device);
    if (m_device && !m_device->isSequential())
        m_device->seek(0);
}

void QZSidParser::reportInvalidToken() const
{
    qCCritical(lcZarvelSid, "Sid document corrupted. Read data might be incorrect.");
}

void QZSidParser::reportReaderError() const
{
    qCCritical(lcZarvelSid, "Sid document corrupted (%s). Read data might be incorrect.",
               qPrintable(m_reader.errorString()));
}

bool QZSidParser::goToNext()
{
    return m_reader.readNextStartElement() && !m_reader.atEnd();
}

QString QZSidParser::prepareName(const QList<QString> *stack) const
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QStringView own = attributeView(attributes, QLatin1StringView("Name")).value_or(QStringView());
    qsizetype size = own.size();
    if (stack) {
        for (const QString &part : *stack)
            size += part.size() + 1;
    }
    QString name;
    name.reserve(size);
    if (stack) {
        for (const QString &part : *stack) {
            name += part;
            name += QLatin1Char('.');
        }
    }
    name += own;
    return name;
}

QString QZSidParser::readAppId()
{
    rewind();
    while (!m_reader.atEnd()) {
        if (m_reader.isStartElement() && classify(m_reader.name()) == ServiceInterfaceDefinition) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const QString identifier = attribute(attributes, QLatin1StringView("Identifier"));
            if (identifier.isNull())
                return QString();
            const QString schema = attribute(attributes, QLatin1StringView("xsi:noNamespaceSchemaLocation"));
            if (!schema.isNull() && schema != QLatin1StringView("Sid18.xsd")
                && schema != QLatin1StringView("Sid21.xsd")) {
                qCCritical(lcZarvelSid, "Not supported sid schema.");
            }
            return identifier;
        }
        if (m_reader.readNext() == QXmlStreamReader::Invalid) {
            reportInvalidToken();
            return QString();
        }
    }
    if (m_reader.hasError())
        reportReaderError();
    return QString();
}

// One step of the dotted-name search: the element's Name (empty when absent)
// must be a prefix of the rest of the path; the match and a following "." are
// stripped. So a name Speed matches the beginning of Speed2.Max and the search
// goes on inside that element with the rest 2.Max.
bool QZSidParser::matchStep(QString *rest) const
{
    const QStringView name = m_reader.attributes().value(QLatin1StringView("Name"));
    if (!rest->startsWith(name))
        return false;
    const qsizetype length = name.size();
    if (rest->size() > length && rest->at(length) == QLatin1Char('.'))
        rest->remove(0, length + 1);
    else
        rest->remove(0, length);
    return true;
}

bool QZSidParser::findItem(const QString &path)
{
    rewind();
    while (!m_reader.atEnd()) {
        if (m_reader.isStartElement()) {
            const Id id = classify(m_reader.name());
            if (id == Namespace || id == DataItem || id == MomentaryFunction || id == Function
                || id == Enumeration) {
                QString rest = path;
                if (matchStep(&rest)) {
                    if (rest.isEmpty())
                        return true;
                    bool found = false;
                    if (!searchContent(rest, &found))
                        return false; // the data broke; already reported
                    if (found)
                        return true;
                    // Not inside: the search goes on after this element with the
                    // whole path again.
                } else {
                    m_reader.skipCurrentElement();
                }
            }
        }
        if (m_reader.readNext() == QXmlStreamReader::Invalid) {
            reportInvalidToken();
            return false;
        }
    }
    if (m_reader.hasError())
        reportReaderError();
    return false;
}

bool QZSidParser::findChildNodes(const QString &path)
{
    bool found = false;
    searchContent(path, &found);
    return found;
}

// Searches the content of the element the reader stands on. Nested matches
// are followed with an explicit stack rather than by recursion, so that a
// deeply nested document cannot exhaust the call stack. Returns false when
// the data broke (after reporting it); otherwise *found tells whether the
// reader now stands on the item, or on the end tag of the starting element.
bool QZSidParser::searchContent(const QString &path, bool *found)
{
    struct Level
    {
        QString parentName;
        QString rest;
    };
    *found = false;
    std::vector<Level> levels;
    levels.push_back(Level{m_reader.name().toString(), path});

    if (m_reader.readNext() == QXmlStreamReader::Invalid) {
        reportInvalidToken();
        return false;
    }
    for (;;) {
        if (m_reader.atEnd()) {
            if (m_reader.hasError()) {
                reportReaderError();
                return false;
            }
            return true;
        }
        const Level &level = levels.back();
        if (m_reader.isEndElement() && m_reader.name() == level.parentName) {
            // This level is exhausted: the reader stands on its end tag and
            // the level above goes on after it with its own rest.
            levels.pop_back();
            if (levels.empty())
                return true;
        } else if (m_reader.isStartElement()) {
            const Id id = classify(m_reader.name());
            if (id == Namespace || id == DataItem || id == EventStatus || id == Enumeration) {
                QString rest = level.rest;
                if (matchStep(&rest)) {
                    if (rest.isEmpty()) {
                        *found = true;
                        return true;
                    }
                    levels.push_back(Level{m_reader.name().toString(), rest});
                } else {
                    m_reader.skipCurrentElement();
                }
            }
        }
        if (m_reader.readNext() == QXmlStreamReader::Invalid) {
            reportInvalidToken();
            return false;
        }
    }
}
