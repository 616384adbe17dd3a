// The small readers every definition token goes through: element names,
// element text and numbers. Each is held against what Qt's own reader and
// string conversions give for the same input.

#include "qzsidelement_p.h"

#include <QtTest>

#include <cmath>

using namespace QZSidElement;

// The name tests take their expected values from the table below. The text and number tests work
// them out with Qt at run time, so their rows hold inputs alone and new cases need no expected
// result.
class tst_QZSidElement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifyKnownNames_data();
    void classifyKnownNames();
    void classifyOtherNames_data();
    void classifyOtherNames();
    void elementTextLikeQt_data();
    void elementTextLikeQt();
    void numbersLikeQt_data();
    void numbersLikeQt();
};

namespace {

struct Known
{
    const char *name;
    Id id;
};

// Both name tests build their rows from this table, so an element name has to be listed here to be
// tested at all, whether in its right spelling or in the altered ones.
const Known kKnown[] = {
    {"ServiceInterfaceDefinition", ServiceInterfaceDefinition},
    {"Namespace", Namespace},
    {"DataItem", DataItem},
    {"InvokeDataItem", InvokeDataItem},
    {"ParameterDataItem", ParameterDataItem},
    {"Function", Function},
    {"MomentaryFunction", MomentaryFunction},
    {"Enumeration", Enumeration},
    {"EventStatus", EventStatus},
    {"Integer", Integer},
    {"Boolean", Boolean},
    {"Float", Float},
    {"String", String},
    {"ZGTime", ZGTime},
    {"BitVector", BitVector},
    {"Units", Units},
    {"Description", Description},
    {"CommunicationProperties", CommunicationProperties},
    {"StateCommunicationProperties", StateCommunicationProperties},
    {"CommandCommunicationProperties", CommandCommunicationProperties},
    {"SelectorCommunicationProperties", SelectorCommunicationProperties},
    {"Pellex", Pellex},
    {"Security", Security},
    {"Minimum", Minimum},
    {"Maximum", Maximum},
    {"InitialValue", InitialValue},
    {"Element", Element},
    {"Bit", Bit},
    {"Commands", Commands},
    {"Command", Command},
    {"Error", Error},
    {"Attribute", Attribute},
    {"Event", Event},
};

// What a reader did from the element on: the text it returned, where it then
// stood, its error, and every token after that to the end of the data.
struct Outcome
{
    QString text;
    // Kept apart from the text because QString treats a null and an empty string as equal, and the
    // two readers must agree on that too.
    bool textIsNull = true;
    QString after;
    bool hasError = false;
    QString errorString;
    // Shows whether the reader was left at the right place: a token too many or too few taken for
    // the text shifts this whole list.
    QStringList rest;

    bool operator==(const Outcome &o) const
    {
        return text == o.text && textIsNull == o.textIsNull && after == o.after && hasError == o.hasError
            && errorString == o.errorString && rest == o.rest;
    }
};

QString describe(const QXmlStreamReader &reader)
{
    return reader.tokenString() + QLatin1Char(' ') + reader.name().toString() + QLatin1Char(' ')
        + reader.text().toString();
}

// Found by QCOMPARE through the argument's namespace.
char *toString(const Outcome &o)
{
    // The quotes make whitespace visible in a failure message and keep a null text distinct from
    // an empty one.
    const QString text = o.textIsNull ? QStringLiteral("<null>") : QLatin1Char('\'') + o.text + QLatin1Char('\'');
    const QString all = QStringLiteral("text=%1 after=[%2] error=%3 '%4' rest=[%5]")
                            .arg(text, o.after)
                            .arg(int(o.hasError))
                            .arg(o.errorString, o.rest.join(QStringLiteral("; ")));
    // Qt Test releases the result with delete[], so it has to be memory of its own, which
    // qstrdup() provides.
    return qstrdup(all.toUtf8().constData());
}

// Reads up to the first token of the given type and name, lets read() take
// the text from there, and records the outcome.
template<typename Read>
Outcome readFrom(const QByteArray &xml, QXmlStreamReader::TokenType at, const QString &name, Read read)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // An empty name accepts any token of the type. Text tokens need this, as they have no
        // name.
        if (reader.tokenType() == at && (name.isEmpty() || reader.name() == name))
            break;
    }
    Outcome o;
    const QString text = read(reader);
    o.text = text;
    o.textIsNull = text.isNull();
    // Recorded before the loop below moves the reader on.
    o.after = describe(reader);
    o.hasError = reader.hasError();
    o.errorString = reader.errorString();
    // The guard ends the loop after 1000 tokens, so a reader that doesn't reach the end can't hang
    // the test.
    for (int guard = 0; guard < 1000 && !reader.atEnd(); ++guard) {
        reader.readNext();
        o.rest.append(describe(reader));
    }
    // Also counts an error met while reading the rest. errorString keeps what stood there right
    // after the text was read.
    o.hasError = o.hasError || reader.hasError();
    return o;
}

} // namespace

void tst_QZSidElement::classifyKnownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    for (const Known &k : kKnown)
        QTest::newRow(k.name) << QString::fromLatin1(k.name) << int(k.id);
}

void tst_QZSidElement::classifyKnownNames()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(int(classify(name)), id);
}

void tst_QZSidElement::classifyOtherNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("two characters") << QStringLiteral("Bi");
    QTest::newRow("longer than any") << QStringLiteral("SelectorCommunicationPropertiesX");
    QTest::newRow("wide character") << QStringLiteral("Namespac\u00e9");
    // Every known name changed in one way: other case, one character off in
    // the middle (same length, same ends), cut short, made longer.
    for (const Known &k : kKnown) {
        // "Bit" shows the four changes: "bit", "B#t", "Bi" and "Bits". For the second, size 3 / 2
        // is index 1, so both ends and the length stay the same and a check of those alone would
        // not be enough.
        const QString name = QString::fromLatin1(k.name);
        QTest::addRow("%s lower case", k.name) << name.toLower();
        QString middle = name;
        middle[name.size() / 2] = QLatin1Char('#');
        QTest::addRow("%s middle changed", k.name) << middle;
        QTest::addRow("%s cut", k.name) << name.left(name.size() - 1);
        QTest::addRow("%s longer", k.name) << name + QLatin1Char('s');
    }
}

void tst_QZSidElement::classifyOtherNames()
{
    QFETCH(QString, name);
    // A change can make another known name ("Command" made longer is
    // "Commands"); that row is not about other names.
    for (const Known &k : kKnown) {
        // It happens in the other direction as well: "Commands" cut short is "Command". QSKIP
        // leaves out that row and the others still run.
        if (name == QLatin1String(k.name))
            QSKIP("a known name");
    }
    QCOMPARE(int(classify(name)), int(Other));
}

void tst_QZSidElement::elementTextLikeQt_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("name");

    const int start = QXmlStreamReader::StartElement;
    // The <n/> behind the element gives the reader a token to find afterwards, so a wrong stopping
    // place shows up.
    QTest::newRow("plain text") << QByteArray("<r><T>12.5</T><n/></r>") << start << "T";
    QTest::newRow("self-closing") << QByteArray("<r><T/><n/></r>") << start << "T";
    QTest::newRow("empty pair") << QByteArray("<r><T></T><n/></r>") << start << "T";
    QTest::newRow("whitespace only") << QByteArray("<r><T>  \n </T></r>") << start << "T";
    QTest::newRow("comment inside") << QByteArray("<r><T>1<!-- c -->2</T></r>") << start << "T";
    QTest::newRow("only a comment") << QByteArray("<r><T><!-- c --></T></r>") << start << "T";
    QTest::newRow("instruction inside") << QByteArray("<r><T>a<?pi x?>b</T></r>") << start << "T";
    QTest::newRow("cdata") << QByteArray("<r><T><![CDATA[<x>&]]>y</T></r>") << start << "T";
    QTest::newRow("entities") << QByteArray("<r><T>a&amp;b&#65;&lt;</T></r>") << start << "T";
    // By default readElementText() raises an error at a child element, so the error, its message
    // and the position must match here, and not just the text.
    QTest::newRow("child element") << QByteArray("<r><T>1<c>2</c>3</T><n/></r>") << start << "T";
    QTest::newRow("child first") << QByteArray("<r><T><c/></T></r>") << start << "T";
    QTest::newRow("data ends inside") << QByteArray("<r><T>123") << start << "T";
    QTest::newRow("broken inside") << QByteArray("<r><T>1</X></r>") << start << "T";
    // Qt reads text only when it stands on a start tag. This row and the next begin elsewhere,
    // where the text comes back null.
    QTest::newRow("on an end tag") << QByteArray("<r><T>1</T><n/></r>") << int(QXmlStreamReader::EndElement) << "T";
    QTest::newRow("on text") << QByteArray("<r>abc<n/></r>") << int(QXmlStreamReader::Characters) << "";
    QTest::newRow("long text") << ("<r><T>" + QByteArray(3000, 'x') + "</T></r>") << start << "T";
    // The comment splits the text into several tokens, which must be joined to 200 + 200 + 1 + 200
    // = 601 characters.
    QTest::newRow("long text in pieces")
        << ("<r><T>" + QByteArray(200, 'a') + "<!--c-->" + QByteArray(200, 'b') + "&amp;" + QByteArray(200, 'c')
            + "</T></r>")
        << start << "T";
    // The literal is split before the C because a hex escape takes every hex digit that follows,
    // and "\xb0C" would be read as one escape.
    QTest::newRow("non-latin text") << QByteArray("<r><T>\xc2\xb0" "C \xe2\x82\xac</T></r>") << start << "T";
}

void tst_QZSidElement::elementTextLikeQt()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, at);
    QFETCH(QString, name);
    const auto type = QXmlStreamReader::TokenType(at);
    // Each call parses the same bytes with a fresh reader, so the two results can't influence each
    // other.
    const Outcome qt = readFrom(xml, type, name, [](QXmlStreamReader &r) { return r.readElementText(); });
    const Outcome ours = readFrom(xml, type, name, [](QXmlStreamReader &r) { return ElementText(r).toString(); });
    QCOMPARE(ours, qt);
    // The view says the same as the string.
    QXmlStreamReader reader(xml);
    // Checks the token before reading on and so stops at the same one as readFrom(). ElementText
    // must start there to be comparable with qt.
    while (!reader.atEnd() && !(reader.tokenType() == type && (name.isEmpty() || reader.name() == name)))
        reader.readNext();
    const ElementText text(reader);
    QCOMPARE(text.view().toString(), qt.text);
    QCOMPARE(text.isNull(), qt.textIsNull);
}

void tst_QZSidElement::numbersLikeQt_data()
{
    QTest::addColumn<QString>("text");
    // The values crowd around the places where a hand-written conversion can go wrong: nine and
    // ten digits, the int limits 2147483647 and -2147483648, the unsigned limit 4294967295, and
    // one step past each. The rest are signs, surrounding whitespace, number forms of other
    // notations and plain non-numbers.
    const char *texts[] = {
        "0", "7", "-7", "-0", "00", "007", "-007", "10", "999999999", "1000000000", "123456789", "-123456789",
        "2147483647", "2147483648", "-2147483647", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "99999999999999999999", "+5", " 5", "5 ", "\t5\n", "1e3", "1.5", "-1.5", ".5", "5.", "0x10", "1_0",
        "", "-", "--1", "+-1", "abc", "12abc", "inf", "-inf", "nan", "1,5", "0.1e-2",
    };
    for (const char *text : texts)
        QTest::addRow("'%s'", text) << QString::fromLatin1(text);
    // Digits to Unicode, but not ASCII. Whatever Qt makes of them is what the own conversion has
    // to give.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662");
    QTest::newRow("fullwidth digit") << QStringLiteral("\uff15");
    QTest::newRow("null") << QString();
}

void tst_QZSidElement::numbersLikeQt()
{
    QFETCH(QString, text);
    const QStringView view(text);
    // No success flag is compared, just the value, and Qt gives 0 for text it can't convert.
    // "2147483648" is therefore 0 as an int but keeps its value as an unsigned int on the next
    // line.
    QCOMPARE(toInt(view), view.toInt(nullptr, 10));
    QCOMPARE(toUInt(view), view.toUInt(nullptr, 10));
    const double expected = view.toDouble(nullptr);
    const double ours = toDouble(view);
    // NaN does not compare equal to itself, so it gets a check of its own.
    if (std::isnan(expected)) {
        QVERIFY(std::isnan(ours));
    } else {
        QCOMPARE(ours, expected);
        // 0.0 and -0.0 compare as equal, so the line above can't tell them apart. For "-0" the
        // sign has to match as well.
        QCOMPARE(std::signbit(ours), std::signbit(expected));
    }
}

QTEST_GUILESS_MAIN(tst_QZSidElement)
#include "tst_qzsidelement.moc"
