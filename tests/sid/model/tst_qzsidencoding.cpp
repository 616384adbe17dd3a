// Wire type codes and value layouts of every variable kind, both ways, against
// byte vectors written out by hand.

#include "modelfixtures.h"

#include <QTest>

#include <functional>

using namespace Fixtures;

namespace {

using Factory = std::function<std::unique_ptr<QZSidVariable>()>;

// The lambda holds its own reference to the shared record, so the record lives as long as the
// factory, and every call makes a new object.
template<typename T, typename Record>
Factory factory(Record record)
{
    return [record] { return std::unique_ptr<QZSidVariable>(record->createObject()); };
}

// One table row for both directions. written and readBack differ where the wire loses something:
// 123456789.0 goes out as a single-precision number and comes back as 123456792.0, because
// neighbouring values are 8 apart at that size.
struct RoundTrip
{
    const char *name;
    // Called once per row in each test, so that writing and reading start from a fresh variable.
    Factory make;
    QVariant written;  // set locally, then encoded
    quint8 code;
    const char *hex;   // the value bytes, without the type code
    QVariant readBack; // what decoding the same bytes gives
};

// The table is built at the first call and then kept, so the row indexes and the name pointers
// stay valid for both write() and read().
const QList<RoundTrip> &roundTrips()
{
    // Two rows worth following by hand. An integer kind with the unsigned code sends 65534 as
    // fffe, and reads those bits back as the signed -2. Bit vectors hold bits 0 to 7 in their
    // first byte but travel as a big-endian number: bit 11 is 00 08 in memory and 08 00 on the
    // wire.
    static const QList<RoundTrip> cases = {
        {"signed 1 byte 1", factory<QZSidInteger>(integerRecord(1)), 1, 0x82, "01", 1},
        {"signed 1 byte -1", factory<QZSidInteger>(integerRecord(1)), -1, 0x82, "ff", -1},
        {"unsigned 1 byte 1", factory<QZSidUInteger>(uintegerRecord(1)), 1u, 0x02, "01", 1u},
        {"unsigned 1 byte 255", factory<QZSidUInteger>(uintegerRecord(1)), 255u, 0x02, "ff", 255u},
        {"signed 2 bytes -2", factory<QZSidInteger>(integerRecord(2)), -2, 0x03, "fffe", -2},
        {"unsigned 2 bytes 65534", factory<QZSidUInteger>(uintegerRecord(2)), 65534u, 0x83, "fffe", 65534u},
        {"integer kind with unsigned code", factory<QZSidInteger>(integerRecord(2, false)), 65534, 0x83, "fffe",
         -2},
        {"unsigned kind with signed code", factory<QZSidUInteger>(uintegerRecord(2, true)), 65534u, 0x03, "fffe",
         65534u},
        {"signed 4 bytes -2", factory<QZSidInteger>(integerRecord(4)), -2, 0x04, "fffffffe", -2},
        {"signed 4 bytes 0x01020304", factory<QZSidInteger>(integerRecord(4)), 0x01020304, 0x04, "01020304",
         0x01020304},
        {"unsigned 4 bytes max", factory<QZSidUInteger>(uintegerRecord(4)), 4294967295u, 0x84, "ffffffff",
         4294967295u},
        {"boolean true", factory<QZSidBool>(boolRecord(4)), true, 0x01, "00000001", true},
        {"boolean false", factory<QZSidBool>(boolRecord(4)), false, 0x01, "00000000", false},
        {"boolean of 1 byte", factory<QZSidBool>(boolRecord(1)), true, 0x01, "01", true},
        {"single 1.5", factory<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision)), 1.5, 0x20, "3fc00000", 1.5},
        {"single -2", factory<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision)), -2.0, 0x20, "c0000000", -2.0},
        {"single 0.1", factory<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision)), 0.1, 0x20, "3dcccccd",
         double(0.1f)},
        // Rounded to the nearest single-precision number on the way out.
        {"single 123456789", factory<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision)), 123456789.0, 0x20,
         "4ceb79a3", 123456792.0},
        {"double 1.5", factory<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision)), 1.5, 0x21,
         "3ff8000000000000", 1.5},
        {"double 0.1", factory<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision)), 0.1, 0x21,
         "3fb999999999999a", 0.1},
        {"time", factory<QZSidZgTime>(timeRecord()), QZSidZgTime::toDateTime(86400, 2000), 0x40,
         "00015180000007d0", QZSidZgTime::toDateTime(86400, 2000)},
        {"string ABC", factory<QZSidString>(stringRecord()), QStringLiteral("ABC"), 0x50, "41424300",
         QStringLiteral("ABC")},
        {"string empty", factory<QZSidString>(stringRecord()), QString(), 0x50, "00", QString()},
        {"string latin-1", factory<QZSidString>(stringRecord()), QStringLiteral("\u00e9t\u00e9"), 0x50, "e974e900",
         QStringLiteral("\u00e9t\u00e9")},
        // The declared encoding is only described: the wire is Latin-1.
        {"string declared UTF-8", factory<QZSidString>(stringRecord(12, QZSidString::UTF8)),
         QStringLiteral("\u00e9"), 0x50, "e900", QStringLiteral("\u00e9")},
        {"string declared UTF-16LE", factory<QZSidString>(stringRecord(12, QZSidString::UTF16LE)),
         QStringLiteral("\u00e9t\u00e9"), 0x50, "e974e900", QStringLiteral("\u00e9t\u00e9")},
        {"string outside latin-1", factory<QZSidString>(stringRecord()), QStringLiteral("a\u20acb"), 0x50,
         "613f6200", QStringLiteral("a?b")},
        {"string with a zero character", factory<QZSidString>(stringRecord()), QString::fromLatin1("AB\0C", 4), 0x50,
         "414200", QStringLiteral("AB")},
        {"bits 8", factory<QZSidBitVector>(bitVectorRecord(8)), QByteArray::fromHex("a5"), 0x02, "a5",
         QByteArray::fromHex("a5")},
        {"bits 12, bit 0", factory<QZSidBitVector>(bitVectorRecord(12)), QByteArray::fromHex("0100"), 0x83, "0001",
         QByteArray::fromHex("0100")},
        {"bits 12, bit 11", factory<QZSidBitVector>(bitVectorRecord(12)), QByteArray::fromHex("0008"), 0x83, "0800",
         QByteArray::fromHex("0008")},
        {"bits 32", factory<QZSidBitVector>(bitVectorRecord(32)), QByteArray::fromHex("01020304"), 0x84,
         "04030201", QByteArray::fromHex("01020304")},
    };
    return cases;
}

} // namespace

class tst_QZSidEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data();
    void write();
    // Both directions use the same rows; adding one to the table extends both tests.
    void read_data() { write_data(); }
    void read();
    void consumption_data();
    void consumption();
    void unsupportedCodes_data();
    void unsupportedCodes();
    void layoutSkip_data();
    void layoutSkip();
    void longStringWrittenWhole();
    void readValueDoesNotClamp();
};

void tst_QZSidEncoding::write_data()
{
    // Just the index travels through the test data, so RoundTrip needs no meta type registration.
    QTest::addColumn<int>("index");
    for (int i = 0; i < roundTrips().size(); ++i)
        QTest::newRow(roundTrips().at(i).name) << i;
}

void tst_QZSidEncoding::write()
{
    QFETCH(int, index);
    const RoundTrip &c = roundTrips().at(index);
    const std::unique_ptr<QZSidVariable> variable = c.make();
    // The local value is set without any stream, so the encoding is checked apart from the
    // decoding.
    variable->setValueFromQVariant(c.written);
    QCOMPARE(variable->getTypeIdentifier(), c.code);
    QCOMPARE(encode(*variable).toHex(), QByteArray(c.hex));
}

void tst_QZSidEncoding::read()
{
    QFETCH(int, index);
    const RoundTrip &c = roundTrips().at(index);
    const std::unique_ptr<QZSidVariable> variable = c.make();
    const QByteArray value = QByteArray::fromHex(c.hex);
    // Two extra bytes follow the value. A decoder that reads too far then shows up in consumed()
    // and not merely as an end-of-data error.
    ReadStream in(value + QByteArray::fromHex("eeee"));
    QVERIFY(variable->setValueFromDataStream(in.stream));
    QCOMPARE(in.stream.status(), QDataStream::Ok);
    QCOMPARE(in.consumed(), qint64(value.size()));
    QCOMPARE(variable->getValueAsQVariant(), c.readBack);
    QCOMPARE(variable->getError().getCode(), QZSidError::NoError);
    const QZSidWireLayout layout = variable->getWireLayout();
    QVERIFY(layout.isSupported());
    // A fixed layout promises its byte count before decoding; terminated layouts are checked in
    // layoutSkip().
    if (layout.getKind() == QZSidWireLayout::Fixed)
        QCOMPARE(layout.getSize(), int(value.size()));
}

// How many bytes a decode takes, whether it succeeds, and what it leaves.
void tst_QZSidEncoding::consumption_data()
{
    QTest::addColumn<int>("kind"); // 0 string, 1 integer, 2 bits, 3 float, 4 time, 5 unsigned
    // param means the maximum size for strings, bytes for integers, bits for bit vectors and the
    // precision for floats (0 single, 1 double). The time kind ignores it.
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("consumed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("pastEnd");

    const QByteArray twelve = QByteArray("ABCDEFGHIJKL");
    QTest::newRow("string stops after its zero byte")
        << 0 << 12 << QByteArray("ABC\0ZZ", 6) << true << qint64(4) << QVariant(QStringLiteral("ABC")) << false;
    // 12 bytes are taken but the last place belongs to the zero byte, so the text is 11
    // characters: L is read and dropped, Z stays in the stream.
    QTest::newRow("string of maximum size without zero")
        << 0 << 12 << (twelve + "Z") << true << qint64(12) << QVariant(QStringLiteral("ABCDEFGHIJK")) << false;
    QTest::newRow("string starting with zero")
        << 0 << 12 << QByteArray("\0A", 2) << true << qint64(1) << QVariant(QString()) << false;
    // Size 1 has room for the zero byte alone, so A is consumed and the text is empty.
    QTest::newRow("string of maximum size 1")
        << 0 << 1 << QByteArray("AB") << true << qint64(1) << QVariant(QString()) << false;
    // Without a usable size the value fails, yet the bytes up to and including the zero are taken:
    // A, B and the zero make 3. A following value would start at Z.
    QTest::newRow("string of maximum size 0 is read past")
        << 0 << 0 << QByteArray("AB\0Z", 4) << false << qint64(3) << QVariant(QString()) << false;
    QTest::newRow("string of negative maximum size is read past")
        << 0 << -5 << QByteArray("\0Z", 2) << false << qint64(1) << QVariant(QString()) << false;
    // No zero byte comes before the data ends: the two bytes are gone and the stream reports
    // reading past its end.
    QTest::newRow("string cut short")
        << 0 << 12 << QByteArray("AB") << false << qint64(2) << QVariant(QString()) << true;
    QTest::newRow("string with no data") << 0 << 12 << QByteArray() << false << qint64(0) << QVariant(QString())
                                         << true;
    // With an unsupported size there is no telling where the value ends, so nothing is consumed.
    QTest::newRow("integer of 3 bytes reads nothing")
        << 1 << 3 << QByteArray::fromHex("010203") << false << qint64(0) << QVariant(0) << false;
    QTest::newRow("integer of 8 bytes reads nothing")
        << 1 << 8 << QByteArray::fromHex("0102030405060708") << false << qint64(0) << QVariant(0) << false;
    // A partly read number is used up, 2 bytes of 4, but does not reach the variable: it still
    // holds 0.
    QTest::newRow("integer cut short")
        << 1 << 4 << QByteArray::fromHex("0001") << false << qint64(2) << QVariant(0) << true;
    QTest::newRow("unsigned cut short")
        << 5 << 2 << QByteArray::fromHex("01") << false << qint64(1) << QVariant(0u) << true;
    QTest::newRow("bits of size 0 read nothing")
        << 2 << 0 << QByteArray::fromHex("01") << false << qint64(0) << QVariant(QByteArray()) << false;
    // 24 bits decode as 3 bytes although this size has no type code, see unsupportedCodes_data().
    // The byte order is turned round, 03 02 01 to 01 02 03, and ff stays unread.
    QTest::newRow("bits 24 take 3 bytes")
        << 2 << 24 << QByteArray::fromHex("030201ff") << true << qint64(3) << QVariant(QByteArray::fromHex("010203"))
        << false;
    QTest::newRow("bits cut short")
        << 2 << 16 << QByteArray::fromHex("01") << false << qint64(1) << QVariant(QByteArray()) << true;
    QTest::newRow("single cut short")
        << 3 << 0 << QByteArray::fromHex("3fc0") << false << qint64(2) << QVariant(0.0) << true;
    QTest::newRow("double cut short")
        << 3 << 1 << QByteArray::fromHex("3ff80000") << false << qint64(4) << QVariant(0.0) << true;
    // param 2 is cast to a Precision outside the two that have a layout.
    QTest::newRow("float of unknown precision reads nothing")
        << 3 << 2 << QByteArray::fromHex("3fc00000") << false << qint64(0) << QVariant(0.0) << false;
    // The value is 8 bytes long and 5 are there, so the variable keeps its start value,
    // toDateTime(0, 0).
    QTest::newRow("time cut short")
        << 4 << 0 << QByteArray::fromHex("0001518000") << false << qint64(5)
        << QVariant(QZSidZgTime::toDateTime(0, 0)) << true;
}

void tst_QZSidEncoding::consumption()
{
    QFETCH(int, kind);
    QFETCH(int, param);
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(qint64, consumed);
    QFETCH(QVariant, value);
    QFETCH(bool, pastEnd);

    std::unique_ptr<QZSidVariable> variable;
    switch (kind) {
    case 0:
        variable = make<QZSidString>(stringRecord(param));
        break;
    case 1:
        // ignoreMessage() also demands the message: the test fails if the warning does not come.
        // It must be announced before the decoder runs, and for 4 bytes none is expected.
        if (param != 4)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsupported m_size"));
        variable = make<QZSidInteger>(integerRecord(param));
        break;
    case 2:
        variable = make<QZSidBitVector>(bitVectorRecord(param));
        break;
    case 3:
        if (param > 1)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsupported precision"));
        variable = make<QZSidFloat>(floatRecord(QZSidFloat::Precision(param)));
        break;
    case 4:
        variable = make<QZSidZgTime>(timeRecord());
        break;
    case 5:
        variable = make<QZSidUInteger>(uintegerRecord(param));
        break;
    }
    // Counted from here on, so that a failed decode can be shown to emit neither signal.
    int changes = 0;
    int updates = 0;
    connect(variable.get(), &QZSidVariable::valueChanged, this, [&] { ++changes; });
    connect(variable.get(), &QZSidVariable::valueUpdated, this, [&] { ++updates; });

    ReadStream in(input);
    QCOMPARE(variable->setValueFromDataStream(in.stream), ok);
    QCOMPARE(in.consumed(), consumed);
    // Tells two kinds of failure apart: a value cut short runs the stream past its end, while an
    // unsupported one does not, so the rest of the reply is still there.
    QCOMPARE(in.stream.status() == QDataStream::ReadPastEnd, pastEnd);
    // For failed rows value is the start value of the kind, such as 0 or an empty text.
    QCOMPARE(variable->getValueAsQVariant(), value);
    if (ok) {
        QCOMPARE(variable->getError().getCode(), QZSidError::NoError);
    } else {
        // A value that could not be decoded changes nothing and says why.
        QCOMPARE(variable->getError().getCode(), QZSidError::ReadWrongResponse);
        QVERIFY(!variable->getError().getMessage().isEmpty());
        QCOMPARE(changes, 0);
        QCOMPARE(updates, 0);
    }
    // The layout tells the same byte count for every complete value.
    const QZSidWireLayout layout = variable->getWireLayout();
    if (ok && layout.getKind() == QZSidWireLayout::Fixed)
        QCOMPARE(qint64(layout.getSize()), consumed);
}

void tst_QZSidEncoding::unsupportedCodes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("written");
    // The full warning text, matched exactly, including the offending size.
    QTest::addColumn<QString>("warning");

    QTest::newRow("integer of 3 bytes") << 0 << 3 << QByteArray()
                                        << "QZSidInteger::getTypeIdentifier() - unsupported m_size: 3";
    QTest::newRow("unsigned of 8 bytes") << 1 << 8 << QByteArray()
                                         << "QZSidUInteger::getTypeIdentifier() - unsupported m_size: 8";
    // Bit vectors differ from the other kinds: three zero bytes are still written for 24 bits,
    // although no type code exists for that size.
    QTest::newRow("bits 24") << 2 << 24 << QByteArray::fromHex("000000")
                             << "QZSidBitVector::getTypeIdentifier() - unsupported m_size: 24";
    QTest::newRow("bits 0") << 2 << 0 << QByteArray()
                            << "QZSidBitVector::getTypeIdentifier() - unsupported m_size: 0";
    QTest::newRow("float precision 2") << 3 << 2 << QByteArray()
                                       << "QZSidFloat::getTypeIdentifier() - unsupported precision: 2";
}

void tst_QZSidEncoding::unsupportedCodes()
{
    QFETCH(int, kind);
    QFETCH(int, param);
    QFETCH(QByteArray, written);
    QFETCH(QString, warning);

    std::unique_ptr<QZSidVariable> variable;
    switch (kind) {
    case 0:
        variable = make<QZSidInteger>(integerRecord(param));
        break;
    case 1:
        variable = make<QZSidUInteger>(uintegerRecord(param));
        break;
    case 2:
        variable = make<QZSidBitVector>(bitVectorRecord(param));
        break;
    case 3:
        variable = make<QZSidFloat>(floatRecord(QZSidFloat::Precision(param)));
        break;
    }
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // 0 is the answer for a variable with no wire code.
    QCOMPARE(variable->getTypeIdentifier(), quint8(0));
    // The pattern is announced just for the kinds whose writing warns. For a bit vector no such
    // warning is expected, and announcing one that does not come would fail the test.
    if (kind != 2)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getValueToDataStream.*unsupported"));
    QCOMPARE(encode(*variable), written);
}

void tst_QZSidEncoding::layoutSkip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("consumed");

    QTest::newRow("fixed 4") << int(QZSidWireLayout::Fixed) << 4 << QByteArray::fromHex("0102030405") << true
                             << qint64(4);
    QTest::newRow("fixed 4 cut short") << int(QZSidWireLayout::Fixed) << 4 << QByteArray::fromHex("0102") << false
                                       << qint64(2);
    QTest::newRow("terminated at zero") << int(QZSidWireLayout::Terminated) << 12 << QByteArray("AB\0C", 4) << true
                                        << qint64(3);
    // The maximum ends the value without a zero byte: A and B are skipped, C remains.
    QTest::newRow("terminated at maximum") << int(QZSidWireLayout::Terminated) << 2 << QByteArray("ABC") << true
                                           << qint64(2);
    // For this layout 0 means no limit, so the search runs to the zero byte: ABC and the zero make
    // 4.
    QTest::newRow("terminated without limit") << int(QZSidWireLayout::Terminated) << 0 << QByteArray("ABC\0D", 5)
                                              << true << qint64(4);
    QTest::newRow("terminated cut short") << int(QZSidWireLayout::Terminated) << 12 << QByteArray("AB") << false
                                          << qint64(2);
    // Nothing is known about the length, so skip() fails without moving the stream.
    QTest::newRow("unsupported") << int(QZSidWireLayout::Unsupported) << 0 << QByteArray("AB") << false
                                 << qint64(0);
}

void tst_QZSidEncoding::layoutSkip()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(qint64, consumed);

    // Kinds other than Fixed and Terminated fall to unsupported(), which takes no size.
    const QZSidWireLayout layout = kind == QZSidWireLayout::Fixed        ? QZSidWireLayout::fixed(size)
                                   : kind == QZSidWireLayout::Terminated ? QZSidWireLayout::terminated(size)
                                                                         : QZSidWireLayout::unsupported();
    ReadStream in(input);
    // skip() works on the layout alone, so a value can be passed over without a variable to hold
    // it.
    QCOMPARE(layout.skip(in.stream), ok);
    QCOMPARE(in.consumed(), consumed);
}

// A text is written whole or not at all: the eleven characters that size 12
// holds go out with their zero byte, a longer text is refused (the control
// would answer more bytes than the size, and the reply falls out of step).
void tst_QZSidEncoding::longStringWrittenWhole()
{
    const auto variable = make<QZSidString>(stringRecord(12));
    variable->setValue(QStringLiteral("ABCDEFGHIJK"));
    // The explicit length of 12 keeps the zero byte in the expected bytes; a QByteArray made from
    // the literal alone would stop before it.
    QCOMPARE(encode(*variable), QByteArray("ABCDEFGHIJK\0", 12));
    // 20 characters exceed the 11 that fit, so setValue() keeps the earlier text; nothing is cut
    // to size.
    variable->setValue(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(variable->getValue(), QStringLiteral("ABCDEFGHIJK"));
    QCOMPARE(encode(*variable), QByteArray("ABCDEFGHIJK\0", 12));
}

void tst_QZSidEncoding::readValueDoesNotClamp()
{
    const auto variable = make<QZSidInteger>(integerRecord(2, true, 0, 255));
    // 0x0300 is 3 * 256 = 768, above the maximum of 255. The range doesn't apply to decoded
    // values: the number is stored as it came.
    ReadStream in(QByteArray::fromHex("0300"));
    QVERIFY(variable->setValueFromDataStream(in.stream));
    QCOMPARE(variable->getValue(), 768);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_QZSidEncoding)
#include "tst_qzsidencoding.moc"
