#ifndef QZDECLARATIVELINETRENDSERIES_H
#define QZDECLARATIVELINETRENDSERIES_H

#include "qtzarvelqml_export.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include <QValueAxis>
#include <QXYSeries>

class QTimer;
#include <qzsidnumber.h>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeLineTrendSeries (QML LineTrendSeries): samples one numeric
 * control variable every `timeStamp` ms and keeps the samples of its chart's
 * time window (plus one sampling period) in a Qt Charts line series, with a
 * value y axis of its own. x is the sample's wall-clock time in milliseconds
 * since the epoch (what the chart's date-time axis shows).
 *
 * active = (chart visible or continuousUpdating) and valid and not locked and
 *          not chart invalid and enabled: the variable is polled and sampled.
 * shown  = chart visible and valid and not locked and not chart invalid and
 *          enabled: the line is visible (left alone while frozen).
 *
 * Sampling starts with the first reading after activation (initSeries) and
 * then follows the timer; with updateOnChange every value change adds a sample
 * as well. A sample drops the points older than the window from the front and
 * appends at the back; a gap longer than the window starts the line afresh.
 * Only values read from the control are sampled: a variable without one
 * (before its first answer, after a lost connection) adds no point.
 *
 * Pauses: a series that is active but for its variable's read lock (as every
 * variable is while the connection is lost) is paused: it stops sampling and
 * hides its line, but keeps its points. When the lock lifts, sampling starts
 * again with the next reading, and the line goes on after a gap: a point with
 * a NaN value between the last point before the pause and the first after it,
 * where Qt Charts draws no line. (A spline cannot bridge a NaN: a spline
 * series starts afresh after a pause.) Every other way of becoming inactive
 * (chart hidden, disabled, chart or variable invalid) clears the points.
 *
 * Cost of a sample: the Qt Charts series is changed with its signals held back
 * (each change would otherwise make the chart recompute the geometry of every
 * point it keeps), so a sample costs the points it drops plus one. The chart
 * hands the whole changed series to its drawing once per picture
 * (flushToChart()).
 *
 * The Qt Charts series and the y axis are created without parent and handed to
 * the chart's QChart, which owns them from then on; a series object that never
 * reached a chart deletes them itself.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeLineTrendSeries : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LineTrendSeries)
    Q_PROPERTY(QZSidNumber *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool enable READ getEnable WRITE setEnable)
    Q_PROPERTY(qreal yMin READ getYMin WRITE setYMin NOTIFY yMinChanged)
    Q_PROPERTY(qreal yMax READ getYMax WRITE setYMax NOTIFY yMaxChanged)
    Q_PROPERTY(QColor color READ getColor WRITE setColor NOTIFY lineColorChanged)
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool pointsVisible READ getPointsVisible WRITE setPointsVisible NOTIFY pointsVisibleChanged)
    Q_PROPERTY(int timeStamp READ getTimeStamp WRITE setTimeStamp)
    Q_PROPERTY(int horizontalGridLines READ getHorizontalGridLines WRITE setHorizontalGridLines
                   NOTIFY yGridLinesChanged)
    Q_PROPERTY(bool continuousUpdating READ getContinuousUpdating WRITE setContinuousUpdating
                   NOTIFY continuousUpdatingChanged)
    Q_PROPERTY(bool updateOnChange READ getUpdateOnChange WRITE setUpdateOnChange NOTIFY updateOnChangeChanged)
    Q_PROPERTY(bool yAxisVisible READ getYAxisVisible WRITE setYAxisVisible NOTIFY yAxisVisibleChanged)
    Q_PROPERTY(QColor yAxisColor READ getYAxisColor WRITE setYAxisColor NOTIFY yAxisColorChanged)
    Q_PROPERTY(QString yAxisTitle READ getYAxisTitle WRITE setYAxisTitle NOTIFY yAxisTitleChanged)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool horizontalGridLinesVisible READ getHorizontalGridLinesVisible
                   WRITE setHorizontalGridLinesVisible NOTIFY yGridLinesVisibleChanged)
    Q_PROPERTY(QFont yAxisTitleFont READ getYAxisTitleFont WRITE setYAxisTitleFont NOTIFY yAxisTitleFontChanged)
    Q_PROPERTY(QColor yAxisTitleFontColor READ getYAxisTitleFontColor WRITE setYAxisTitleFontColor
                   NOTIFY yAxisTitleFontColorChanged)
    Q_PROPERTY(QFont yAxisLabelsFont READ getYAxisLabelsFont WRITE setYAxisLabelsFont NOTIFY yAxisLabelsFontChanged)
    Q_PROPERTY(QColor yAxisLabelsFontColor READ getYAxisLabelsFontColor WRITE setYAxisLabelsFontColor
                   NOTIFY yAxisLabelsFontColorChanged)

public:
    explicit QZDeclarativeLineTrendSeries(QObject *parent = nullptr);
    ~QZDeclarativeLineTrendSeries() override;

    QZSidNumber *getSidVariable() const;
    void setSidVariable(QZSidNumber *variable);
    bool getEnable() const { return m_enable; }
    void setEnable(bool enable);
    qreal getYMin() const;
    void setYMin(qreal min);
    qreal getYMax() const;
    void setYMax(qreal max);
    QColor getColor() const;
    void setColor(const QColor &color);
    int getWidth() const;
    void setWidth(int width);
    bool getPointsVisible() const;
    void setPointsVisible(bool visible);
    int getTimeStamp() const;
    void setTimeStamp(int milliseconds);
    int getHorizontalGridLines() const;
    void setHorizontalGridLines(int lines);
    bool getContinuousUpdating() const { return m_continuousUpdating; }
    void setContinuousUpdating(bool on);
    bool getUpdateOnChange() const { return m_updateOnChange; }
    void setUpdateOnChange(bool on);
    bool getYAxisVisible() const;
    void setYAxisVisible(bool visible);
    QColor getYAxisColor() const;
    void setYAxisColor(const QColor &color);
    QString getYAxisTitle() const;
    void setYAxisTitle(const QString &title);
    QString getName() const;
    void setName(const QString &name);
    bool getHorizontalGridLinesVisible() const;
    void setHorizontalGridLinesVisible(bool visible);
    QFont getYAxisTitleFont() const;
    void setYAxisTitleFont(const QFont &font);
    QColor getYAxisTitleFontColor() const;
    void setYAxisTitleFontColor(const QColor &color);
    QFont getYAxisLabelsFont() const;
    void setYAxisLabelsFont(const QFont &font);
    QColor getYAxisLabelsFontColor() const;
    void setYAxisLabelsFontColor(const QColor &color);

    // --- for the chart ---
    QXYSeries *getSeries() const { return m_series.data(); }
    QValueAxis *getYAxis() const { return m_yAxis.data(); }
    // The chart's QChart has taken the Qt Charts series and the y axis.
    void releaseToChart();
    void setTimeWindow(int milliseconds);
    int timeWindow() const { return m_timeWindow; }
    void setChartState(bool chartVisible, bool chartInvalid);
    void setFreeze(bool freeze);
    bool error() const { return m_error; }
    bool valid() const { return m_valid; }
    bool securityLock() const { return m_securityLock; }
    QString errorMessage() const;
    bool isActive() const;
    bool isShown() const;
    // Active but for the variable's read lock: sampling pauses, the points stay.
    bool isPaused() const { return m_securityLock && activeIfUnlocked(); }
    // Hands points changed since the last call to the chart's drawing.
    void flushToChart();
    // Takes one sample now (what the sampling timer does).
    void sample() { sampleOnTimer(); }
    QTimer *sampleTimer() const { return m_sampleTimer; }

Q_SIGNALS:
    void continuousUpdatingChanged();
    void updateOnChangeChanged();
    void sidVariableChanged();
    void seriesChanged();
    void yAxisVisibleChanged(bool yAxisVisible);
    void yAxisColorChanged(QColor yAxisColor);
    void yAxisTitleChanged(QString yAxisTitle);
    void yMinChanged(qreal yMin);
    void yMaxChanged(qreal yMax);
    void lineColorChanged(QColor color);
    void lineWidthChanged();
    void pointsVisibleChanged();
    void yGridLinesChanged(int gridLines);
    void yGridLinesVisibleChanged(bool visible);
    void nameChanged();
    void updated();
    void yAxisTitleFontChanged();
    void yAxisTitleFontColorChanged();
    void yAxisLabelsFontChanged();
    void yAxisLabelsFontColorChanged();
    void readSecurityLockChanged();
    void activeChanged();
    void securityLockChanged();
    void errorChanged();
    void validChanged();
    void freezeChanged();

protected:
    // Takes a series made by a subclass (the spline series).
    QZDeclarativeLineTrendSeries(QXYSeries *series, QObject *parent);

private Q_SLOTS:
    void initSeries();
    void updateSeries();
    void clearSeries();
    void onActiveChanged();
    void onSecurityLockChanged();
    void onErrorChanged();

private:
    // The sampling timer's tick: a sample of a value the control sent.
    void sampleOnTimer();
    bool activeIfUnlocked() const;
    // Clears the points unless the series is active or paused.
    void clearUnlessPaused();
    // Whether a NaN point may stand for a gap in this series' line.
    bool drawsGaps() const;
    void applyVisibility();
    void setSeriesVisible(bool visible);

    // Owned until the chart takes them (releaseToChart()).
    std::unique_ptr<QXYSeries> m_ownedSeries;
    std::unique_ptr<QValueAxis> m_ownedYAxis;
    QPointer<QXYSeries> m_series;
    QPointer<QValueAxis> m_yAxis;
    QPointer<QZSidNumber> m_sidVariable;
    QTimer *m_sampleTimer = nullptr;
    QMetaObject::Connection m_initConnection;
    QMetaObject::Connection m_changeConnection;
    QMetaObject::Connection m_freezeClearConnection;
    int m_timeWindow = 1000;
    bool m_updateOnChange = false;
    bool m_continuousUpdating = false;
    bool m_chartVisible = false;
    bool m_chartInvalid = false;
    bool m_securityLock = false;
    bool m_error = false;
    QString m_errorMessage;
    bool m_valid = false;
    bool m_freeze = false;
    bool m_enable = true;
    // The y axis labels font asked for; the chart may show a smaller one
    // where the labels would not fit.
    QFont m_yAxisLabelsFont;
    // Sampling paused while the line had points: the next sample starts a
    // new stretch of line after a gap.
    bool m_gapPending = false;
    // Points changed with the series' signals held back, not yet drawn.
    bool m_pendingFlush = false;
};

#endif // QZDECLARATIVELINETRENDSERIES_H
