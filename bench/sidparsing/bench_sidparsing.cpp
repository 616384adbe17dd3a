// Reading a large interface definition: a plain token scan of the XML (the
// floor any reader pays), the cached parse, and looking up every item once.
//
// The floor reads every token through the reader's API as a parse must look
// at it: the name of each tag, the attributes of each start tag, the text of
// each text token. The bare scan, which only steps from token to token, is
// shown beside it: the reader builds names, attributes and texts either way,
// so the two differ by the cost of looking at them.

#include "qzsiddocument.h"
#include "qzsidparsercached.h"
#include "qzsidvariable.h"
#include "qzsidvariableconstdata.h"
#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsidfloat.h"
#include "qzsidinteger.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
#include "qzsidzgtime.h"

#include "roundstats.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <iterator>
#include <memory>

namespace {

constexpr int ItemCount = 20000;

struct Definition
{
    QByteArray xml;
    // Dotted name and kind of every data item, in document order.
    QList<QPair<QString, int>> items;
};

// 20,000 data items of seven kinds in 40 namespaces of two levels, each with
// the fields a real control's items carry.
Definition generate()
{
    Definition d;
    QByteArray &x = d.xml;
    x.reserve(11 * 1024 * 1024);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ServiceInterfaceDefinition xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:noNamespaceSchemaLocation=\"Sid21.xsd\" Identifier=\"BENCH-1\">\n";
    int item = 0;
    for (int outer = 0; outer < 8 && item < ItemCount; ++outer) {
        const QByteArray outerName = "Unit" + QByteArray::number(outer);
        x += "  <Namespace Name=\"" + outerName + "\">\n";
        for (int inner = 0; inner < 5 && item < ItemCount; ++inner) {
            const QByteArray innerName = "Group" + QByteArray::number(inner);
            x += "    <Namespace Name=\"" + innerName + "\">\n";
            for (int i = 0; i < ItemCount / 40 && item < ItemCount; ++i, ++item) {
                const int kind = item % 7;
                const QByteArray name = "Item" + QByteArray::number(item);
                x += "      <DataItem Name=\"" + name + "\" Access=\"" + (item % 3 ? "ReadWrite" : "ReadOnly")
                     + "\">\n";
                switch (kind) {
                case 0: x += "        <Integer Size=\"16\" IsSigned=\"true\" MaximumPercentageChange=\"2\"/>\n"; break;
                case 1: x += "        <Integer Size=\"32\" IsSigned=\"false\"/>\n"; break;
                case 2: x += "        <Boolean/>\n"; break;
                case 3: x += "        <Float Precision=\"Double\" MaximumPercentageChange=\"1\"/>\n"; break;
                case 4: x += "        <String MaximumSize=\"40\" Encoding=\"UTF-8\"/>\n"; break;
                case 5: x += "        <ZGTime Type=\"DateTime\"/>\n"; break;
                case 6:
                    x += "        <BitVector Size=\"16\">\n";
                    for (int b = 0; b < 16; b += 4)
                        x += "          <Bit Position=\"" + QByteArray::number(b) + "\" Name=\"bit" + QByteArray::number(b)
                             + "\" UserVisible=\"true\"/>\n";
                    x += "        </BitVector>\n";
                    break;
                }
                x += "        <Units>unit" + QByteArray::number(item % 17) + "</Units>\n"
                     "        <Description>Description of the measured or set value number "
                     + QByteArray::number(item) + " of the control, as shown to the operator on the panel.</Description>\n"
                     "        <CommunicationProperties><Pellex Handle=\"" + QByteArray::number(100000 + item)
                     + "\"/></CommunicationProperties>\n"
                     "        <Security Operation=\"Read\" Level=\"" + QByteArray::number(item % 3) + "\"/>\n"
                     "        <Security Operation=\"Write\" Level=\"" + QByteArray::number(item % 5) + "\"/>\n";
                if (kind == 0 || kind == 1 || kind == 3) {
                    x += "        <Minimum Inclusive=\"1\"><Value>0</Value></Minimum>\n"
                         "        <Maximum Inclusive=\"0\"><Value>" + QByteArray::number(1000 + item) + "</Value></Maximum>\n";
                }
                if (kind <= 4)
                    x += "        <InitialValue>1</InitialValue>\n";
                x += "        <!-- item " + QByteArray::number(item) + " -->\n"
                     "      </DataItem>\n";
                d.items.append({QString::fromLatin1(outerName + '.' + innerName + '.' + name), kind});
            }
            x += "    </Namespace>\n";
        }
        x += "  </Namespace>\n";
    }
    x += "</ServiceInterfaceDefinition>\n";
    return d;
}

const Definition &definition()
{
    static const Definition d = generate();
    return d;
}

// The bare scan: every token read, none looked at.
qint64 bareScan(QIODevice *device)
{
    QXmlStreamReader reader(device);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return reader.hasError() ? -1 : tokens;
}

// The floor: every token read and looked at; returns the number of characters
// seen, so the compiler cannot drop the looking.
qint64 scanReadingEverything(QIODevice *device)
{
    QXmlStreamReader reader(device);
    qint64 seen = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            seen += reader.name().size();
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                seen += attribute.qualifiedName().size() + attribute.value().size();
            break;
        }
        case QXmlStreamReader::EndElement:
            seen += reader.name().size();
            break;
        case QXmlStreamReader::Characters:
            seen += reader.text().size();
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? -1 : seen;
}

QZSidParser::VariableData lookup(QZSidParser &parser, const QString &name, int kind)
{
    switch (kind) {
    case 0: return parser.getInteger(name);
    case 1: return parser.getUInteger(name);
    case 2: return parser.getBool(name);
    case 3: return parser.getFloat(name);
    case 4: return parser.getString(name);
    case 5: return parser.getZgTime(name);
    default: return parser.getBitVector(name);
    }
}

QZSidVariable *lookup(QZSidDocument &document, const QString &name, int kind)
{
    switch (kind) {
    case 0: return document.getInteger(name);
    case 1: return document.getUInteger(name);
    case 2: return document.getBool(name);
    case 3: return document.getFloat(name);
    case 4: return document.getString(name);
    case 5: return document.getZgTime(name);
    default: return document.getBitVector(name);
    }
}

} // namespace

class bench_SidParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void plainTokenScan();
    void bareTokenScan();
    void cachedParse();
    void cachedParseWithoutEvents();
    void lookupEveryItem();
    void documentLookupEveryItem();
    void summary();
};

void bench_SidParsing::initTestCase()
{
    const Definition &d = definition();
    qInfo("definition: %d items, %.1f MB", int(d.items.size()), d.xml.size() / (1024.0 * 1024.0));
    QCOMPARE(d.items.size(), ItemCount);
}

namespace {

// One scan of the definition per iteration; what the scan returns (tokens or
// characters) is printed after the given label.
template<typename Scan>
void benchmarkScan(Scan scan, const char *label)
{
    const QByteArray &xml = definition().xml;
    qint64 count = 0;
    QBENCHMARK {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        count = scan(&buffer);
        QVERIFY(count > 0);
    }
    qInfo("%s: %lld", label, count);
}

// One cached parse of the whole definition per iteration, letting the
// application handle its pending events between tokens or not.
void benchmarkCachedParse(bool processEvents)
{
    const QByteArray &xml = definition().xml;
    QBENCHMARK {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        QZSidParserCached parser(&buffer);
        parser.setProcessEvents(processEvents);
        QVERIFY(parser.parse());
    }
}

} // namespace

void bench_SidParsing::plainTokenScan()
{
    benchmarkScan(scanReadingEverything, "characters seen");
}

void bench_SidParsing::bareTokenScan()
{
    benchmarkScan(bareScan, "tokens");
}

void bench_SidParsing::cachedParse()
{
    benchmarkCachedParse(true);
}

void bench_SidParsing::cachedParseWithoutEvents()
{
    benchmarkCachedParse(false);
}

void bench_SidParsing::lookupEveryItem()
{
    const Definition &d = definition();
    QBuffer buffer;
    buffer.setData(d.xml);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QZSidParserCached parser(&buffer);
    QVERIFY(parser.parse());
    int valid = 0;
    QBENCHMARK {
        valid = 0;
        for (const auto &item : d.items)
            valid += lookup(parser, item.first, item.second)->m_valid ? 1 : 0;
    }
    QCOMPARE(valid, ItemCount);
}

void bench_SidParsing::documentLookupEveryItem()
{
    // Through the document: each lookup also makes the variable object.
    const Definition &d = definition();
    QZSidDocument document;
    document.setCached(true);
    auto *buffer = new QBuffer;
    buffer->setData(d.xml);
    QCOMPARE(document.setInterfaceDefinition(buffer), 0);
    int valid = 0;
    QBENCHMARK {
        valid = 0;
        for (const auto &item : d.items) {
            std::unique_ptr<QZSidVariable> variable(lookup(document, item.first, item.second));
            valid += variable->getValid() ? 1 : 0;
        }
    }
    QCOMPARE(valid, ItemCount);
}

// The ratios the readers are held to, measured in interleaved rounds: each
// round runs the plain scan (the floor), the bare scan, the cached parse with
// and without handling events and all lookups once, in an order that rotates
// from round to round, timed by the thread's CPU clock; the figures are the
// medians of the rounds and of the per-round ratios. The cached parse is held
// to 1.3x the plain scan, all lookups together to less than one parse.
void bench_SidParsing::summary()
{
    const Definition &d = definition();
    const int roundCount = BenchRounds::rounds(11);
    auto timed = [](const std::function<void()> &work) {
        const double start = BenchRounds::threadCpuMs();
        work();
        return BenchRounds::threadCpuMs() - start;
    };
    qint64 sink = 0;
    auto scanOnce = [&](bool lookingAtTokens) {
        QBuffer buffer;
        buffer.setData(d.xml);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        sink += lookingAtTokens ? scanReadingEverything(&buffer) : bareScan(&buffer);
    };
    auto parseOnce = [&](bool events) {
        QBuffer buffer;
        buffer.setData(d.xml);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        QZSidParserCached parser(&buffer);
        parser.setProcessEvents(events);
        parser.parse();
    };
    QBuffer buffer;
    buffer.setData(d.xml);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QZSidParserCached parser(&buffer);
    QVERIFY(parser.parse());
    auto lookupAll = [&] {
        for (const auto &item : d.items)
            lookup(parser, item.first, item.second);
    };

    BenchRounds::Series scan, bare, parse, parseNoEvents, lookups;
    BenchRounds::Series *series[] = {&scan, &bare, &parse, &parseNoEvents, &lookups};
    const std::function<void()> work[] = {[&] { scanOnce(true); }, [&] { scanOnce(false); },
                                          [&] { parseOnce(true); }, [&] { parseOnce(false); }, lookupAll};
    constexpr int kinds = int(std::size(series));
    for (int round = 0; round < roundCount; ++round) {
        for (int k = 0; k < kinds; ++k) {
            const int which = (k + round) % kinds;
            series[which]->add(timed(work[which]));
        }
    }
    QVERIFY(sink > 0);
    qInfo("%d rounds, ms of thread CPU time, median (min-max): plain token scan %s, bare scan %s, cached parse %s, "
          "without handling events %s, %d lookups %s",
          roundCount, scan.text(1).constData(), bare.text(1).constData(), parse.text(1).constData(),
          parseNoEvents.text(1).constData(), int(d.items.size()), lookups.text(2).constData());
    qInfo("cached parse / plain scan: %s (without handling events %s); cached parse / bare scan: %s; "
          "plain / bare scan: %s; lookups / parse: %s",
          parse.over(scan).text(3).constData(), parseNoEvents.over(scan).text(3).constData(),
          parse.over(bare).text(3).constData(), scan.over(bare).text(3).constData(),
          lookups.over(parse).text(3).constData());
}

QTEST_GUILESS_MAIN(bench_SidParsing)
#include "bench_sidparsing.moc"
