/*
 * Runs the same XML through a cached and an uncached SID parser and checks records, name lists and
 * logged messages against fixed expectations. Most tests build a Reader, which opens the XML in a
 * memory buffer and parses it at once; the records it then answers are turned into one line of
 * text by the helpers in SidTest and compared as strings. Where the two strategies answer
 * differently, the tables hold one expectation for each, so a difference is a tested result and
 * not a tolerance. The later tests cover what text comparison can't show: record identity, lookups
 * made during a parse, broken or cut input, deep nesting and a device that isn't open.
 */
#include "qzsidparsercached.h"
#include "qzsidparseruncached.h"
#include "sidrecorddump.h"
#include "sidtestutil.h"

#include <QBuffer>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace SidTest;

namespace {

// A definition with the given content under its root.
QByteArray definition(const QByteArray &body)
{
    // The root carries Identifier "T" and the declaration names no encoding, so non-ASCII content
    // must be passed in as UTF-8. The body is inserted unescaped, which lets callers supply broken
    // markup on purpose.
    return "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"T\">" + body
        + "</ServiceInterfaceDefinition>\n";
}

// One reader of either strategy over its own in-memory copy of the XML.
struct Reader
{
    // Declared before the parser because the parser is given its address: members are destroyed in
    // reverse order, so the parser goes first and the buffer outlives it.
    QBuffer buffer;
    std::unique_ptr<QZSidParser> parser;
    // Keeps the result of parse() instead of asserting it, since several tests expect a failed
    // parse and still query the parser afterwards.
    bool parsed = false;

    // Does the whole setup in the constructor, so a MessageCapture that should see the messages of
    // the parse has to be created before the Reader.
    Reader(bool cached, const QByteArray &xml)
    {
        buffer.setData(xml);
        // Must come before parse(): closedDevice() shows that both parsers return false while the
        // buffer is closed.
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        if (cached)
            parser = std::make_unique<QZSidParserCached>(&buffer);
        else
            parser = std::make_unique<QZSidParserUncached>(&buffer);
        // For the uncached reader a true result says little about the content:
        // truncatedAtEveryOffset() expects true even for an empty buffer. Only the cached reader
        // reports broken XML here.
        parsed = parser->parse();
    }
};

} // namespace

// Qt Test calls each private slot as a test and runs a slot with the suffix _data first to fill
// the table for the test of the same name. Renaming a test therefore means renaming its _data slot
// too, or its QFETCH calls find no data.
class tst_QZSidParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothReadersAgree_data();
    void bothReadersAgree();
    void lookup_data();
    void lookup();
    void names_data();
    void names();
    void namesKeepLookupRecords();
    void unitsOfManyItems_data();
    void unitsOfManyItems();
    void readAppId_data();
    void readAppId();
    void sameNameTwoKindsUncached();
    void missDuringParseDoesNotShadow();
    void eventStatusMessages_data();
    void eventStatusMessages();
    void brokenDefinition_data();
    void brokenDefinition();
    void truncatedAtEveryOffset();
    void deepNesting();
    void closedDevice();
};

// Holds lookups for which both readers must give the same text. In the numeric dumps the two
// digits of incl and of spec stand for minimum and maximum in that order: incl tells whether the
// limit is inclusive, spec whether the definition states it.
void tst_QZSidParser::bothReadersAgree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Only the minimum is stated (spec=10) and it is exclusive (incl=01). The maximum of 32767 is
    // not read from the definition but follows from the signed size of 2 bytes.
    QTest::newRow("integer") << "Integer" << "Engine.Pump.Speed"
        << "Integer 'Engine.Pump.Speed' valid=1 unit='rpm' desc='Pump speed' handle=1001 access=1 levels=2/2 "
           "init=7 min=-5 max=32767 size=2 incl=01 signed=1 mpc=0 spec=10";
    // The reverse of the row above: the maximum of 200 is stated and exclusive, while the minimum
    // is the unsigned default of 0.
    QTest::newRow("unsigned") << "UInteger" << "Engine.Pump.Count"
        << "UInteger 'Engine.Pump.Count' valid=1 unit=<null> desc=<null> handle=0 access=1 levels=0/0 "
           "init=9 min=0 max=200 size=1 incl=10 signed=0 mpc=3 spec=01";
    QTest::newRow("boolean") << "Boolean" << "Engine.Pump.Running"
        << "Bool 'Engine.Pump.Running' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 "
           "init=1 min=1 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00";
    QTest::newRow("float") << "Float" << "Engine.Pump.Pressure"
        << "Float 'Engine.Pump.Pressure' valid=1 unit=<null> desc=<null> handle=0 access=4 levels=0/0 "
           "init=1.25 min=0.5 max=99.5 incl=11 prec=1 mpc=5 spec=11";
    QTest::newRow("string") << "String" << "Engine.Pump.Label"
        << "String 'Engine.Pump.Label' valid=1 unit='txt' desc=<null> handle=0 access=1 levels=0/0 "
           "init='  hi  ' maxSize=20 enc=4";
    QTest::newRow("time") << "ZGTime" << "Engine.Pump.Stamp"
        << "ZGTime 'Engine.Pump.Stamp' valid=1 unit=<null> desc=<null> handle=0 access=2 levels=0/0 type=2";
    // The bits list has one place for each of the 10 positions. Positions without a name show as a
    // dash, so First stands at 0 and Last at 9.
    QTest::newRow("bit vector") << "BitVector" << "Engine.Pump.Flags"
        << "BitVector 'Engine.Pump.Flags' valid=1 unit=<null> desc=<null> handle=0 access=3 levels=0/0 "
           "size=10 vis=feff bits=[First,-,-,-,-,-,-,-,-,Last]";
    QTest::newRow("enumeration") << "Enumeration" << "Engine.Pump.Mode_Enum"
        << "Enumeration 'Engine.Pump.Mode_Enum' valid=1 else='Unknown' [Off=0,On=1,Also=1,Text=0]";
    // An exclamation mark after an attribute's type marks it as constant, and only constant
    // attributes have a value in the events. Severity therefore gives int:12 and int:0, while Time
    // gives nothing.
    QTest::newRow("event status") << "EventStatus" << "Engine.Pump.Alarms"
        << "Event 'Engine.Pump.Alarms' valid=1 cmd='Ack'/'AckAll' handles=500/501/502/503 levels=1/0 "
           "attrs=[Severity:Integer!:2:,Time:ZGTime:0:] "
           "events=[7:'Overspeed':'too fast':(int:12),8:'Stall':'':(int:0)] cmds=[Ack:3:sel] errors=[Bad:-4]";
    // A miss still answers a record that carries the asked name with valid=0, so callers test the
    // flag and not the pointer.
    QTest::newRow("missing integer") << "Integer" << "Engine.Pump.Nothing"
        << "Integer 'Engine.Pump.Nothing' valid=0";
    QTest::newRow("missing event") << "EventStatus" << "Nothing" << "Event 'Nothing' valid=0";
    QTest::newRow("name is case-sensitive") << "Integer" << "engine.pump.speed"
        << "Integer 'engine.pump.speed' valid=0";
}

void tst_QZSidParser::bothReadersAgree()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Both readers get the same bytes but separate buffers, so the read position of one can't
    // disturb the other.
    const QByteArray xml = readData(QStringLiteral("basic.xml"));
    Reader cached(true, xml);
    Reader uncached(false, xml);
    QVERIFY(cached.parsed);
    QVERIFY(uncached.parsed);
    // The qualifier is needed here: inside the class, the plain name lookup would find the test
    // slot, which takes no arguments.
    const QString fromCached = SidTest::lookup(cached.parser.get(), kind, name);
    const QString fromUncached = SidTest::lookup(uncached.parser.get(), kind, name);
    // Each reader is compared with the fixed text and not just with the other one, so an error
    // that both share still fails.
    QCOMPARE(fromCached, expected);
    QCOMPARE(fromUncached, expected);
    // Asked again: the same record is answered.
    QCOMPARE(SidTest::lookup(cached.parser.get(), kind, name), expected);
    // For the uncached reader the second request shows that the first one left neither the device
    // position nor the stored record in a state that changes the answer.
    QCOMPARE(SidTest::lookup(uncached.parser.get(), kind, name), expected);
}

// Unlike the first table, this one has a separate expectation for each reader. The uncached column
// may hold "=", which lookup() replaces by the cached text, and the cached column may hold "none",
// which means that the cached parse must fail.
void tst_QZSidParser::lookup_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cached");
    QTest::addColumn<QString>("uncached"); // "=" when both readers agree

    // Shared by rows whose item has no unit, description, handle, access or level and starts at 0.
    // A row that sets one of these has to spell out the whole text.
    const QString intDefaults = "unit=<null> desc=<null> handle=0 access=0 levels=0/0 init=0";

    // Functions: named by their Name alone in the cached reader, found only
    // outside namespaces by the uncached one, invoke values read differently.
    QTest::newRow("function in basic")
        << readData("basic.xml").mid(0) << "Function" << "Start"
        << "Function 'Start' valid=1 invoke=uint:1 item={Bool 'StartCmd' valid=1 unit=<null> desc=<null> handle=0 "
           "access=1 levels=0/0 init=0 min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00}"
        << "Function 'Start' valid=1 invoke=uint:0 item={Integer 'StartCmd' valid=1 unit=<null> desc=<null> "
           "handle=0 access=1 levels=0/0 init=0 min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 "
           "spec=00}";
    // The invoke value and the timeout agree, but the item doesn't: the cached reader makes it a
    // UInteger with the range 0 to 4294967295, while the uncached one makes an Integer that keeps
    // the signed range although it reports signed=0.
    QTest::newRow("momentary function in basic")
        << readData("basic.xml") << "MomentaryFunction" << "Jog"
        << "MomentaryFunction 'Jog' valid=1 invoke=int:5 timeout=2.5 item={UInteger 'JogCmd' valid=1 unit=<null> "
           "desc=<null> handle=0 access=0 levels=0/0 init=0 min=0 max=4294967295 size=4 incl=11 signed=0 mpc=0 "
           "spec=00}"
        << "MomentaryFunction 'Jog' valid=1 invoke=int:5 timeout=2.5 item={Integer 'JogCmd' valid=1 unit=<null> "
           "desc=<null> handle=0 access=0 levels=0/0 init=0 min=-2147483647 max=2147483647 size=4 incl=11 "
           "signed=0 mpc=0 spec=00}";
    QTest::newRow("function inside namespace, bare name")
        << definition("<Namespace Name=\"Pump\"><Function Name=\"Start\"/></Namespace>") << "Function" << "Start"
        << "Function 'Start' valid=1 invoke=uint:0 item={none}" << "Function 'Start' valid=0";
    // The namespace is not part of a function's lookup name in either reader, unlike data items,
    // which are found as "N.X".
    QTest::newRow("function inside namespace, dotted name")
        << definition("<Namespace Name=\"Pump\"><Function Name=\"Start\"/></Namespace>") << "Function"
        << "Pump.Start" << "Function 'Pump.Start' valid=0" << "=";
    // The text "1" counts only for the uncached reader. Together with the row on basic.xml this
    // shows that the two don't accept the same texts for InvokeValue.
    QTest::newRow("function invoke value 1")
        << definition("<Function Name=\"F\" InvokeValue=\"1\"/>") << "Function" << "F"
        << "Function 'F' valid=1 invoke=uint:0 item={none}" << "Function 'F' valid=1 invoke=uint:1 item={none}";
    // A later InvokeDataItem replaces an earlier one, so the item is 'b'. This is the opposite of
    // data items of one name, where the first is kept.
    QTest::newRow("function two invoke data items, the second wins")
        << definition("<Function Name=\"F\"><InvokeDataItem Name=\"a\"><Integer/></InvokeDataItem>"
                      "<InvokeDataItem Name=\"b\"><Integer/></InvokeDataItem></Function>")
        << "Function" << "F"
        << "Function 'F' valid=1 invoke=uint:0 item={Integer 'b' valid=1 " + intDefaults
               + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00}"
        << "=";
    // The position of Units matters: the cached reader gives up the item when the kind is not the
    // first child. The uncached one keeps the unit and reports an Integer, although the element is
    // a Float.
    QTest::newRow("function invoke item whose units come first")
        << definition("<Function Name=\"F\"><InvokeDataItem Name=\"a\"><Units>u</Units><Float/></InvokeDataItem>"
                      "</Function>")
        << "Function" << "F" << "Function 'F' valid=1 invoke=uint:0 item={none}"
        << "Function 'F' valid=1 invoke=uint:0 item={Integer 'a' valid=1 unit='u' desc=<null> handle=0 access=0 "
           "levels=0/0 init=0 min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00}";
    // A nameless invoke item makes the whole function invalid and is not merely left out. For
    // momentary functions only the cached reader behaves this way, as a row further down shows.
    QTest::newRow("function invoke item without name")
        << definition("<Function Name=\"F\"><InvokeDataItem><Integer/></InvokeDataItem></Function>") << "Function"
        << "F" << "Function 'F' valid=0" << "=";
    // Momentary functions store a signed int, so -1 survives, where plain functions show an
    // unsigned value. A timeout that doesn't convert becomes 0 and leaves the record valid.
    QTest::newRow("momentary invoke values")
        << definition("<MomentaryFunction Name=\"M\" InvokeValue=\"-1\" TimeoutTime=\"abc\"/>") << "MomentaryFunction"
        << "M" << "MomentaryFunction 'M' valid=1 invoke=int:-1 timeout=0 item={none}" << "=";
    QTest::newRow("momentary invoke value True")
        << definition("<MomentaryFunction Name=\"M\" InvokeValue=\"True\"/>") << "MomentaryFunction" << "M"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={none}" << "=";
    QTest::newRow("momentary invoke item without name")
        << definition("<MomentaryFunction Name=\"M\"><InvokeDataItem Access=\"ReadWrite\"><Boolean/>"
                      "</InvokeDataItem></MomentaryFunction>")
        << "MomentaryFunction" << "M" << "MomentaryFunction 'M' valid=0"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={Bool '' valid=1 unit=<null> desc=<null> "
           "handle=0 access=1 levels=0/0 init=0 min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 "
           "spec=00}";
    // The uncached reader of momentary functions picks up only Integer and Boolean elements, so a
    // Float leaves the function valid but without an item.
    QTest::newRow("momentary float invoke item")
        << definition("<MomentaryFunction Name=\"M\"><InvokeDataItem Name=\"x\"><Float/></InvokeDataItem>"
                      "</MomentaryFunction>")
        << "MomentaryFunction" << "M"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={Float 'x' valid=1 unit=<null> desc=<null> "
           "handle=0 access=0 levels=0/0 init=0 min=-1.79769e+308 max=1.79769e+308 incl=11 prec=0 mpc=0 spec=00}"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={none}";

    // The uncached reader hands every Integer or Boolean element to a
    // data-item reader, which reads on to the next item end tag.
    QTest::newRow("momentary kind element before the invoke item")
        << definition("<MomentaryFunction Name=\"M\"><Integer Size=\"8\"/><InvokeDataItem Name=\"x\"><Boolean/>"
                      "</InvokeDataItem></MomentaryFunction>")
        << "MomentaryFunction" << "M"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={Bool 'x' valid=1 " + intDefaults
               + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00}"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={Integer '' valid=1 " + intDefaults
               + " min=-128 max=127 size=1 incl=11 signed=1 mpc=0 spec=00}";
    // Here the extra Integer stands after the last item end tag. The reading that starts there
    // finds no end of its own within the function, and the function that was already complete ends
    // up invalid.
    QTest::newRow("momentary kind element after the invoke item")
        << definition("<MomentaryFunction Name=\"M\"><InvokeDataItem Name=\"x\"><Boolean/></InvokeDataItem>"
                      "<Extra><Integer Size=\"8\"/></Extra></MomentaryFunction>")
        << "MomentaryFunction" << "M"
        << "MomentaryFunction 'M' valid=1 invoke=int:0 timeout=0 item={Bool 'x' valid=1 " + intDefaults
               + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00}"
        << "MomentaryFunction 'M' valid=0";

    // Data items.
    QTest::newRow("units before the kind element")
        << definition("<DataItem Name=\"A\"><Units>u</Units><Integer/></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "Integer 'A' valid=1 unit='u' desc=<null> handle=0 access=0 levels=0/0 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00";
    // The spelling "False" is neither true nor false to the cached reader, so the item belongs to
    // no integer kind. The uncached reader lets the request decide the kind and only reports
    // signed=0. The next row asks for the same item as UInteger and gets the unsigned range.
    QTest::newRow("IsSigned False")
        << definition("<DataItem Name=\"A\"><Integer IsSigned=\"False\"/></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=0"
        << "Integer 'A' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=4 incl=11 signed=0 mpc=0 spec=00";
    QTest::newRow("IsSigned False as unsigned")
        << definition("<DataItem Name=\"A\"><Integer IsSigned=\"False\"/></DataItem>") << "UInteger" << "A"
        << "UInteger 'A' valid=0"
        << "UInteger 'A' valid=1 " + intDefaults + " min=0 max=4294967295 size=4 incl=11 signed=0 mpc=0 spec=00";
    // Again the uncached reader builds the record from the kind asked for and not from the element
    // found: a Float is answered as a valid Integer, with its initial value of 3.
    QTest::newRow("float asked as integer")
        << definition("<DataItem Name=\"A\"><Float/><InitialValue>3</InitialValue></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=0"
        << "Integer 'A' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 init=3 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00";
    // Guards the comparison of names: a search for "Speed2" must not stop at "Speed", which stands
    // first and is a prefix of it. The unit 'two' tells the items apart.
    QTest::newRow("prefix of a longer name")
        << definition("<DataItem Name=\"Speed\"><Integer/></DataItem>"
                      "<DataItem Name=\"Speed2\"><Integer/><Units>two</Units></DataItem>")
        << "Integer" << "Speed2"
        << "Integer 'Speed2' valid=1 unit='two' desc=<null> handle=0 access=0 levels=0/0 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // Both items are otherwise alike, so the unit is the only proof of which one was taken.
    QTest::newRow("two items of one name, the first wins")
        << definition("<DataItem Name=\"A\"><Boolean/><Units>first</Units></DataItem>"
                      "<DataItem Name=\"A\"><Boolean/><Units>second</Units></DataItem>")
        << "Boolean" << "A"
        << "Bool 'A' valid=1 unit='first' desc=<null> handle=0 access=0 levels=0/0 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    QTest::newRow("path naming a namespace")
        << definition("<Namespace Name=\"A\"><DataItem Name=\"B\"><Integer/></DataItem></Namespace>") << "Integer"
        << "A" << "Integer 'A' valid=0" << "=";
    // Elements that aren't namespaces add nothing to the path: Group and Wrap enclose the item,
    // yet its name is just "N.X".
    QTest::newRow("wrappers are transparent")
        << definition("<Group><Namespace Name=\"N\"><Wrap><DataItem Name=\"X\"><Float/></DataItem></Wrap>"
                      "</Namespace></Group>")
        << "Float" << "N.X"
        << "Float 'N.X' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 init=0 min=-1.79769e+308 "
           "max=1.79769e+308 incl=11 prec=0 mpc=0 spec=00"
        << "=";
    // A missing Name still adds an empty path segment and its dot, which gives ".X".
    QTest::newRow("namespace without name")
        << definition("<Namespace><DataItem Name=\"X\"><Boolean/></DataItem></Namespace>") << "Boolean" << ".X"
        << "Bool '.X' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // Access texts are matched exactly. A blank at the end or lower case gives access=5 and not
    // the 0 that a missing attribute gives, and names_data() shows the cached reader listing such
    // an item under Unknown.
    QTest::newRow("access with a trailing blank")
        << definition("<DataItem Name=\"A\" Access=\"ReadWrite \"><Boolean/></DataItem>") << "Boolean" << "A"
        << "Bool 'A' valid=1 unit=<null> desc=<null> handle=0 access=5 levels=0/0 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    QTest::newRow("access in lower case")
        << definition("<DataItem Name=\"A\" Access=\"readwrite\"><Boolean/></DataItem>") << "Boolean" << "A"
        << "Bool 'A' valid=1 unit=<null> desc=<null> handle=0 access=5 levels=0/0 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // The size is reported as 64 / 8 = 8 bytes, but the limits stay those of a 32-bit integer.
    QTest::newRow("size 64")
        << definition("<DataItem Name=\"A\"><Integer Size=\"64\"/></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=8 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // The size in bytes is rounded down: 12 / 8 = 1, which gives the maximum of 127. The minimum
    // is read from the child element of Minimum and replaces the derived one.
    QTest::newRow("size 12 with a minimum")
        << definition("<DataItem Name=\"A\"><Integer Size=\"12\"/><Minimum><v>-5</v></Minimum></DataItem>")
        << "Integer" << "A"
        << "Integer 'A' valid=1 " + intDefaults + " min=-5 max=127 size=1 incl=11 signed=1 mpc=0 spec=10" << "=";
    // A size that doesn't convert gives 0 bytes, and the limits then fall back to the 32-bit range
    // instead of shrinking to nothing.
    QTest::newRow("size abc")
        << definition("<DataItem Name=\"A\"><Integer Size=\"abc\" IsSigned=\"true\"/></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=0 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    QTest::newRow("unsigned size 16")
        << definition("<DataItem Name=\"A\"><Integer Size=\"16\" IsSigned=\"false\"/></DataItem>") << "UInteger"
        << "A" << "UInteger 'A' valid=1 " + intDefaults + " min=0 max=65535 size=2 incl=11 signed=0 mpc=0 spec=00"
        << "=";
    // The value of a limit is taken from a child element, so the bare text 5 is not seen. The
    // minimum still counts as stated (spec=10) and becomes 0, and "x" is not accepted as
    // inclusive.
    QTest::newRow("limit text directly inside Minimum")
        << definition("<DataItem Name=\"A\"><Integer/><Minimum Inclusive=\"x\">5</Minimum></DataItem>") << "Integer"
        << "A" << "Integer 'A' valid=1 " + intDefaults + " min=0 max=2147483647 size=4 incl=01 signed=1 mpc=0 spec=10"
        << "=";
    // Another exact text match: lower case gives prec=0, the same as no Precision attribute at
    // all.
    QTest::newRow("precision double in lower case")
        << definition("<DataItem Name=\"A\"><Float Precision=\"double\"/></DataItem>") << "Float" << "A"
        << "Float 'A' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 init=0 min=-1.79769e+308 "
           "max=1.79769e+308 incl=11 prec=0 mpc=0 spec=00"
        << "=";
    // The handle "0x10" isn't read as a decimal number and gives 0. Of several Units the last one
    // stays. The Read level of 3 comes after the Write level of 1 and fills both places, and the 9
    // of the unknown operation is ignored.
    QTest::newRow("handles that do not convert, last units win")
        << definition("<DataItem Name=\"A\"><Boolean/><CommunicationProperties><Pellex Handle=\"0x10\"/>"
                      "</CommunicationProperties><Units>one</Units><Units>two</Units>"
                      "<Security Operation=\"Write\" Level=\"1\"/><Security Operation=\"Read\" Level=\"3\"/>"
                      "<Security Operation=\"Other\" Level=\"9\"/></DataItem>")
        << "Boolean" << "A"
        << "Bool 'A' valid=1 unit='two' desc=<null> handle=0 access=0 levels=3/3 init=0 min=-2147483647 "
           "max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // Only the first child of CommunicationProperties is looked at, so the handle of 5 in second
    // place is not read and the record reports 0.
    QTest::newRow("first child of CommunicationProperties not Pellex")
        << definition("<DataItem Name=\"A\"><Boolean/><CommunicationProperties><Other/><Pellex Handle=\"5\"/>"
                      "</CommunicationProperties></DataItem>")
        << "Boolean" << "A"
        << "Bool 'A' valid=1 " + intDefaults + " min=-2147483647 max=2147483647 size=4 incl=11 signed=1 mpc=0 spec=00"
        << "=";
    // A Namespace start tag inside an item ends the reading of that item early, and an item that
    // didn't reach its own end is not valid.
    QTest::newRow("item that runs into a namespace")
        << definition("<DataItem Name=\"A\"><Integer/><Namespace Name=\"X\"/></DataItem>") << "Integer" << "A"
        << "Integer 'A' valid=0" << "=";
    // The one row where the cached parse must fail as a whole, because it reads every item up
    // front. The uncached reader meets the problem only when this item is asked for and loses just
    // that record.
    QTest::newRow("text element holding an element")
        << definition("<DataItem Name=\"A\"><Integer/><Units>a<b/>c</Units></DataItem>") << "Integer" << "A"
        << "none" << "Integer 'A' valid=0";
    // A negative maximum size is passed on unchanged. An empty InitialValue gives an empty text,
    // which the dump keeps apart from the <null> in the next row, where the element is missing.
    QTest::newRow("string sizes and encodings")
        << definition("<DataItem Name=\"S\"><String MaximumSize=\"-5\" Encoding=\"utf-8\"/><InitialValue/>"
                      "</DataItem>")
        << "String" << "S"
        << "String 'S' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 init='' maxSize=-5 enc=7" << "=";
    QTest::newRow("string maximum size not a number")
        << definition("<DataItem Name=\"S\"><String MaximumSize=\"x\"/></DataItem>") << "String" << "S"
        << "String 'S' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 init=<null> maxSize=0 enc=0"
        << "=";
    QTest::newRow("time type in lower case")
        << definition("<DataItem Name=\"T\"><ZGTime Type=\"datetime\"/></DataItem>") << "ZGTime" << "T"
        << "ZGTime 'T' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 type=0" << "=";
    // The size has to be known before bits are stored: without it there are 0 places, and the bit
    // at position 0 is dropped.
    QTest::newRow("bit vector without size")
        << definition("<DataItem Name=\"B\"><BitVector><Bit Position=\"0\" Name=\"x\"/></BitVector></DataItem>")
        << "BitVector" << "B"
        << "BitVector 'B' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 size=0 vis= bits=[]" << "=";
    // An oversized vector is treated as size 0 rather than cut to the bound, so no list of that
    // length is built and the bit at position 5 is dropped.
    QTest::newRow("bit vector size beyond the bound")
        << definition("<DataItem Name=\"B\"><BitVector Size=\"2000000000\"><Bit Position=\"5\" Name=\"x\"/>"
                      "</BitVector></DataItem>")
        << "BitVector" << "B"
        << "BitVector 'B' valid=1 unit=<null> desc=<null> handle=0 access=0 levels=0/0 size=0 vis= bits=[]" << "=";

    // Enumerations.
    QTest::newRow("enumeration holding a namespace")
        << definition("<Enumeration Name=\"E_Enum\"><Element Name=\"a\" Value=\"1\"/><Namespace/></Enumeration>")
        << "Enumeration" << "E_Enum"
        // The cached parse keeps a nameless record for the broken element and
        // then reads the enumeration's end tag as an (empty) item of the last
        // item name.
        << "Enumeration 'E_Enum' valid=1 else=<null> []" << "Enumeration 'E_Enum' valid=0 else=<null> []";
    QTest::newRow("enumeration name on a data item")
        << definition("<DataItem Name=\"M_Enum\"><Integer/></DataItem>") << "Enumeration" << "M_Enum"
        << "Enumeration 'M_Enum' valid=0 else=<null> []" << "=";

    // Event status items.
    QTest::newRow("event status at the top")
        << definition("<EventStatus Name=\"E\"/>") << "EventStatus" << "E"
        << "Event 'E' valid=1 cmd=''/'' handles=0/0/0/0 levels=0/0 attrs=[] events=[] cmds=[] errors=[]"
        << "Event 'E' valid=0";
    // The attribute's type comes from its child element, so an attribute without one makes the
    // whole event status invalid.
    QTest::newRow("attribute without child")
        << definition("<Namespace Name=\"N\"><EventStatus Name=\"E\"><Attribute Name=\"a\"/></EventStatus></Namespace>")
        << "EventStatus" << "N.E" << "Event 'N.E' valid=0" << "=";
    // "TRUE" isn't accepted, so i stays non-constant and has no value in the event. For strings
    // MaximumSize goes before Size: s gets 20 although Size says 12, while t has only Size and
    // gets 12. Integer sizes are turned into bytes, 12 / 8 = 1.
    QTest::newRow("attribute sizes and IsConst TRUE")
        << definition("<Namespace Name=\"N\"><EventStatus Name=\"E\">"
                      "<Attribute Name=\"i\" IsConst=\"TRUE\"><Integer Size=\"12\"/></Attribute>"
                      "<Attribute Name=\"s\"><String Size=\"12\" MaximumSize=\"20\"></String><Description Description=\"d\"/></Attribute>"
                      "<Attribute Name=\"t\"><String Size=\"12\"/></Attribute>"
                      "<Event Identifier=\"3\"><t/></Event>"
                      "</EventStatus></Namespace>")
        << "EventStatus" << "N.E"
        << "Event 'N.E' valid=1 cmd=''/'' handles=0/0/0/0 levels=0/0 attrs=[i:Integer:1:,s:String:20:,t:String:12:] "
           "events=[3:'':'':()] cmds=[] errors=[]"
        << "=";
    // Differs from the row above in the missing text element: an event needs at least one child
    // once attributes are declared.
    QTest::newRow("event without child after attributes")
        << definition("<Namespace Name=\"N\"><EventStatus Name=\"E\"><Attribute Name=\"i\"><Integer/></Attribute>"
                      "<Event Identifier=\"3\"/></EventStatus></Namespace>")
        << "EventStatus" << "N.E" << "Event 'N.E' valid=0" << "=";
    // Commands and errors count only inside their list elements, so cmds and errors stay empty.
    // The first child of the event is its text, and the following children fill the constant
    // attributes in the order of their declaration. The string keeps its blanks.
    QTest::newRow("boolean and string constants, commands outside Commands")
        << definition("<Namespace Name=\"N\"><EventStatus Name=\"E\">"
                      "<Command Name=\"x\"/><Error Value=\"1\"/><Description>top</Description>"
                      "<StateCommunicationProperties><Security Operation=\"Read\" Level=\"3\"/></StateCommunicationProperties>"
                      "<Attribute Name=\"b\" IsConst=\"true\"><Boolean/></Attribute>"
                      "<Attribute Name=\"s\" IsConst=\"true\"><String/></Attribute>"
                      "<Event Identifier=\"9\"><t>Text</t><b>0</b><s> x </s></Event>"
                      "</EventStatus></Namespace>")
        << "EventStatus" << "N.E"
        << "Event 'N.E' valid=1 cmd=''/'' handles=0/0/0/0 levels=3/0 attrs=[b:Boolean!:0:,s:String!:0:] "
           "events=[9:'Text':'':(bool:true QString: x )] cmds=[] errors=[]"
        << "=";
}

void tst_QZSidParser::lookup()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, cached);
    QFETCH(QString, uncached);
    // Replaced before the parsers run, so that a failed comparison prints the full text and not
    // "=".
    if (uncached == QLatin1String("="))
        uncached = cached;
    // Created before both readers so that it's in place while they parse, since some rows hold
    // malformed items.
    MessageCapture capture;
    Reader c(true, body);
    Reader u(false, body);
    // Checked for each row, including the one that the cached reader rejects: the uncached parse()
    // doesn't depend on the items.
    QVERIFY(u.parsed);
    if (cached == QLatin1String("none")) {
        // The cached reader rejects the whole document.
        QVERIFY(!c.parsed);
    } else {
        QVERIFY(c.parsed);
        QCOMPARE(SidTest::lookup(c.parser.get(), kind, name), cached);
    }
    QCOMPARE(SidTest::lookup(u.parser.get(), kind, name), uncached);
}

// The access column is left empty for kinds that are listed without regard to access, such as
// enumerations, event status items and functions.
void tst_QZSidParser::names_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QStringList>("cached");
    QTest::addColumn<QStringList>("uncached");

    const QByteArray basic = readData("basic.xml");
    QTest::newRow("integer read-write") << basic << "Integer" << "ReadWrite" << QStringList{"Engine.Pump.Speed"}
                                        << QStringList{"Engine.Pump.Speed"};
    QTest::newRow("integer read-only") << basic << "Integer" << "ReadOnly" << QStringList{} << QStringList{};
    QTest::newRow("unsigned") << basic << "UInteger" << "ReadWrite" << QStringList{"Engine.Pump.Count"}
                              << QStringList{"Engine.Pump.Count"};
    // An item without an Access attribute is listed under ReadOnly, which matches the access=0 of
    // its record in the first table.
    QTest::newRow("boolean without Access is read-only") << basic << "Boolean" << "ReadOnly"
                                                          << QStringList{"Engine.Pump.Running"}
                                                          << QStringList{"Engine.Pump.Running"};
    QTest::newRow("float hidden read") << basic << "Float" << "HiddenRead" << QStringList{"Engine.Pump.Pressure"}
                                       << QStringList{"Engine.Pump.Pressure"};
    QTest::newRow("bit vector") << basic << "BitVector" << "HiddenWrite" << QStringList{"Engine.Pump.Flags"}
                                << QStringList{"Engine.Pump.Flags"};
    // The list gives "Engine.Pump.Mode", while the lookup in the first table needs
    // "Engine.Pump.Mode_Enum". A caller that goes from list to lookup has to add the suffix.
    QTest::newRow("enumeration without suffix") << basic << "Enumeration" << "" << QStringList{"Engine.Pump.Mode"}
                                                << QStringList{"Engine.Pump.Mode"};
    QTest::newRow("event status") << basic << "EventStatus" << "" << QStringList{"Engine.Pump.Alarms"}
                                  << QStringList{"Engine.Pump.Alarms"};
    QTest::newRow("function") << basic << "Function" << "" << QStringList{"Start"} << QStringList{"Start"};
    QTest::newRow("momentary function") << basic << "MomentaryFunction" << "" << QStringList{"Jog"}
                                        << QStringList{"Jog"};
    QTest::newRow("unknown kind") << basic << "Thing" << "" << QStringList{} << QStringList{};

    // Mixes upper and lower case, a repeated name, a namespace and an item with another access, so
    // that a single document shows the order, the duplicates and the filter.
    const QByteArray order = definition(
        "<DataItem Name=\"alpha\"><Float/></DataItem><DataItem Name=\"Beta\"><Float/></DataItem>"
        "<Namespace Name=\"Pump\"><DataItem Name=\"speed\"><Float/></DataItem>"
        "<DataItem Name=\"Speed\"><Float/></DataItem><Function Name=\"Start\"/></Namespace>"
        "<DataItem Name=\"odd\" Access=\"Unknown\"><Float/></DataItem>"
        "<DataItem Name=\"Beta\"><Float/></DataItem>");
    // The cached reader keeps document order. The uncached one sorts by character code, which puts
    // upper case first: "Beta" before "alpha" and "Pump.Speed" before "Pump.speed". Both keep the
    // second "Beta", so neither list is a set of unique names.
    QTest::newRow("document order against sorted") << order << "Float" << "ReadOnly"
        << QStringList{"alpha", "Beta", "Pump.speed", "Pump.Speed", "Beta"}
        << QStringList{"Beta", "Beta", "Pump.Speed", "Pump.speed", "alpha"};
    QTest::newRow("access text Unknown") << order << "Float" << "Unknown" << QStringList{"odd"}
                                         << QStringList{"odd"};
    // The listing of the uncached reader includes the namespace, while the cached one gives the
    // bare Name.
    QTest::newRow("function inside a namespace") << order << "Function" << "" << QStringList{"Start"}
                                                 << QStringList{"Pump.Start"};
    const QByteArray signs = definition(
        "<DataItem Name=\"a\"><Integer IsSigned=\"False\"/></DataItem>"
        "<DataItem Name=\"b\"><Integer IsSigned=\"true\"/></DataItem>"
        "<DataItem Name=\"c\" Access=\"ReadWrite \"><Integer/></DataItem>");
    // Of the three items only b is left: a has a sign text that isn't recognised, and the access
    // of c is not ReadOnly because of its blank.
    QTest::newRow("IsSigned False is neither") << signs << "Integer" << "ReadOnly" << QStringList{"b"}
                                               << QStringList{"b"};
    QTest::newRow("IsSigned False is not unsigned") << signs << "UInteger" << "ReadOnly" << QStringList{}
                                                    << QStringList{};
    // The cached reader compares access values, the uncached one access texts.
    QTest::newRow("access with a blank listed as Unknown") << signs << "Integer" << "Unknown" << QStringList{"c"}
                                                          << QStringList{};
    // A data item scan stops on the Namespace inside the event list; the
    // uncached walk then meets the event list's end tag and skips from there
    // to the end of the data item, past F. The cached reader reads an event
    // list at that end tag and goes on.
    QTest::newRow("event list end tag met by the walk")
        << definition("<Namespace Name=\"P\"><DataItem Name=\"A\"><EventStatus><Namespace Name=\"Q\"/></EventStatus>"
                      "<Function Name=\"F\"/></DataItem></Namespace><Function Name=\"G\"/>")
        << "Function" << "" << QStringList{"F", "G"} << QStringList{"G"};
}

void tst_QZSidParser::names()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, kind);
    QFETCH(QString, access);
    QFETCH(QStringList, cached);
    QFETCH(QStringList, uncached);
    Reader c(true, xml);
    Reader u(false, xml);
    // List comparison covers order and duplicates too, so sorting or removing duplicates in a
    // reader shows up here.
    QCOMPARE(c.parser->getNames(kind, access), cached);
    QCOMPARE(u.parser->getNames(kind, access), uncached);
}

void tst_QZSidParser::unitsOfManyItems_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("cached") << true;
    QTest::newRow("uncached") << false;
}

// Units repeat from item to item and readers may share equal texts between
// records: every record still carries exactly its own unit, with more
// distinct units than any sharing keeps, units that differ only slightly,
// and empty or missing ones in between.
void tst_QZSidParser::unitsOfManyItems()
{
    QFETCH(bool, cached);
    QList<QString> units;
    // 40 items over 25 texts: items 25 to 39 repeat u0 to u14, so an equal unit comes back long
    // after its first use, with many others in between.
    for (int i = 0; i < 40; ++i)
        units.append(QStringLiteral("u%1").arg(i % 25));
    // Three units that differ only in case or in a blank at the end. A shared text chosen by
    // length, prefix or a comparison that ignores case would give one of these items the wrong
    // unit.
    units[3] = QStringLiteral("bar");
    units[4] = QStringLiteral("Bar");
    units[5] = QStringLiteral("bar ");
    units[6] = QStringLiteral("\u00b0C");
    units[7] = QString(); // no Units element
    units[8] = QStringLiteral(""); // an empty one
    // The same text as item 3, but 27 items later, so it's met again after many other units have
    // passed.
    units[30] = QStringLiteral("bar");
    QByteArray body = "<Namespace Name=\"N\">";
    for (int i = 0; i < units.size(); ++i) {
        body += "<DataItem Name=\"I" + QByteArray::number(i) + "\"><Integer Size=\"16\"/>";
        // isNull() separates a missing element from an empty one. Both are empty to isEmpty(), so
        // the null test has to come first.
        if (!units[i].isNull())
            body += units[i].isEmpty() ? QByteArray("<Units/>") : "<Units>" + units[i].toUtf8() + "</Units>";
        body += "</DataItem>";
    }
    body += "</Namespace>";
    Reader r(cached, definition(body));
    QVERIFY(r.parsed);
    for (int i = 0; i < units.size(); ++i) {
        const QZSidParser::VariableData record = r.parser->getInteger(QStringLiteral("N.I%1").arg(i));
        // The name is passed as the message because the loop would otherwise not tell which item
        // failed.
        QVERIFY2(record->m_valid, qPrintable(record->m_name));
        // An empty element reads as no text at all, like a missing one.
        const QString expected = units[i].isEmpty() ? QString() : units[i];
        QCOMPARE(record->m_unit, expected);
        // Needed besides the comparison above, because a null QString and an empty one compare as
        // equal.
        QCOMPARE(record->m_unit.isNull(), expected.isNull());
    }
}

void tst_QZSidParser::namesKeepLookupRecords()
{
    // Only the root: every lookup is name-only, and the cached reader lists
    // those names afterwards under ReadOnly.
    Reader c(true, definition(""));
    QVERIFY(c.parsed);
    // Must run before the first lookup, since the lookups themselves add to this list.
    QVERIFY(c.parser->getNames("Float", "ReadOnly").isEmpty());
    QCOMPARE(c.parser->getFloat("x")->m_valid, false);
    // Compares addresses and not content: a miss is remembered, and later requests get the same
    // record.
    QCOMPARE(c.parser->getFloat("x").data(), c.parser->getFloat("x").data());
    // After three lookups the name is listed once, so the repeated misses didn't add further
    // entries.
    QCOMPARE(c.parser->getNames("Float", "ReadOnly"), QStringList{"x"});
    QCOMPARE(c.parser->getNames("Float", "ReadWrite"), QStringList{});
}

void tst_QZSidParser::readAppId_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    // The xsi prefix has to be declared, or the attribute makes the document malformed, as a row
    // of brokenDefinition_data() shows.
    const QByteArray ns = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    QTest::newRow("no schema") << QByteArray("<ServiceInterfaceDefinition Identifier=\"X\"/>") << "X" << QStringList{};
    QTest::newRow("Sid18") << "<ServiceInterfaceDefinition " + ns + " xsi:noNamespaceSchemaLocation=\"Sid18.xsd\" Identifier=\"X\"/>"
                           << "X" << QStringList{};
    // The schema name is compared with case. A schema that isn't supported is only reported: the
    // identifier is still returned.
    QTest::newRow("schema in lower case")
        << "<ServiceInterfaceDefinition " + ns + " xsi:noNamespaceSchemaLocation=\"sid18.xsd\" Identifier=\"X\"/>" << "X"
        << QStringList{"Not supported sid schema."};
    // A missing attribute gives a null string and an empty one an empty string. The two rows
    // differ only in this, and readAppId() checks it separately.
    QTest::newRow("no identifier") << QByteArray("<ServiceInterfaceDefinition/>") << QString() << QStringList{};
    QTest::newRow("empty identifier") << QByteArray("<ServiceInterfaceDefinition Identifier=\"\"/>") << ""
                                      << QStringList{};
    // The definition element doesn't have to be the document's root; it's found inside another
    // element as well.
    QTest::newRow("nested root name") << QByteArray("<Outer><ServiceInterfaceDefinition Identifier=\"Y\"/></Outer>")
                                      << "Y" << QStringList{};
    // The doubled bracket stops the XML reader before it reaches the element, so the identifier is
    // null and the message tells why.
    QTest::newRow("broken before the root") << QByteArray("<Outer><<ServiceInterfaceDefinition Identifier=\"Y\"/>")
                                            << QString()
                                            << QStringList{"Sid document corrupted. Read data might be incorrect."};
}

void tst_QZSidParser::readAppId()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);
    for (bool cached : {true, false}) {
        MessageCapture parseMessages;
        Reader r(cached, xml);
        // A second capture, started after the parse, keeps the messages of readAppId() apart from
        // those the cached reader already logged for the same broken XML.
        MessageCapture capture;
        const QString id = r.parser->readAppId();
        QCOMPARE(id, expected);
        QCOMPARE(id.isNull(), expected.isNull());
        // Joins two filtered lists, schema messages first. The second filter matches only the form
        // without a reason in brackets, so other messages don't affect the result.
        QCOMPARE(capture.criticals().filter("schema") + capture.criticals().filter("corrupted. Read"), messages);
    }
}

void tst_QZSidParser::sameNameTwoKindsUncached()
{
    // One name asked as two kinds: each caller gets a record of its own kind.
    const QByteArray xml = definition("<DataItem Name=\"A\"><Float/></DataItem>");
    Reader u(false, xml);
    // The uncached reader has to keep its records by kind as well as by name. With the name alone
    // as the key, the second request would get the Float record, and a cast to the asked type
    // would fail.
    const auto asFloat = u.parser->getFloat("A");
    const auto asInteger = u.parser->getInteger("A");
    const auto asBool = u.parser->getBool("A");
    QVERIFY(dynamic_cast<QZSidFloatConstData *>(asFloat.data()));
    QVERIFY(dynamic_cast<QZSidIntegerConstData *>(asInteger.data()));
    // Rules out that the integer request is answered with a Bool record.
    QVERIFY(!dynamic_cast<QZSidBoolConstData *>(asInteger.data()));
    QVERIFY(dynamic_cast<QZSidBoolConstData *>(asBool.data()));
    // Asked again after the other kinds: the later requests must not have replaced or rebuilt the
    // earlier records.
    QCOMPARE(u.parser->getFloat("A").data(), asFloat.data());
    QCOMPARE(u.parser->getInteger("A").data(), asInteger.data());

    // No function has this name, but a miss must still answer a record of the right type and not
    // one of the data item records kept for "A".
    const auto function = u.parser->getFunction("A");
    const auto momentary = u.parser->getMomentaryFunction("A");
    QVERIFY(dynamic_cast<QZSidFunctionConstData *>(function.data()));
    QVERIFY(dynamic_cast<QZSidMomentaryFunctionConstData *>(momentary.data()));
}

void tst_QZSidParser::missDuringParseDoesNotShadow()
{
    QByteArray body;
    // The fillers stand before "Late" so that the parse still has work to do when the timer fires
    // and the item hasn't been read yet.
    for (int i = 0; i < 50; ++i)
        body += "<DataItem Name=\"filler" + QByteArray::number(i) + "\"><Integer/></DataItem>";
    body += "<DataItem Name=\"Late\"><Integer/><Units>u</Units></DataItem>";
    QBuffer buffer;
    buffer.setData(definition(body));
    buffer.open(QIODevice::ReadOnly);
    QZSidParserCached parser(&buffer);
    QString seenDuringParse;
    // Both variables start with values that the timer function replaces. If it never ran,
    // seenDuringParse would stay empty and the comparison after the parse would fail.
    int duringParseNames = -1;
    // A timer of 0 ms fires as soon as events are processed, which here can only happen inside
    // parse(). The captured references stay valid because the parse runs in this same function.
    QTimer::singleShot(0, this, [&]() {
        QVERIFY(parser.isParsing());
        seenDuringParse = dump(parser.getInteger("Late").data());
        duringParseNames = parser.getNames("Integer", "ReadOnly").size();
    });
    QVERIFY(parser.parse());
    // A lookup during the parse doesn't wait for the item: it answers at once with a record that
    // isn't valid.
    QCOMPARE(seenDuringParse, QString("Integer 'Late' valid=0"));
    QVERIFY(duringParseNames < 51);
    // The early miss must give way to the parsed item. If the name-only record stayed in place,
    // "Late" would remain invalid for good.
    QCOMPARE(parser.getInteger("Late")->m_valid, true);
    QCOMPARE(parser.getInteger("Late")->m_unit, QString("u"));
    // 50 fillers and "Late" make 51. A record left over from the early miss would raise this to
    // 52.
    QCOMPARE(parser.getNames("Integer", "ReadOnly").size(), 51);
}

void tst_QZSidParser::eventStatusMessages_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("messages");

    // The first child of the event is its text, so T is not among the values, and 4 belongs to the
    // first constant attribute.
    QTest::newRow("integers only") << QByteArray("<Attribute Name=\"a\" IsConst=\"true\"><Integer/></Attribute>")
                                   << QByteArray("<Event Identifier=\"1\"><t>T</t><v>4</v></Event>") << "(int:4)"
                                   << QStringList{};
    // The message appears even though the attribute isn't constant and takes no value. The
    // messages are compared word for word, so the numbers inside them are part of the expected
    // text.
    QTest::newRow("non-const bit vector")
        << QByteArray("<Attribute Name=\"b\"><BitVector/></Attribute>")
        << QByteArray("<Event Identifier=\"1\"><t>T</t></Event>") << "()"
        << QStringList{"BitVector not implemented //QZSidParser line 1679//", "SID file content not correct"};
    // The unsupported time attribute takes no value, so the integer that follows receives the text
    // meant for it: "time" doesn't convert and gives int:0, and the 5 is left over.
    QTest::newRow("const time shifts later values")
        << QByteArray("<Attribute Name=\"z\" IsConst=\"true\"><ZGTime/></Attribute>"
                      "<Attribute Name=\"i\" IsConst=\"true\"><Integer/></Attribute>")
        << QByteArray("<Event Identifier=\"1\"><t>T</t><z>time</z><i>5</i></Event>") << "(int:0)"
        << QStringList{"ZGTime not implemented //QZSidParser line 1674//", "SID file content not correct"};
}

void tst_QZSidParser::eventStatusMessages()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QByteArray, event);
    QFETCH(QString, values);
    QFETCH(QStringList, messages);
    const QByteArray xml = definition("<Namespace Name=\"N\"><EventStatus Name=\"E\">" + attributes + event
                                      + "</EventStatus></Namespace>");
    for (bool cached : {true, false}) {
        // Starts before the Reader and stays for the lookup, so the same list is expected no
        // matter whether a reader logs while parsing or when the record is asked for.
        MessageCapture capture;
        Reader r(cached, xml);
        const auto record = r.parser->getEvent("N.E");
        QVERIFY(record->m_valid);
        QCOMPARE(record->m_events.size(), 1);
        QStringList got;
        // The type name is included because a value of the wrong type can have the same text, such
        // as the number 4 and the string "4".
        for (const QVariant &v : record->m_events.first()->m_constantAttributeValues)
            got.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString()));
        QCOMPARE("(" + got.join(' ') + ")", values);
        QCOMPARE(capture.criticals(), messages);
    }
}

void tst_QZSidParser::brokenDefinition_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // The form without a reason in brackets. Errors that are met while an item is being read add
    // the XML reader's own text instead.
    const QString invalid = "Sid document corrupted. Read data might be incorrect.";
    QTest::newRow("mismatched tags") << definition("<Namespace Name=\"A\"></Names>") << invalid;
    // An item reader that meets the error stops; the walk then ends on it.
    QTest::newRow("mismatched tags inside an item") << definition("<DataItem Name=\"A\"><Integer/></Data>")
        << "Sid document corrupted (Opening and ending tag mismatch.). Read data might be incorrect.";
    QTest::newRow("cut inside a data item")
        << QByteArray("<ServiceInterfaceDefinition Identifier=\"T\"><DataItem Name=\"A\"><Integer/>")
        << "Sid document corrupted (Premature end of document.). Read data might be incorrect.";
    QTest::newRow("undeclared prefix") << QByteArray("<ServiceInterfaceDefinition xsi:x=\"1\"/>") << invalid;
    QTest::newRow("empty") << QByteArray() << invalid;
    // Ten entities, each made of ten references to the one before. Expanded in full, l9 would be
    // 10^9 times "ha", about 2 * 10^9 characters, from a document of well under a few thousand
    // bytes. The parse must stop with an error instead of building that text.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE ServiceInterfaceDefinition [<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><ServiceInterfaceDefinition Identifier=\"T\"><DataItem Name=\"A\"><Integer/>"
              "<Units>&l9;</Units></DataItem></ServiceInterfaceDefinition>";
    QTest::newRow("entity expansion bomb")
        << laughs << "Sid document corrupted (Entity expands to more characters than the entity expansion limit.). "
                     "Read data might be incorrect.";

    QTest::newRow("text only") << QByteArray("hello") << invalid;
}

void tst_QZSidParser::brokenDefinition()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    MessageCapture capture;
    Reader c(true, xml);
    QVERIFY(!c.parsed);
    // Compares the full list, so the failure has to be reported exactly once and without further
    // messages.
    QCOMPARE(capture.criticals(), QStringList{message});
    // These checks stand before the lookup below because a missed lookup can itself add a name to
    // the ReadOnly list, as namesKeepLookupRecords() shows.
    for (const char *kind : {"Integer", "Float", "Function", "EventStatus", "Enumeration"})
        QVERIFY(c.parser->getNames(kind, "ReadOnly").isEmpty());
    // After a failed parse the reader still answers, but items read before the error are not kept,
    // even where "A" was complete.
    QCOMPARE(c.parser->getInteger("A")->m_valid, false);
}

// Every prefix of a real definition: both readers fail cleanly or read what
// stands before the cut; nothing crashes or reads out of bounds.
void tst_QZSidParser::truncatedAtEveryOffset()
{
    const QByteArray xml = readData("basic.xml");
    // The position just behind the root's end tag. A cut from there on loses only what follows the
    // root, so the document is still complete.
    const int end = xml.lastIndexOf("</ServiceInterfaceDefinition>") + int(strlen("</ServiceInterfaceDefinition>"));
    // The two lists belong together by index: kinds[i] is the kind of names[i]. An entry added to
    // one needs its partner in the other.
    const QStringList kinds = {"Integer", "UInteger", "Boolean", "Float", "String", "ZGTime", "BitVector",
                               "Enumeration", "EventStatus", "Function", "MomentaryFunction"};
    const QStringList names = {"Engine.Pump.Speed", "Engine.Pump.Count", "Engine.Pump.Running",
                               "Engine.Pump.Pressure", "Engine.Pump.Label", "Engine.Pump.Stamp",
                               "Engine.Pump.Flags", "Engine.Pump.Mode_Enum", "Engine.Pump.Alarms", "Start", "Jog"};
    // The temporary Reader lives until the end of this statement, which is enough because the
    // lookup returns a text of its own and no pointer into the parser.
    const QString full = SidTest::lookup(Reader(false, xml).parser.get(), "Integer", "Engine.Pump.Speed");
    // Runs from the empty document up to and including the full one, so both outcomes of the check
    // on c.parsed occur.
    for (int cut = 0; cut <= xml.size(); ++cut) {
        MessageCapture capture;
        const QByteArray part = xml.left(cut);
        Reader c(true, part);
        Reader u(false, part);
        // The cached reader judges the whole document, while the uncached one succeeds at each cut
        // because it leaves reading to the later requests.
        QVERIFY(u.parsed);
        QCOMPARE(c.parsed, cut >= end);
        if (!c.parsed) {
            // However the cut falls, one corruption message and not several. The filter accepts
            // both forms, with and without a reason in brackets.
            QCOMPARE(capture.criticals().filter("Sid document corrupted").size(), 1);
            for (const QString &kind : kinds)
                QVERIFY(c.parser->getNames(kind, "").isEmpty());
        }
        for (int i = 0; i < kinds.size(); ++i) {
            // The results are ignored on purpose: what the cut leaves of each item varies, and the
            // point is that every request returns.
            SidTest::lookup(c.parser.get(), kinds[i], names[i]);
            SidTest::lookup(u.parser.get(), kinds[i], names[i]);
        }
        u.parser->getNames("Integer", "");
        u.parser->getNames("EventStatus", "");
        u.parser->readAppId();
        // An item the cut leaves whole is still read by the uncached reader.
        if (cut > xml.indexOf("<DataItem Name=\"Count\""))
            QCOMPARE(SidTest::lookup(u.parser.get(), "Integer", "Engine.Pump.Speed"), full);
    }
}

void tst_QZSidParser::deepNesting()
{
    // Unnamed namespaces match every path, so the search follows each level.
    const int depth = 100000;
    QByteArray xml = "<ServiceInterfaceDefinition Identifier=\"T\">";
    for (int i = 0; i < depth; ++i)
        xml += "<Namespace>";
    xml += "<DataItem Name=\"x\"><Integer/></DataItem>";
    for (int i = 0; i < depth; ++i)
        xml += "</Namespace>";
    xml += "</ServiceInterfaceDefinition>";
    Reader u(false, xml);
    // Asked first because a miss can't stop early: the search has to go down through all 100000
    // levels and come back out.
    QCOMPARE(u.parser->getInteger("y")->m_valid, false);
    QCOMPARE(u.parser->getInteger("x")->m_valid, true);
    Reader c(true, xml);
    QVERIFY(c.parsed);
    // The cached reader has to get through the same depth while parsing and still keep the
    // innermost item.
    QCOMPARE(c.parser->getNames("Integer", "ReadOnly").size(), 1);
}

void tst_QZSidParser::closedDevice()
{
    QBuffer buffer;
    buffer.setData(definition("<DataItem Name=\"A\"><Integer/></DataItem>"));
    // Both parsers are given the buffer before it's opened, so they may not expect an open device
    // when they are constructed.
    QZSidParserCached cached(&buffer);
    QZSidParserUncached uncached(&buffer);
    QVERIFY(!cached.parse());
    QVERIFY(!uncached.parse());
    // A name first asked while the device was closed stays name-only.
    QCOMPARE(uncached.getInteger("A")->m_valid, false);
    buffer.open(QIODevice::ReadOnly);
    // Opening the device doesn't revive the record made by the earlier miss: it's stored and
    // answered again without another search.
    QCOMPARE(uncached.getInteger("A")->m_valid, false);
    // A kind not asked before has no stored record, so it's read from the device that is now open.
    // It also shows that the first miss blocked only its own kind. The element has no IsSigned,
    // and the request alone makes it a UInteger.
    QCOMPARE(uncached.getUInteger("A")->m_valid, true);
}

// Provides an application object without a display. It's needed because
// missDuringParseDoesNotShadow() depends on timer events.
QTEST_GUILESS_MAIN(tst_QZSidParser)
#include "tst_qzsidparser.moc"
