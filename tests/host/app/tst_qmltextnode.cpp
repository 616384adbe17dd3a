// The QML text scanner: the tree it reads from a GUI application's main file
// (objects, properties, lists), comments, and input that must not hurt it.

#include "qmltextnode.h"

#include <QTemporaryDir>
#include <QTest>

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the rows
// for the slot with the same stem, which then runs once per row. No members are shared, so every
// slot builds its own tree.
class tst_QmlTextNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applicationExample();
    void values_data();
    void values();
    void comments_data();
    void comments();
    void qualifiedNamesDiffer();
    void textAfterLastBraceDropped();
    void propertyReplacedBySameName();
    void missingFile();
    void loadFromFile();
    void hostileInput_data();
    void hostileInput();
};

void tst_QmlTextNode::applicationExample()
{
    const auto root = QmlTextNode::parseText(QStringLiteral(
        "Application { devices: [ Device { name: 'Pump'; connection: PellexTcp { ip: '127.0.0.1' } } ] }"));
    // The root only wraps the document: top-level objects are its children, fetched by type name,
    // while child() on an object takes a property name.
    const QList<QmlTextNode *> apps = root->children(QStringLiteral("Application"));
    QCOMPARE(apps.size(), 1);
    QmlTextNode *devices = apps.first()->child(QStringLiteral("devices"));
    // QVERIFY leaves the slot on failure, so the null child() gives for an unknown name is not
    // dereferenced below.
    QVERIFY(devices);
    QCOMPARE(devices->name(), QStringLiteral("List"));
    const QList<QmlTextNode *> list = devices->children(QStringLiteral("Device"));
    QCOMPARE(list.size(), 1);
    QmlTextNode *device = list.first();
    // Values are raw source text: the quotes stay, and so does the semicolon. The ip below has
    // none because its brace ends it.
    QCOMPARE(device->child(QStringLiteral("name"))->value(), QStringLiteral("'Pump';"));
    QmlTextNode *connection = device->child(QStringLiteral("connection"));
    QVERIFY(connection);
    QCOMPARE(connection->name(), QStringLiteral("PellexTcp"));
    QCOMPARE(connection->child(QStringLiteral("ip"))->value(), QStringLiteral("'127.0.0.1'"));
    QCOMPARE(root->children().size(), 1);
    QVERIFY(!device->child(QStringLiteral("nothing")));
}

void tst_QmlTextNode::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    QTest::newRow("semicolon stays in the value") << "Item { ip: '1.2.3.4'; port: 6000 }" << "ip" << "'1.2.3.4';";
    QTest::newRow("last value runs to the closing brace") << "Item { ip: '1.2.3.4'; port: 6000 }" << "port" << "6000";
    // The name of a property is the single word before its colon, here x, so the words property
    // int stay with ip.
    QTest::newRow("a following declaration joins the value")
        << "Item { ip: '10.0.0.1'\n property int x: 5 }" << "ip" << "'10.0.0.1'\n property int";
    // Quotes do not protect a colon: the second one makes 'a a property name and leaves b' as its
    // value.
    QTest::newRow("string colons are syntax") << "Item { text: 'a:b' }" << "'a" << "b'";
    // The word before a brace is the type of the new object, so Rectangle is not part of w.
    QTest::newRow("value before a nested object") << "Item { w: 5 Rectangle { } }" << "w" << "5";
    QTest::newRow("closing brace at the very end") << "Item { ip: '1.2.3.4' }" << "ip" << "'1.2.3.4'";
}

void tst_QmlTextNode::values()
{
    QFETCH(QString, text);
    QFETCH(QString, property);
    QFETCH(QString, expected);

    const auto root = QmlTextNode::parseText(text);
    QCOMPARE(root->children().size(), 1);
    QmlTextNode *node = root->children().first()->child(property);
    QVERIFY(node);
    QCOMPARE(node->value(), expected);
}

void tst_QmlTextNode::comments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A comment becomes one space: with the space already before it that makes two, and the
    // newline stays.
    QTest::newRow("line comment") << "a // b\nc" << "a  \nc";
    QTest::newRow("block comment") << "a /* b\n c */ d" << "a   d";
    QTest::newRow("adjacent block comments") << "/**/x/* * / **/" << " x ";
    QTest::newRow("line comment inside a string") << "ip: 'http://x'\nport" << "ip: 'http: \nport";
    QTest::newRow("line comment inside a block comment") << "a /* // */ b" << "a   b";
    // The result is as if blocks went first: that leaves a // x and b on one line, and the line
    // comment then takes b too.
    QTest::newRow("block opened inside a line comment") << "a // x /* y\n */ b" << "a  ";
    // Without a closer the opener is kept as text, yet the line comment after it still goes.
    QTest::newRow("unterminated block comment stays") << "a /* b // c" << "a /* b  ";
    QTest::newRow("carriage return ends a line comment") << "a // b\r\nc" << "a  \r\nc";
}

void tst_QmlTextNode::comments()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QmlTextNode::stripComments(text), expected);
}

void tst_QmlTextNode::qualifiedNamesDiffer()
{
    // Type names match whole, so asking for Device does not find the qualified one.
    const auto root = QmlTextNode::parseText(QStringLiteral("Zarvel.Device { } Device { }"));
    QCOMPARE(root->children(QStringLiteral("Device")).size(), 1);
    QCOMPARE(root->children(QStringLiteral("Zarvel.Device")).size(), 1);
}

void tst_QmlTextNode::textAfterLastBraceDropped()
{
    const auto root = QmlTextNode::parseText(QStringLiteral("Item { } trailing words"));
    QCOMPARE(root->children().size(), 1);
    QVERIFY(root->value().isEmpty());
}

void tst_QmlTextNode::propertyReplacedBySameName()
{
    const auto root = QmlTextNode::parseText(QStringLiteral("Item { a: 1; a: 2 }"));
    QCOMPARE(root->children().first()->child(QStringLiteral("a"))->value(), QStringLiteral("2"));
    QCOMPARE(root->children().first()->propertyNames(), QStringList{QStringLiteral("a")});
}

void tst_QmlTextNode::missingFile()
{
    const QString path = QStringLiteral("/nonexistent/folder/main.qml");
    const auto root = QmlTextNode::load(path);
    // An unreadable path still gives a usable root, named after the path and without children.
    QCOMPARE(root->name(), path);
    QVERIFY(root->children().isEmpty());
}

void tst_QmlTextNode::loadFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("main.qml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The braces and brackets inside the comments would open extra levels if they reached the
    // scanner, and Application would no longer sit directly under the root.
    file.write("import QtQuick 2.0\n// a comment: { [\nApplication {\n  /* devices: [] */\n"
               "  devices: [ Device { name: 'A' ; connection: PellexTcp { ip: '10.0.0.5' } } ]\n}\n");
    // Closing flushes the buffered text, so load() sees the whole file.
    file.close();
    const auto root = QmlTextNode::load(path);
    QCOMPARE(root->name(), path);
    const auto apps = root->children(QStringLiteral("Application"));
    QCOMPARE(apps.size(), 1);
    const auto devices = apps.first()->child(QStringLiteral("devices"))->children(QStringLiteral("Device"));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first()->child(QStringLiteral("name"))->value(), QStringLiteral("'A' ;"));
}

void tst_QmlTextNode::hostileInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rootChildren");

    // Any step that recursed once per level would need 200000 stack frames here. Unclosed levels
    // still count, all below one root child.
    const int deep = 200000;
    QTest::newRow("deep nesting") << QString(deep, QLatin1Char('{')) << 1;
    QTest::newRow("deep nesting closed") << QString(deep, QLatin1Char('[')) + QString(deep, QLatin1Char(']')) << 1;
    QTest::newRow("1 MB block comment") << QStringLiteral("Item { }/*") + QString(1 << 20, QLatin1Char('*'))
                                               + QStringLiteral("*/ Rect { }")
                                        << 2;
    // The last slash and the star form a block opener with no closer, after a long run of slashes;
    // Item before them must survive.
    QTest::newRow("1 MB unterminated comments")
        << QStringLiteral("Item { }") + QString(1 << 19, QLatin1Char('/')) + QStringLiteral("*") << 1;
    // An object after closers that match nothing is not picked up, hence zero.
    QTest::newRow("stray closers") << "}}]] Item { }" << 0;
    QTest::newRow("colons only") << "::::" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_QmlTextNode::hostileInput()
{
    QFETCH(QString, text);
    QFETCH(int, rootChildren);
    const auto root = QmlTextNode::parseText(text);
    QCOMPARE(int(root->children().size()), rootChildren);
}

// No test needs a window, so this main runs without a display.
QTEST_GUILESS_MAIN(tst_QmlTextNode)
#include "tst_qmltextnode.moc"
