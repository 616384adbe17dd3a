// XY chart, XY series, work points and points: when curves and markers show,
// how entries follow their variables, the chart's state, and the picture.

#include "chartfixture.h"
#include "qzdeclarativelinexyseries.h"
#include "qzdeclarativepoint.h"
#include "qzdeclarativesplinexyseries.h"
#include "qzdeclarativexychart.h"
#include "qzdeclarativexyworkpoint.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSplineSeries>
#include <QTest>
#include <QValueAxis>

#include <memory>

namespace {

// Builds the QML text of one Point. For instance pointQml("X", "Y") gives Point { sidXVariable:
// dev.getFloat("Charts.X"); sidYVariable: dev.getFloat("Charts.Y") }. The names go in unescaped,
// so a quote or backslash in one would break the QML.
QByteArray pointQml(const char *x, const char *y)
{
    return QByteArray("Point { sidXVariable: dev.getFloat(\"Charts.") + x + "\"); sidYVariable: dev.getFloat(\"Charts."
           + y + "\") }\n";
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so the tests
// share no chart, device or security level.
class tst_QZXYChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaults();
    void xMaxSetter();
    void curveShowsAfterEveryPointWasRead();
    void changedXMovesWithNextYReading();
    void readLockedXHoldsThePoint();
    void invalidPointSwitchesChartOff();
    void hidingSwitchesOffAndShowingWaits();
    void replacedVariableRestartsTheSeries();
    void pointListReadsEmpty();
    void pointInsideChartIsIgnored();
    void workPointMarkers();
    void readErrorReported();
    void singlePrecisionCoordinates();
    void splineSeriesInQml();
    void boundaryAppearance();
    void treePainterMatchesScene();
    void designerPuppet_data();
    void designerPuppet();
    void thousandPointsShowTheirCurve();
    void unchangedChartIsNotDrawnAgain();
    void labelsReadableAtPanelSizes_data();
    void labelsReadableAtPanelSizes();

private:
    QZDeclarativeXYChart *chart() const { return m_f->view->find<QZDeclarativeXYChart>("chart"); }
    // T is the class to look up: the default fits a LineXYSeries, while a work point or spline
    // needs its class spelled out. Two sets in one chart are told apart by objectName, as "s" and
    // "t".
    template<typename T = QZDeclarativeLineXYSeries>
    T *set(const char *name = "s") const
    {
        return m_f->view->find<T>(QString::fromLatin1(name));
    }
    // Delivers one reading to both variables of every point of the set.
    static void readAll(QZDeclarativeXYPointSet *set, const QList<QPointF> &values);
    // Points are QObject children of their set, in the order they were added, so index i here is
    // also the index of the entry in the Qt series.
    QList<QZDeclarativePoint *> points(QObject *set) const
    {
        return set->findChildren<QZDeclarativePoint *>(QString(), Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<ChartFixture> m_f;
};

void tst_QZXYChart::init()
{
    m_f = std::make_unique<ChartFixture>();
}

void tst_QZXYChart::cleanup()
{
    m_f.reset();
}

// Needs one value per point: QList::at() asserts in debug builds when values is shorter than the
// point list. Surplus values are ignored.
void tst_QZXYChart::readAll(QZDeclarativeXYPointSet *set, const QList<QPointF> &values)
{
    const QList<QZDeclarativePoint *> list =
        set->findChildren<QZDeclarativePoint *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < list.size(); ++i) {
        // x goes before y because the pair enters the series with the y reading. The other way
        // round, the entry would take the new y with the old x.
        ChartFixture::deliver(list.at(i)->getSidXVariable(), values.at(i).x());
        ChartFixture::deliver(list.at(i)->getSidYVariable(), values.at(i).y());
    }
}

void tst_QZXYChart::defaults()
{
    QZDeclarativeXYChart chart;
    QCOMPARE(chart.getXMin(), 0.0);
    QCOMPARE(chart.getXMax(), 100.0);
    QCOMPARE(chart.getYMin(), 0.0);
    QCOMPARE(chart.getYMax(), 100.0);
    QCOMPARE(chart.getVerticalGridLines(), 5);
    QCOMPARE(chart.getHorizontalGridLines(), 5);
    QCOMPARE(chart.getBackgroundColor(), QColor(Qt::white));
    QVERIFY(chart.getError());
    QVERIFY(!chart.getSecurityLock());
    QVERIFY(chart.drawnByScene());

    QZDeclarativeLineXYSeries line;
    QCOMPARE(line.getBoundaryBorderColor(), QColor("#005A84"));
    QCOMPARE(line.getBoundaryBorderWidth(), 2);
    QCOMPARE(line.getBoundaryTitle(), QString());
    QVERIFY(!line.getSeries()->isVisible());
    QZDeclarativeSplineXYSeries spline;
    QVERIFY(qobject_cast<QSplineSeries *>(spline.getSeries()));
    QCOMPARE(spline.getSeries()->parent(), &spline);
    QZDeclarativeXYWorkPoint workPoint;
    QCOMPARE(workPoint.getWorkPointColor(), QColor("navy"));
    QCOMPARE(workPoint.getWorkPointSize(), 12.0);
    QCOMPARE(workPoint.getWorkPointTitle(), QString());
}

void tst_QZXYChart::xMaxSetter()
{
    QZDeclarativeXYChart chart;
    QSignalSpy changed(&chart, &QZDeclarativeXYChart::xMaxChanged);
    QSignalSpy sidX(&chart, &QZDeclarativeXYChart::sidXVariableChanged);
    // 100 is already the default, and setting an equal value stays silent. Without that rule, a
    // QML binding that writes the same limit again would set off its followers for nothing.
    chart.setXMax(100);
    QCOMPARE(changed.count(), 0);
    chart.setXMax(150);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toReal(), 150.0);
    QCOMPARE(chart.axisX()->max(), 150.0);
    QCOMPARE(sidX.count(), 0);
}

void tst_QZXYChart::curveShowsAfterEveryPointWasRead()
{
    // The third point reuses the names X and B of the first two. The series is still expected to
    // hold three different pairs, so each Point has to have variable objects of its own.
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + pointQml("A", "B") + pointQml("X", "B") + " } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeLineXYSeries *s = set();
    QVERIFY(!chart()->getError());
    QVERIFY(s->isActive());
    QCOMPARE(s->getSeries()->count(), 3);
    const QList<QZDeclarativePoint *> list = points(s);
    QCOMPARE(list.size(), 3);
    for (QZDeclarativePoint *p : list)
        QVERIFY(p->getSidXVariable()->getActive() && p->getSidYVariable()->getActive());

    QSignalSpy updated(s, &QZDeclarativeXYPointSet::updated);
    // Three points with two variables each need six first readings. After five the curve is still
    // hidden, since the last entry would be drawn with a y that was not read yet.
    ChartFixture::deliver(list[0]->getSidXVariable(), 1);
    ChartFixture::deliver(list[0]->getSidYVariable(), 2);
    ChartFixture::deliver(list[1]->getSidXVariable(), 3);
    ChartFixture::deliver(list[1]->getSidYVariable(), 4);
    ChartFixture::deliver(list[2]->getSidXVariable(), 5);
    QVERIFY(!s->getSeries()->isVisible());
    ChartFixture::deliver(list[2]->getSidYVariable(), 6);
    QVERIFY(s->getSeries()->isVisible());
    QCOMPARE(s->getSeries()->points(), QList<QPointF>({QPointF(1, 2), QPointF(3, 4), QPointF(5, 6)}));
    QVERIFY(updated.count() >= 1);
}

void tst_QZXYChart::changedXMovesWithNextYReading()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeLineXYSeries *s = set();
    readAll(s, {QPointF(10, 20)});
    QCOMPARE(s->getSeries()->at(0), QPointF(10, 20));
    QZDeclarativePoint *p = points(s).first();
    // A lone x reading must not move the entry: (30, 20) would mix values from different moments
    // if y had changed as well.
    ChartFixture::deliver(p->getSidXVariable(), 30);
    QCOMPARE(s->getSeries()->at(0), QPointF(10, 20));
    // y is 20 again, unchanged. The pair is still published, so the series has to follow readings
    // and not changes of the y value; otherwise the new x of 30 would stay unseen.
    ChartFixture::deliver(p->getSidYVariable(), 20); // the y reading publishes the pair
    QCOMPARE(s->getSeries()->at(0), QPointF(30, 20));
}

void tst_QZXYChart::readLockedXHoldsThePoint()
{
    // Charts.Secret can't be read at the fixture's first security level. One locked coordinate is
    // enough to lock the series and the chart, as the next checks show.
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n"
                       "  Point { sidXVariable: dev.getFloat(\"Charts.Secret\"); sidYVariable: dev.getFloat(\"Charts.Y\") }"
                       " } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeLineXYSeries *s = set();
    QVERIFY(s->securityLock());
    QVERIFY(chart()->getSecurityLock());
    QVERIFY(!s->isActive());
    m_f->connection->simulateSecurityLevel(2);
    QVERIFY(!chart()->getSecurityLock());
    QVERIFY(s->isActive());
    readAll(s, {QPointF(7, 8)});
    QVERIFY(s->getSeries()->isVisible());
    QCOMPARE(s->getSeries()->at(0), QPointF(7, 8));
}

void tst_QZXYChart::invalidPointSwitchesChartOff()
{
    // Series "t" has one point with an unknown variable name, series "s" is complete. The load
    // itself reports no error, since a missing variable is a state of the chart and not a QML
    // fault.
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " }\n LineXYSeries { objectName: \"t\"\n" + pointQml("Missing", "Y") + " } }"),
             qPrintable(m_f->view->errors()));
    QVERIFY(chart()->getError());
    // A configuration fault leaves the message empty; a failed reading fills it, as
    // readErrorReported() shows.
    QCOMPARE(chart()->getErrorMessage(), QString());
    QVERIFY(!set("s")->isActive());
    QVERIFY(!set("t")->valid());
    // The faulty point still takes up an entry, at (0, 0), so the indexes of points after it would
    // not shift.
    QCOMPARE(set("t")->getSeries()->at(0), QPointF(0, 0));
    QVERIFY(!points(set("s")).first()->getSidXVariable()->getActive());
}

void tst_QZXYChart::hidingSwitchesOffAndShowingWaits()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " }\n WorkPoint { objectName: \"w\"\n" + pointQml("A", "B") + " } }"),
             qPrintable(m_f->view->errors()));
    readAll(set("s"), {QPointF(1, 1)});
    readAll(set<QZDeclarativeXYWorkPoint>("w"), {QPointF(2, 2)});
    QVERIFY(set("s")->getSeries()->isVisible());
    QVERIFY(set<QZDeclarativeXYWorkPoint>("w")->getSeries()->isVisible());
    // Hiding the chart stops the readings and hides the curve and the marker, though both sets had
    // been read.
    chart()->setVisible(false);
    QVERIFY(!set("s")->getSeries()->isVisible());
    QVERIFY(!set<QZDeclarativeXYWorkPoint>("w")->getSeries()->isVisible());
    QVERIFY(!points(set("s")).first()->getSidXVariable()->getActive());
    // Showing switches the variables on again, but readings from before the hiding don't count:
    // the curve stays hidden until new ones have come in, so stale values are not shown as
    // current.
    chart()->setVisible(true);
    QVERIFY(set("s")->isActive());
    QVERIFY(!set("s")->getSeries()->isVisible());
    readAll(set("s"), {QPointF(1, 1)});
    QVERIFY(set("s")->getSeries()->isVisible());
}

void tst_QZXYChart::replacedVariableRestartsTheSeries()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeLineXYSeries *s = set();
    readAll(s, {QPointF(1, 2)});
    QVERIFY(s->getSeries()->isVisible());
    QZDeclarativePoint *p = points(s).first();
    // The test keeps hold of the first variable to see that it is switched off. It has to outlive
    // the exchange: a QPointer to a deleted object is null, and the next check dereferences it.
    QPointer<QZSidNumber> old = p->getSidXVariable();
    p->setSidXVariable(m_f->device->getFloat(QStringLiteral("Charts.A")));
    QVERIFY(!old->getActive());
    QVERIFY(s->isActive());
    // Replacing one variable makes the series wait for readings again. It is active at once, yet
    // hidden, because the entry does not hold a value of Charts.A so far.
    QVERIFY(!s->getSeries()->isVisible());
    readAll(s, {QPointF(5, 2)});
    QVERIFY(s->getSeries()->isVisible());
    QCOMPARE(s->getSeries()->at(0), QPointF(5, 2));
}

void tst_QZXYChart::pointListReadsEmpty()
{
    // listed begins at -1, so a 0 afterwards proves that the handler ran and saw an empty list. A
    // list that gave out its two points would report 2.
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { id: line; objectName: \"s\"\n"
                       + pointQml("X", "Y") + pointQml("A", "B") + " }\n"
                         " property int listed: -1\n Component.onCompleted: listed = line.point.length }"),
             qPrintable(m_f->view->errors()));
    QCOMPARE(chart()->property("listed").toInt(), 0);
    QCOMPARE(set()->pointCount(), 2);
}

void tst_QZXYChart::pointInsideChartIsIgnored()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n" + pointQml("X", "Y") + " }"),
             qPrintable(m_f->view->errors()));
    QVERIFY(chart()->getError());
    QVERIFY(chart()->chart()->series().isEmpty());
}

void tst_QZXYChart::workPointMarkers()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n WorkPoint { objectName: \"w\"; workPointSize: 20\n"
                       + pointQml("X", "Y") + " } }"),
             qPrintable(m_f->view->errors()));
    auto *w = set<QZDeclarativeXYWorkPoint>("w");
    auto *scatter = qobject_cast<QScatterSeries *>(w->getSeries());
    QVERIFY(scatter);
    QCOMPARE(scatter->markerSize(), 20.0);
    // Alpha 0 makes the marker's outline invisible, so the fill colour alone is seen.
    QCOMPARE(scatter->borderColor(), QColor(0, 0, 0, 0));
    QCOMPARE(scatter->chart(), chart()->chart());
    readAll(w, {QPointF(40, 60)});
    QVERIFY(scatter->isVisible());
    QCOMPARE(scatter->at(0), QPointF(40, 60));
}

void tst_QZXYChart::readErrorReported()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " } }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativePoint *p = points(set()).first();
    QSignalSpy errorChanged(chart(), &QZDeclarativeChartItem::errorChanged);
    QDataStream empty(QByteArray{});
    QVERIFY(!p->getSidYVariable()->setValueFromDataStream(empty));
    QVERIFY(chart()->getError());
    QVERIFY(!chart()->getErrorMessage().isEmpty());
    QCOMPARE(chart()->getErrorMessage(), p->getSidYVariable()->getError().getMessage());
    QCOMPARE(errorChanged.count(), 1);
}

void tst_QZXYChart::singlePrecisionCoordinates()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("A", "B")
                       + " } }"),
             qPrintable(m_f->view->errors()));
    // 0.1 has no exact binary form. Rounded to single precision and widened again it is about
    // 0.1000000015, and that is the expected coordinate. The relative gap of 1.5e-8 is far wider
    // than the tolerance QPointF compares with, about 1e-12, so a coordinate kept in double
    // precision fails here.
    readAll(set(), {QPointF(0.1, 0.2)});
    QCOMPARE(set()->getSeries()->at(0), QPointF(double(0.1f), double(0.2f)));
}

void tst_QZXYChart::splineSeriesInQml()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n SplineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + pointQml("A", "B") + " } }"),
             qPrintable(m_f->view->errors()));
    auto *s = set<QZDeclarativeSplineXYSeries>("s");
    QVERIFY(s);
    QCOMPARE(s->metaObject()->className(), "QZDeclarativeSplineXYSeries");
    QVERIFY(qobject_cast<QSplineSeries *>(s->getSeries()));
    readAll(s, {QPointF(1, 1), QPointF(2, 4)});
    QVERIFY(s->getSeries()->isVisible());
}

void tst_QZXYChart::boundaryAppearance()
{
    QZDeclarativeLineXYSeries line;
    QSignalSpy updated(&line, &QZDeclarativeXYPointSet::updated);
    QSignalSpy widthChanged(&line, &QZDeclarativeLineXYSeries::boundaryWidthChanged);
    line.setBoundaryBorderColor(QColor("#112233"));
    line.setBoundaryBorderWidth(2);
    QCOMPARE(widthChanged.count(), 0);
    line.setBoundaryBorderWidth(5);
    QCOMPARE(widthChanged.count(), 1);
    QCOMPARE(line.getSeries()->pen().width(), 5);
    QCOMPARE(line.getSeries()->pen().color(), QColor("#112233"));
    line.setBoundaryTitle(QStringLiteral("Limit"));
    QCOMPARE(line.getSeries()->name(), QStringLiteral("Limit"));
    // Colour, width 5 and title give one update each; the repeated default width 2 gives none: 1 +
    // 0 + 1 + 1 = 3.
    QCOMPARE(updated.count(), 3);
}

// The designer's preview draws the chart's items itself; both ways give the
// same curve, and hidden items stay undrawn.
void tst_QZXYChart::treePainterMatchesScene()
{
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->resize(300, 200);
    chart->legend()->setVisible(false);
    auto *line = new QLineSeries;
    line->setPen(QPen(Qt::red, 4));
    line->append(0, 0);
    line->append(10, 10);
    chart->addSeries(line);
    chart->createDefaultAxes();
    // Layout is normally done when an event arrives, and no event loop runs here. Without this
    // call the plot area could still have its old geometry, and the pixel looked up below would be
    // wrong.
    chart->layout()->activate();
    auto draw = [&](bool tree) {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (tree)
            paintGraphicsTree(&painter, chart);
        else
            scene.render(&painter, QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200));
        return image;
    };
    const QImage byTree = draw(true);
    const QImage byScene = draw(false);
    // (5, 5) is halfway along the line from (0, 0) to (10, 10), away from its ends and the axes;
    // the 4 pixel pen leaves room for rounding to whole pixels.
    const QPoint middle = chart->mapToPosition(QPointF(5, 5), line).toPoint();
    QVERIFY(ChartFixture::isReddish(byTree.pixelColor(middle)));
    QVERIFY(ChartFixture::isReddish(byScene.pixelColor(middle)));
    line->setVisible(false);
    QVERIFY(!ChartFixture::isReddish(draw(true).pixelColor(middle)));
}

void tst_QZXYChart::designerPuppet_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("puppet");
    QTest::newRow("puppet") << QStringList{"qmlpuppet", "--x"} << true;
    // The first argument has to be the bare word; a path that merely ends in it is not taken for
    // the preview process.
    QTest::newRow("path ending in the word") << QStringList{"/usr/bin/qmlpuppet"} << false;
    QTest::newRow("other program") << QStringList{"ostrand"} << false;
    QTest::newRow("no arguments") << QStringList{} << false;
}

void tst_QZXYChart::designerPuppet()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, puppet);
    QCOMPARE(QZDeclarativeXYChart::isDesignerPuppet(arguments), puppet);
}

// A curve of 1,000 points shows once every point was read (the count of first
// readings holds more than 127).
void tst_QZXYChart::thousandPointsShowTheirCurve()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"; width: 480; height: 360; legendVisible: false\n"
                       " LineXYSeries { objectName: \"s\"; boundaryBorderColor: \"#ff0000\"; boundaryBorderWidth: 4 }"
                       " }"),
             qPrintable(m_f->view->errors()));
    QZDeclarativeXYChart *c = chart();
    QZDeclarativeLineXYSeries *s = set();
    // Points are added by hand (QML would need a thousand declarations); a set
    // restarts when its points change, as after a variable replacement.
    c->setVisible(false);
    QList<QPointF> values;
    // i / 10.0 runs from 0.0 to 99.9 in both coordinates, so the curve is the diagonal of the
    // default 0 to 100 axes and stays inside them.
    for (int i = 0; i < 1000; ++i) {
        // In the order QML uses: appended first, then bound.
        auto *p = new QZDeclarativePoint(s);
        s->appendPoint(p);
        p->setSidXVariable(m_f->device->getFloat(QStringLiteral("Charts.X")));
        p->setSidYVariable(m_f->device->getFloat(QStringLiteral("Charts.Y")));
        values.append(QPointF(i / 10.0, i / 10.0));
    }
    QVERIFY(s->valid());
    c->setVisible(true);
    QVERIFY(!c->getError());
    QVERIFY(s->isActive());
    QCOMPARE(s->getSeries()->count(), 1000);
    readAll(s, values);
    QVERIFY(s->getSeries()->isVisible());
    QCOMPARE(s->getSeries()->at(999), QPointF(double(99.9f), double(99.9f)));

    // The picture is made while the event loop runs, so the test waits for a first drawing before
    // it grabs the window.
    QTRY_VERIFY(c->renderCount() > 0);
    const QImage image = m_f->view->grab();
    // mapToPosition() gives chart coordinates; they serve as window pixels because the chart is
    // the root item at the window's origin. The loop looks at three places on the diagonal.
    for (qreal v : {20.0, 50.0, 80.0}) {
        const QPoint on = c->chart()->mapToPosition(QPointF(v, v), s->getSeries()).toPoint();
        QVERIFY2(ChartFixture::isReddish(image.pixelColor(on)), qPrintable(image.pixelColor(on).name()));
    }
    const QPoint off = c->chart()->mapToPosition(QPointF(20, 80), s->getSeries()).toPoint();
    QVERIFY(!ChartFixture::isReddish(image.pixelColor(off)));
}

void tst_QZXYChart::unchangedChartIsNotDrawnAgain()
{
    QVERIFY2(m_f->load("AXYChart { objectName: \"chart\"\n LineXYSeries { objectName: \"s\"\n" + pointQml("X", "Y")
                       + " }\n Rectangle { objectName: \"other\"; x: 490; width: 10; height: 10 } }"),
             qPrintable(m_f->view->errors()));
    readAll(set(), {QPointF(1, 2)});
    m_f->view->grab();
    const int drawn = chart()->renderCount();
    QVERIFY(drawn > 0);
    auto *other = m_f->view->find<QQuickItem>("other");
    for (int i = 0; i < 3; ++i) {
        // The colours go green, blue, green, so each pass is a real change and the window has
        // something to redraw.
        other->setProperty("color", i % 2 ? QColor(Qt::blue) : QColor(Qt::green));
        m_f->view->grab();
    }
    QCOMPARE(chart()->renderCount(), drawn);
    readAll(set(), {QPointF(3, 4)});
    m_f->view->grab();
    // Two readings, x then y, lead to one drawing: updates are collected until the next frame.
    QCOMPARE(chart()->renderCount(), drawn + 1);
}

void tst_QZXYChart::labelsReadableAtPanelSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("232x240, between the soft-key strips of a Tamber display") << QSize(232, 240);
    QTest::newRow("240x320, a whole Quillon display") << QSize(240, 320);
}

// At panel sizes every axis label is drawn whole, not elided to "...".
void tst_QZXYChart::labelsReadableAtPanelSizes()
{
    QFETCH(QSize, size);
    QVERIFY2(m_f->load(QByteArray("AXYChart { objectName: \"chart\"; width: ") + QByteArray::number(size.width())
                       + "; height: " + QByteArray::number(size.height()) + "\n LineXYSeries { objectName: \"s\"\n"
                       + pointQml("X", "Y") + pointQml("A", "B") + " } }"),
             qPrintable(m_f->view->errors()));
    readAll(set(), {QPointF(10, 20), QPointF(90, 70)});
    QTRY_VERIFY(chart()->renderCount() > 0);
    const QImage image = m_f->view->grab();
    // An empty result means that no label was found unreadable; otherwise the text serves as the
    // failure message. The image and the labels must come from the same chart state, so both are
    // taken after the readings.
    const QString unreadable =
        ChartFixture::unreadableLabel(image, chart(), ChartFixture::axisLabels(chart()->chart()),
                                      chart()->getXAxisLabelsFont(), chart()->getYAxisLabelsFont());
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
}

QTEST_MAIN(tst_QZXYChart)
#include "tst_qzxychart.moc"
