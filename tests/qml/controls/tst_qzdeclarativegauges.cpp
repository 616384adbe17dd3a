// Round and bar gauges and the progress bar: the value shown (angle, level,
// fraction), the bands, ticks and bar drawn at chosen values (checked in the
// window's pixels), the error and lock display, and that a gauge repaints
// and reconnects only as much as it must.

#include "controlfixture.h"
#include "controlstestsupport.h"
#include "qmltestview.h"
#include "qzdeclarativeabargauge.h"
#include "qzdeclarativearoundgauge.h"
#include "qzdeclarativeprogressbar.h"
#include "signalrecorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

namespace {

const QColor Background(Qt::black);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Needle(255, 255, 0);

// The round gauge sits in a 200 x 200 box: band square 120 wide around
// (100, 100), ring from radius 36 to 60, ticks from 60 to 72.
const QByteArray RoundQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: 200; height: 200; color: "black"
    ARoundGauge {
        id: gauge; objectName: "gauge"; width: 200; height: 200; bandRadius: 0.6; smooth: false
        scaleFontColor: "white"
        colorBand: [
            ColorBand { color: "#ff0000"; sidVariable: band1 },
            ColorBand { color: "#00ff00"; sidVariable: band2 },
            ColorBand { color: "#0000ff"; sidVariable: band3 }
        ]
    }
    Rectangle { objectName: "needle"; x: 100; y: 99; width: 34; height: 3; color: "#ffff00"
        transformOrigin: Item.Left; rotation: gauge.angle - 180; antialiasing: false }
}
)";

// The same ring, drawn smooth (antialiased) as applications draw it, with
// nothing else in the window.
const QByteArray SmoothRoundQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: 200; height: 200; color: "black"
    ARoundGauge {
        objectName: "gauge"; width: 200; height: 200; bandRadius: 0.6
        scaleFontColor: "white"; sidVariable: free
        colorBand: [
            ColorBand { color: "#ff0000"; sidVariable: band1 },
            ColorBand { color: "#00ff00"; sidVariable: band2 },
            ColorBand { color: "#0000ff"; sidVariable: band3 }
        ]
    }
}
)";

// A gauge with the band radius set to 1 in the middle of a larger window: its
// band square is its whole 200 x 200 box around (200, 200), radius 100; the
// ticks reach out to radius 120, beyond the box, and so do the numbers.
const QByteArray FullRadiusQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: 400; height: 400; color: "black"
    ARoundGauge {
        objectName: "gauge"; x: 100; y: 100; width: 200; height: 200; smooth: false; bandRadius: 1
        scaleFontColor: "white"; sidVariable: free
    }
}
)";

// A gauge of the given size with the band radius left to it, 40 pixels from
// each edge of a dark grey window.
QByteArray defaultRadiusQml(const QSize &size)
{
    return QStringLiteral(R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: %1; height: %2; color: "#202020"
    ARoundGauge {
        objectName: "gauge"; x: 40; y: 40; width: %3; height: %4
        scaleFontColor: "white"; sidVariable: free
    }
}
)").arg(size.width() + 80).arg(size.height() + 80).arg(size.width()).arg(size.height()).toUtf8();
}

// The bar gauge's band column is the right 18 pixels of its 90 x 200 band
// rectangle; the QML bar is 200 high at full level.
const QByteArray BarQml = R"(
import QtQuick 2.0
import Zarvel 1.0
Rectangle {
    width: 200; height: 200; color: "black"
    ABarGauge {
        id: gauge; objectName: "gauge"; width: 90; height: 200; bandRect: Qt.rect(0, 0, 90, 200); smooth: false
        scaleFontColor: "white"
        colorBand: [
            ColorBand { color: "#ff0000"; sidVariable: band1 },
            ColorBand { color: "#00ff00"; sidVariable: band2 }
        ]
    }
    Rectangle { x: 120; width: 20; y: 200 - height; height: 200 * gauge.level; color: "#ffff00" }
    ProgressBar { id: progress; objectName: "progress"; sidVariable: progressVariable }
    Rectangle { x: 150; y: 0; width: 50 * progress.scaledValue; height: 10; color: "#0000ff" }
}
)";

QPointF polar(double radius, double mathDegrees)
{
    const double a = qDegreesToRadians(mathDegrees);
    return QPointF(100 + radius * qCos(a), 100 - radius * qSin(a));
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Counts the work a gauge does.
class CountingGauge : public QZDeclarativeARoundGauge
{
public:
    using QZDeclarativeARoundGauge::componentComplete;
    int paints = 0;
    int recalculations = 0;
    void paint(QPainter *painter) override
    {
        ++paints;
        QZDeclarativeARoundGauge::paint(painter);
    }

protected:
    void recalculateRanges() override
    {
        ++recalculations;
        QZDeclarativeARoundGauge::recalculateRanges();
    }
};

} // namespace

class tst_QZDeclarativeGauges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void roundAngle_data();
    void roundAngle();
    void roundBands_data();
    void roundBands();
    void roundErrorDisplay();
    void roundSecurityLock();
    void roundGaugeErrors();
    void roundScaleNumbers();
    void roundScaleOnlyFromReceivedValues();
    void roundUnits();
    void roundScaleBeyondTheBox();
    void roundDefaultScaleInsideTheBox_data();
    void roundDefaultScaleInsideTheBox();
    void roundBandRadiusSetAndReset();
    void roundBandsAreRings();
    void barLevelAndBands_data();
    void barLevelAndBands();
    void progressBar_data();
    void progressBar();
    void progressBarUnbind();
    void repaintsOnlyWhenScaleChanges();
    void connectsOnce();

private:
    bool load(const QByteArray &qml, const QStringList &names);
    QColor pixelAt(const QPointF &point);
    // A white line passes within a pixel of the point (line rounding).
    bool whiteNear(const QPoint &point);
    template<typename T>
    T *item(const char *name) { return m_view->find<T>(QString::fromLatin1(name)); }

    std::unique_ptr<ControlFixture> m_control;
    std::unique_ptr<QmlTestView> m_view;
    QMap<QString, QZSidFloat *> m_vars;
    QImage m_grab;
};

// Binds the given context names (band1, ...) to fresh variables Gauge.Band1,
// ... and loads the QML.
bool tst_QZDeclarativeGauges::load(const QByteArray &qml, const QStringList &names)
{
    m_control = std::make_unique<ControlFixture>();
    m_view = std::make_unique<QmlTestView>();
    m_vars.clear();
    const QMap<QString, QString> variableNames = {{"band1", "Gauge.Band1"}, {"band2", "Gauge.Band2"},
                                                  {"band3", "Gauge.Band3"}, {"progressVariable", "Gauge.Speed"},
                                                  {"free", "Gauge.Free"}};
    for (const QString &name : names) {
        QZSidFloat *variable = m_control->real(variableNames.value(name));
        m_vars.insert(name, variable);
        m_view->engine()->rootContext()->setContextProperty(name, variable);
    }
    if (!m_view->loadText(qml)) {
        qWarning("%s", qPrintable(m_view->errors()));
        return false;
    }
    return true;
}

QColor tst_QZDeclarativeGauges::pixelAt(const QPointF &point)
{
    return m_grab.pixelColor(point.toPoint());
}

bool tst_QZDeclarativeGauges::whiteNear(const QPoint &point)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (m_grab.pixelColor(point + QPoint(dx, dy)) == QColor(Qt::white))
                return true;
        }
    }
    return false;
}

void tst_QZDeclarativeGauges::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
    m_control.reset();
}

// --- round gauge ---------------------------------------------------------------------

void tst_QZDeclarativeGauges::roundAngle_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("angle");

    QTest::newRow("limits 0-200: 50 is 45 degrees") << "Gauge.Speed" << 50.0 << 45.0;
    QTest::newRow("limits 0-200: 200 is the right end") << "Gauge.Speed" << 200.0 << 180.0;
    QTest::newRow("no limits: 0-100, 25") << "Gauge.Free" << 25.0 << 45.0;
    QTest::newRow("no limits: above the range clamps") << "Gauge.Free" << 150.0 << 180.0;
    QTest::newRow("no limits: below the range clamps") << "Gauge.Free" << -20.0 << 0.0;
    QTest::newRow("equal limits: mid-scale") << "Gauge.Flat" << 20.0 << 90.0;
}

void tst_QZDeclarativeGauges::roundAngle()
{
    QFETCH(QString, variable);
    QFETCH(double, value);
    QFETCH(double, angle);

    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QZSidFloat *shown = m_control->real(variable);
    gauge->setSidVariable(shown);
    QVERIFY(ControlFixture::receive(shown, value));
    QCOMPARE(gauge->getAngle(), angle);
    // The needle drawn by the QML points where the angle says.
    m_grab = m_view->grab();
    QCOMPARE(pixelAt(polar(30, 180 - angle)), Needle);
}

void tst_QZDeclarativeGauges::roundBands_data()
{
    QTest::addColumn<QList<double>>("bands");
    QTest::addColumn<QList<double>>("sampleAngles");
    QTest::addColumn<QList<QColor>>("colours");

    // Angles in the usual maths sense: 0 is the right end (the maximum).
    QTest::newRow("80, 50, 0: right to left")
        << QList<double>{80, 50, 0} << QList<double>{10, 30, 40, 85, 100, 170}
        << QList<QColor>{Red, Red, Green, Green, Blue, Blue};
    QTest::newRow("50, 80, 0: first raised to 80, second empty")
        << QList<double>{50, 80, 0} << QList<double>{10, 30, 40, 85, 170}
        << QList<QColor>{Red, Red, Blue, Blue, Blue};
    QTest::newRow("band outside the range is skipped")
        << QList<double>{150, 50, 0} << QList<double>{10, 80, 100}
        << QList<QColor>{Green, Green, Blue};
}

void tst_QZDeclarativeGauges::roundBands()
{
    QFETCH(QList<double>, bands);
    QFETCH(QList<double>, sampleAngles);
    QFETCH(QList<QColor>, colours);

    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    gauge->setSidVariable(m_control->real(QStringLiteral("Gauge.Free")));
    for (int i = 0; i < bands.size(); ++i)
        QVERIFY(ControlFixture::receive(m_vars.value(QStringLiteral("band%1").arg(i + 1)), bands.at(i)));
    QCOMPARE(gauge->getError(), false);
    QCOMPARE(gauge->getGaugeErrorActive(), false);
    m_grab = m_view->grab();
    for (int i = 0; i < sampleAngles.size(); ++i) {
        const QColor colour = pixelAt(polar(48, sampleAngles.at(i)));
        QVERIFY2(near(colour, colours.at(i)), qPrintable(QStringLiteral("at %1 degrees: %2")
                                                           .arg(sampleAngles.at(i))
                                                           .arg(colour.name())));
    }
    // Nothing is drawn below the half circle or inside the ring.
    QCOMPARE(pixelAt(polar(48, -90)), Background);
    QCOMPARE(pixelAt(polar(20, 45)), Background);
    // Ticks at both ends and the top, outside the ring.
    QVERIFY(whiteNear(QPoint(166, 100)));
    QVERIFY(whiteNear(QPoint(34, 100)));
    QVERIFY(whiteNear(QPoint(100, 34)));
}

void tst_QZDeclarativeGauges::roundErrorDisplay()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QZSidFloat *speed = m_control->real(QStringLiteral("Gauge.Speed"));
    gauge->setSidVariable(speed);
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 80));
    QVERIFY(ControlFixture::receive(speed, 100));
    QCOMPARE(gauge->getAngle(), 90.0);
    speed->setError(QZSidError(QZSidError::ReadValueTimeout, QStringLiteral("test")));
    QCOMPARE(gauge->getError(), true);
    QCOMPARE(gauge->getErrorMessage(), QStringLiteral("Read value timeout"));
    QCOMPARE(gauge->getAngle(), 0.0);
    m_grab = m_view->grab();
    // No bands in the error display; the ticks stay.
    QCOMPARE(pixelAt(polar(48, 10)), Background);
    QVERIFY(whiteNear(QPoint(166, 100)));
    speed->clearError();
    QCOMPARE(gauge->getAngle(), 90.0);
    m_grab = m_view->grab();
    QVERIFY(near(pixelAt(polar(48, 10)), Red));
}

// Below the read level the gauge shows nothing of the value: no bands, no
// numbers, the needle at rest; with the level granted everything returns.
void tst_QZDeclarativeGauges::roundSecurityLock()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 80));
    QZSidFloat *locked = m_control->real(QStringLiteral("Gauge.Locked"));
    gauge->setSidVariable(locked);
    QCOMPARE(gauge->getSecurityLock(), true);
    QCOMPARE(locked->getActive(), false);
    QCOMPARE(gauge->getAngle(), 0.0);
    m_grab = m_view->grab();
    QCOMPARE(pixelAt(polar(48, 10)), Background);
    QVERIFY(whiteNear(QPoint(166, 100)));
    m_control->connection.simulateSecurityLevel(3);
    QCOMPARE(gauge->getSecurityLock(), false);
    QCOMPARE(locked->getActive(), true);
    QVERIFY(ControlFixture::receive(locked, 50));
    QCOMPARE(gauge->getAngle(), 90.0);
    m_grab = m_view->grab();
    QVERIFY(near(pixelAt(polar(48, 10)), Red));
}

void tst_QZDeclarativeGauges::roundGaugeErrors()
{
    QVERIFY(load(RoundQml, {"band1", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    // band2 has no variable: the gauge says so and keeps the angle at 0.
    QCOMPARE(gauge->getGaugeErrorActive(), true);
    QCOMPARE(gauge->getGaugeErrorMessage(), QStringLiteral("One of range sidVariables not specified"));
    QZSidFloat *speed = m_control->real(QStringLiteral("Gauge.Speed"));
    gauge->setSidVariable(speed);
    QCOMPARE(gauge->getGaugeErrorActive(), false);
    QVERIFY(ControlFixture::receive(speed, 100));
    QCOMPARE(gauge->getAngle(), 90.0);
}

void tst_QZDeclarativeGauges::roundScaleNumbers()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    gauge->setSidVariable(m_control->real(QStringLiteral("Gauge.Free")));
    QZSidFloat *minimum = m_control->real(QStringLiteral("Gauge.Min"));
    QZSidFloat *maximum = m_control->real(QStringLiteral("Gauge.Max"));
    QZSidFloat *multiplier = m_control->real(QStringLiteral("Gauge.Mult"));
    QVERIFY(ControlFixture::receive(minimum, 10));
    QVERIFY(ControlFixture::receive(maximum, 50));
    gauge->setSidMinVariable(minimum);
    gauge->setSidMaxVariable(maximum);
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 30));
    QVERIFY(ControlFixture::receive(m_vars.value("band2"), 20));
    QVERIFY(ControlFixture::receive(m_vars.value("band3"), 10));
    QZSidFloat *free = gauge->getSidVariable();
    QVERIFY(ControlFixture::receive(free, 30));
    QCOMPARE(gauge->getAngle(), 90.0);
    m_grab = m_view->grab();
    // Band 1 (30-50) covers the right half of the scale.
    QVERIFY(near(pixelAt(polar(48, 45)), Red));
    QVERIFY(near(pixelAt(polar(48, 120)), Green));
    // A multiplier of 0 removes the numbers; the bands stay.
    QVERIFY(ControlFixture::receive(multiplier, 0));
    gauge->setSidMultiplierVariable(multiplier);
    const QImage withNumbers = m_grab;
    m_grab = m_view->grab();
    const QRect numberArea(0, 0, 36, 100); // left of the ring: the minimum's number
    QVERIFY(withNumbers.copy(numberArea) != m_grab.copy(numberArea));
    QCOMPARE(m_grab.copy(numberArea).pixelColor(5, 95), Background);
}

// The gauge paints numbers and bands only from values the control sent: a
// range variable before its first answer holds its initial value, after a
// lost connection a blanked 0; neither draws a scale number or a band.
void tst_QZDeclarativeGauges::roundScaleOnlyFromReceivedValues()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QZSidFloat *free = m_control->real(QStringLiteral("Gauge.Free"));
    gauge->setSidVariable(free);
    QZSidFloat *minimum = m_control->real(QStringLiteral("Gauge.Min"));
    QZSidFloat *maximum = m_control->real(QStringLiteral("Gauge.Max"));
    gauge->setSidMinVariable(minimum);
    gauge->setSidMaxVariable(maximum);
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 30));
    QVERIFY(ControlFixture::receive(m_vars.value("band2"), 20));
    QVERIFY(ControlFixture::receive(m_vars.value("band3"), 10));
    QVERIFY(ControlFixture::receive(free, 30));
    const QRect numberArea(0, 0, 26, 100); // left of the ring's end tick: the minimum's number
    // The range has not arrived: no numbers, no bands.
    m_grab = m_view->grab();
    QVERIFY(!near(pixelAt(polar(48, 45)), Red));
    const QImage without = m_grab.copy(numberArea);
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            QVERIFY2(without.pixelColor(x, y) == Background, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));

    // It arrives: the scale shows.
    QVERIFY(ControlFixture::receive(minimum, 10));
    QVERIFY(ControlFixture::receive(maximum, 50));
    m_grab = m_view->grab();
    QVERIFY(near(pixelAt(polar(48, 45)), Red));
    QVERIFY(m_grab.copy(numberArea) != without);

    // The connection goes: locked and blanked, no scale; it comes back and
    // the range is read again: the scale shows again.
    m_control->connection.simulateState(QZDeviceConnection::Disconnected);
    m_control->connection.simulateSecurityLevel(-1);
    QVERIFY(!minimum->getValueReceived());
    m_control->connection.simulateState(QZDeviceConnection::Connected);
    m_control->connection.simulateSecurityLevel(0);
    QVERIFY(ControlFixture::receive(free, 30));
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 30));
    QVERIFY(ControlFixture::receive(m_vars.value("band2"), 20));
    QVERIFY(ControlFixture::receive(m_vars.value("band3"), 10));
    m_grab = m_view->grab();
    QCOMPARE(m_grab.copy(numberArea), without);
    QVERIFY(!near(pixelAt(polar(48, 45)), Red));
    QVERIFY(ControlFixture::receive(minimum, 10));
    QVERIFY(ControlFixture::receive(maximum, 50));
    m_grab = m_view->grab();
    QVERIFY(near(pixelAt(polar(48, 45)), Red));
}

void tst_QZDeclarativeGauges::roundUnits()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QCOMPARE(gauge->getUnits(), QString());
    QVERIFY(gauge->getUnits().isNull());
    gauge->setSidVariable(m_control->real(QStringLiteral("Gauge.Speed")));
    QCOMPARE(gauge->getUnits(), QStringLiteral("rpm"));
    gauge->setUnits(QStringLiteral(""));
    QCOMPARE(gauge->getUnits(), QStringLiteral(""));
    QVERIFY(!gauge->getUnits().isNull());
}

// The scale may reach beyond the item, as it does with the band radius set to
// 1: ticks and numbers there are drawn, not cut off at the item's box.
void tst_QZDeclarativeGauges::roundScaleBeyondTheBox()
{
    QVERIFY(load(FullRadiusQml, {"free"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QCOMPARE(gauge->getBandRect(), QRectF(0, 0, 200, 200));
    QVERIFY(ControlFixture::receive(m_vars.value("free"), 30));
    QCOMPARE(gauge->getError(), false);
    m_grab = m_view->grab();

    // Ticks at the left end, the top and the right end lie outside the box.
    QVERIFY(whiteNear(QPoint(90, 200)));
    QVERIFY(whiteNear(QPoint(200, 90)));
    QVERIFY(whiteNear(QPoint(310, 200)));
    // The diagonal ticks, inside it: from radius 100 to 120 at 45 degrees.
    QVERIFY(whiteNear(QPoint(200 - 78, 200 - 78)));
    QVERIFY(whiteNear(QPoint(200 + 78, 200 - 78)));

    // Each number is where it belongs: its area holds white pixels.
    const auto whitePixels = [this](const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += m_grab.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        }
        return count;
    };
    const struct {
        const char *number;
        QRect area;
    } numbers[] = {
        {"0, left of the left tick", QRect(40, 160, 39, 40)},
        {"25, left of and above its tick", QRect(60, 70, 54, 45)},
        {"50, above the top tick", QRect(170, 40, 60, 39)},
        {"75, right of and above its tick", QRect(286, 70, 54, 45)},
        {"100, right of the right tick", QRect(321, 160, 60, 40)},
    };
    for (const auto &number : numbers)
        QVERIFY2(whitePixels(number.area) > 5, number.number);
    // Nothing is drawn below the scale's baseline outside the box.
    QCOMPARE(whitePixels(QRect(0, 205, 100, 195)), 0);
}

void tst_QZDeclarativeGauges::roundDefaultScaleInsideTheBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("100x100, the item's own size") << QSize(100, 100);
    QTest::newRow("200x200") << QSize(200, 200);
    QTest::newRow("300x200, wider than high") << QSize(300, 200);
    QTest::newRow("240x320, a whole Quillon display") << QSize(240, 320);
    QTest::newRow("120x80, small") << QSize(120, 80);
}

// Without a band radius the gauge draws its whole scale inside its box: no
// pixel outside it changes, and the five numbers are drawn beside the ends
// of their ticks.
void tst_QZDeclarativeGauges::roundDefaultScaleInsideTheBox()
{
    QFETCH(QSize, size);
    QVERIFY(load(defaultRadiusQml(size), {"free"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QVERIFY(!gauge->isBandRadiusSet());
    QVERIFY(ControlFixture::receive(m_vars.value("free"), 30));
    QCOMPARE(gauge->getError(), false);
    m_grab = m_view->grab();

    const QColor background("#202020");
    const QRect box(40, 40, size.width(), size.height());
    QStringList outside;
    for (int y = 0; y < m_grab.height(); ++y) {
        for (int x = 0; x < m_grab.width(); ++x) {
            if (!box.contains(x, y) && m_grab.pixelColor(x, y) != background)
                outside.append(QStringLiteral("%1,%2").arg(x).arg(y));
        }
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 10).join(QLatin1String("; "))));

    // The scale is as large as the numbers leave room for: it reaches within
    // a number's width of the sides or a line of the top.
    const QRectF band = gauge->getBandRect();
    const qreal outer = band.width() / 2 * (1 + gauge->getBandWidth());
    QVERIFY2(outer > std::min(size.width(), size.height()) / 4.0, qPrintable(QString::number(outer)));
    QCOMPARE(gauge->getBandRadius(), band.width() / std::min(size.width(), size.height()));

    // The numbers: light pixels left of the left tick's end and right of the
    // right one on the centre line, and above the top tick.
    const QPointF c = QPointF(40, 40) + band.center();
    const auto lightPixels = [this](const QRectF &area) {
        int count = 0;
        const QRect pixels = area.toAlignedRect() & m_grab.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                count += m_grab.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        return count;
    };
    const qreal line = QFontMetricsF(gauge->getScaleFont()).height();
    const struct {
        const char *number;
        QRectF area;
    } numbers[] = {
        {"the minimum, left of the left tick", QRectF(QPointF(40, c.y() - line), QPointF(c.x() - outer - 1, c.y()))},
        {"the maximum, right of the right tick",
         QRectF(QPointF(c.x() + outer + 1, c.y() - line), QPointF(40 + size.width(), c.y()))},
        {"the middle, above the top tick", QRectF(QPointF(c.x() - outer / 2, 40), QPointF(c.x() + outer / 2, c.y() - outer - 1))},
    };
    for (const auto &number : numbers)
        QVERIFY2(lightPixels(number.area) > 5, number.number);
}

// A set band radius sizes the scale as before; resetting it gives the choice
// back to the gauge.
void tst_QZDeclarativeGauges::roundBandRadiusSetAndReset()
{
    QVERIFY(load(defaultRadiusQml(QSize(200, 200)), {"free"}));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    const qreal chosen = gauge->getBandRadius();
    QVERIFY(chosen > 0.3 && chosen < 1);
    QSignalSpy changed(gauge, &QZDeclarativeARoundGauge::bandRadiusChanged);
    gauge->setBandRadius(1);
    QVERIFY(gauge->isBandRadiusSet());
    QCOMPARE(gauge->getBandRect(), QRectF(0, 0, 200, 200));
    QCOMPARE(changed.count(), 1);
    // Setting the value it chose also fixes it: it no longer follows the numbers.
    gauge->resetBandRadius();
    QVERIFY(!gauge->isBandRadiusSet());
    QCOMPARE(gauge->getBandRadius(), chosen);
    gauge->setBandRadius(chosen);
    QVERIFY(gauge->isBandRadiusSet());
    gauge->setScaleFont(QFont(gauge->getScaleFont().family(), 30));
    QCOMPARE(gauge->getBandRadius(), chosen);
    // Reset from QML, a larger font makes the gauge choose a smaller scale.
    QQmlExpression reset(m_view->engine()->rootContext(), gauge, QStringLiteral("bandRadius = undefined"));
    reset.evaluate();
    QVERIFY2(!reset.hasError(), qPrintable(reset.error().toString()));
    QVERIFY(!gauge->isBandRadiusSet());
    QVERIFY(gauge->getBandRadius() < chosen);
}

// Each band is a ring segment only: drawn smooth, nothing of a band reaches
// from the ring towards the centre (no seam where a band's edges meet), and
// the ring itself is filled.
void tst_QZDeclarativeGauges::roundBandsAreRings()
{
    QVERIFY(load(SmoothRoundQml, {"band1", "band2", "band3", "free"}));
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 80));
    QVERIFY(ControlFixture::receive(m_vars.value("band2"), 50));
    QVERIFY(ControlFixture::receive(m_vars.value("band3"), 0));
    QVERIFY(ControlFixture::receive(m_vars.value("free"), 30));
    auto *gauge = item<QZDeclarativeARoundGauge>("gauge");
    QCOMPARE(gauge->getError(), false);
    m_grab = m_view->grab();

    // The ring runs from radius 36 to 60; a pixel's square reaches 0.71 beyond
    // its centre, so everything closer than 35 to the centre is background.
    QStringList drawn;
    for (int y = 0; y < m_grab.height(); ++y) {
        for (int x = 0; x < m_grab.width(); ++x) {
            if (QLineF(QPointF(100, 100), QPointF(x + 0.5, y + 0.5)).length() < 35
                && m_grab.pixelColor(x, y) != Background)
                drawn.append(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(m_grab.pixelColor(x, y).name()));
        }
    }
    QVERIFY2(drawn.isEmpty(), qPrintable(drawn.mid(0, 10).join(QLatin1String("; "))));
    // Inside the ring each band's colour, all around the half circle, also
    // where two bands meet the colours are the bands' own.
    for (double angle = 2; angle <= 178; angle += 4) {
        const QColor expected = angle < 36 ? Red : (angle < 90 ? Green : Blue);
        if (qAbs(angle - 36) < 2 || qAbs(angle - 90) < 2)
            continue;
        const QColor colour = pixelAt(polar(48, angle));
        QVERIFY2(near(colour, expected), qPrintable(QStringLiteral("at %1 degrees: %2").arg(angle).arg(colour.name())));
    }
}

// --- bar gauge and progress bar -------------------------------------------------------

void tst_QZDeclarativeGauges::barLevelAndBands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("level");

    QTest::newRow("half") << 50.0 << 0.5;
    QTest::newRow("full") << 100.0 << 1.0;
    QTest::newRow("above the range clamps") << 130.0 << 1.0;
    QTest::newRow("below the range clamps") << -30.0 << 0.0;
}

void tst_QZDeclarativeGauges::barLevelAndBands()
{
    QFETCH(double, value);
    QFETCH(double, level);

    QVERIFY(load(BarQml, {"band1", "band2", "progressVariable"}));
    auto *gauge = item<QZDeclarativeABarGauge>("gauge");
    QZSidFloat *free = m_control->real(QStringLiteral("Gauge.Free"));
    gauge->setSidVariable(free);
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 70));
    QVERIFY(ControlFixture::receive(m_vars.value("band2"), 0));
    QVERIFY(ControlFixture::receive(free, value));
    QCOMPARE(gauge->getLevel(), level);
    m_grab = m_view->grab();
    // Band 70-100 is the top 30 % of the column, 0-70 the rest.
    QVERIFY(near(pixelAt(QPointF(81, 30)), Red));
    QVERIFY(near(pixelAt(QPointF(81, 70)), Green));
    QVERIFY(near(pixelAt(QPointF(81, 190)), Green));
    QCOMPARE(pixelAt(QPointF(60, 30)), Background);
    // The QML bar is as long as the level says.
    const int top = 200 - int(200 * level);
    if (level > 0)
        QCOMPARE(pixelAt(QPointF(130, top + 2)), Needle);
    if (top > 2)
        QCOMPARE(pixelAt(QPointF(130, top - 2)), Background);
    // Scale numbers stand left of the ticks.
    const auto numberPixels = [this] {
        int count = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 60; ++x)
                count += m_grab.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        }
        return count;
    };
    QVERIFY(numberPixels() > 20);
    // Error display: no bands, no numbers, five plain ticks, level 0.
    free->setError(QZSidError(QZSidError::ReadValueFailed, QStringLiteral("test")));
    QCOMPARE(gauge->getLevel(), 0.0);
    m_grab = m_view->grab();
    QCOMPARE(pixelAt(QPointF(81, 30)), Background);
    QCOMPARE(numberPixels(), 0);
    for (int y : {0, 50, 100, 150})
        QVERIFY2(whiteNear(QPoint(70, y + 1)), qPrintable(QString::number(y)));
}

void tst_QZDeclarativeGauges::progressBar_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scaled");

    QTest::newRow("limits 0-200: 50") << "Gauge.Speed" << 50.0 << 0.25;
    QTest::newRow("no limits: 50 of 0-100") << "Gauge.Free" << 50.0 << 0.5;
    QTest::newRow("no limits: 150 clamps to 1") << "Gauge.Free" << 150.0 << 1.0;
    QTest::newRow("no limits: -5 clamps to 0") << "Gauge.Free" << -5.0 << 0.0;
    QTest::newRow("equal limits give 0") << "Gauge.Flat" << 20.0 << 0.0;
}

void tst_QZDeclarativeGauges::progressBar()
{
    QFETCH(QString, variable);
    QFETCH(double, value);
    QFETCH(double, scaled);

    QVERIFY(load(BarQml, {"band1", "band2", "progressVariable"}));
    auto *bar = item<QZDeclarativeProgressBar>("progress");
    QZSidFloat *bound = m_control->real(variable);
    bar->setSidVariable(bound);
    QVERIFY(ControlFixture::receive(bound, value));
    QCOMPARE(bar->getScaledValue(), scaled);
    m_grab = m_view->grab();
    const int end = 150 + int(50 * scaled);
    if (scaled > 0)
        QCOMPARE(pixelAt(QPointF(end - 2, 5)), Blue);
    if (scaled < 1)
        QCOMPARE(pixelAt(QPointF(end + 2, 5)), Background);
}

void tst_QZDeclarativeGauges::progressBarUnbind()
{
    QVERIFY(load(BarQml, {"band1", "band2", "progressVariable"}));
    auto *bar = item<QZDeclarativeProgressBar>("progress");
    QCOMPARE(bar->getUnits(), QStringLiteral("rpm"));
    QCOMPARE(bar->getError(), false);
    SignalRecorder recorder(bar, &QQuickItem::staticMetaObject);
    bar->setSidVariable(nullptr);
    QCOMPARE(recorder.count(QStringLiteral("scaledValueChanged")), 1);
    QCOMPARE(bar->getError(), true);
    QCOMPARE(m_vars.value("progressVariable")->getActive(), false);
}

// --- work done -----------------------------------------------------------------------------

// A value change moves only the angle: the painted scale stays as it is.
void tst_QZDeclarativeGauges::repaintsOnlyWhenScaleChanges()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = new CountingGauge;
    gauge->setParent(m_view->rootItem());
    gauge->setParentItem(m_view->rootItem());
    gauge->setSize(QSizeF(100, 100));
    QZSidFloat *speed = m_control->real(QStringLiteral("Gauge.Speed"));
    QZSidFloat *maximum = m_control->real(QStringLiteral("Gauge.Max"));
    gauge->setSidVariable(speed);
    m_view->grab();
    const int before = gauge->paints;
    QVERIFY(before > 0);
    for (int value = 1; value <= 20; ++value) {
        QVERIFY(ControlFixture::receive(speed, value * 7));
        m_view->grab();
    }
    QCOMPARE(gauge->paints, before);
    QVERIFY(ControlFixture::receive(maximum, 300));
    gauge->setSidMaxVariable(maximum);
    m_view->grab();
    QVERIFY(gauge->paints > before);
}

// Rebinding range variables or band variables does not pile up connections:
// one change, one recalculation.
void tst_QZDeclarativeGauges::connectsOnce()
{
    QVERIFY(load(RoundQml, {"band1", "band2", "band3"}));
    auto *gauge = new CountingGauge;
    gauge->setParent(m_view->rootItem());
    gauge->setParentItem(m_view->rootItem());
    QZSidFloat *speed = m_control->real(QStringLiteral("Gauge.Speed"));
    QZSidFloat *minimum = m_control->real(QStringLiteral("Gauge.Min"));
    gauge->setSidVariable(speed);
    for (int i = 0; i < 5; ++i) {
        gauge->setSidMinVariable(minimum);
        gauge->setSidMinVariable(nullptr);
    }
    gauge->recalculations = 0;
    gauge->setSidVariable(m_control->real(QStringLiteral("Gauge.Free")));
    QCOMPARE(gauge->recalculations, 1);
    gauge->recalculations = 0;
    QVERIFY(ControlFixture::receive(gauge->getSidVariable(), 12));
    QCOMPARE(gauge->recalculations, 0);

    // Bands: re-pointing a band's variable back and forth keeps one wire.
    auto *band = new QZDeclarativeColorBand(gauge);
    band->setSidVariable(m_vars.value("band1"));
    QQmlListProperty<QZDeclarativeColorBand> bands = gauge->colorBand();
    bands.append(&bands, band);
    gauge->componentComplete();
    for (int i = 0; i < 4; ++i) {
        band->setSidVariable(m_vars.value("band2"));
        band->setSidVariable(m_vars.value("band1"));
    }
    QTest::qWait(0);
    QCoreApplication::processEvents();
    gauge->recalculations = 0;
    QVERIFY(ControlFixture::receive(m_vars.value("band1"), 40));
    QCOMPARE(gauge->recalculations, 1);
}

QTEST_MAIN(tst_QZDeclarativeGauges)
#include "tst_qzdeclarativegauges.moc"
