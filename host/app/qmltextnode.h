#ifndef QMLTEXTNODE_H
#define QMLTEXTNODE_H

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

/*
 * QmlTextNode: a shallow reading of a QML file as text, enough to find which
 * objects a GUI application declares and what its properties are written as,
 * before the file is given to the QML engine.
 *
 * The scanner knows braces, brackets, colons and white space, nothing of
 * strings, expressions or statements. An object written after a colon becomes
 * that property's node (named after the object's type); an object written
 * without a colon becomes a child. A list ("[ ... ]") is a node named "List"
 * whose children are its elements. A plain property's value is the trimmed
 * text from its colon up to the word before the next colon, up to an object's
 * type name or the end of the body, so "name: 'Pump';" keeps its quotes and
 * semicolon.
 *
 *     auto root = QmlTextNode::load(path);
 *     for (QmlTextNode *app : root->children(QStringLiteral("Application")))
 *         if (QmlTextNode *devices = app->child(QStringLiteral("devices"))) ...
 *
 * Comments are removed first, also inside string literals. Reading is linear in
 * the text and uses no recursion, so deeply nested or very long input is safe.
 */
class QmlTextNode
{
public:
    QmlTextNode() = default;
    ~QmlTextNode();
    QmlTextNode(const QmlTextNode &) = delete;
    QmlTextNode &operator=(const QmlTextNode &) = delete;

    // The tree of a whole file, named after the file; a file that cannot be
    // read gives a root without children.
    static std::unique_ptr<QmlTextNode> load(const QString &fileName);
    // The tree of a text (comments removed first); the root has no name.
    static std::unique_ptr<QmlTextNode> parseText(const QString &text);
    // The text without its block and line comments, each replaced by a space.
    static QString stripComments(const QString &text);

    QString name() const { return m_name; }
    QString value() const { return m_value; }

    // The property node of that name, or null.
    QmlTextNode *child(const QString &propertyName) const;
    // The child objects of that type name in order; all of them for an empty name.
    QList<QmlTextNode *> children(const QString &typeName = QString()) const;
    // Names of the properties, sorted.
    QStringList propertyNames() const;

private:
    void parse(const QString &text);

    QString m_name;
    QString m_value;
    std::vector<std::unique_ptr<QmlTextNode>> m_children;
    std::map<QString, std::unique_ptr<QmlTextNode>> m_properties;
};

#endif // QMLTEXTNODE_H
