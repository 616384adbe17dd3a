/*
 * Pins how QZPanelStyle turns numbers into display text and how it sizes fonts. The data rows feed
 * value, places and expected text to one string comparison, the negative ones settling when a
 * minus sign stays; the font checks cover sizing in pixels and shrinking text to a given size.
 */
#include "qzpanelstyle.h"

#include <QtTest>

class tst_QZPanelStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qrealToString_data();
    void qrealToString();
    void fonts();
};

void tst_QZPanelStyle::qrealToString_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << 3 << QStringLiteral("0.000");
    QTest::newRow("negative zero") << -0.0 << 2 << QStringLiteral("0.00");
    QTest::newRow("negative zero, no places") << -0.0 << 0 << QStringLiteral("0");
    // The sign follows the rounded digits, not the input: -0.0004 to three places is 0.000 and
    // loses its minus, while -0.05 to one place becomes -0.1 and keeps it.
    QTest::newRow("rounds to negative zero") << -0.0004 << 3 << QStringLiteral("0.000");
    QTest::newRow("rounds to negative zero, no places") << -0.4 << 0 << QStringLiteral("0");
    QTest::newRow("negative below a unit") << -0.05 << 1 << QStringLiteral("-0.1");
    QTest::newRow("negative with a zero decimal") << -0.01 << 2 << QStringLiteral("-0.01");
    QTest::newRow("negative ten") << -10.0 << 0 << QStringLiteral("-10");
    QTest::newRow("negative whole") << -2.0 << 0 << QStringLiteral("-2");
    QTest::newRow("negative fraction") << -1.5 << 1 << QStringLiteral("-1.5");
    QTest::newRow("positive") << 12.3456 << 2 << QStringLiteral("12.35");
}

void tst_QZPanelStyle::qrealToString()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, text);
    QCOMPARE(QZPanelStyle::qrealToString(value, places), text);
}

void tst_QZPanelStyle::fonts()
{
    const QFont font = QZPanelStyle::font(8, 11);
    QCOMPARE(font.family(), QStringLiteral("Arial Unicode MS"));
    QCOMPARE(font.pixelSize(), 11);
    // QFont reports -1 as point size once it is sized in pixels.
    QCOMPARE(font.pointSize(), -1);
    QCOMPARE(QZPanelStyle::textWidth(QString(), font), 1);
    QCOMPARE(QZPanelStyle::matchFontPixelSizeToTextAndSize(font, QStringLiteral("text"), 0, 0), font);
    // The text cannot fit a width of 1, so shrinking ends at 1, the smallest pixel size QFont
    // accepts.
    QCOMPARE(QZPanelStyle::matchFontPixelSizeToTextAndSize(font, QStringLiteral("A long text"), 1, 0).pixelSize(),
             1);
}

QTEST_MAIN(tst_QZPanelStyle)
#include "tst_qzpanelstyle.moc"
