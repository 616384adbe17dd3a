// The two forms of an address that every part of the program uses: the
// normal (key) form and the form a socket is given.
#include "qzipaddress.h"
#include "qzpellexproxy.h"

#include <QTest>

// Runs the address conversions of QZIpAddress over tables of texts and expected results. Each
// function with a _data twin runs once for every row that the twin adds. The tables hold many
// texts that are almost addresses, since the conversions must leave those alone or refuse them
// instead of guessing. The last test has no table: it goes through the override entries of
// QZPellexProxy, which are static and shared by the whole process, so it clears them before and
// after itself.
class tst_QZIpAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalForm_data();
    void normalForm();
    void dialForm_data();
    void dialForm();
    void sameAddress_data();
    void sameAddress();
    void isDottedQuad_data();
    void isDottedQuad();
    void overrideTableUsesNormalForm();
};

// The rows treat an address as text, not as numbers: each part between dots is filled with zeros
// on the left up to three characters, letters included, a longer part stays as it is, and an empty
// part vanishes with its dot, so "1..2" becomes two parts, "001.002".
void tst_QZIpAddress::normalForm_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("loopback") << "127.0.0.1" << "127.000.000.001";
    QTest::newRow("plain") << "10.0.0.1" << "010.000.000.001";
    QTest::newRow("mixed widths") << "10.14.2.50" << "010.014.002.050";
    QTest::newRow("empty parts dropped") << "1..2" << "001.002";
    QTest::newRow("empty part between") << "10..1" << "010.001";
    QTest::newRow("letters padded too") << "ab.c" << "0ab.00c";
    QTest::newRow("host name") << "ab.cdef" << "0ab.cdef";
    QTest::newRow("long parts stay") << "1234.5" << "1234.005";
    QTest::newRow("already normal") << "127.000.000.001" << "127.000.000.001";
    QTest::newRow("empty") << "" << "";
}

void tst_QZIpAddress::normalForm()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(QZIpAddress::normalForm(address), expected);
    QCOMPARE(QZIpAddress::normalForm(expected), expected); // a fixed point
}

// Padding is removed only when the whole text is four decimal parts, none above 255. Otherwise it
// comes back unchanged, zeros included, because it may be a host name in which zeros matter.
void tst_QZIpAddress::dialForm_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("dial");
    // Read as octal, "127.000.000.010" would be 127.0.0.8.
    QTest::newRow("padded") << "127.000.000.010" << "127.0.0.10";
    QTest::newRow("padded loopback") << "127.000.000.001" << "127.0.0.1";
    QTest::newRow("padded, would read as octal") << "010.001.002.030" << "10.1.2.30";
    QTest::newRow("padded control") << "010.000.000.008" << "10.0.0.8";
    QTest::newRow("partly padded") << "192.168.001.020" << "192.168.1.20";
    QTest::newRow("plain stays") << "192.168.1.20" << "192.168.1.20";
    QTest::newRow("plain control") << "10.0.0.1" << "10.0.0.1";
    QTest::newRow("zeros") << "000.000.000.000" << "0.0.0.0";
    // More than three digits are accepted here as long as the value fits, 0127 being 127;
    // isDottedQuad is stricter and refuses "0010.0.0.1" for its four digits.
    QTest::newRow("longer part") << "0127.0.0.01" << "127.0.0.1";
    QTest::newRow("host name") << "ab.cdef" << "ab.cdef";
    QTest::newRow("dotted host name") << "control.local" << "control.local";
    QTest::newRow("single name") << "localhost" << "localhost";
    QTest::newRow("padded-looking host name") << "0ab.cdef.001.002" << "0ab.cdef.001.002";
    QTest::newRow("part above 255") << "300.000.000.001" << "300.000.000.001";
    QTest::newRow("plain part above 255") << "300.1.1.1" << "300.1.1.1";
    QTest::newRow("three parts") << "127.000.001" << "127.000.001";
    QTest::newRow("two parts") << "010.001" << "010.001";
    QTest::newRow("empty part") << "127..0.1" << "127..0.1";
    QTest::newRow("signed part") << "127.+0.0.1" << "127.+0.0.1";
    // The first part does not fit 32 bits, so a conversion that overflows must count as failed and
    // not wrap round to a number that looks valid.
    QTest::newRow("huge part") << "99999999999.0.0.1" << "99999999999.0.0.1";
    QTest::newRow("empty") << "" << "";
}

void tst_QZIpAddress::dialForm()
{
    QFETCH(QString, address);
    QFETCH(QString, dial);
    QCOMPARE(QZIpAddress::dialForm(address), dial);
}

void tst_QZIpAddress::sameAddress_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("plain and padded") << "10.0.0.1" << "010.000.000.001" << true;
    QTest::newRow("equal") << "10.77.0.2" << "10.77.0.2" << true;
    // A substring is not the same address.
    QTest::newRow("prefix of another") << "10.0.0.1" << "10.0.0.10" << false;
    QTest::newRow("suffix of another") << "0.0.0.1" << "10.0.0.1" << false;
    QTest::newRow("other control") << "10.77.0.1" << "10.77.0.2" << false;
}

void tst_QZIpAddress::sameAddress()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(QZIpAddress::sameAddress(a, b), same);
    QCOMPARE(QZIpAddress::sameAddress(b, a), same);
}

// A text passes with exactly four parts of one to three ASCII digits, each at most 255. Signs,
// spaces, hexadecimal and a port are refused, even where a lenient number parser would take them.
void tst_QZIpAddress::isDottedQuad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quad");
    QTest::newRow("plain") << "10.0.0.1" << true;
    QTest::newRow("padded") << "010.000.000.001" << true;
    QTest::newRow("partly padded") << "192.168.001.020" << true;
    // 090 is no valid octal number, so accepting it shows that leading zeros do not switch the
    // base.
    QTest::newRow("padded part read as decimal") << "127.0.0.090" << true;
    QTest::newRow("lowest") << "0.0.0.0" << true;
    QTest::newRow("highest") << "255.255.255.255" << true;
    QTest::newRow("part above 255") << "10.0.0.256" << false;
    QTest::newRow("padded part above 255") << "300.000.000.001" << false;
    QTest::newRow("four digits") << "0010.0.0.1" << false;
    QTest::newRow("huge part") << "99999999999.0.0.1" << false;
    QTest::newRow("three parts") << "10.0.1" << false;
    QTest::newRow("five parts") << "10.0.0.1.5" << false;
    QTest::newRow("empty part") << "10..0.1" << false;
    QTest::newRow("trailing dot") << "10.0.0.1." << false;
    QTest::newRow("leading dot") << ".10.0.0.1" << false;
    QTest::newRow("signed part") << "10.+0.0.1" << false;
    QTest::newRow("negative part") << "10.-1.0.1" << false;
    QTest::newRow("hexadecimal part") << "10.0x1.0.1" << false;
    QTest::newRow("space inside") << "10.0. 0.1" << false;
    QTest::newRow("space around") << " 10.0.0.1" << false;
    // U+0661 is the Arabic-Indic digit one. Qt's QChar::isDigit() accepts it, so the check has to
    // compare with '0' to '9' itself.
    QTest::newRow("other digits") << QStringLiteral("10.0.0.\u0661") << false;
    QTest::newRow("host name") << "control.local" << false;
    QTest::newRow("dotted letters") << "a.b.c.d" << false;
    QTest::newRow("address and port") << "10.0.0.1:667" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dots only") << "..." << false;
}

// An address as a user types it: what the configuration window accepts as a
// control's address.
void tst_QZIpAddress::isDottedQuad()
{
    QFETCH(QString, text);
    QFETCH(bool, quad);
    QCOMPARE(QZIpAddress::isDottedQuad(text), quad);
    // Every dotted quad reaches the same control in both forms.
    if (quad)
        QCOMPARE(QZIpAddress::normalForm(QZIpAddress::dialForm(text)), QZIpAddress::normalForm(text));
}

// The override table's keys are the normal form: both spellings of one
// address reach one entry, and the entry keeps the value it was given.
void tst_QZIpAddress::overrideTableUsesNormalForm()
{
    // Entries left by anything that ran earlier in this process would still be there.
    QZPellexProxy::clearProxyDefinitions();
    QZPellexProxy::addProxyDefinition(QStringLiteral("10.0.0.1"), QStringLiteral("10.77.0.2"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("010.000.000.001")), QStringLiteral("10.77.0.2"));
    // This address begins with the text of the stored key. Without an entry of its own it yields a
    // null string, not its own address.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.10")), QString());
    QZPellexProxy::clearProxyDefinitions();
}

// No application object is created, so a test that needs an event loop does not fit here.
QTEST_APPLESS_MAIN(tst_QZIpAddress)
#include "tst_qzipaddress.moc"
