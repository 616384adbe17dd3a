// Cost of a trend chart with 8 series, each receiving one value every 100 ms:
//  - one update (the value arrives, the series drops what left the window and
//    appends the new sample; nothing is drawn) with a 10 s window (100 points
//    kept per series) against a 10 min window (6,000 points per series);
//  - drawing one frame (window slid, chart drawn into its image, window
//    rendered) at both sizes, and a frame in which the chart did not change.
// Chart time is driven by hand through the chart clock, 100 ms per update.

#include "qzchartsupport.h"
#include "qzdeclarativechartitem.h"
#include "qzdeclarativedevice.h"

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

struct Result
{
    int pointsKept = 0;
    double updateNs = 0;
    double frameMs = 0;
    double unchangedFrameMs = 0;
    int drawsWhenUnchanged = 0;
};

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

Result measure(QZDeclarativeDevice *device, int windowSeconds)
{
    Result result;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(BENCH_QML_IMPORT_DIR));
    view.rootContext()->setContextProperty(QStringLiteral("dev"), device);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(chartQml(windowSeconds), QUrl(QStringLiteral("file:///bench/trend.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    QObject *root = component.create(view.rootContext());
    view.setContent(component.url(), &component, root);
    view.resize(800, 600);
    view.show();
    view.grabWindow();

    auto *chart = root->findChild<QZDeclarativeChartItem *>(QStringLiteral("chart"));
    QList<QZSidVariable *> variables;
    for (QObject *child : chart->children()) {
        if (qstrcmp(child->metaObject()->className(), "QZDeclarativeLineTrendSeries") != 0)
            continue;
        variables.append(qobject_cast<QZSidVariable *>(child->property("sidVariable").value<QObject *>()));
    }
    // The first reading starts sampling; the sampling timers stay out of the
    // measurement (every sample here comes with a value).
    for (int i = 0; i < variables.size(); ++i)
        deliver(variables[i], i);
    for (QTimer *timer : chart->findChildren<QTimer *>())
        if (timer->parent() != chart)
            timer->stop();

    double value = 0;
    auto step = [&] {
        advance(StepMs);
        value += 1.0;
        for (int i = 0; i < variables.size(); ++i)
            deliver(variables[i], std::sin(value / 50.0 + i) * 40 + 50);
    };

    // Fill the window, then measure updates in steady state.
    const int windowSteps = windowSeconds * 1000 / StepMs;
    for (int i = 0; i < windowSteps + 20; ++i)
        step();
    // The best of several rounds: the machine may be shared.
    const int measured = 2000;
    result.updateNs = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < measured; ++i)
            step();
        const auto end = Clock::now();
        result.updateNs = std::min(result.updateNs, std::chrono::duration<double, std::nano>(end - start).count()
                                                        / (measured * SeriesCount));
    }
    auto *first = qobject_cast<QXYSeries *>(chart->chart()->series().first());
    result.pointsKept = first->count();

    // Frames: one second of samples, slide, draw.
    const int frames = 20;
    double frameTotal = 0;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 1000 / StepMs; ++i)
            step();
        QMetaObject::invokeMethod(chart, "handleTimeout");
        const auto t0 = Clock::now();
        view.grabWindow();
        frameTotal += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    result.frameMs = frameTotal / frames;

    // Frames in which nothing changed.
    const int drawnBefore = chart->renderCount();
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f)
        view.grabWindow();
    result.unchangedFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
    result.drawsWhenUnchanged = chart->renderCount() - drawnBefore;
    delete root;
    return result;
}

// For comparison: the same append and front removal on a line series whose
// chart hears every change (what the trend series avoids by holding the
// series' signals back until a picture is drawn).
double plainSeriesUpdateNs(int pointsKept)
{
    QChart chart;
    chart.resize(800, 600);
    auto *series = new QLineSeries;
    chart.addSeries(series);
    chart.createDefaultAxes();
    for (int i = 0; i < pointsKept; ++i)
        series->append(i, std::sin(i / 50.0));
    const int measured = 500;
    const auto start = Clock::now();
    for (int i = pointsKept; i < pointsKept + measured; ++i) {
        series->removePoints(0, 1);
        series->append(i, std::sin(i / 50.0));
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / measured;
}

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

    std::printf("Trend chart, %d series, one value per series every %d ms\n", SeriesCount, StepMs);
    const Result small = measure(&device, 10);
    const Result large = measure(&device, 600);
    for (const auto &[name, r] : {std::pair<const char *, Result>{"10 s window", small}, {"10 min window", large}})
        std::printf("%-14s points kept per series %5d  update %8.0f ns  frame %7.2f ms  unchanged frame %6.2f ms"
                    " (chart drawn %d times)\n",
                    name, r.pointsKept, r.updateNs, r.frameMs, r.unchangedFrameMs, r.drawsWhenUnchanged);
    std::printf("update cost ratio 6000/100 points: %.2f (target <= 1.5)\n", large.updateNs / small.updateNs);
    const double plainSmall = plainSeriesUpdateNs(100);
    const double plainLarge = plainSeriesUpdateNs(6000);
    std::printf("for comparison, a line series whose chart hears every change: %.0f ns at 100 points, "
                "%.0f ns at 6000 points (ratio %.1f)\n",
                plainSmall, plainLarge, plainLarge / plainSmall);
    return 0;
}
