// Value kinds: clamping, device updates, write outcomes and display texts of
// the numeric, string, time and bit-vector variables.

#include "modelfixtures.h"
#include "signalrecorder.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <ctime>

using namespace Fixtures;

namespace {

// Plays the part of a device read: the hex text becomes raw bytes, and the result of
// setValueFromDataStream goes back to the caller, which checks it with QVERIFY.
// QByteArray::fromHex skips characters that are no hex digits, so a typo shortens the input
// instead of failing here.
bool readHex(QZSidVariable *variable, const char *hex)
{
    ReadStream in(QByteArray::fromHex(hex));
    return variable->setValueFromDataStream(in.stream);
}

// A connected device whose connection grants `level`, for locked variables.
struct Bound
{
    // The connection gets its state and level before the device is attached to it, so a variable
    // later given this device meets a finished setup. With level 0 the connection keeps the level
    // it starts with.
    explicit Bound(int level = 0)
    {
        connection.simulateState(QZDeviceConnection::Connected);
        if (level != 0)
            connection.simulateSecurityLevel(level);
        device.setConnection(&connection);
    }
    // Declared before the device, which holds a pointer to it: members are destroyed in reverse
    // order, so the device goes first and never outlives its connection.
    TestConnection connection;
    TestDevice device;
};

} // namespace

// Qt Test pairs a test slot with its rows by name: `clamp_data` fills the table that `clamp` runs
// through, one call per row. Renaming one of a pair means renaming the other. The class has no
// fields, so each test builds its own variables and may run alone; only the time zone set in
// initTestCase is shared.
class tst_QZSidKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void clamp_data();
    void clamp();
    void exclusiveLimits_data();
    void exclusiveLimits();
    void floatNaN();
    void booleanFromDevice();
    void resetUsesInitialValue();

    void format_data();
    void format();

    void singlePrecisionUpdates_data();
    void singlePrecisionUpdates();
    void doublePrecisionNearlyEqual();

    void stringRules();
    void stringWriteFitsMaximumSize_data();
    void stringWriteFitsMaximumSize();
    void stringEncodingTexts_data();
    void stringEncodingTexts();

    void timeDisplay();
    void timeWriteIsInverseOfRead_data();
    void timeWriteIsInverseOfRead();
    void timeOutOfRange_data();
    void timeOutOfRange();
    void timeRules();

    void bitVectorReads();
    void bitVectorWrites();
    void bitVectorTexts_data();
    void bitVectorTexts();
    void bitVectorNamesAndVisibility();
    void bitVectorSizeBound_data();
    void bitVectorSizeBound();
};

// Qt Test calls this slot once before the first test function, so the zone is fixed before a test
// builds a local QDateTime.
void tst_QZSidKinds::initTestCase()
{
    // A zone away from UTC, so time conversions that shift by the offset show.
    qputenv("TZ", "America/New_York");
    // Changing the environment alone is not enough: the C library keeps the zone it has already
    // loaded until tzset reads TZ again.
    tzset();
}

// kind: 0 integer, 1 unsigned, 2 float
void tst_QZSidKinds::clamp_data()
{
    // One table serves three value types, with the numbers held as double. A double represents
    // each 32-bit integer exactly, signed or unsigned, so the casts back in `clamp` lose nothing.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");

    // One above the lowest qint32. The first row asks for -2147483648 and expects this limit, so
    // the lowest number of the type counts as out of range here.
    const double intMin = -2147483647.0;
    const double intMax = 2147483647.0;
    QTest::newRow("integer default minimum") << 0 << intMin << intMax << -2147483648.0 << intMin;
    QTest::newRow("integer above maximum") << 0 << intMin << 255.0 << 300.0 << 255.0;
    QTest::newRow("integer below minimum") << 0 << -5.0 << 5.0 << -6.0 << -5.0;
    QTest::newRow("integer in range") << 0 << -5.0 << 5.0 << 4.0 << 4.0;
    QTest::newRow("unsigned default maximum") << 1 << 0.0 << 4294967295.0 << 4294967295.0 << 4294967295.0;
    // 4000000000 does not fit in a signed 32-bit integer. Compared as signed it would be
    // -294967296 and end up at the minimum 10; the expected 20 needs an unsigned comparison.
    QTest::newRow("unsigned above maximum") << 1 << 10.0 << 20.0 << 4000000000.0 << 20.0;
    QTest::newRow("unsigned below minimum") << 1 << 10.0 << 20.0 << 3.0 << 10.0;
    QTest::newRow("float above maximum") << 2 << -10.0 << 10.0 << 12.5 << 10.0;
    QTest::newRow("float below minimum") << 2 << -10.0 << 10.0 << -1e300 << -10.0;
    QTest::newRow("float default limits") << 2 << -std::numeric_limits<double>::max()
                                          << std::numeric_limits<double>::max() << 1e300 << 1e300;
}

// Builds the variable for the row's kind, requests the same value twice and checks the stored
// number and the signals each time. The first request must count as a change, which holds because
// a variable starts at 0 and no row expects 0 to be stored.
void tst_QZSidKinds::clamp()
{
    QFETCH(int, kind);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, stored);

    std::unique_ptr<QZSidVariable> variable;
    if (kind == 0)
        variable = make<QZSidInteger>(integerRecord(4, true, qint32(min), qint32(max)));
    else if (kind == 1)
        variable = make<QZSidUInteger>(uintegerRecord(4, false, quint32(min), quint32(max)));
    else
        variable = make<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision, min, max));

    // The setters differ in their parameter type, so the call has to go through the concrete
    // class. The integer kinds convert by way of qint64, which holds both -2147483648 and
    // 4294967295, so the conversion from double stays in range.
    auto set = [&](double v) {
        if (kind == 0)
            static_cast<QZSidInteger *>(variable.get())->setValue(qint32(qint64(v)));
        else if (kind == 1)
            static_cast<QZSidUInteger *>(variable.get())->setValue(quint32(qint64(v)));
        else
            static_cast<QZSidFloat *>(variable.get())->setValue(v);
    };
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"));
    set(value);
    // Read through the base class, so the check is the same for the three kinds and covers the
    // conversion to QVariant as well.
    QCOMPARE(variable->getValueAsQVariant().toDouble(), stored);
    // The order counts too: valueStored comes before valueChanged.
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));

    // The same request again stores nothing when it was clamped.
    recorder.clear();
    set(value);
    // Asking for 4 within -5 to 5 a second time is silent, since 4 is already held. Asking for 300
    // again with a maximum of 255 stores nothing new but still emits valueChanged, so a listener
    // showing the requested 300 is told to show 255 again.
    QCOMPARE(recorder.names(), value == stored ? QStringList() : list({"valueChanged"}));
    if (kind == 1)
        QCOMPARE(variable->getValueAsQVariant().metaType(), QMetaType::fromType<uint>());
}

// kind: 0 integer, 1 unsigned, 2 double float, 3 single float
void tst_QZSidKinds::exclusiveLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("min");
    QTest::addColumn<bool>("minInclusive");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("maxInclusive");
    QTest::addColumn<double>("lowest"); // the allowed range; lowest above highest: empty
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored"); // NaN: nothing stored, the value stays 0

    // NaN marks the rows where nothing may be stored. It is unequal to itself, so the test has to
    // look for it with std::isnan and not with ==.
    const double none = std::nan("");
    const double intMax = 2147483647.0;
    const double uintMax = 4294967295.0;
    // For a double the nearest value inside an exclusive limit is the adjacent representable
    // number, about 1.8e-15 above 10.
    const double aboveTen = std::nextafter(10.0, 20.0);
    const double belowTwenty = std::nextafter(20.0, 0.0);
    // The neighbour is taken in float and then widened, which is exact. Floats near 10 lie about
    // 9.5e-7 apart, far wider than doubles, so the single-precision rows need limits of their own.
    const double aboveTenSingle = double(std::nextafter(10.0f, 20.0f));
    const double belowTwentySingle = double(std::nextafter(20.0f, 0.0f));
    // 0.1 is no float: the nearest float inside the exclusive limit is the
    // float nearest 0.1 when that lies inside, else the next one.
    const double belowTenthSingle = double(0.1f) < 0.1 ? double(0.1f) : double(std::nextafter(0.1f, 0.0f));
    // 0.1f is about 0.1000000015 and lies above the double 0.1, so it can serve here unchanged,
    // while belowTenthSingle has to step down to about 0.0999999940.
    const double aboveTenthSingle = double(0.1f) > 0.1 ? double(0.1f) : double(std::nextafter(0.1f, 1.0f));

    // With both limits exclusive, 10 to 20 leaves 11 to 19. A request for 10 itself moves up to
    // 11, and the next row's 20 moves down to 19.
    QTest::newRow("integer, exclusive minimum itself") << 0 << 10.0 << false << 20.0 << false << 11.0 << 19.0
                                                       << 10.0 << 11.0;
    QTest::newRow("integer, exclusive maximum itself") << 0 << 10.0 << false << 20.0 << false << 11.0 << 19.0
                                                       << 20.0 << 19.0;
    // Far outside, the target is the same: -5 goes to 11, not to the declared limit 10.
    QTest::newRow("integer, below an exclusive minimum") << 0 << 10.0 << false << 20.0 << true << 11.0 << 20.0
                                                         << -5.0 << 11.0;
    QTest::newRow("integer, inclusive maximum kept") << 0 << 10.0 << false << 20.0 << true << 11.0 << 20.0 << 20.0
                                                     << 20.0;
    QTest::newRow("integer, inside") << 0 << 10.0 << false << 20.0 << false << 11.0 << 19.0 << 15.0 << 15.0;
    // Between 10 and 11, both exclusive, lies no integer. Moving each limit inward gives lowest 11
    // and highest 10, and this crossed pair is how an empty range shows.
    QTest::newRow("integer, nothing inside") << 0 << 10.0 << false << 11.0 << false << 11.0 << 10.0 << 11.0 << none;
    // The exclusive minimum is the largest qint32, so stepping up by one would overflow. The range
    // is expected to be reported as 1 to 0, a fixed empty pair, not as a wrapped number.
    QTest::newRow("integer, exclusive minimum at the type's end") << 0 << intMax << false << intMax << true << 1.0
                                                                  << 0.0 << 5.0 << none;
    // The step inward happens at the upper end of quint32: 4294967295 is excluded and 4294967294
    // becomes the highest value.
    QTest::newRow("unsigned, exclusive maximum at the type's end") << 1 << 0.0 << true << uintMax << false << 0.0
                                                                   << uintMax - 1 << uintMax << uintMax - 1;
    QTest::newRow("unsigned, below an exclusive minimum") << 1 << 5.0 << false << 100.0 << true << 6.0 << 100.0
                                                          << 2.0 << 6.0;
    // Stepping down from an unsigned 0 would wrap to 4294967295 and open the whole range. The
    // expected result is the empty pair 1 to 0, and the requested 3 is not stored.
    QTest::newRow("unsigned, exclusive maximum at 0") << 1 << 0.0 << true << 0.0 << false << 1.0 << 0.0 << 3.0
                                                      << none;
    QTest::newRow("double, exclusive minimum itself") << 2 << 10.0 << false << 20.0 << false << aboveTen
                                                      << belowTwenty << 10.0 << aboveTen;
    QTest::newRow("double, beyond an exclusive maximum") << 2 << 10.0 << false << 20.0 << false << aboveTen
                                                         << belowTwenty << 1e9 << belowTwenty;
    QTest::newRow("double, inside") << 2 << 10.0 << false << 20.0 << false << aboveTen << belowTwenty << 12.5
                                    << 12.5;
    QTest::newRow("single, exclusive minimum itself") << 3 << 10.0 << false << 20.0 << false << aboveTenSingle
                                                      << belowTwentySingle << 10.0 << aboveTenSingle;
    // As a double 10.0000001 is above the limit, but it is closer to 10 than half the float
    // spacing there (about 4.8e-7), so it would narrow to exactly 10 on the wire. The next float
    // above 10 is expected in its place.
    QTest::newRow("single, narrowing to the exclusive minimum") << 3 << 10.0 << false << 20.0 << false
                                                                << aboveTenSingle << belowTwentySingle
                                                                << 10.0000001 << aboveTenSingle;
    QTest::newRow("single, exclusive maximum itself") << 3 << 10.0 << false << 20.0 << false << aboveTenSingle
                                                      << belowTwentySingle << 20.0 << belowTwentySingle;
    // Neither limit is a float, so the range ends at the closest floats inside it on both sides of
    // 0. The request for 1.0 comes down to about 0.0999999940.
    QTest::newRow("single, exclusive limits that are no floats") << 3 << -0.1 << false << 0.1 << false
                                                                 << -belowTenthSingle << belowTenthSingle << 1.0
                                                                 << belowTenthSingle;
    QTest::newRow("single, exclusive minimum that is no float") << 3 << 0.1 << false << 1.0 << true
                                                                << aboveTenthSingle << 1.0 << -1.0
                                                                << aboveTenthSingle;
    // Many doubles lie between 1 and the next float, but no float does. For a single-precision
    // variable the range is therefore empty, with the limits crossed as in the integer case.
    QTest::newRow("single, nothing inside") << 3 << 1.0 << false << double(std::nextafter(1.0f, 2.0f)) << false
                                            << double(std::nextafter(1.0f, 2.0f)) << 1.0 << 1.0 << none;
}

// The limits as the definition declares them: an exclusive limit is never
// stored; a value beyond it is brought to the nearest value inside (for a
// single-precision float one that stays inside when narrowed for the wire),
// and limits that leave no value store nothing.
void tst_QZSidKinds::exclusiveLimits()
{
    QFETCH(int, kind);
    QFETCH(double, min);
    QFETCH(bool, minInclusive);
    QFETCH(double, max);
    QFETCH(bool, maxInclusive);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(double, value);
    QFETCH(double, stored);

    const QString name = QStringLiteral("ns.limited");
    // An empty range makes the setter log a warning. The expectation has to be registered before
    // setValue runs; Qt Test also fails the test if the message never comes.
    if (lowest > highest) {
        // The warning starts with the class name, so the expected text depends on the kind. Kinds
        // 2 and 3 share QZSidFloat.
        const QByteArray kindName = kind == 0 ? "QZSidInteger" : kind == 1 ? "QZSidUInteger" : "QZSidFloat";
        QTest::ignoreMessage(QtWarningMsg,
                             (kindName + " ns.limited: no value lies within its limits, nothing written").constData());
    }
    std::unique_ptr<QZSidVariable> variable;
    // The typed ranges are copied into doubles here, so the checks after the branches can be
    // written once. A 32-bit limit fits into a double exactly.
    double allowedLowest = 0;
    double allowedHighest = 0;
    bool empty = false;
    if (kind == 0) {
        // The record is built by hand, not with a fixture helper call, in order to pass the row's
        // minInclusive and maxInclusive.
        auto v = make<QZSidInteger>(QExplicitlySharedDataPointer<QZSidIntegerConstData>(new QZSidIntegerConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0, qint32(min), qint32(max), 4,
            minInclusive, maxInclusive, true, 0, true, true)));
        // The range comes from the concrete type, so it has to be read before the pointer moves
        // into the base-class variable, after which `v` is empty.
        const QZSidAllowedRange<qint32> range = v->getAllowedRange();
        allowedLowest = range.lowest;
        allowedHighest = range.highest;
        empty = range.isEmpty();
        v->setValue(qint32(value));
        variable = std::move(v);
    } else if (kind == 1) {
        // The same steps as for the signed kind, with unsigned limits. The requested value is cast
        // to quint32, so the rows of this kind may not hold negative numbers.
        auto v = make<QZSidUInteger>(QExplicitlySharedDataPointer<QZSidUIntegerConstData>(new QZSidUIntegerConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0, quint32(min), quint32(max), 4,
            minInclusive, maxInclusive, false, 0, true, true)));
        const QZSidAllowedRange<quint32> range = v->getAllowedRange();
        allowedLowest = range.lowest;
        allowedHighest = range.highest;
        empty = range.isEmpty();
        v->setValue(quint32(value));
        variable = std::move(v);
    } else {
        // Kinds 2 and 3 differ only in the precision of the record. The limits stay double in
        // both, which is what allows a limit such as 0.1 that no float can represent.
        auto v = make<QZSidFloat>(QExplicitlySharedDataPointer<QZSidFloatConstData>(new QZSidFloatConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0, min, max, minInclusive,
            maxInclusive, kind == 2 ? QZSidFloat::DoublePrecision : QZSidFloat::SinglePrecision, 0, true, true)));
        const QZSidAllowedRange<double> range = v->getAllowedRange();
        allowedLowest = range.lowest;
        allowedHighest = range.highest;
        empty = range.isEmpty();
        // Attached just before the request, so it counts that one store. A row marked NaN must
        // give none, the others exactly one.
        QSignalSpy storedSpy(v.get(), &QZSidVariable::valueStored);
        v->setValue(value);
        QCOMPARE(storedSpy.size(), std::isnan(stored) ? 0 : 1);
        variable = std::move(v);
    }
    // The limits are compared before the stored value, so a wrong range is reported as such and
    // not as a wrongly clamped value.
    QCOMPARE(allowedLowest, lowest);
    QCOMPARE(allowedHighest, highest);
    // isEmpty must agree with the crossed limits: the range 11 to 10 is empty, while a range of a
    // single value is not.
    QCOMPARE(empty, lowest > highest);
    QCOMPARE(variable->getValueAsQVariant().toDouble(), std::isnan(stored) ? 0.0 : stored);
    if (kind == 3) {
        // What the wire carries is inside the limits too.
        const double sent = double(float(variable->getValueAsQVariant().toDouble()));
        // `|| std::isnan(stored)` belongs to the exclusive branch of the conditional. The row with
        // nothing inside needs it: the value stays 0 there, and 0 is not above the minimum 1.
        QVERIFY(minInclusive ? sent >= min : sent > min || std::isnan(stored));
        QVERIFY(maxInclusive ? sent <= max : sent < max || std::isnan(stored));
    }
}

// NaN is not brought into the limits -1 to 1, and because it is unequal to itself a second NaN
// counts as a new value. Two requests therefore store twice.
void tst_QZSidKinds::floatNaN()
{
    const auto variable = make<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision, -1, 1));
    QSignalSpy stored(variable.get(), &QZSidVariable::valueStored);
    variable->setValue(std::nan(""));
    variable->setValue(std::nan(""));
    QCOMPARE(stored.size(), 2);
    // An equality check cannot succeed with NaN, hence std::isnan.
    QVERIFY(std::isnan(variable->getValue()));
}

// A nonzero integer from the device reads as true, but the number itself is kept until a local
// write replaces it.
void tst_QZSidKinds::booleanFromDevice()
{
    const auto variable = make<QZSidBool>(boolRecord());
    QVERIFY(readHex(variable.get(), "00000005"));
    QVERIFY(variable->getValue());
    // The numeric format is ignored: a boolean shows its word, not 5 or 1.
    QCOMPARE(variable->toFormattedString(QStringLiteral("%d")), QStringLiteral("True"));
    QSignalSpy stored(variable.get(), &QZSidBool::boolValueStored);
    // The variable already reads as true, yet this must store: the integer beneath is 5 and true
    // is written as 1. Comparing only the boolean values would leave the 5 in place.
    variable->setValue(true);
    QCOMPARE(stored.size(), 1);
    // The qualified call reaches the integer getter of the base class, past the boolean one, to
    // see the number behind the word.
    QCOMPARE(variable->QZSidInteger::getValue(), 1);
    variable->setValue(false);
    QCOMPARE(variable->toFormattedString(), QStringLiteral("False"));
}

// The initial value in the record is used by resetValue alone. A new variable starts at 0 whatever
// the record says, so 42 and 2.5 appear only after the reset.
void tst_QZSidKinds::resetUsesInitialValue()
{
    const auto integer = make<QZSidInteger>(integerRecord(4, true, -100, 100, 42));
    QCOMPARE(integer->getValue(), 0); // not the initial value
    integer->resetValue();
    QCOMPARE(integer->getValue(), 42);
    const auto real = make<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision, -10, 10, 2.5));
    real->resetValue();
    QCOMPARE(real->getValue(), 2.5);
}

// kind: 0 integer, 1 unsigned, 2 float
void tst_QZSidKinds::format_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    // An empty format selects the default text of the kind: plain decimal for the integers and,
    // further down, three decimals for the float.
    QTest::newRow("integer default") << 0 << 42.0 << QString() << "42";
    QTest::newRow("integer zero fill") << 0 << 42.0 << "%05d" << "00042";
    QTest::newRow("integer hex") << 0 << 255.0 << "%x" << "ff";
    QTest::newRow("integer upper hex") << 0 << 255.0 << "%X" << "FF";
    QTest::newRow("integer octal") << 0 << 8.0 << "%o" << "10";
    QTest::newRow("integer i") << 0 << -3.0 << "%i" << "-3";
    // The 32 bits of -1 are read as unsigned, which gives 4294967295. The unsigned row with "%d"
    // goes the other way and shows -1.
    QTest::newRow("integer as unsigned") << 0 << -1.0 << "%u" << "4294967295";
    QTest::newRow("integer plus flag") << 0 << 5.0 << "%+d" << "+5";
    QTest::newRow("integer left aligned") << 0 << 5.0 << "%-4d|" << "5   |";
    // "%%" prints one percent sign and does not count as a conversion, so this format still has
    // exactly one.
    QTest::newRow("integer with text and percent") << 0 << 7.0 << "Value: %d %%" << "Value: 7 %";
    // A letter s anywhere makes the format unacceptable, even in plain text such as "units". The
    // whole format is then dropped, text included, and the default "5" is shown.
    QTest::newRow("integer, letter s anywhere") << 0 << 5.0 << "%d units" << "5";
    // In printf "%n" writes through a pointer argument and prints nothing. From here on the rows
    // pass formats that do not match a single integer argument, and each must fall back to the
    // default text without being handed to a printf-style call.
    QTest::newRow("integer %n") << 0 << 5.0 << "%n" << "5";
    // A second conversion would read an argument that was never passed.
    QTest::newRow("integer two conversions") << 0 << 5.0 << "%d%d" << "5";
    QTest::newRow("integer %s") << 0 << 5.0 << "%s" << "5";
    QTest::newRow("integer %f") << 0 << 5.0 << "%f" << "5";
    QTest::newRow("integer length modifier") << 0 << 5.0 << "%ld" << "5";
    // The star takes its width from an extra int argument, so this too would read more than the
    // one value.
    QTest::newRow("integer star width") << 0 << 5.0 << "%*d" << "5";
    // Width and precision are bounded, so a format cannot ask for an arbitrarily long text. These
    // two rows lie beyond the bounds with 100 and .65.
    QTest::newRow("integer width too large") << 0 << 5.0 << "%100d" << "5";
    QTest::newRow("integer precision too large") << 0 << 5.0 << "%.65d" << "5";
    QTest::newRow("integer no conversion") << 0 << 5.0 << "abc" << "5";
    QTest::newRow("integer lone percent") << 0 << 5.0 << "%" << "5";
    // The format ends before a conversion letter follows the width.
    QTest::newRow("integer unfinished") << 0 << 5.0 << "%5" << "5";
    QTest::newRow("integer %p") << 0 << 5.0 << "%p" << "5";
    QTest::newRow("unsigned default") << 1 << 4294967295.0 << QString() << "4294967295";
    QTest::newRow("unsigned as signed") << 1 << 4294967295.0 << "%d" << "-1";
    // 3054 is BEE in hexadecimal, filled with zeros to eight digits.
    QTest::newRow("unsigned upper hex") << 1 << 3054.0 << "%08X" << "00000BEE";
    QTest::newRow("unsigned %n") << 1 << 7.0 << "%n%n" << "7";
    QTest::newRow("float default") << 2 << 2.5 << QString() << "2.500";
    QTest::newRow("float precision") << 2 << 2.5 << "%.2f" << "2.50";
    QTest::newRow("float width") << 2 << 2.5 << "%8.3f" << "   2.500";
    QTest::newRow("float exponent") << 2 << 1500.0 << "%e" << "1.500000e+03";
    // "%G" keeps fixed notation down to an exponent of -4, which is just what 0.0001 has.
    QTest::newRow("float general") << 2 << 0.0001 << "%G" << "0.0001";
    QTest::newRow("float with text") << 2 << 2.5 << "%5.2f %%" << " 2.50 %";
    // An integer conversion on a double would misread the argument, so the float kind accepts its
    // own letters only and falls back to "2.500".
    QTest::newRow("float %d") << 2 << 2.5 << "%d" << "2.500";
    QTest::newRow("float %n") << 2 << 2.5 << "%n" << "2.500";
    QTest::newRow("float two conversions") << 2 << 2.5 << "%f%f" << "2.500";
    QTest::newRow("float letter s") << 2 << 2.5 << "%.2f s" << "2.500";
}

// Stores the row's value in a variable wide enough to take it unclamped, then formats it. The
// setter needs the concrete type; the formatting is called through the base class.
void tst_QZSidKinds::format()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);

    std::unique_ptr<QZSidVariable> variable;
    if (kind == 0) {
        // The minimum is the lowest qint32, so the rows with -3 and -1 reach the formatting
        // unclamped.
        auto v = make<QZSidInteger>(integerRecord(4, true, std::numeric_limits<qint32>::min()));
        v->setValue(qint32(value));
        variable = std::move(v);
    } else if (kind == 1) {
        auto v = make<QZSidUInteger>(uintegerRecord());
        v->setValue(quint32(value));
        variable = std::move(v);
    } else {
        auto v = make<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision));
        v->setValue(value);
        variable = std::move(v);
    }
    QCOMPARE(variable->toFormattedString(format), text);
}

void tst_QZSidKinds::singlePrecisionUpdates_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("changed");
    // The two values differ by about 8e-6 of their size. That is inside the 1e-5 tolerance
    // qFuzzyCompare applies to floats, so a comparison with that tolerance would miss this change.
    QTest::newRow("12345.6 then 12345.7") << QByteArray("4640e666") << QByteArray("4640e6cd") << true;
    QTest::newRow("same value") << QByteArray("4640e666") << QByteArray("4640e666") << false;
    // Both reads bring the same bits, yet the second counts as a change because NaN is unequal to
    // itself.
    QTest::newRow("NaN always differs") << QByteArray("7fc00000") << QByteArray("7fc00000") << true;
}

// The first read only sets the starting value. The spies are attached after it, so they count the
// second read alone: one update in each row, and a change only where the row says so.
void tst_QZSidKinds::singlePrecisionUpdates()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, changed);
    const auto variable = make<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision));
    QVERIFY(readHex(variable.get(), first.constData()));
    QSignalSpy changes(variable.get(), &QZSidFloat::floatValueChanged);
    QSignalSpy updates(variable.get(), &QZSidFloat::floatValueUpdated);
    QVERIFY(readHex(variable.get(), second.constData()));
    QCOMPARE(changes.size(), changed ? 1 : 0);
    QCOMPARE(updates.size(), 1);
    // The NaN row stops here, since its value cannot be compared for equality.
    if (!std::isnan(variable->getValue())) {
        const QByteArray bytes = QByteArray::fromHex(second);
        QDataStream in(bytes);
        // QDataStream defaults to double precision and would then take eight bytes even for a
        // float. The wire value has four, so the precision must be set before the read.
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        float expected = 0;
        in >> expected;
        QCOMPARE(variable->getValue(), double(expected));
    }
}

void tst_QZSidKinds::doublePrecisionNearlyEqual()
{
    // A local 0.1 keeps its double value when the control echoes the single 0.1.
    const auto single = make<QZSidFloat>(floatRecord(QZSidFloat::SinglePrecision));
    // The variable holds the double 0.1 although its wire format is single, and the narrowing
    // happens only when it is encoded. The echo widens to about 0.1000000015; taking it over would
    // replace the number that was entered.
    single->setValue(0.1);
    QCOMPARE(encode(*single).toHex(), QByteArray("3dcccccd"));
    QSignalSpy singleChanges(single.get(), &QZSidVariable::valueChanged);
    QVERIFY(readHex(single.get(), "3dcccccd"));
    QCOMPARE(singleChanges.size(), 0);
    QCOMPARE(single->getValue(), 0.1);

    // A double differing by 1e-13 near 0 is not shown, but announced as read.
    const auto real = make<QZSidFloat>(floatRecord(QZSidFloat::DoublePrecision));
    // The variable still holds 0. A purely relative tolerance would tell any nonzero number apart
    // from 0, so this read checks that tiny values near 0 are treated as equal too.
    QSignalSpy changes(real.get(), &QZSidVariable::valueChanged);
    QSignalSpy updates(real.get(), &QZSidVariable::valueUpdated);
    QVERIFY(readHex(real.get(), "3d3c25c268497682"));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(real->getValue(), 0.0);
}

// Walks one string variable through equal writes, a read, a failed write and formatting, clearing
// the recorder where a step starts afresh, and then uses a second variable for the write lock. The
// steps of the first part build on one another, so their order matters.
void tst_QZSidKinds::stringRules()
{
    // Declared first so that it is destroyed last: the locked variable further down points to this
    // device.
    Bound locked(0);
    const auto variable = make<QZSidString>(stringRecord());
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable.get(), &QZSidVariable::valueUpdated, QStringLiteral("valueUpdated"))
        .watch(variable.get(), &QZSidVariable::errorChanged, QStringLiteral("errorChanged"));

    variable->setValue(QStringLiteral("")); // equal to the null start value
    QCOMPARE(recorder.names(), QStringList());
    variable->setValue(QStringLiteral("abc"));
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));

    // A read that brings the current text emits nothing at all.
    recorder.clear();
    // The bytes spell "abc" followed by the terminating zero.
    QVERIFY(readHex(variable.get(), "61626300"));
    QCOMPARE(recorder.names(), QStringList());

    // A failed write goes back to the confirmed (null) text.
    variable->setWriteInProgress(true, true);
    // The second argument tells how the write ended, here as failed. The earlier read of the same
    // "abc" did not make that text the confirmed one, so the rollback ends at the empty text and
    // announces valueChanged without valueStored.
    variable->setWriteInProgress(false, false);
    QCOMPARE(variable->getValue(), QString());
    QCOMPARE(recorder.names(), list({"valueChanged"}));

    // Formats have no effect on a string variable; the empty text stays empty.
    QCOMPARE(variable->toFormattedString(QStringLiteral("%d")), QString());
    QCOMPARE(QZSidString(QStringLiteral("x")).toFormattedString(), QStringLiteral("???"));

    // Write-locked: error 10 and the changed signal only.
    QExplicitlySharedDataPointer<QZSidStringConstData> record(new QZSidStringConstData(
        QStringLiteral("s"), QString(), QString(), 1, 0, 1, QZSidVariable::ReadWrite, true, QString(), 12,
        QZSidString::ASCII));
    const auto lockedVariable = make<QZSidString>(record);
    // Attached before the recorder starts, so signals from setDevice itself do not reach the list
    // checked below.
    lockedVariable->setDevice(&locked.device);
    SignalRecorder lockedRecorder;
    lockedRecorder.watch(lockedVariable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(lockedVariable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(lockedVariable.get(), &QZSidVariable::errorChanged, QStringLiteral("errorChanged"));
    lockedVariable->setValue(QStringLiteral("x"));
    // The error comes first, so a listener woken by valueChanged can already ask for it.
    // valueStored is missing because nothing was accepted for writing.
    QCOMPARE(lockedRecorder.names(), list({"errorChanged", "valueChanged"}));
    QCOMPARE(lockedVariable->getError().getCode(), QZSidError::WriteSecurityLockout);
}

void tst_QZSidKinds::stringWriteFitsMaximumSize_data()
{
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");

    // The maximum size counts the terminating zero byte.
    QTest::newRow("size 10, nine characters") << 10 << QStringLiteral("abcdefghi") << true;
    // Ten characters and the zero byte make eleven, one more than the size allows. The nine
    // characters of the row before fill it exactly.
    QTest::newRow("size 10, ten characters") << 10 << QStringLiteral("abcdefghij") << false;
    QTest::newRow("size 10, 26 characters") << 10 << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << false;
    // A size of 1 has room for the terminator only, so just the empty text fits.
    QTest::newRow("size 1, one character") << 1 << QStringLiteral("a") << false;
    QTest::newRow("size 1, empty text") << 1 << QString() << true;
}

// No caller gets a text longer than the variable holds onto the wire: it is
// not stored, nothing is written, and the error says why.
void tst_QZSidKinds::stringWriteFitsMaximumSize()
{
    QFETCH(int, maxSize);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    const auto variable = make<QZSidString>(stringRecord(maxSize));
    // The starting text has to fit as well. For size 10 it is "x"; for size 1, left(0) makes it
    // empty.
    variable->setValue(QStringLiteral("x").left(maxSize - 1));
    const QString before = variable->getValue();
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable.get(), &QZSidVariable::errorChanged, QStringLiteral("errorChanged"));
    variable->setValue(text);
    // Signals are not compared in this branch: the row with size 1 writes the empty text over an
    // empty value, which changes nothing, while the other row does store.
    if (stored) {
        QCOMPARE(variable->getValue(), text);
        QVERIFY(!variable->hasError());
        return;
    }
    // A text that is too long is refused as a whole and not cut to size, so the earlier text must
    // still be there.
    QCOMPARE(variable->getValue(), before);
    QCOMPARE(recorder.names(), list({"errorChanged", "valueChanged"}));
    QCOMPARE(variable->getError().getCode(), QZSidError::WriteValueFailed);
    // Only the beginning of the message is fixed, which leaves it free to carry details after it.
    QVERIFY2(variable->getError().getMessage().startsWith(QStringLiteral("Value exceeds limits")),
             qPrintable(variable->getError().getMessage()));
}

void tst_QZSidKinds::stringEncodingTexts_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    // The numbers are the enum values themselves, cast in the test, so reordering StringEncoding
    // breaks these rows.
    QTest::newRow("ASCII") << 0 << "ASCII";
    QTest::newRow("UTF-8") << 1 << "UTF-8";
    QTest::newRow("UTF-16LE") << 2 << "UTF-16LE";
    QTest::newRow("UTF-16BE") << 3 << "UTF-16BE";
    QTest::newRow("UTF-8 BOM") << 4 << "UTF-8 BOM";
    QTest::newRow("UTF-16LE BOM") << 5 << "UTF-16LE BOM";
    QTest::newRow("UTF-16BE BOM") << 6 << "UTF-16BE BOM";
}

// Checks both directions of the mapping for the row, then the fallbacks: a value outside the enum
// becomes "Unknown", and a text that matches no name becomes UNKNOWN.
void tst_QZSidKinds::stringEncodingTexts()
{
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QCOMPARE(QZSidString::encodingToString(QZSidString::StringEncoding(encoding)), text);
    QCOMPARE(int(QZSidString::stringToEncoding(text)), encoding);
    QCOMPARE(QZSidString::encodingToString(QZSidString::UNKNOWN), QStringLiteral("Unknown"));
    QCOMPARE(QZSidString::encodingToString(QZSidString::StringEncoding(12)), QStringLiteral("Unknown"));
    // The lookup is case sensitive: "utf-8" is not accepted for "UTF-8".
    QCOMPARE(QZSidString::stringToEncoding(QStringLiteral("utf-8")), QZSidString::UNKNOWN);
    QCOMPARE(QZSidString::stringToEncoding(QStringLiteral("Unknown")), QZSidString::UNKNOWN);
}

void tst_QZSidKinds::timeDisplay()
{
    const auto variable = make<QZSidZgTime>(timeRecord());
    // Seconds count in local wall-clock time, without a zone shift. 0 shows as midnight on 1
    // January 1970; converted from UTC to New York time it would show 19:00 on the day before.
    QCOMPARE(variable->getValue(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
    QCOMPARE(variable->getValue().timeSpec(), Qt::LocalTime);
    variable->setSeconds(86400);
    // 2500 microseconds show as 2 milliseconds: the rest is cut off, not rounded.
    variable->setUSeconds(2500);
    QCOMPARE(variable->getValue(), QDateTime(QDate(1970, 1, 2), QTime(0, 0, 0, 2), Qt::LocalTime));
    QCOMPARE(variable->toFormattedString(), QStringLiteral("00:00:00 2 Jan 1970"));
    QCOMPARE(variable->toFormattedString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("1970-01-02"));
    QCOMPARE(QZSidZgTime(QStringLiteral("x")).toFormattedString(QStringLiteral("yyyy")), QStringLiteral("???"));
    // Type names are matched with their case, so "datetime" is unknown although "DateTime" is the
    // name given back below.
    QCOMPARE(QZSidZgTime::stringToTimeType(QStringLiteral("datetime")), QZSidZgTime::UnknownTime);
    QCOMPARE(QZSidZgTime::stringToTimeType(QStringLiteral("TimeSpan")), QZSidZgTime::TimeSpan);
    QCOMPARE(QZSidZgTime::timeTypeToString(QZSidZgTime::DateTime), QStringLiteral("DateTime"));
    QCOMPARE(QZSidZgTime::timeTypeToString(QZSidZgTime::TimeType(9)), QStringLiteral("Unknown"));
}

void tst_QZSidKinds::timeWriteIsInverseOfRead_data()
{
    // Eight bytes: the seconds and then the microseconds, each a big-endian 32-bit number. In the
    // first row 6554b200 is 1700049408 s and 0001e078 is 123000 us.
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("winter") << QByteArray("6554b2000001e078");  // 2023-11-15, 123000 us
    // New York is four hours from UTC in summer and five in winter, so a conversion with one fixed
    // offset could not pass both dated rows.
    QTest::newRow("summer") << QByteArray("64a6b6c000000000");  // 2023-07-06
    QTest::newRow("epoch plus one") << QByteArray("0000000100000000");
    // 4294967295 s is 06:28:15 on 7 February 2106, the last second the wire can carry.
    QTest::newRow("largest seconds") << QByteArray("ffffffff0001e078");
}

// Reads the wire bytes into one variable and writes the displayed time into a second, new one. The
// two must then agree, which shows that display and write use the same rule without naming an
// expected date.
void tst_QZSidKinds::timeWriteIsInverseOfRead()
{
    QFETCH(QByteArray, wire);
    const auto source = make<QZSidZgTime>(timeRecord());
    QVERIFY(readHex(source.get(), wire.constData()));
    const QDateTime shown = source->getValue();

    const auto target = make<QZSidZgTime>(timeRecord());
    QSignalSpy stored(target.get(), &QZSidVariable::valueStored);
    target->setValue(shown);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(target->getSeconds(), source->getSeconds());
    // Whole milliseconds survive the round trip.
    QCOMPARE(target->getUSeconds(), source->getUSeconds() / 1000 * 1000);
    QCOMPARE(target->getValue(), shown);
    QCOMPARE(target->getError().getCode(), QZSidError::NoError);
}

void tst_QZSidKinds::timeOutOfRange_data()
{
    QTest::addColumn<QDateTime>("value");
    // By the wall clock this is 3600 s before the start and has no unsigned value. Converted
    // through UTC it would be 04:00 on 1 January 1970, or 14400 s, and would be accepted by
    // mistake.
    QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::LocalTime);
    // The last second that fits is 06:28:15 on the day before, so this midnight lies past it by
    // less than a day.
    QTest::newRow("past 32-bit seconds") << QDateTime(QDate(2106, 2, 8), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("invalid") << QDateTime();
}

void tst_QZSidKinds::timeOutOfRange()
{
    QFETCH(QDateTime, value);
    const auto variable = make<QZSidZgTime>(timeRecord());
    // A nonzero start tells a kept value apart from one that was reset to 0.
    variable->setSeconds(1234);
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable.get(), &QZSidVariable::errorChanged, QStringLiteral("errorChanged"));
    variable->setValue(value);
    // A refused time behaves like a refused string: the error first, then valueChanged, and no
    // valueStored.
    QCOMPARE(recorder.names(), list({"errorChanged", "valueChanged"}));
    QCOMPARE(variable->getSeconds(), 1234u);
    QCOMPARE(variable->getError().getCode(), QZSidError::WriteValueFailed);
}

// One variable passes through local writes, reads and resets, and the recorder is cleared between
// steps. The value 1234 s from the first read is what the following steps compare with.
void tst_QZSidKinds::timeRules()
{
    const auto variable = make<QZSidZgTime>(timeRecord());
    QVERIFY(readHex(variable.get(), "000004d200000000")); // 1234 s

    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable.get(), &QZSidVariable::valueUpdated, QStringLiteral("valueUpdated"));

    // The same second with other milliseconds stores nothing.
    variable->setValue(variable->getValue().addMSecs(300));
    // setValue compares whole seconds, so the added 300 ms alone are dropped. setUSeconds, further
    // down, does store a new microsecond part.
    QCOMPARE(recorder.names(), QStringList());

    // A read of the current pair only announces the read.
    QVERIFY(readHex(variable.get(), "000004d200000000"));
    // Unlike the string variable, which stays silent here, a time variable announces the read even
    // when the pair is unchanged.
    QCOMPARE(recorder.names(), list({"valueUpdated"}));

    // A read during a write changes nothing.
    recorder.clear();
    variable->setWriteInProgress(true, true);
    // The device reports 1235 s while a local write is under way. The read succeeds and is
    // announced, but 1234 s must stay in place.
    QVERIFY(readHex(variable.get(), "000004d300000000"));
    QCOMPARE(variable->getSeconds(), 1234u);
    QCOMPARE(recorder.names(), list({"valueUpdated"}));
    // The write ends successfully, so there is no rollback and the steps below run outside a
    // write.
    variable->setWriteInProgress(false, true);

    recorder.clear();
    variable->setUSeconds(5000);
    QCOMPARE(variable->getUSeconds(), 5000u);
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));

    // Reset writes 0 seconds and 0 microseconds.
    recorder.clear();
    variable->resetValue();
    QCOMPARE(variable->getSeconds(), 0u);
    QCOMPARE(variable->getUSeconds(), 0u);
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));
    recorder.clear();
    // Both parts are already 0, so a second reset neither stores nor announces anything.
    variable->resetValue();
    QCOMPARE(recorder.names(), QStringList());

    // Clearing without store (a read lock).
    QVERIFY(readHex(variable.get(), "000004d200000000"));
    recorder.clear();
    Bound bound(0);
    QExplicitlySharedDataPointer<QZSidZgTimeConstData> lockedRecord(new QZSidZgTimeConstData(
        QStringLiteral("t"), QString(), QString(), 1, 1, 1, QZSidVariable::ReadOnly, true, QZSidZgTime::DateTime));
    const auto locked = make<QZSidZgTime>(lockedRecord);
    // Read before the device is attached, so no lock applies yet and the variable holds 1234 s
    // that can be blanked.
    QVERIFY(readHex(locked.get(), "000004d200000000"));
    QSignalSpy blanked(locked.get(), &QZSidZgTime::timeValueChanged);
    // Attaching the device brings in its connection with level 0, which locks this variable for
    // reading. The value is blanked at once and announced a single time.
    locked->setDevice(&bound.device);
    QCOMPARE(blanked.size(), 1);
    QCOMPARE(locked->getSeconds(), 0u);
}

// The wire carries the highest byte first, while getBitValues keeps the lowest byte first. Twelve
// bits take two bytes, and before the first read the bits are empty, not zero.
void tst_QZSidKinds::bitVectorReads()
{
    const auto variable = make<QZSidBitVector>(bitVectorRecord(12));
    QCOMPARE(variable->getBitValues(), QByteArray());
    QCOMPARE(variable->getTypeIdentifier(), quint8(0x83));
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"))
        .watch(variable.get(), &QZSidVariable::valueUpdated, QStringLiteral("valueUpdated"));

    QVERIFY(readHex(variable.get(), "0880")); // bits 8-15 first
    // The wire bytes 08 80 are turned round: byte 0 is 80 and holds bits 0 to 7, byte 1 is 08 and
    // holds bits 8 to 11.
    QCOMPARE(variable->getBitValues(), QByteArray::fromHex("8008"));
    QCOMPARE(recorder.names(), list({"valueChanged", "valueUpdated"}));
    QVERIFY(variable->getBitValue(7));
    // Bit 11 is bit 3 of byte 1, and 08 has just that bit set.
    QVERIFY(variable->getBitValue(11));
    QVERIFY(!variable->getBitValue(10));
    // Past the twelve declared bits the answer is false, even though the second byte has room for
    // bit 12.
    QVERIFY(!variable->getBitValue(12));

    recorder.clear();
    QVERIFY(readHex(variable.get(), "0880"));
    QCOMPARE(recorder.names(), list({"valueUpdated"}));

    recorder.clear();
    variable->setWriteInProgress(true, true);
    // As with the time variable, a read during a write is announced but does not replace the bits.
    QVERIFY(readHex(variable.get(), "0000"));
    QCOMPARE(variable->getBitValues(), QByteArray::fromHex("8008"));
    QCOMPARE(recorder.names(), list({"valueUpdated"}));
}

void tst_QZSidKinds::bitVectorWrites()
{
    const auto variable = make<QZSidBitVector>(bitVectorRecord(8));
    QVERIFY(readHex(variable.get(), "f0"));
    SignalRecorder recorder;
    recorder.watch(variable.get(), &QZSidVariable::valueStored, QStringLiteral("valueStored"))
        .watch(variable.get(), &QZSidVariable::valueChanged, QStringLiteral("valueChanged"));

    // Bit 3 is worth 08, so f0 becomes f8 and the other bits stay as they were.
    variable->setBitValue(3, true);
    QCOMPARE(variable->getBitValues(), QByteArray::fromHex("f8"));
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));
    recorder.clear();
    // The bit is already set, so nothing is stored; valueChanged still goes out.
    variable->setBitValue(3, true);
    QCOMPARE(recorder.names(), list({"valueChanged"}));
    recorder.clear();
    // The valid indexes of an 8-bit vector are 0 to 7. An index outside them is ignored without a
    // signal or an error.
    variable->setBitValue(8, true);
    variable->setBitValue(-1, true);
    QCOMPARE(recorder.names(), QStringList());

    // Two bytes do not match a vector of eight bits, which takes one. The array is refused whole,
    // without a signal.
    variable->setBitValues(QByteArray::fromHex("0102"));
    QCOMPARE(recorder.names(), QStringList());
    // These are the bits already held, yet they are stored again: writing the whole vector does
    // not skip an equal value, while setBitValue does.
    variable->setBitValues(QByteArray::fromHex("f8"));
    QCOMPARE(recorder.names(), list({"valueStored", "valueChanged"}));

    // A failed write rolls back to the confirmed zero byte.
    recorder.clear();
    variable->setWriteInProgress(true, true);
    variable->setWriteInProgress(false, false);
    // The result is 00 and not the f0 read at the start, so a plain read does not set the value a
    // failed write returns to.
    QCOMPARE(variable->getBitValues(), QByteArray::fromHex("00"));
    QCOMPARE(recorder.names(), list({"valueChanged"}));
    recorder.clear();
    // The bits are already zero, so the reset has nothing to store.
    variable->resetValue();
    QCOMPARE(recorder.names(), QStringList());

    // A bit set on empty current bits pads them first.
    const auto wide = make<QZSidBitVector>(bitVectorRecord(12));
    wide->setBitValue(9, true);
    // The empty bits grow to the two bytes twelve bits need before bit 9, which is bit 1 of the
    // second byte, is set. The encoded form below has the same bytes in reverse order.
    QCOMPARE(wide->getBitValues(), QByteArray::fromHex("0002"));
    QCOMPARE(encode(*wide).toHex(), QByteArray("0200"));
    wide->resetValue();
    // A reset gives zero bytes at full length; it does not return to the empty array of a new
    // variable.
    QCOMPARE(wide->getBitValues(), QByteArray::fromHex("0000"));
}

void tst_QZSidKinds::bitVectorTexts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // The wire bytes a0 05 appear with the lowest byte first, 05 and then a0, separated by a dot.
    // Within a byte the highest bit is on the left.
    QTest::newRow("empty") << QString() << "00000101.10100000";
    QTest::newRow("%b") << "%b" << "00000101.10100000";
    QTest::newRow("%x") << "%x" << "05.a0";
    // Each byte is filled to a fixed width, three digits in octal and decimal and two in
    // hexadecimal. a0 is 240 in octal and 160 in decimal.
    QTest::newRow("%o") << "%o" << "005.240";
    QTest::newRow("%d") << "%d" << "005.160";
    // The format only selects the base and is not used as a printf string; what is not recognised
    // gives the binary text.
    QTest::newRow("other") << "%n%s" << "00000101.10100000";
}

void tst_QZSidKinds::bitVectorTexts()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    const auto variable = make<QZSidBitVector>(bitVectorRecord(16));
    QVERIFY(readHex(variable.get(), "a005"));
    QCOMPARE(variable->toFormattedString(format), text);
    QCOMPARE(QZSidBitVector(QStringLiteral("x")).toFormattedString(format), QStringLiteral("???"));
}

void tst_QZSidKinds::bitVectorNamesAndVisibility()
{
    const auto variable = make<QZSidBitVector>(
        bitVectorRecord(12, QByteArray::fromHex("05"), {QStringLiteral("zero"), QStringLiteral("one")}));
    QCOMPARE(variable->getBitName(1), QStringLiteral("one"));
    // There are names for bits 0 and 1 only. An index without a name, or a negative one, gives a
    // null string.
    QVERIFY(variable->getBitName(2).isNull());
    QVERIFY(variable->getBitName(-1).isNull());
    QVERIFY(variable->getBitVisibility(0));
    // The mask 05 has bits 0 and 2 set, so bit 1 is hidden.
    QVERIFY(!variable->getBitVisibility(1));
    QVERIFY(variable->getBitVisibility(2));
    // Bit 9 exists in the vector but lies past the single mask byte, and a bit the mask does not
    // cover counts as hidden.
    QVERIFY(!variable->getBitVisibility(9));

    // While read-locked no bit reads as set.
    Bound bound(0);
    QExplicitlySharedDataPointer<QZSidBitVectorConstData> record(new QZSidBitVectorConstData(
        QStringLiteral("b"), QString(), QString(), 1, 1, 1, QZSidVariable::ReadOnly, true, 8, {}, {}));
    const auto locked = make<QZSidBitVector>(record);
    // 08 sets bit 3. The read comes before the device is attached, so the bit is seen as set first
    // and cleared by the lock afterwards.
    QVERIFY(readHex(locked.get(), "08"));
    QVERIFY(locked->getBitValue(3));
    locked->setDevice(&bound.device);
    QVERIFY(!locked->getBitValue(3));
    // The blanked value is a zero byte of the full size, not an empty array.
    QCOMPARE(locked->getBitValues(), QByteArray::fromHex("00"));
}

void tst_QZSidKinds::bitVectorSizeBound_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kept");
    QTest::newRow("largest") << QZSidBitVectorConstData::MaxSize << QZSidBitVectorConstData::MaxSize;
    // A size past the bound is not cut down to the largest one: the variable ends up with size 0.
    QTest::newRow("past the bound") << QZSidBitVectorConstData::MaxSize + 1 << 0;
    // Rounding this size up to whole bytes by adding 7 would overflow an int, so the bound has to
    // be checked before such arithmetic.
    QTest::newRow("huge") << std::numeric_limits<int>::max() << 0;
    QTest::newRow("negative") << -8 << 0;
}

void tst_QZSidKinds::bitVectorSizeBound()
{
    QFETCH(int, size);
    QFETCH(int, kept);
    const auto variable = make<QZSidBitVector>(bitVectorRecord(size));
    QCOMPARE(variable->getSize(), kept);
    // With size 0 the variable has no usable wire layout and no valid bit index, so setting bit 0
    // must leave the bits empty.
    if (kept == 0) {
        QCOMPARE(variable->getWireLayout(), QZSidWireLayout::unsupported());
        variable->setBitValue(0, true);
        QCOMPARE(variable->getBitValues(), QByteArray());
    }
}

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The moc
// include after it supplies the meta-object code, which Q_OBJECT needs because the class is
// declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(tst_QZSidKinds)
#include "tst_qzsidkinds.moc"
