/*
 * Exercises QZSidZip::uncompress on zlib and gzip streams that the helpers build in memory, so no
 * sample files are needed. Damaged, too short or over-limit input has to give an empty array,
 * while a stream cut in the middle has to give the part decoded so far. The limit is either passed
 * per call or set once through a static setter, which then governs later calls without an
 * argument, so the test that changes it also puts it back.
 */
#include "qzsidzip.h"
#include "sidtestutil.h"

#include <QtTest>

using namespace SidTest;

class tst_QZSidZip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in this order and calls a _data slot first to fill the rows of the
    // test with the same name.
    void shortInput_data();
    void shortInput();
    void roundTrip_data();
    void roundTrip();
    void corrupt();
    void truncated();
    void trailingBytesIgnored();
    void outputLimit();
    void processLimit();
};

void tst_QZSidZip::shortInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("four bytes of a stream") << zlibStream("hello world").left(4);
}

void tst_QZSidZip::shortInput()
{
    QFETCH(QByteArray, input);
    QVERIFY(QZSidZip::uncompress(input).isEmpty());
}

void tst_QZSidZip::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("gzip");
    const QByteArray xml = "<ServiceInterfaceDefinition Identifier=\"A\"/>";
    QByteArray chunkMultiple(64 * 1024 * 3, 'a');
    QByteArray kilo(1024 * 5, 'b');
    QByteArray mixed;
    // 7919 % 26 is 15, which shares no factor with 26, so every letter occurs in a cycle of 26.
    // The largest product, 199999 * 7919, still fits a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        mixed.append(char('a' + (i * 7919) % 26));
    QTest::newRow("zlib small") << xml << false;
    QTest::newRow("gzip small") << xml << true;
    QTest::newRow("zlib exact multiple of the chunk") << chunkMultiple << false;
    QTest::newRow("gzip exact multiple of 1024") << kilo << true;
    QTest::newRow("zlib mixed") << mixed << false;
    QTest::newRow("gzip mixed") << mixed << true;
}

void tst_QZSidZip::roundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, gzip);
    const QByteArray stream = gzip ? gzipStream(plain) : zlibStream(plain);
    QVERIFY(!stream.isEmpty());
    QCOMPARE(QZSidZip::uncompress(stream), plain);
}

void tst_QZSidZip::corrupt()
{
    QByteArray plain(4000, 'x');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char('a' + i % 23);
    QByteArray stream = zlibStream(plain);
    // A bad header checksum, and a broken block type, are data errors.
    QByteArray badHeader = stream;
    // The first two zlib bytes, read as one big-endian number, must be a multiple of 31; flipping
    // the lowest bit moves it by one and breaks that.
    badHeader[1] = char(badHeader[1] ^ 0x01);
    MessageCapture capture;
    QVERIFY(QZSidZip::uncompress(badHeader).isEmpty());
    QByteArray badAdler = stream;
    // The last byte belongs to the Adler-32 trailer, so the data itself decodes and must still be
    // discarded.
    badAdler[badAdler.size() - 1] = char(badAdler.at(badAdler.size() - 1) ^ 0xFF);
    QVERIFY(QZSidZip::uncompress(badAdler).isEmpty());
    QVERIFY(QZSidZip::uncompress(QByteArray("not compressed at all")).isEmpty());
    QVERIFY(!capture.warnings().isEmpty());
}

void tst_QZSidZip::truncated()
{
    QByteArray plain;
    for (int i = 0; i < 100000; ++i)
        plain.append(char('a' + (i * 31) % 26));
    // Stored blocks keep the text uncompressed, so half the stream surely holds a sizeable prefix
    // of it.
    const QByteArray stream = gzipStream(plain, Z_NO_COMPRESSION);
    const QByteArray cut = stream.left(stream.size() / 2);
    const QByteArray result = QZSidZip::uncompress(cut);
    QVERIFY(!result.isEmpty());
    QVERIFY(result.size() < plain.size());
    QVERIFY(plain.startsWith(result));
}

void tst_QZSidZip::trailingBytesIgnored()
{
    const QByteArray plain = "<a/>";
    QCOMPARE(QZSidZip::uncompress(zlibStream(plain) + "garbage after the stream"), plain);
}

void tst_QZSidZip::outputLimit()
{
    // A bomb: 64 MiB of zeros compress to a few dozen KiB.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    const QByteArray bomb = zlibStream(zeros);
    QVERIFY(bomb.size() < 1024 * 1024);
    MessageCapture capture;
    QVERIFY(QZSidZip::uncompress(bomb, 1024 * 1024).isEmpty());
    // Counted before the 4095 case below, which is refused too.
    QCOMPARE(capture.warnings().size(), 1);
    // The limit itself is allowed.
    const QByteArray exact(4096, 'z');
    QCOMPARE(QZSidZip::uncompress(zlibStream(exact), 4096), exact);
    QVERIFY(QZSidZip::uncompress(zlibStream(exact), 4095).isEmpty());
}

void tst_QZSidZip::processLimit()
{
    QCOMPARE(QZSidZip::getOutputLimit(), QZSidZip::DefaultOutputLimit);
    QZSidZip::setOutputLimit(100);
    MessageCapture capture;
    QVERIFY(QZSidZip::uncompress(zlibStream(QByteArray(101, 'q'))).isEmpty());
    QCOMPARE(QZSidZip::uncompress(zlibStream(QByteArray(100, 'q'))), QByteArray(100, 'q'));
    // Zero restores the default.
    QZSidZip::setOutputLimit(0);
    QCOMPARE(QZSidZip::getOutputLimit(), QZSidZip::DefaultOutputLimit);
}

QTEST_GUILESS_MAIN(tst_QZSidZip)
#include "tst_qzsidzip.moc"
