#include "qmltextnode.h"

#include "hostfile.h"
#include "hostlogging.h"

namespace {

QString stripBlockComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("/*"), i);
        if (open < 0)
            break;
        // The comment ends at the first "*/" after its opening "/*".
        const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
        if (close < 0)
            break; // an unterminated comment stays as it is, and so does all after it
        out += QStringView(text).mid(i, open - i);
        out += QLatin1Char(' ');
        i = close + 2;
    }
    out += QStringView(text).mid(i);
    return out;
}

QString stripLineComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("//"), i);
        if (open < 0)
            break;
        qsizetype end = open + 2;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        out += QStringView(text).mid(i, open - i);
        out += QLatin1Char(' ');
        i = end;
    }
    out += QStringView(text).mid(i);
    return out;
}

// Reading state of one body ("{ ... }" or "[ ... ]") being filled.
struct Frame {
    QmlTextNode *node;
    QString word; // the word being read
    QString pending; // text read before that word
    bool spaceSeen = false;
    QmlTextNode *prop = nullptr; // the property waiting for its value
};

} // namespace

QmlTextNode::~QmlTextNode()
{
    // Free the tree without recursion: a deeply nested file must not exhaust the stack.
    std::vector<std::unique_ptr<QmlTextNode>> doomed;
    auto take = [&doomed](QmlTextNode &node) {
        for (auto &child : node.m_children)
            doomed.push_back(std::move(child));
        node.m_children.clear();
        for (auto &entry : node.m_properties)
            doomed.push_back(std::move(entry.second));
        node.m_properties.clear();
    };
    take(*this);
    while (!doomed.empty()) {
        std::unique_ptr<QmlTextNode> node = std::move(doomed.back());
        doomed.pop_back();
        if (node)
            take(*node);
    }
}

std::unique_ptr<QmlTextNode> QmlTextNode::load(const QString &fileName)
{
    QString text;
    QByteArray bytes;
    QString error;
    if (HostFile::read(fileName, HostFile::MaxTextFileSize, &bytes, &error))
        text = QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    else
        qCWarning(lcOstrandApp).noquote() << "QML file not scanned:" << error;
    auto root = parseText(text);
    root->m_name = fileName;
    return root;
}

std::unique_ptr<QmlTextNode> QmlTextNode::parseText(const QString &text)
{
    auto root = std::make_unique<QmlTextNode>();
    root->parse(stripComments(text));
    return root;
}

QString QmlTextNode::stripComments(const QString &text)
{
    // Block comments first, so "//" inside one is gone before line comments are cut.
    return stripLineComments(stripBlockComments(text));
}

void QmlTextNode::parse(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype pos = 0;
    // White space before a body's first character is skipped; inside the body
    // it separates words. The end of the text ends every open body as it stands.
    auto skipSpace = [&] {
        while (pos < size && text.at(pos).isSpace())
            ++pos;
        return pos < size;
    };

    std::vector<Frame> stack;
    stack.push_back(Frame{this, {}, {}, false, nullptr});
    if (!skipSpace())
        return;

    while (!stack.empty()) {
        Frame &f = stack.back();
        const QChar c = text.at(pos++);
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (c == QLatin1Char('[')) {
                f.pending += f.word;
                f.word = QStringLiteral("List");
            }
            QmlTextNode *body;
            const QString pending = f.pending.trimmed();
            if (!pending.isEmpty() || !f.prop) {
                if (f.prop)
                    f.prop->m_value = pending;
                f.node->m_children.push_back(std::make_unique<QmlTextNode>());
                body = f.node->m_children.back().get();
            } else {
                body = f.prop; // "name: Type { ... }": the object is the property itself
            }
            body->m_name = f.word.trimmed();
            f.prop = nullptr;
            f.pending.clear();
            f.word.clear();
            stack.push_back(Frame{body, {}, {}, false, nullptr});
            if (!skipSpace())
                return;
            continue;
        }
        if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            f.pending += f.word;
            if (f.prop)
                f.prop->m_value = f.pending.trimmed();
            else
                f.node->m_value += f.pending.trimmed();
            stack.pop_back(); // back in the enclosing body, which goes on reading
        } else if (c == QLatin1Char(':')) {
            if (f.prop)
                f.prop->m_value = f.pending.trimmed();
            auto property = std::make_unique<QmlTextNode>();
            f.prop = property.get();
            f.node->m_properties[f.word.trimmed()] = std::move(property);
            f.word.clear();
            f.pending.clear();
        } else if (c.isSpace()) {
            f.word += c;
            f.spaceSeen = true;
        } else {
            if (f.spaceSeen) {
                f.pending += f.word;
                f.word.clear();
                f.spaceSeen = false;
            }
            f.word += c;
        }
        if (pos >= size)
            return;
    }
    // Text after the root's own closing brace or bracket is dropped.
}

QmlTextNode *QmlTextNode::child(const QString &propertyName) const
{
    const auto it = m_properties.find(propertyName);
    return it == m_properties.end() ? nullptr : it->second.get();
}

QList<QmlTextNode *> QmlTextNode::children(const QString &typeName) const
{
    QList<QmlTextNode *> result;
    for (const auto &node : m_children) {
        if (typeName.isEmpty() || node->m_name == typeName)
            result.append(node.get());
    }
    return result;
}

QStringList QmlTextNode::propertyNames() const
{
    QStringList names;
    for (const auto &entry : m_properties)
        names.append(entry.first);
    return names;
}
