// Trend chart and trend series: what the series hold after samples and after
// the window slides, the chart's axes, its state, its redraw timer and its
// picture.

#include "chartfixture.h"
#include "qzdeclarativelinetrendseries.h"
#include "qzdeclarativesplinetrendseries.h"
#include "qzdeclarativetrendchart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QFontInfo>
#include <QLineSeries>
#include <QSignalSpy>
#include <QSplineSeries>
#include <QTest>
#include <QTime>
#include <QValueAxis>

#include <memory>

namespace {

// Scene shared by most cases. The chart sits at 0,0, so positions inside the chart are also pixel
// positions in a grabbed window image, and the line is pure red and 4 wide so that
// ChartFixture::isReddish() can find it. The 10 s window is the basis of the time sums in these
// cases.
const QByteArray OneSeries = "ATrendChart { objectName: \"chart\"; x: 0; y: 0; width: 480; height: 360\n"
                             "  timeWindowWidth: 10; legendVisible: false\n"
                             "  LineTrendSeries { objectName: \"s\"; sidVariable: dev.getFloat(\"Charts.A\")\n"
                             "    color: \"#ff0000\"; width: 4 } }";

// The x value of a sample, and the axis time, `msecs` after the test clock's start.
qreal at(qint64 msecs)
{
    // Sample positions are compared for exact equality, so expected points must go through the
    // same conversion as the fixture's clock.
    return ChartFixture::at(msecs);
}

// The same instants as at(), but as whole milliseconds since the epoch, to compare with what the
// date-time axis returns from toMSecsSinceEpoch().
qint64 msAt(qint64 msecs)
{
    return ChartFixture::baseTime() + msecs;
}

// Returns a copy of the list, so a result kept from earlier, such as before in
// linkBlipKeepsTheHistory(), does not change when more samples arrive.
QList<QPointF> points(const QZDeclarativeLineTrendSeries *series)
{
    return series->getSeries()->points();
}

} // namespace

// Runs trend charts and their series on a test clock. A case loads a QML scene into the fixture's
// view, sets the time with ChartFixture::setElapsed(), hands a reading to the variable with
// deliver(), and takes a sample with sample(); the points, the axis range, the timers or a grabbed
// image are then checked. The clock has to be moved before the reading or sample that should carry
// that time. Cases that look at the picture freeze the chart first, because its redraw timer runs
// in real time.
class tst_QZTrendChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaults();
    void seriesKeepsTheWindow();
    void gapLongerThanWindowStartsAfresh();
    void sampleOnChange();
    void windowSlidesOnTheAxis();
    void timeWindowWidthSetter_data();
    void timeWindowWidthSetter();
    void redrawPeriodSetter();
    void negativeRedrawPeriodSlidesOnSamples();
    void hidingClearsAndDeactivates();
    void freezeHoldsUntilUnfrozen();
    void invalidSeriesHidesAll();
    void noSeriesIsAnError();
    void plainLineSeriesChild();
    void readLockStopsSeries();
    void splineSeriesShowsLineInterface();
    void disabledSeriesStops();
    void replacedVariableIsReleased();
    void readErrorReported();
    void titleSetterEmitsOnChange();
    void xAxisTitleRelayed();
    void grabShowsCurve();
    void unchangedChartIsNotDrawnAgain();
    void labelsReadableAtPanelSizes_data();
    void labelsReadableAtPanelSizes();
    void linkBlipKeepsTheHistory_data();
    void linkBlipKeepsTheHistory();
    void pausedSeriesClearsWhenHidden();

private:
    // Finds the chart by its objectName in the loaded scene, so it is of use only after load();
    // cases that build a chart directly in C++ keep their own local object.
    QZDeclarativeTrendChart *chart() const { return m_f->view->find<QZDeclarativeTrendChart>("chart"); }
    QZDeclarativeLineTrendSeries *series(const char *name = "s") const
    {
        return m_f->view->find<QZDeclarativeLineTrendSeries>(QString::fromLatin1(name));
    }
    // First reading after activation: the first sample, at `elapsed`; the
    // sampling timer is then stopped so the test places every sample itself.
    void startSampling(QZDeclarativeLineTrendSeries *s, qint64 elapsed, double value);

    // Owns the view, device and connection of one case. Replacing it in init() keeps points,
    // timers and a simulated connection state from reaching the next case.
    std::unique_ptr<ChartFixture> m_f;
};

void tst_QZTrendChart::init()
{
    m_f = std::make_unique<ChartFixture>();
}

void tst_QZTrendChart::cleanup()
{
    m_f.reset();
}

void tst_QZTrendChart::startSampling(QZDeclarativeLineTrendSeries *s, qint64 elapsed, double value)
{
    // The time must be set first: the reading takes the first sample at once, with whatever the
    // clock says then.
    ChartFixture::setElapsed(elapsed);
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
    // calling slot goes on with its next line.
    QVERIFY(s->getSidVariable()->getActive());
    QVERIFY(ChartFixture::deliver(s->getSidVariable(), value));
    // The running timer is the sign that the first reading started the sampling; it is stopped
    // next so that no real-time tick adds a point between two checks.
    QVERIFY(s->sampleTimer()->isActive());
    s->sampleTimer()->stop();
}

void tst_QZTrendChart::defaults()
{
    QZDeclarativeTrendChart chart;
    QCOMPARE(chart.getTimeWindowWidth(), 1);
    QCOMPARE(chart.getRedrawPeriod(), 1);
    QCOMPARE(chart.getVerticalGridLines(), 5);
    QCOMPARE(chart.getBackgroundColor(), QColor("#FFFFFF"));
    QCOMPARE(chart.getXAxisColor(), QColor("#000000"));
    // A chart without any series is in error, yet its message stays empty; noSeriesIsAnError()
    // checks the same for a chart loaded from QML.
    QCOMPARE(chart.getError(), true);
    QCOMPARE(chart.getFreeze(), false);
    QCOMPARE(chart.getSecurityLock(), false);
    QCOMPARE(chart.getErrorMessage(), QString());
    QCOMPARE(chart.axisX()->format(), QStringLiteral("h:mm:ss"));
    QCOMPARE(chart.width(), 450.0);
    QCOMPARE(chart.chart()->size(), QSizeF(400, 300));

    QZDeclarativeLineTrendSeries s;
    QCOMPARE(s.getYMin(), 0.0);
    QCOMPARE(s.getYMax(), 100.0);
    QCOMPARE(s.getColor(), QColor("#005A84"));
    QCOMPARE(s.getWidth(), 2);
    QCOMPARE(s.getTimeStamp(), 1000);
    QCOMPARE(s.getHorizontalGridLines(), 5);
    QVERIFY(s.getEnable());
    QVERIFY(!s.getContinuousUpdating());
    QVERIFY(!s.getUpdateOnChange());
    QVERIFY(!s.getSeries()->isVisible());
    // For a series, having no variable is not an error but a lack of validity. The chart turns an
    // invalid series into its own error, see invalidSeriesHidesAll().
    QVERIFY(!s.error());
    QVERIFY(!s.valid());
}

// 10 s window, one sample a second for 30 s: the series keeps the window plus
// one sampling period, 19..30 s.
void tst_QZTrendChart::seriesKeepsTheWindow()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    QVERIFY(s);
    QVERIFY(s->isActive());
    QVERIFY(s->getSeries()->isVisible());
    // The QML property counts seconds, the series works in milliseconds: 10 becomes 10000.
    QCOMPARE(s->timeWindow(), 10000);
    startSampling(s, 0, 0.0);
    // The point comes from the delivered reading alone; sample() has not been called yet.
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(0), 0)}));

    for (int second = 1; second <= 30; ++second) {
        ChartFixture::setElapsed(second * 1000);
        QVERIFY(ChartFixture::deliver(s->getSidVariable(), second * 2.0));
        s->sample();
        // An early look while the window is still filling: nothing may be dropped before the
        // points span more than the window.
        if (second == 3)
            QCOMPARE(points(s), QList<QPointF>({QPointF(at(0), 0), QPointF(at(1000), 2), QPointF(at(2000), 4),
                                                QPointF(at(3000), 6)}));
    }
    QList<QPointF> expected;
    // At 30 s the axis would start at 20 s. The point at 19 s is kept as well, so the line still
    // enters at the left edge of the plot instead of starting inside it; that makes 12 points.
    for (int second = 19; second <= 30; ++second)
        expected.append(QPointF(at(second * 1000), second * 2.0));
    QCOMPARE(points(s), expected);
}

// Checks both sides of the limit with a 10000 ms window: from 5000 to 15000 is exactly 10000 and
// keeps the old point, from 15000 to 25001 is 10001 and drops everything before the new one.
void tst_QZTrendChart::gapLongerThanWindowStartsAfresh()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 5000, 1.0);
    ChartFixture::setElapsed(15000); // exactly the window: kept
    // No new reading was delivered, so the sample repeats the value the variable still holds, 1.
    s->sample();
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(5000), 1), QPointF(at(15000), 1)}));
    ChartFixture::setElapsed(25001); // more than the window after the last one
    QVERIFY(ChartFixture::deliver(s->getSidVariable(), 7.0));
    s->sample();
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(25001), 7)}));
}

void tst_QZTrendChart::sampleOnChange()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    // Has to be on before the first reading, because the test also checks that this reading counts
    // both as a change and as the start of sampling.
    s->setUpdateOnChange(true);
    startSampling(s, 100, 1.0);
    // The first reading changed the value (0 -> 1) and also started sampling.
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(100), 1), QPointF(at(100), 1)}));
    QSignalSpy seriesChanged(s, &QZDeclarativeLineTrendSeries::seriesChanged);
    ChartFixture::setElapsed(400);
    // Neither the timer nor sample() is involved here; the changed value by itself adds the point
    // at 400.
    QVERIFY(ChartFixture::deliver(s->getSidVariable(), 3.0));
    ChartFixture::setElapsed(500);
    QVERIFY(ChartFixture::deliver(s->getSidVariable(), 3.0)); // no change: no sample
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(100), 1), QPointF(at(100), 1), QPointF(at(400), 3)}));
    // Two readings arrived but one point was added, so the signal follows added samples and not
    // readings.
    QCOMPARE(seriesChanged.count(), 1);
}

void tst_QZTrendChart::windowSlidesOnTheAxis()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    ChartFixture::setElapsed(42000);
    c->handleTimeout(); // a kick: sets the period, no slide
    c->handleTimeout();
    // The right edge is the current time and the left edge lies one window before it: 42000 -
    // 10000 = 32000.
    QCOMPARE(c->axisX()->min().toMSecsSinceEpoch(), msAt(32000));
    QCOMPARE(c->axisX()->max().toMSecsSinceEpoch(), msAt(42000));
    // The first handleTimeout() replaced the short starting interval with the redraw period of 1
    // s.
    QCOMPARE(c->redrawTimer().interval(), 1000);
    QCOMPARE(series()->getYAxis()->min(), 0.0);
    QCOMPARE(series()->getYAxis()->max(), 100.0);
    // The value axis takes a new limit at once, without waiting for the next redraw tick.
    series()->setYMax(250);
    QCOMPARE(series()->getYAxis()->max(), 250.0);
}

void tst_QZTrendChart::timeWindowWidthSetter_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("zero ignored") << 0 << 10 << 0;
    QTest::newRow("negative ignored") << -5 << 10 << 0;
    QTest::newRow("same ignored") << 10 << 10 << 0;
    QTest::newRow("60 s") << 60 << 60 << 1;
    // The window is kept in milliseconds in an int. 2147483 s gives 2147483000, which still fits
    // below 2147483647; one second more would overflow.
    QTest::newRow("beyond the millisecond range: held to it") << 3000000 << 2147483 << 1;
}

void tst_QZTrendChart::timeWindowWidthSetter()
{
    QFETCH(int, seconds);
    QFETCH(int, expected);
    QFETCH(int, emitted);
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QSignalSpy changed(c, &QZDeclarativeTrendChart::timeWindowWidthChanged);
    ChartFixture::setElapsed(100000);
    c->setTimeWindowWidth(seconds);
    QCOMPARE(c->getTimeWindowWidth(), expected);
    // Also checked for the ignored values: the series must keep the old window together with the
    // chart, or it would hold points for a different range than the axis shows.
    QCOMPARE(series()->timeWindow(), expected * 1000);
    QCOMPARE(changed.count(), emitted);
    // An accepted width moves the axis within the setter itself. For 60 s at 100000 the window
    // runs from 40000 to 100000; for the largest width the left edge lies before the start of the
    // test clock.
    if (emitted) {
        QCOMPARE(c->axisX()->min().toMSecsSinceEpoch(), msAt(100000 - expected * 1000));
        QCOMPARE(c->axisX()->max().toMSecsSinceEpoch(), msAt(100000));
    }
}

void tst_QZTrendChart::redrawPeriodSetter()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QVERIFY(c->redrawTimer().isActive());
    QSignalSpy changed(c, &QZDeclarativeTrendChart::redrawPeriodChanged);
    // Zero is refused without a signal; it would mean neither a period nor the negative setting
    // that turns the timer off.
    c->setRedrawPeriod(0);
    QCOMPARE(c->getRedrawPeriod(), 1);
    QCOMPARE(changed.count(), 0);
    c->setRedrawPeriod(-3000000); // beyond the millisecond range: held to it
    QCOMPARE(c->getRedrawPeriod(), -2147483);
    // With a negative period the timer stays off, and the window is moved by the samples instead,
    // see negativeRedrawPeriodSlidesOnSamples().
    QVERIFY(!c->redrawTimer().isActive());
    c->setRedrawPeriod(3);
    // One signal for the limited negative value and one for 3; the refused 0 adds none.
    QCOMPARE(changed.count(), 2);
    // A restarted timer first runs with a short interval of 245 ms and takes the real period at
    // its first timeout. The QTRY_COMPARE below waits for that timeout in real time.
    QCOMPARE(c->redrawTimer().interval(), 245);
    QVERIFY(c->redrawTimer().isActive());
    QTRY_COMPARE(c->redrawTimer().interval(), 3000);
}

void tst_QZTrendChart::negativeRedrawPeriodSlidesOnSamples()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    c->setRedrawPeriod(-1);
    QVERIFY(!c->redrawTimer().isActive());
    // Called by hand because the timer is stopped. Without it the next slide would be spent on
    // changing the interval and the axis would not move.
    c->handleTimeout(); // leaves the kick interval behind
    startSampling(s, 70000, 5.0);
    // The first sample inside startSampling() has already moved the window, with no timer running.
    QCOMPARE(c->axisX()->max().toMSecsSinceEpoch(), msAt(70000));
    ChartFixture::setElapsed(71000);
    s->sample();
    // The second sample moves it on by one second: 71000 - 10000 = 61000.
    QCOMPARE(c->axisX()->min().toMSecsSinceEpoch(), msAt(61000));
    QCOMPARE(c->axisX()->max().toMSecsSinceEpoch(), msAt(71000));
}

void tst_QZTrendChart::hidingClearsAndDeactivates()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 0, 1.0);
    // The clock has not moved, so this adds a second point at the same time; samples are not
    // merged by time.
    s->sample();
    QCOMPARE(s->getSeries()->count(), 2);
    c->setVisible(false);
    QVERIFY(!c->redrawTimer().isActive());
    // Hiding stops the series, releases its variable so it is no longer polled, and empties the
    // points. After that there is no history to bring back when the chart is shown again.
    QVERIFY(!s->isActive());
    QVERIFY(!s->getSidVariable()->getActive());
    QCOMPARE(s->getSeries()->count(), 0);
    c->setVisible(true);
    QVERIFY(s->isActive());
    QVERIFY(s->getSidVariable()->getActive());
    QCOMPARE(c->redrawTimer().interval(), 245);
    QVERIFY(c->redrawTimer().isActive());

    // With continuousUpdating the series keeps sampling on a hidden chart.
    s->setContinuousUpdating(true);
    // The points were cleared by hiding, so this reading puts the first one in; the sample at 2000
    // on the hidden chart makes it two.
    startSampling(s, 1000, 2.0);
    c->setVisible(false);
    QVERIFY(s->isActive());
    QVERIFY(!s->getSeries()->isVisible());
    ChartFixture::setElapsed(2000);
    s->sample();
    QCOMPARE(s->getSeries()->count(), 2);
    c->setVisible(true);
    QVERIFY(s->getSeries()->isVisible());
    // Still two points: showing the chart must not clear a series that went on sampling while
    // hidden.
    QCOMPARE(s->getSeries()->count(), 2);
}

void tst_QZTrendChart::freezeHoldsUntilUnfrozen()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 0, 1.0);
    QSignalSpy freezeChanged(c, &QZDeclarativeTrendChart::freezeChanged);
    // While frozen the chart holds its picture: the redraw timer stops, and changes that would
    // clear or hide the series are put off until it is released.
    c->setFreeze(true);
    QCOMPARE(freezeChanged.count(), 1);
    QVERIFY(!c->redrawTimer().isActive());
    c->setVisible(false);
    QCOMPARE(s->getSeries()->count(), 1); // the clear waits
    QVERIFY(s->getSeries()->isVisible());
    c->setFreeze(false);
    // Releasing the freeze applies what was put off, here the clearing caused by hiding the chart
    // in the meantime.
    QCOMPARE(s->getSeries()->count(), 0);
    QVERIFY(c->redrawTimer().isActive()); // unfreezing restarts redrawing, even hidden
}

void tst_QZTrendChart::invalidSeriesHidesAll()
{
    QVERIFY2(m_f->load("ATrendChart { objectName: \"chart\"\n"
                       "  LineTrendSeries { objectName: \"s\"; sidVariable: dev.getFloat(\"Charts.A\") }\n"
                       "  LineTrendSeries { objectName: \"t\"; sidVariable: dev.getFloat(\"Charts.Missing\") } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QVERIFY(c->getError());
    // The chart reports no text for an invalid series, unlike a read error, whose message it
    // passes on in readErrorReported().
    QCOMPARE(c->getErrorMessage(), QString());
    // One series with an unknown variable holds back the valid one too: it is hidden and its
    // variable is not polled. Code that activates a series must therefore look at the whole chart
    // and not at that series alone.
    QVERIFY(!series("s")->isActive());
    QVERIFY(!series("s")->getSeries()->isVisible());
    QVERIFY(!series("t")->getSeries()->isVisible());
    QVERIFY(!series("s")->getSidVariable()->getActive());

    QSignalSpy errorChanged(c, &QZDeclarativeChartItem::errorChanged);
    // Repairing the second series has to start the first one as well, although nothing about the
    // first one changed.
    series("t")->setSidVariable(m_f->device->getFloat(QStringLiteral("Charts.B")));
    QVERIFY(!c->getError());
    QVERIFY(errorChanged.count() >= 1);
    QVERIFY(series("s")->isActive());
    QVERIFY(series("t")->isActive());

    // A null variable after a valid one makes the chart invalid again.
    series("t")->setSidVariable(nullptr);
    QVERIFY(c->getError());
    QVERIFY(!series("s")->isActive());
    QVERIFY(!series("s")->getSeries()->isVisible());
}

void tst_QZTrendChart::noSeriesIsAnError()
{
    // The plain Item is there to show that a child which is no series neither counts as one nor
    // upsets loading.
    QVERIFY2(m_f->load("ATrendChart { objectName: \"chart\"; Item { } }"), qPrintable(m_f->view->errors()));
    QVERIFY(chart()->getError());
    QCOMPARE(chart()->getErrorMessage(), QString());
    QVERIFY(!chart()->getSecurityLock());
}

// A Qt Charts line series among the children is drawn too; it is no trend
// series, so the chart still counts none.
void tst_QZTrendChart::plainLineSeriesChild()
{
    QZDeclarativeTrendChart chart;
    // The test plays the QML engine's part through the parser-status interface. The line is added
    // between classBegin() and componentComplete(), when declared children would be in place,
    // because the chart takes up its series on completion.
    QQmlParserStatus *status = &chart;
    status->classBegin();
    auto *line = new QLineSeries(&chart);
    line->append(1, 2);
    status->componentComplete();
    QVERIFY(chart.chart()->series().contains(line));
    QVERIFY(chart.trendSeries().isEmpty());
    QVERIFY(chart.getError());
}

void tst_QZTrendChart::readLockStopsSeries()
{
    QVERIFY2(m_f->load("ATrendChart { objectName: \"chart\"\n"
                       "  LineTrendSeries { objectName: \"s\"; sidVariable: dev.getFloat(\"Charts.Secret\") } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    // The lock of one series shows on the chart as well, and a locked series is not active, so no
    // polling starts for a value that may not be read.
    QVERIFY(s->securityLock());
    QVERIFY(chart()->getSecurityLock());
    QVERIFY(!s->isActive());
    m_f->connection->simulateSecurityLevel(2);
    QVERIFY(!s->securityLock());
    QVERIFY(!chart()->getSecurityLock());
    // Lifting the lock is enough to start the series; nothing is bound or loaded again.
    QVERIFY(s->isActive());
    QVERIFY(s->getSidVariable()->getActive());
}

void tst_QZTrendChart::splineSeriesShowsLineInterface()
{
    QVERIFY2(m_f->load("ATrendChart { objectName: \"chart\"\n"
                       "  SplineTrendSeries { id: spline; objectName: \"s\"; sidVariable: dev.getFloat(\"Charts.A\") }\n"
                       "  property string kind: \"\"\n"
                       "  Component.onCompleted: kind = String(spline) }"),
             qPrintable(m_f->view->errors()));
    // String() on a QObject gives its class name first, then the address. A script must see the
    // line type here, although the element was declared as a spline.
    QVERIFY2(chart()->property("kind").toString().startsWith(QLatin1String("QZDeclarativeLineTrendSeries")),
             qPrintable(chart()->property("kind").toString()));
    QZDeclarativeLineTrendSeries *s = series();
    QVERIFY(s);
    QCOMPARE(s->metaObject()->className(), "QZDeclarativeLineTrendSeries");
    // Only the Qt Charts object inside is a spline. Since the meta-object names the line class,
    // this cast is what tells the two kinds apart.
    QVERIFY(qobject_cast<QSplineSeries *>(s->getSeries()));
    QVERIFY(!chart()->getError());
    startSampling(s, 0, 3.0);
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(0), 3)}));
}

void tst_QZTrendChart::disabledSeriesStops()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 0, 1.0);
    QSignalSpy activeChanged(s, &QZDeclarativeLineTrendSeries::activeChanged);
    s->setEnable(false);
    // Disabling acts at once and, as with hiding, clears the points and releases the variable.
    // Setting the same state again further down must not signal a second time.
    QCOMPARE(activeChanged.count(), 1);
    QVERIFY(!s->getEnable());
    QVERIFY(!s->getSeries()->isVisible());
    QVERIFY(!s->getSidVariable()->getActive());
    QCOMPARE(s->getSeries()->count(), 0);
    s->setEnable(false);
    QCOMPARE(activeChanged.count(), 1);
    s->setEnable(true);
    QVERIFY(s->getSeries()->isVisible());
    QVERIFY(s->getSidVariable()->getActive());
}

// The replaced variable is no longer polled for the series, and its readings
// no longer start sampling.
void tst_QZTrendChart::replacedVariableIsReleased()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    // Kept aside because the series forgets it on replacement; a QPointer turns null should the
    // variable be deleted.
    QPointer<QZSidNumber> old = s->getSidVariable();
    QVERIFY(old->getActive());
    QSignalSpy sidVariableChanged(s, &QZDeclarativeLineTrendSeries::sidVariableChanged);
    s->setSidVariable(m_f->device->getFloat(QStringLiteral("Charts.B")));
    QCOMPARE(sidVariableChanged.count(), 1);
    QVERIFY(!old->getActive());
    QVERIFY(s->getSidVariable()->getActive());
    // Puts a reading into the released variable. If the series still listened to it, its timer
    // would start and a point would appear.
    ChartFixture::deliver(old, 9.0);
    QVERIFY(!s->sampleTimer()->isActive());
    QCOMPARE(s->getSeries()->count(), 0);
    startSampling(s, 500, 2.0);
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(500), 2)}));
}

void tst_QZTrendChart::readErrorReported()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 0, 4.0);
    QSignalSpy errorChanged(chart(), &QZDeclarativeChartItem::errorChanged);
    // Reading a value from a stream without data fails and leaves a read error on the variable,
    // which is a way to get a real decoding error with its own message.
    QDataStream empty(QByteArray{});
    QVERIFY(!s->getSidVariable()->setValueFromDataStream(empty));
    QVERIFY(s->error());
    QVERIFY(chart()->getError());
    QCOMPARE(errorChanged.count(), 1);
    QVERIFY(!chart()->getErrorMessage().isEmpty());
    // The chart shows the text of the series' variable, so the two are compared with each other
    // instead of with a fixed wording.
    QCOMPARE(chart()->getErrorMessage(), s->getSidVariable()->getError().getMessage());
    // Another read error: the flag stays, the message changes and says so.
    const QString first = chart()->getErrorMessage();
    QSignalSpy seriesErrorChanged(s, &QZDeclarativeLineTrendSeries::errorChanged);
    s->getSidVariable()->setError(QZSidError(QZSidError::ReadValueTimeout, QString()));
    QCOMPARE(seriesErrorChanged.count(), 1);
    QCOMPARE(errorChanged.count(), 2);
    QVERIFY(chart()->getErrorMessage() != first);
    QCOMPARE(chart()->getErrorMessage(), s->getSidVariable()->getError().getMessage());
    // Sampling goes on with the value the variable holds.
    ChartFixture::setElapsed(1000);
    s->sample();
    QCOMPARE(points(s), QList<QPointF>({QPointF(at(0), 4), QPointF(at(1000), 4)}));
    // A read error does not stop the series, unlike a lock or an invalid variable.
    QVERIFY(s->isActive());
}

void tst_QZTrendChart::titleSetterEmitsOnChange()
{
    QZDeclarativeTrendChart chart;
    QSignalSpy titleChanged(&chart, &QZDeclarativeChartItem::titleChanged);
    // The title is empty from the start, so setting a null string changes nothing and must not
    // signal.
    chart.setTitle(QString());
    QCOMPARE(titleChanged.count(), 0);
    chart.setTitle(QStringLiteral("Temperatures"));
    QCOMPARE(titleChanged.count(), 1);
    QCOMPARE(chart.chart()->title(), QStringLiteral("Temperatures"));
    chart.setTitle(QStringLiteral("Temperatures"));
    QCOMPARE(titleChanged.count(), 1);
}

void tst_QZTrendChart::xAxisTitleRelayed()
{
    QZDeclarativeTrendChart chart;
    QSignalSpy changed(&chart, &QZDeclarativeChartItem::xAxisTitleChanged);
    chart.setXAxisTitle(QStringLiteral("Time"));
    QCOMPARE(changed.count(), 2); // the setter and the axis' own notice
    // The signal carries the new title as its first argument, so a handler does not have to read
    // the property back.
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Time"));
    QCOMPARE(chart.getXAxisTitle(), QStringLiteral("Time"));
}

// A constant 50 on a 0..100 axis: a red line across the middle of the plot.
void tst_QZTrendChart::grabShowsCurve()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    // Without the freeze, the redraw timer could slide the axis to the test clock's time in the
    // middle of the loop.
    c->setFreeze(true); // the test places the window itself
    startSampling(s, 1000, 50.0);
    for (int second = 2; second <= 11; ++second) {
        ChartFixture::setElapsed(second * 1000);
        s->sample();
    }
    c->setFreeze(false); // slides to [1 s, 11 s] and repaints
    QCOMPARE(c->axisX()->min().toMSecsSinceEpoch(), msAt(1000));
    // Painting happens later than the change that asks for it, so the test waits for a first
    // render before it takes the image.
    QTRY_VERIFY(c->renderCount() > 0);
    const QImage image = m_f->view->grab();
    // Converts a time and a value into a position in the chart. At 6 s the window [1 s, 11 s] is
    // halfway, so this point is near the centre of the plot.
    const QPointF onLine = c->chart()->mapToPosition(QPointF(at(6000), 50), s->getSeries());
    const QPointF above = c->chart()->mapToPosition(QPointF(at(6000), 80), s->getSeries());
    // Close to the right edge, half a second before the last sample, to show that the line is
    // drawn up to its newest points.
    const QPointF rightEnd = c->chart()->mapToPosition(QPointF(at(10500), 50), s->getSeries());
    QVERIFY2(ChartFixture::isReddish(image.pixelColor(onLine.toPoint())),
             qPrintable(image.pixelColor(onLine.toPoint()).name()));
    QVERIFY(ChartFixture::isReddish(image.pixelColor(rightEnd.toPoint())));
    QVERIFY(!ChartFixture::isReddish(image.pixelColor(above.toPoint())));
    const QColor plot = image.pixelColor(above.toPoint());
    // Rejects an image that is merely not red: an unpainted black area would pass the check above,
    // a light plot background is required here.
    QVERIFY2(plot.red() > 200 && plot.green() > 200 && plot.blue() > 200, qPrintable(plot.name()));
}

// Repaints come from changes: a window frame drawn for another item does not
// draw the chart again, and a burst of changes draws it once.
void tst_QZTrendChart::unchangedChartIsNotDrawnAgain()
{
    QVERIFY2(m_f->load(OneSeries + "\nRectangle { objectName: \"other\"; x: 490; width: 10; height: 10 }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    // Stops the redraw timer, whose ticks would otherwise repaint the chart and spoil the count.
    c->setFreeze(true);
    // Lets the first painting of the chart finish, so that drawn is a settled starting count.
    m_f->view->grab();
    const int drawn = c->renderCount();
    auto *other = m_f->view->find<QQuickItem>("other");
    for (int i = 0; i < 3; ++i) {
        // Alternates green, blue, green, so every grab has a real change elsewhere in the window
        // to draw.
        other->setProperty("color", i % 2 ? QColor(Qt::blue) : QColor(Qt::green));
        m_f->view->grab();
    }
    QCOMPARE(c->renderCount(), drawn);
    c->setFreeze(false);
    c->setTitle(QStringLiteral("a"));
    c->setTitle(QStringLiteral("b"));
    c->setBackgroundColor(Qt::yellow);
    m_f->view->grab();
    // The unfreeze, two titles and a colour all ask for a repaint, but they fall into one frame
    // and so add a single render.
    QCOMPARE(c->renderCount(), drawn + 1);
}

void tst_QZTrendChart::labelsReadableAtPanelSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("legend");
    // One series per range, each with its own value axis.
    QTest::addColumn<QStringList>("ranges");
    // These strings are pasted as QML properties into the series declarations, one entry for each
    // series. More entries mean more value axes beside the plot and less width for the time
    // labels.
    const QStringList one = {"yMin: 0; yMax: 100"};
    // Labels from "-10000.0" to "30000.0" beside "0.0" to "100.0".
    const QStringList two = {"yMin: 0; yMax: 100", "yMin: -10000; yMax: 30000"};
    const QStringList three = {"yMin: 0; yMax: 100", "yMin: -50; yMax: 250", "yMin: 0; yMax: 1000"};
    QTest::newRow("232x240, between the soft-key strips of a Tamber display") << QSize(232, 240) << true << one;
    QTest::newRow("232x240 without the legend") << QSize(232, 240) << false << one;
    QTest::newRow("232x240, two series") << QSize(232, 240) << true << two;
    QTest::newRow("232x240, two series without the legend") << QSize(232, 240) << false << two;
    QTest::newRow("232x240, three series") << QSize(232, 240) << false << three;
    QTest::newRow("320x240, a whole Tamber display") << QSize(320, 240) << true << one;
    QTest::newRow("320x240, two series") << QSize(320, 240) << true << two;
    QTest::newRow("480x272, a whole Tamber Wide display") << QSize(480, 272) << true << one;
    QTest::newRow("480x272, two series") << QSize(480, 272) << true << two;
    QTest::newRow("480x272, three series") << QSize(480, 272) << true << three;
    QTest::newRow("240x320, a whole Quillon display") << QSize(240, 320) << true << one;
    QTest::newRow("240x320, two series") << QSize(240, 320) << true << two;
    QTest::newRow("296x180, a chart under a row of values") << QSize(296, 180) << true << one;
    QTest::newRow("296x180, two series") << QSize(296, 180) << true << two;
}

// At panel sizes every axis label is drawn whole (not elided to "..."), inside
// the item and clear of its neighbours, and the time labels show the wall-clock
// time of the samples.
void tst_QZTrendChart::labelsReadableAtPanelSizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, legend);
    QFETCH(QStringList, ranges);
    const int seriesCount = int(ranges.size());
    // One variable for each possible range; a row with more than three ranges would need another
    // entry here.
    const char *const variables[] = {"Charts.A", "Charts.B", "Charts.X"};
    QByteArray body = QByteArray("ATrendChart { objectName: \"chart\"; width: ") + QByteArray::number(size.width())
        + "; height: " + QByteArray::number(size.height())
        + "; timeWindowWidth: 60; legendVisible: " + (legend ? "true" : "false") + "\n";
    for (int i = 0; i < seriesCount; ++i)
        body += QByteArray("  LineTrendSeries { objectName: \"s") + QByteArray::number(i) + "\"; sidVariable: dev.getFloat(\""
            + variables[i] + "\"); " + ranges.at(i).toLatin1() + "; name: \"" + variables[i] + "\"\n    color: \"#ff0000\" }\n";
    body += "}";
    QVERIFY2(m_f->load(body), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QList<QZDeclarativeLineTrendSeries *> all;
    for (int i = 0; i < seriesCount; ++i)
        all.append(m_f->view->find<QZDeclarativeLineTrendSeries>(QStringLiteral("s%1").arg(i)));
    c->setFreeze(true); // the test places the window itself
    ChartFixture::setElapsed(0);
    for (QZDeclarativeLineTrendSeries *s : std::as_const(all)) {
        QVERIFY(s->getSidVariable()->getActive());
        // startSampling() sets the clock itself and serves one series; here all of them must start
        // at the same time 0, so its steps are repeated in a loop.
        QVERIFY(ChartFixture::deliver(s->getSidVariable(), 20.0));
        s->sampleTimer()->stop();
    }
    for (int second = 1; second <= 60; ++second) {
        ChartFixture::setElapsed(second * 1000);
        for (QZDeclarativeLineTrendSeries *s : std::as_const(all)) {
            // The values climb from 20 to 80, inside every range in the table, so the lines cross
            // the plot instead of running along its edge.
            QVERIFY(ChartFixture::deliver(s->getSidVariable(), 20.0 + second));
            s->sample();
        }
    }
    // Counted before the chart is released, so that the wait below ends with a picture of the
    // final window and not with one drawn earlier.
    const int drawn = c->renderCount();
    c->setFreeze(false); // slides to the last 60 s and repaints
    QTRY_VERIFY(c->renderCount() > drawn);
    const QImage image = m_f->view->grab();

    const ChartFixture::AxisLabels labels = ChartFixture::axisLabels(c->chart());
    // The labels as drawn: where they would not fit, smaller than asked, but
    // never below 8 pixels.
    const QFont yFont = all.first()->getYAxis()->labelsFont();
    // QFontInfo gives the size of the font really in use, which may differ from the one requested.
    QVERIFY(QFontInfo(yFont).pixelSize() >= 8);
    // The helper returns a description of a label that cannot be read, or an empty string, so the
    // failure output names the label.
    const QString unreadable = ChartFixture::unreadableLabel(image, c, labels, c->getXAxisLabelsFont(), yFont);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
    // Every value axis shows its labels: its lowest and its highest value.
    for (QZDeclarativeLineTrendSeries *s : std::as_const(all)) {
        const QValueAxis *axis = s->getYAxis();
        QStringList texts;
        // Gathers the labels of every value axis in one list. The ends are then looked up by
        // number and not by text, so "100.0" matches 100.
        for (const auto &label : labels.y)
            texts.append(label.first);
        for (const double end : {axis->min(), axis->max()}) {
            bool found = false;
            for (const QString &text : std::as_const(texts))
                found = found || (text.toDouble() == end);
            QVERIFY2(found, qPrintable(QStringLiteral("%1 not among %2").arg(end).arg(texts.join(QLatin1Char(' ')))));
        }
    }

    const QTime first = QDateTime::fromMSecsSinceEpoch(msAt(0)).time();
    const QTime last = QDateTime::fromMSecsSinceEpoch(msAt(60000)).time();
    for (const auto &label : labels.x) {
        // Parsed with the axis' own format, so a shortened label such as "10:4..." fails here as
        // invalid.
        const QTime shown = QTime::fromString(label.first, c->axisX()->format());
        QVERIFY2(shown.isValid(), qPrintable(label.first));
        QVERIFY2(shown >= first && shown <= last, qPrintable(label.first));
    }
}

void tst_QZTrendChart::linkBlipKeepsTheHistory_data()
{
    QTest::addColumn<QByteArray>("type");
    // Steers two checks: whether the four old points are still in the series, and whether a line
    // is drawn at 2.5 s.
    QTest::addColumn<bool>("keepsBefore");
    QTest::newRow("line: the line goes on after a gap") << QByteArray("LineTrendSeries") << true;
    // A spline cannot leave a gap: it starts afresh when values come again.
    QTest::newRow("spline: starts afresh") << QByteArray("SplineTrendSeries") << false;
}

// The connection goes for a few seconds and comes back: the samples from
// before stay on the chart, nothing is sampled while no value comes (not the
// blanked 0), and no line is drawn across the time without values.
void tst_QZTrendChart::linkBlipKeepsTheHistory()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, keepsBefore);
    QVERIFY2(m_f->load("ATrendChart { objectName: \"chart\"; x: 0; y: 0; width: 480; height: 360\n"
                       "  timeWindowWidth: 10; legendVisible: false\n  "
                       + type + " { objectName: \"s\"; sidVariable: dev.getFloat(\"Charts.A\")\n"
                                "    color: \"#ff0000\"; width: 4 } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    c->setFreeze(true); // the test places the window itself
    startSampling(s, 1000, 50.0);
    for (int second = 2; second <= 4; ++second) {
        ChartFixture::setElapsed(second * 1000);
        QVERIFY(ChartFixture::deliver(s->getSidVariable(), 50.0));
        s->sample();
    }
    // Used for exact comparison while the link is down and after it returns, so any lost, moved or
    // added point shows.
    const QList<QPointF> before = points(s);
    QCOMPARE(before.size(), 4);

    // The link goes: the series pauses and keeps its points.
    m_f->connection->simulateState(QZDeviceConnection::Disconnected);
    // The chart reports the lost connection as a lock. The series is then paused and not just
    // inactive: it stops its timer and releases the variable, as when hidden, but keeps its
    // points.
    QVERIFY(c->getSecurityLock());
    QVERIFY(s->isPaused());
    QVERIFY(!s->getSidVariable()->getActive());
    QVERIFY(!s->sampleTimer()->isActive());
    QCOMPARE(points(s), before);
    // A sample taken meanwhile (the variable holds a blanked 0) adds nothing.
    ChartFixture::setElapsed(5000);
    s->sample();
    QCOMPARE(points(s), before);

    // It comes back; sampling starts again with the first reading.
    m_f->connection->simulateState(QZDeviceConnection::Connected);
    QVERIFY(!c->getSecurityLock());
    QVERIFY(s->isActive());
    // The helper first checks that the variable is active again, so it also proves that the return
    // of the link alone resumed the polling.
    startSampling(s, 7000, 50.0);
    for (int second = 8; second <= 9; ++second) {
        ChartFixture::setElapsed(second * 1000);
        QVERIFY(ChartFixture::deliver(s->getSidVariable(), 50.0));
        s->sample();
    }
    const QList<QPointF> after = points(s);
    const QList<QPointF> resumed = {{at(7000), 50}, {at(8000), 50}, {at(9000), 50}};
    if (keepsBefore) {
        // Four old points, one separator and three new ones.
        QCOMPARE(after.size(), 8);
        QCOMPARE(after.mid(0, 4), before);
        // The separator has no valid y value, which breaks the line at that place. Its time must
        // lie between the last old and the first new sample, because the points are kept in order
        // of time.
        QVERIFY(qIsNaN(after.at(4).y()));
        QVERIFY(after.at(4).x() > at(4000) && after.at(4).x() < at(7000));
        QCOMPARE(after.mid(5), resumed);
    } else {
        QCOMPARE(after, resumed);
    }

    // Drawn: the line before and after, none across the gap.
    ChartFixture::setElapsed(10000);
    c->setFreeze(false); // slides to [0 s, 10 s] and repaints
    // The axis moves before the chart is painted again. Counting renders only after the move makes
    // sure that the image shows the new window.
    QTRY_COMPARE(c->axisX()->max().toMSecsSinceEpoch(), msAt(10000));
    const int drawn = c->renderCount();
    QTRY_VERIFY(c->renderCount() > drawn);
    const QImage image = m_f->view->grab();
    QVERIFY(s->getSeries()->isVisible());
    // Reads the colour where a value of 50 would be drawn at the given time; the chart's place at
    // 0,0 makes chart positions usable as image positions.
    const auto pixel = [&](qint64 msecs) {
        return image.pixelColor(c->chart()->mapToPosition(QPointF(at(msecs), 50), s->getSeries()).toPoint());
    };
    // The three times lie within the old samples (1 s to 4 s), in the gap (4 s to 7 s) and within
    // the new ones (7 s to 9 s). Each falls between two samples, so red there means a drawn line.
    QCOMPARE(ChartFixture::isReddish(pixel(2500)), keepsBefore);
    QVERIFY2(!ChartFixture::isReddish(pixel(5500)), qPrintable(pixel(5500).name()));
    QVERIFY(ChartFixture::isReddish(pixel(8500)));

    // A pause longer than the window starts the line afresh.
    m_f->connection->simulateState(QZDeviceConnection::Disconnected);
    m_f->connection->simulateState(QZDeviceConnection::Connected);
    // The last sample was at 9 s, so the pause is 21 s against a 10 s window. The old points have
    // left the window, and no separator is needed before the new one.
    startSampling(s, 30000, 60.0);
    QCOMPARE(points(s), QList<QPointF>({{at(30000), 60}}));
}

// Paused by a lost connection, the points stay only while the series would
// sample without it: hiding the chart clears them, as it does otherwise.
void tst_QZTrendChart::pausedSeriesClearsWhenHidden()
{
    QVERIFY2(m_f->load(OneSeries), qPrintable(m_f->view->errors()));
    QZDeclarativeTrendChart *c = chart();
    QZDeclarativeLineTrendSeries *s = series();
    startSampling(s, 0, 1.0);
    ChartFixture::setElapsed(1000);
    s->sample();
    m_f->connection->simulateState(QZDeviceConnection::Disconnected);
    // Two points are held at this stage, and the pause alone must not remove them.
    QVERIFY(s->isPaused());
    QCOMPARE(s->getSeries()->count(), 2);
    c->setVisible(false);
    // Hidden, the series would not sample even with a connection, so the pause no longer applies
    // and the usual clearing takes place.
    QVERIFY(!s->isPaused());
    QCOMPARE(s->getSeries()->count(), 0);
    // The chart is shown again before the link returns. Neither step may bring back old points, so
    // the first new reading stands alone in the series.
    c->setVisible(true);
    m_f->connection->simulateState(QZDeviceConnection::Connected);
    startSampling(s, 2000, 3.0);
    QCOMPARE(points(s), QList<QPointF>({{at(2000), 3}}));
}

// Qt Charts draws through the graphics view classes, so an application object must exist before
// any chart is built; QTEST_MAIN creates it ahead of the test object.
QTEST_MAIN(tst_QZTrendChart)
#include "tst_qztrendchart.moc"
