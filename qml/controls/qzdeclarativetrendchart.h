#ifndef QZDECLARATIVETRENDCHART_H
#define QZDECLARATIVETRENDCHART_H

#include "qzdeclarativechartitem.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeLineTrendSeries;

/*
 * QZDeclarativeTrendChart (QML ATrendChart): plots its trend series children
 * over a time window of `timeWindowWidth` seconds that slides forward on the
 * redraw timer (every `redrawPeriod` seconds; a negative period slides at every
 * new sample instead). x values are wall-clock times in milliseconds since the
 * epoch; the time axis shows them as the local time of day.
 *
 * Redraw timer: a change kicks it to 1 ms, so one prompt repaint follows and
 * the regular period restarts; starting it uses 245 ms for the first tick.
 * The chart aggregates its series: error (some series in error, or none at
 * all), valid (every series valid; an invalid one hides them all) and security
 * lock. `freeze` holds the picture: no sliding, no repaints of its own, the
 * series keep sampling but hold their visibility and postpone clearing.
 *
 * Value axes: the first series' axis stands left of the plot, the second's
 * right of it, the third's left again (beside the first), and so on, so that
 * two series' axes never run into each other.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeTrendChart : public QZDeclarativeChartItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ATrendChart)
    Q_PROPERTY(int timeWindowWidth READ getTimeWindowWidth WRITE setTimeWindowWidth NOTIFY timeWindowWidthChanged)
    Q_PROPERTY(int redrawPeriod READ getRedrawPeriod WRITE setRedrawPeriod NOTIFY redrawPeriodChanged)
    Q_PROPERTY(bool freeze READ getFreeze WRITE setFreeze NOTIFY freezeChanged)

public:
    explicit QZDeclarativeTrendChart(QQuickItem *parent = nullptr);
    ~QZDeclarativeTrendChart() override;

    int getTimeWindowWidth() const { return m_timeWindowWidth / 1000; }
    void setTimeWindowWidth(int seconds);
    int getRedrawPeriod() const { return m_redrawPeriod / 1000; }
    void setRedrawPeriod(int seconds);
    bool getFreeze() const { return m_freeze; }
    void setFreeze(bool freeze);

    QString getErrorMessage() const override;

    // For tests and the benchmark.
    QDateTimeAxis *axisX() const { return m_axisX.data(); }
    const QTimer &redrawTimer() const { return m_redrawTimer; }
    QList<QZDeclarativeLineTrendSeries *> trendSeries() const;

Q_SIGNALS:
    void timeWindowWidthChanged();
    void redrawPeriodChanged();
    void freezeChanged();

public Q_SLOTS:
    void handleTimeout();
    void onVisibleChanged();

protected Q_SLOTS:
    void onErrorChanged();
    void onSecurityLockChanged();
    void onValidChanged();
    void onActiveChanged();

protected:
    void componentComplete() override;
    QAbstractAxis *xAxis() const override;
    void settingChanged() override;
    bool repaintAllowed() const override { return !m_freeze; }
    void prepareRender() override;
    QList<ValueAxisRequest> valueAxes() const override;

private:
    void setRedrawing(bool on);
    void slideWindow();
    void kickTimer();

    QPointer<QDateTimeAxis> m_axisX;
    QList<QPointer<QZDeclarativeLineTrendSeries>> m_series;
    QList<QPointer<QLineSeries>> m_lineSeries;
    QTimer m_redrawTimer;
    int m_redrawPeriod = 1000;
    int m_timeWindowWidth = 1000;
    bool m_freeze = false;
};

#endif // QZDECLARATIVETRENDCHART_H
