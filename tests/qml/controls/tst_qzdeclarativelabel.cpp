// Labels that fit their text by shrinking the font (measured text widths),
// and signs that stay above their siblings (drawn pixels).

#include "controlstestsupport.h"
#include "qmltestview.h"
#include "qzdeclarativeasign.h"
#include "qzdeclarativelabel.h"
#include "qzdeclarativestyle.h"
#include "signalrecorder.h"

#include <QFontMetrics>
#include <QTest>

namespace {

// The blue Rectangle comes after the sign at the same place, so in plain declaration order it
// would cover the red one. "styled" sits at y 150, below the area that drawsText() scans.
const QByteArray LabelQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: 400; height: 200; color: "white"
    Label { objectName: "label"; width: 100; height: 40 }
    Label { objectName: "styled"; y: 150; width: 100; height: 40; font.pixelSize: 10; font.bold: true; text: "Ok" }
    ASign { objectName: "sign"; x: 300; y: 100; width: 50; height: 50
        Rectangle { anchors.fill: parent; color: "#ff0000" } }
    Rectangle { x: 300; y: 100; width: 50; height: 50; color: "#0000ff" }
}
)";

// A text about `pixels` wide in the style's medium font.
QString textOfWidth(int pixels)
{
    // The text is measured at run time because glyph widths depend on the fonts installed. One W
    // is added at a time, so the result is at least the asked width and passes it by no more than
    // about one W. Zero or less gives an empty text.
    const QFontMetrics metrics(QZDeclarativeStyle::getFontMedium());
    QString text;
    while (metrics.size(0, text).width() < pixels)
        text += QLatin1Char('W');
    return text;
}

int drawnWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).size(0, text).width();
}

} // namespace

// Each test function works on a freshly loaded scene, so a font, size or flag set by one test does
// not reach the next.
class tst_QZDeclarativeLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defaults();
    void fontFromQml();
    void fitsWidth();
    void heightOnly();
    void scaleTextOff();
    void scaleDimensionBits();
    void drawsText();
    void signStaysOnTop();

private:
    std::unique_ptr<QmlTestView> m_view;
    // Belongs to the scene in m_view and is set again by each init(); it dangles once cleanup()
    // has dropped the view.
    QZDeclarativeLabel *m_label = nullptr;
};

void tst_QZDeclarativeLabel::init()
{
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(LabelQml), qPrintable(m_view->errors()));
    m_label = m_view->find<QZDeclarativeLabel>(QStringLiteral("label"));
    QVERIFY(m_label);
}

void tst_QZDeclarativeLabel::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QZDeclarativeLabel::defaults()
{
    QCOMPARE(m_label->getScaleText(), true);
    QCOMPARE(m_label->getScaleDimension(), 6);
    QCOMPARE(m_label->getFont().pixelSize(), 16);
    QCOMPARE(m_label->hAlign(), QQuickText::AlignHCenter);
    QCOMPARE(m_label->vAlign(), QQuickText::AlignVCenter);
    QCOMPARE(m_label->color(), QColor(Qt::black));
    QVERIFY(m_label->clip());
}

void tst_QZDeclarativeLabel::fontFromQml()
{
    auto *styled = m_view->find<QZDeclarativeLabel>(QStringLiteral("styled"));
    QCOMPARE(styled->getFont().pixelSize(), 10);
    QVERIFY(styled->getFont().bold());
    // getFont() is the wanted font and font() the one drawn after fitting. "Ok" fits its box, so
    // both give 10.
    QCOMPARE(styled->font().pixelSize(), 10);
}

void tst_QZDeclarativeLabel::fitsWidth()
{
    // At least 140 pixels of text against a box of 100 forces a smaller font; at a width of 200
    // the same text fits unshrunk.
    const QString text = textOfWidth(140);
    m_label->setText(text);
    QVERIFY(m_label->font().pixelSize() < 16);
    QVERIFY(drawnWidth(m_label->font(), text) <= 100);
    // A wider label starts again from the wanted font.
    m_label->setWidth(200);
    QCOMPARE(m_label->font().pixelSize(), 16);
    m_label->setWidth(100);
    QVERIFY(drawnWidth(m_label->font(), text) <= 100);
}

void tst_QZDeclarativeLabel::heightOnly()
{
    const QString text = textOfWidth(140);
    m_label->setScaleDimension(QZDeclarativeLabel::ScaleHeight);
    m_label->setText(text);
    // Too wide but high enough: the font stays.
    QCOMPARE(m_label->font().pixelSize(), 16);
    m_label->setHeight(10);
    QVERIFY(m_label->font().pixelSize() < 16);
    // One pixel is the smallest font size, so a font still higher than 10 at that size is
    // accepted.
    QVERIFY(QFontMetrics(m_label->font()).height() <= 10 || m_label->font().pixelSize() == 1);
}

void tst_QZDeclarativeLabel::scaleTextOff()
{
    m_label->setScaleText(false);
    m_label->setText(textOfWidth(300));
    QCOMPARE(m_label->font().pixelSize(), 16);
    QFont small = QZDeclarativeStyle::getFontSmall();
    m_label->setLabelFont(small);
    QCOMPARE(m_label->font().pixelSize(), 11);
    m_label->setScaleText(true);
    // Switching scaling on has to refit at once: about 300 pixels at size 16 are still some 206 at
    // size 11, twice the box.
    QVERIFY(drawnWidth(m_label->font(), m_label->text()) <= 100);
}

void tst_QZDeclarativeLabel::scaleDimensionBits()
{
    SignalRecorder recorder(m_label, &QQuickText::staticMetaObject);
    m_label->setScaleDimension(7);
    // 7 is binary 111 and reads back as 110, which is 6: the lowest bit is dropped. The second 7
    // signals again although the stored value stays 6, while setting 6 itself adds no signal.
    QCOMPARE(m_label->getScaleDimension(), 6);
    m_label->setScaleDimension(7);
    QCOMPARE(recorder.count(QStringLiteral("scaleDimensionChanged")), 2);
    m_label->setScaleDimension(6);
    QCOMPARE(recorder.count(QStringLiteral("scaleDimensionChanged")), 2);
}

void tst_QZDeclarativeLabel::drawsText()
{
    m_label->setText(textOfWidth(140));
    const QImage image = m_view->grab();
    int dark = 0;
    int outside = 0;
    // The scan is larger than the 100 x 40 label, so text that leaves the box is counted too: a
    // dark pixel at 120,20 goes to outside.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 150; ++x) {
            if (image.pixelColor(x, y).lightness() < 100)
                ++(x < 100 && y < 40 ? dark : outside);
        }
    }
    QVERIFY(dark > 20);
    QCOMPARE(outside, 0); // fitted and clipped to its box
}

void tst_QZDeclarativeLabel::signStaysOnTop()
{
    auto *sign = m_view->find<QZDeclarativeASign>(QStringLiteral("sign"));
    QVERIFY(sign);
    QCOMPARE(sign->z(), 1000.0);
    // The centre of the 50 x 50 squares at 300,100, where both the red and the blue one lie.
    QCOMPARE(m_view->pixel(325, 125), QColor(Qt::red));
}

QTEST_MAIN(tst_QZDeclarativeLabel)
#include "tst_qzdeclarativelabel.moc"
