// Cost of a trend chart with 8 series, each receiving one value every 100 ms:
//  - one update (the value arrives, the series drops what left the window and
//    appends the new sample; nothing is drawn) with a 10 s window (100 points
//    kept per series) against a 10 min window (6,000 points per series);
//  - drawing one frame (window slid, chart drawn into its image, window
//    rendered) at both sizes, and a frame in which the chart did not change.
// Chart time is driven by hand through the chart clock, 100 ms per update.
// Both window sizes run side by side and take every step and frame in turn,
// so each round's ratio compares them in the same moments.

#include "qzchartsupport.h"
#include "qzdeclarativechartitem.h"
#include "qzdeclarativedevice.h"
#include "roundstats.h"

#include <qzsidfile.h>
#include <qzsidnumber.h>

#include <QApplication>
#include <QChart>
#include <QDataStream>
#include <QLineSeries>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QXYSeries>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SeriesCount = 8;
constexpr int StepMs = 100;

qint64 s_elapsed = 0;

void advance(qint64 ms)
{
    s_elapsed += ms;
    QZChartSupport::setTestClock(QZChartSupport::loadTime().toMSecsSinceEpoch() + s_elapsed);
}

void deliver(QZSidVariable *variable, double value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << value;
    }
    QDataStream in(bytes);
    variable->setValueFromDataStream(in);
}

QByteArray chartQml(int windowSeconds)
{
    QByteArray qml = "import QtQuick 2.0\nimport Zarvel 1.0\nItem { width: 800; height: 600\n"
                     "ATrendChart { objectName: \"chart\"; anchors.fill: parent; redrawPeriod: 1; timeWindowWidth: "
                     + QByteArray::number(windowSeconds) + "\n";
    for (int i = 0; i < SeriesCount; ++i)
        qml += "  LineTrendSeries { sidVariable: dev.getFloat(\"Trend.V" + QByteArray::number(i)
               + "\"); timeStamp: 100; updateOnChange: true }\n";
    return qml + "} }\n";
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One trend chart in a window of its own, with the variables of its series.
struct Chart
{
    Chart(QZDeclarativeDevice *device, int windowSeconds)
    {
        view.engine()->addImportPath(QStringLiteral(BENCH_QML_IMPORT_DIR));
        view.rootContext()->setContextProperty(QStringLiteral("dev"), device);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData(chartQml(windowSeconds), QUrl(QStringLiteral("file:///bench/trend.qml")));
        if (component.isError()) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        root = component.create(view.rootContext());
        view.setContent(component.url(), &component, root);
        view.resize(800, 600);
        view.show();
        view.grabWindow();

        chart = root->findChild<QZDeclarativeChartItem *>(QStringLiteral("chart"));
        for (QObject *child : chart->children()) {
            if (qstrcmp(child->metaObject()->className(), "QZDeclarativeLineTrendSeries") != 0)
                continue;
            variables.append(qobject_cast<QZSidVariable *>(child->property("sidVariable").value<QObject *>()));
        }
        // The first reading starts sampling; the sampling timers stay out of
        // the measurement (every sample here comes with a value).
        for (int i = 0; i < variables.size(); ++i)
            deliver(variables[i], i);
        for (QTimer *timer : chart->findChildren<QTimer *>())
            if (timer->parent() != chart)
                timer->stop();
    }
    ~Chart() { delete root; }

    // The values of one step, timed.
    double deliverAll(double value)
    {
        const auto start = Clock::now();
        for (int i = 0; i < variables.size(); ++i)
            deliver(variables[i], std::sin(value / 50.0 + i) * 40 + 50);
        return msSince(start);
    }
    // One frame after the window slid, timed.
    double frame()
    {
        QMetaObject::invokeMethod(chart, "handleTimeout");
        const auto start = Clock::now();
        view.grabWindow();
        return msSince(start);
    }
    int pointsKept() const { return qobject_cast<QXYSeries *>(chart->chart()->series().first())->count(); }

    QQuickView view;
    QObject *root = nullptr;
    QZDeclarativeChartItem *chart = nullptr;
    QList<QZSidVariable *> variables;
};

// A line series whose chart hears every change (what the trend series avoids
// by holding the series' signals back until a picture is drawn), keeping a
// given number of points.
struct PlainSeries
{
    explicit PlainSeries(int points)
        : next(points)
    {
        chart.resize(800, 600);
        series = new QLineSeries;
        chart.addSeries(series);
        chart.createDefaultAxes();
        for (int i = 0; i < points; ++i)
            series->append(i, std::sin(i / 50.0));
    }
    // Drops the oldest point and appends one, timed.
    double update()
    {
        const auto start = Clock::now();
        series->removePoints(0, 1);
        series->append(next, std::sin(next / 50.0));
        ++next;
        return msSince(start);
    }

    QChart chart;
    QLineSeries *series = nullptr;
    int next;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);

    QZSidFile sid;
    sid.setFileName(QUrl::fromLocalFile(QStringLiteral(BENCH_DATA_DIR "/trend.xml")));
    QZDeclarativeDevice device;
    device.setSid(&sid);

    // Both charts live side by side and take every step together, in an
    // order that swaps from step to step, so the small window is the floor
    // of the large one in the same moments; the ratios are per round.
    Chart small(&device, 10);
    Chart large(&device, 600);
    double value = 0;
    auto step = [&](int n, BenchRounds::Series *smallSeries, BenchRounds::Series *largeSeries) {
        double smallMs = 0;
        double largeMs = 0;
        for (int i = 0; i < n; ++i) {
            advance(StepMs);
            value += 1.0;
            if (i % 2 == 0) {
                smallMs += small.deliverAll(value);
                largeMs += large.deliverAll(value);
            } else {
                largeMs += large.deliverAll(value);
                smallMs += small.deliverAll(value);
            }
        }
        if (smallSeries)
            smallSeries->add(smallMs * 1e6 / (n * SeriesCount));
        if (largeSeries)
            largeSeries->add(largeMs * 1e6 / (n * SeriesCount));
    };
    // Fill the large window, then measure updates in steady state.
    step(600 * 1000 / StepMs + 20, nullptr, nullptr);
    const int roundCount = BenchRounds::rounds(7);
    BenchRounds::Series smallUpdate, largeUpdate, smallFrame, largeFrame, smallUnchanged, largeUnchanged;
    int smallDraws = 0;
    int largeDraws = 0;
    for (int round = 0; round < roundCount; ++round) {
        step(2000, &smallUpdate, &largeUpdate);
        // Frames: one second of samples, slide, draw; then frames in which
        // nothing changed.
        constexpr int frames = 5;
        double smallMs = 0, largeMs = 0, smallSame = 0, largeSame = 0;
        for (int f = 0; f < frames; ++f) {
            step(1000 / StepMs, nullptr, nullptr);
            if ((round + f) % 2 == 0) {
                smallMs += small.frame();
                largeMs += large.frame();
            } else {
                largeMs += large.frame();
                smallMs += small.frame();
            }
        }
        const int smallBefore = small.chart->renderCount();
        const int largeBefore = large.chart->renderCount();
        for (int f = 0; f < frames; ++f) {
            auto start = Clock::now();
            small.view.grabWindow();
            smallSame += msSince(start);
            start = Clock::now();
            large.view.grabWindow();
            largeSame += msSince(start);
        }
        smallDraws += small.chart->renderCount() - smallBefore;
        largeDraws += large.chart->renderCount() - largeBefore;
        smallFrame.add(smallMs / frames);
        largeFrame.add(largeMs / frames);
        smallUnchanged.add(smallSame / frames);
        largeUnchanged.add(largeSame / frames);
    }

    std::printf("Trend chart, %d series, one value per series every %d ms; %d rounds, median (min-max)\n",
                SeriesCount, StepMs, roundCount);
    std::printf("%-14s points kept per series %5d  update %s ns  frame %s ms  unchanged frame %s ms"
                " (chart drawn %d times)\n",
                "10 s window", small.pointsKept(), smallUpdate.text(0).constData(), smallFrame.text(2).constData(),
                smallUnchanged.text(2).constData(), smallDraws);
    std::printf("%-14s points kept per series %5d  update %s ns  frame %s ms  unchanged frame %s ms"
                " (chart drawn %d times)\n",
                "10 min window", large.pointsKept(), largeUpdate.text(0).constData(), largeFrame.text(2).constData(),
                largeUnchanged.text(2).constData(), largeDraws);
    std::printf("update cost ratio 6000/100 points, round by round: %s (target <= 1.5)\n",
                largeUpdate.over(smallUpdate).text(2).constData());

    // For comparison, plain line series at both sizes, taking turns.
    PlainSeries plainSmall(100);
    PlainSeries plainLarge(6000);
    BenchRounds::Series plainSmallNs, plainLargeNs;
    for (int round = 0; round < roundCount; ++round) {
        double smallMs = 0;
        double largeMs = 0;
        constexpr int updates = 100;
        for (int i = 0; i < updates; ++i) {
            smallMs += plainSmall.update();
            largeMs += plainLarge.update();
        }
        plainSmallNs.add(smallMs * 1e6 / updates);
        plainLargeNs.add(largeMs * 1e6 / updates);
    }
    std::printf("for comparison, a line series whose chart hears every change: %s ns at 100 points, "
                "%s ns at 6000 points (ratio %s)\n",
                plainSmallNs.text(0).constData(), plainLargeNs.text(0).constData(),
                plainLargeNs.over(plainSmallNs).text(1).constData());
    return 0;
}
