/*
 * Records a variable's value over time into a Qt Charts series and carries the matching y axis.
 * Activation goes through onActiveChanged(), which waits for a first reading; initSeries() then
 * takes a sample and starts the timer that drives further ones. updateSeries() edits the points
 * with the series' signals blocked, and flushToChart() later publishes them in one step. Chart
 * visibility, validity, enabling and the security lock together decide whether samples are taken,
 * kept or cleared. The appearance setters write to the series or the axis and announce the change,
 * which is forwarded as updated().
 */
#include "qzdeclarativelinetrendseries.h"

#include "qzchartsupport.h"
#include "qzsidbinding.h"

#include <qzsidnumber.h>

#include <QLineSeries>
#include <QPen>
#include <QSplineSeries>
#include <QSignalBlocker>
#include <QTimer>
#include <QValueAxis>

#include <QtMath>

#include <cstdlib>

QZDeclarativeLineTrendSeries::QZDeclarativeLineTrendSeries(QObject *parent)
    : QZDeclarativeLineTrendSeries(new QLineSeries, parent)
{
}

// Takes ownership of the series passed in, so a subclass or the default constructor can choose its
// type. The owning pointers and the working pointers refer to the same objects until
// releaseToChart() gives the ownership up.
QZDeclarativeLineTrendSeries::QZDeclarativeLineTrendSeries(QXYSeries *series, QObject *parent)
    : QObject(parent)
    , m_ownedSeries(series)
    , m_ownedYAxis(std::make_unique<QValueAxis>())
    , m_series(series)
    , m_yAxis(m_ownedYAxis.get())
    , m_sampleTimer(new QTimer(this))
{
    m_sampleTimer->stop();
    m_sampleTimer->setInterval(1000);
    connect(m_sampleTimer, &QTimer::timeout, this, &QZDeclarativeLineTrendSeries::sampleOnTimer);

    QPen pen;
    pen.setWidth(2);
    pen.setColor(QColor(QStringLiteral("#005A84")));
    // Starts hidden; applyVisibility() shows the series once the state allows it.
    m_series->setVisible(false);
    m_series->setPen(pen);

    // Five ticks on 0 to 100 put the grid lines at 0, 25, 50, 75 and 100.
    m_yAxis->setMax(100);
    m_yAxis->setMin(0);
    m_yAxis->setTickCount(5);
    QZChartSupport::applyAxisDefaults(m_yAxis);
    // Copied after the defaults have been applied, so that the getter starts with the font
    // actually set on the axis.
    m_yAxisLabelsFont = m_yAxis->labelsFont();

    // The loop works only for signals without parameters, because their member pointers share one
    // type. Those that carry a value have differing types and are connected one by one below.
    for (auto signal : {&QZDeclarativeLineTrendSeries::yAxisTitleFontChanged,
                        &QZDeclarativeLineTrendSeries::yAxisTitleFontColorChanged,
                        &QZDeclarativeLineTrendSeries::yAxisLabelsFontChanged,
                        &QZDeclarativeLineTrendSeries::yAxisLabelsFontColorChanged,
                        &QZDeclarativeLineTrendSeries::nameChanged, &QZDeclarativeLineTrendSeries::lineWidthChanged,
                        &QZDeclarativeLineTrendSeries::pointsVisibleChanged})
        connect(this, signal, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yMinChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yMaxChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yGridLinesChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yAxisColorChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yAxisVisibleChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yAxisTitleChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::yGridLinesVisibleChanged, this,
            &QZDeclarativeLineTrendSeries::updated);
    connect(this, &QZDeclarativeLineTrendSeries::lineColorChanged, this, &QZDeclarativeLineTrendSeries::updated);

    connect(m_series, &QXYSeries::visibleChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(m_series, &QXYSeries::opacityChanged, this, &QZDeclarativeLineTrendSeries::updated);
    connect(m_series, &QXYSeries::clicked, this, &QZDeclarativeLineTrendSeries::updated);
    connect(m_series, &QXYSeries::hovered, this, &QZDeclarativeLineTrendSeries::updated);
    connect(m_series, &QXYSeries::colorChanged, this, &QZDeclarativeLineTrendSeries::updated);
    // Every emission of activeChanged() thereby starts or stops sampling; it is more than a
    // notification. State flags must be up to date before it is emitted.
    connect(this, &QZDeclarativeLineTrendSeries::activeChanged, this, &QZDeclarativeLineTrendSeries::onActiveChanged);
}

QZDeclarativeLineTrendSeries::~QZDeclarativeLineTrendSeries()
{
    // The chart may already have deleted the Qt Charts parts it took; the
    // connections from them go with them. Parts still owned go with the members.
    if (m_series)
        disconnect(m_series, nullptr, this, nullptr);
}

// Gives up ownership without deleting anything, so the receiver has to take over the series and
// the axis. m_series and m_yAxis stay in use afterwards, and methods check them for null because
// the chart may delete its parts first.
void QZDeclarativeLineTrendSeries::releaseToChart()
{
    (void)m_ownedSeries.release();
    (void)m_ownedYAxis.release();
}

QZSidNumber *QZDeclarativeLineTrendSeries::getSidVariable() const
{
    return m_sidVariable.data();
}

// Every condition for sampling except the lock, kept apart so that a locked series can be told
// from one that is off for another reason. Continuous updating stands in for a visible chart, but
// not for validity or enabling.
bool QZDeclarativeLineTrendSeries::activeIfUnlocked() const
{
    return (m_chartVisible || m_continuousUpdating) && m_valid && !m_chartInvalid && m_enable;
}

bool QZDeclarativeLineTrendSeries::isActive() const
{
    return activeIfUnlocked() && !m_securityLock;
}

// A spline series cannot show a break in its line, so updateSeries() starts it afresh after a gap
// instead of inserting a mark.
bool QZDeclarativeLineTrendSeries::drawsGaps() const
{
    return !qobject_cast<QSplineSeries *>(m_series.data());
}

// Discards the points of a series that is off. A paused one keeps them, since its line is to go on
// later.
void QZDeclarativeLineTrendSeries::clearUnlessPaused()
{
    if (isActive() || isPaused())
        return;
    m_gapPending = false;
    clearSeries();
}

// Differs from isActive() in ignoring continuous updating: with the chart hidden and continuous
// updating on, samples are still taken but the series is not shown.
bool QZDeclarativeLineTrendSeries::isShown() const
{
    return m_chartVisible && m_valid && !m_securityLock && !m_chartInvalid && m_enable;
}

void QZDeclarativeLineTrendSeries::setSidVariable(QZSidNumber *variable)
{
    if (variable == m_sidVariable.data())
        return;
    if (QZSidNumber *old = m_sidVariable.data()) {
        disconnect(m_changeConnection);
        disconnect(old, &QZSidVariable::errorChanged, this, &QZDeclarativeLineTrendSeries::onErrorChanged);
        disconnect(old, &QZSidVariable::readSecurityLockChanged, this,
                   &QZDeclarativeLineTrendSeries::onSecurityLockChanged);
        // A replaced variable is released completely: no longer polled for this
        // series, and its first reading no longer starts sampling here.
        disconnect(m_initConnection);
        old->setActive(false);
    }
    // Must be stopped before activeChanged() is emitted below: onActiveChanged() activates a
    // variable only while the timer is idle, so with a running timer the new one would never be
    // started.
    m_sampleTimer->stop();
    m_gapPending = false;
    clearSeries();
    m_sidVariable = variable;
    if (variable) {
        connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativeLineTrendSeries::onErrorChanged,
                Qt::UniqueConnection);
        connect(variable, &QZSidVariable::readSecurityLockChanged, this,
                &QZDeclarativeLineTrendSeries::onSecurityLockChanged, Qt::UniqueConnection);
        if (m_updateOnChange)
            m_changeConnection =
                connect(variable, &QZSidVariable::valueChanged, this, &QZDeclarativeLineTrendSeries::updateSeries);
    }
    // Updated ahead of activeChanged(), because isActive() depends on it.
    const bool valid = variable && variable->getValid();
    if (valid != m_valid) {
        m_valid = valid;
        Q_EMIT validChanged();
    }
    // Emitted without comparing states. When one valid variable replaces another, isActive() stays
    // the same, yet the new variable still has to be activated.
    Q_EMIT activeChanged();
    Q_EMIT sidVariableChanged();
    // The flags still describe the previous variable; both handlers read the new one and emit only
    // on a difference.
    onErrorChanged();
    onSecurityLockChanged();
}

void QZDeclarativeLineTrendSeries::onActiveChanged()
{
    QZSidNumber *variable = m_sidVariable.data();
    if (isActive()) {
        // A running timer means that sampling is under way already, and a repeated activeChanged()
        // must not restart it.
        if (variable && !m_sampleTimer->isActive()) {
            // The state may change again before the first reading arrives. Dropping the earlier
            // connection keeps initSeries() from being called twice for it.
            disconnect(m_initConnection);
            m_initConnection =
                connect(variable, &QZSidVariable::valueUpdated, this, &QZDeclarativeLineTrendSeries::initSeries);
            // Activated only after the connection exists, so that a reading it triggers at once is
            // not missed.
            variable->setActive(true);
            applyVisibility();
        }
    } else {
        if (isPaused()) {
            // Locked (also: the connection is lost): the points stay, and
            // the line goes on after a gap once values come again.
            disconnect(m_initConnection);
            // A gap needs points before it; an empty series simply starts with the next sample.
            if (m_series && m_series->count() > 0)
                m_gapPending = true;
        } else {
            // Not paused but off: the old points are dropped, and no gap may be left over for the
            // next start.
            m_gapPending = false;
            clearSeries();
        }
        if (variable)
            variable->setActive(false);
        m_sampleTimer->stop();
        applyVisibility();
    }
    Q_EMIT updated();
}

void QZDeclarativeLineTrendSeries::initSeries()
{
    if (!m_sidVariable)
        return;
    // Makes this a one-time step: later readings reach the series through the timer or, if
    // enabled, through valueChanged().
    disconnect(m_initConnection);
    updateSeries();
    // Started after the first sample, so the second follows one full interval later.
    m_sampleTimer->start();
}

void QZDeclarativeLineTrendSeries::sampleOnTimer()
{
    // A value the control did not send (blanked when the connection went, or
    // its device changed) is no sample: the line gets a gap there instead.
    // A change of value is always one: it comes with the reading.
    if (m_sidVariable && !m_sidVariable->getValueReceived()) {
        if (m_series && m_series->count() > 0)
            m_gapPending = true;
        return;
    }
    updateSeries();
}

// Adds one sample; called for the first reading, on timer ticks and, with update on change, for
// new values. The points stay in ascending x order as long as the clock runs forward, and trimming
// from the front relies on that.
void QZDeclarativeLineTrendSeries::updateSeries()
{
    QZSidNumber *variable = m_sidVariable.data();
    if (!variable || !m_series)
        return;
    // Paused: the locked variable holds a blanked value, no sample.
    if (m_securityLock) {
        if (m_series->count() > 0)
            m_gapPending = true;
        return;
    }
    // x is the wall-clock time of the sample, the scale of the chart's time axis.
    const qint64 now = QZChartSupport::currentMSecsSinceEpoch();
    // Keeps one interval more than the window. With a window of 60000 ms and an interval of 1000
    // ms, points older than 61000 ms are dropped.
    const qint64 cutoff = now - m_sampleTimer->interval() - m_timeWindow;
    const QPointF point(qreal(now), variable->getValueAsQVariant().toDouble());
    {
        // Held back: see the class comment. flushToChart() hands the result over.
        const QSignalBlocker blocker(m_series);
        int count = m_series->count();
        if (count > 0) {
            // The absolute value also catches a clock that was set back. A jump larger than the
            // window in either direction makes the old points useless on the time axis, so the
            // series starts over.
            const qint64 gap = std::llabs(qint64(point.x() - m_series->at(count - 1).x()));
            if (gap > m_timeWindow || (m_gapPending && !drawsGaps())) {
                m_series->clear();
            } else {
                // Old points go, and a gap's mark that no longer follows one.
                int drop = 0;
                // Counts first and removes once below, so the list is shifted a single time
                // however many points have expired.
                while (drop < count && m_series->at(drop).x() < qreal(cutoff))
                    ++drop;
                while (drop < count && qIsNaN(m_series->at(drop).y()))
                    ++drop;
                if (drop > 0)
                    m_series->removePoints(0, drop);
                count = m_series->count();
                // Trimming may have emptied the series; then there is nothing to separate from the
                // new point and no mark is added.
                if (m_gapPending && count > 0) {
                    // Qt Charts draws no line to or from a point without a
                    // value; append() refuses one, replace() takes it.
                    QList<QPointF> points = m_series->points();
                    // The mark lies halfway between its neighbours: with the last point at 5000
                    // and the new one at 9000 it gets x = 7000, which keeps the order by x.
                    points.append(QPointF((points.last().x() + point.x()) / 2, qQNaN()));
                    m_series->replace(points);
                }
            }
        }
        // Reset whether a mark was inserted, the series was cleared or nothing was left, since the
        // new point ends the gap in each case.
        m_gapPending = false;
        m_series->append(point);
    }
    // The series' signals were blocked, so the chart knows nothing of the new point until
    // flushToChart() runs.
    m_pendingFlush = true;
    if (isActive())
        Q_EMIT seriesChanged();
}

void QZDeclarativeLineTrendSeries::flushToChart()
{
    // Repeated calls cost nothing when no sample or clearing has happened since the last one.
    if (!m_pendingFlush || !m_series)
        return;
    m_pendingFlush = false;
    // Hands the whole point list over at once (shared, not copied): the chart
    // recomputes its geometry one time for all samples since the last picture.
    m_series->replace(m_series->points());
}

void QZDeclarativeLineTrendSeries::clearSeries()
{
    // A frozen picture must not change, so clearing is put off until freezeChanged(), which calls
    // this method again. The handle ensures that several requests during one freeze leave a single
    // connection.
    if (m_freeze) {
        if (!m_freezeClearConnection)
            m_freezeClearConnection =
                connect(this, &QZDeclarativeLineTrendSeries::freezeChanged, this,
                        &QZDeclarativeLineTrendSeries::clearSeries);
        return;
    }
    disconnect(m_freezeClearConnection);
    // Emptied so that a later freeze can register its own postponed clearing.
    m_freezeClearConnection = {};
    if (m_series) {
        const QSignalBlocker blocker(m_series);
        m_series->clear();
        // An empty list has to be published too, otherwise the chart would keep drawing the old
        // line.
        m_pendingFlush = true;
    }
}

void QZDeclarativeLineTrendSeries::setChartState(bool chartVisible, bool chartInvalid)
{
    if (chartVisible == m_chartVisible && chartInvalid == m_chartInvalid)
        return;
    // Both states are recorded before the flags change, as they are computed from them and could
    // not be recovered afterwards.
    const bool wasActive = isActive();
    const bool wasShown = isShown();
    m_chartVisible = chartVisible;
    m_chartInvalid = chartInvalid;
    // activeChanged() updates the visibility by way of onActiveChanged(). The other branch is for
    // continuous updating, where hiding the chart changes isShown() but leaves isActive() true.
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
    else if (isShown() != wasShown)
        applyVisibility();
    clearUnlessPaused();
}

void QZDeclarativeLineTrendSeries::applyVisibility()
{
    // During a freeze the visibility stays as it was; setFreeze() catches up when the freeze ends.
    if (!m_freeze)
        setSeriesVisible(isShown());
}

void QZDeclarativeLineTrendSeries::setSeriesVisible(bool visible)
{
    if (m_series)
        m_series->setVisible(visible);
}

void QZDeclarativeLineTrendSeries::setFreeze(bool freeze)
{
    if (freeze == m_freeze)
        return;
    // Set before freezeChanged() goes out, because a postponed clearSeries() runs on that signal
    // and must find the freeze ended.
    m_freeze = freeze;
    if (!freeze)
        applyVisibility();
    Q_EMIT freezeChanged();
}

void QZDeclarativeLineTrendSeries::setEnable(bool enable)
{
    if (enable == m_enable)
        return;
    const bool wasActive = isActive();
    m_enable = enable;
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
    // Also covers the case where the active state did not change; a paused series that is disabled
    // loses its points here.
    clearUnlessPaused();
}

void QZDeclarativeLineTrendSeries::setContinuousUpdating(bool on)
{
    if (on == m_continuousUpdating)
        return;
    const bool wasActive = isActive();
    m_continuousUpdating = on;
    if (isActive() != wasActive)
        onActiveChanged();
    clearUnlessPaused();
    Q_EMIT continuousUpdatingChanged();
}

void QZDeclarativeLineTrendSeries::setUpdateOnChange(bool on)
{
    if (on == m_updateOnChange)
        return;
    m_updateOnChange = on;
    if (QZSidNumber *variable = m_sidVariable.data()) {
        // Only the valueChanged() connection is switched; sampling by the timer goes on either
        // way.
        disconnect(m_changeConnection);
        m_changeConnection = {};
        if (on)
            m_changeConnection =
                connect(variable, &QZSidVariable::valueChanged, this, &QZDeclarativeLineTrendSeries::updateSeries);
    }
    Q_EMIT updateOnChangeChanged();
}

void QZDeclarativeLineTrendSeries::onErrorChanged()
{
    // Code 0 counts as no error, as does having no variable.
    const bool error = m_sidVariable && m_sidVariable->getError().getCode() != 0;
    // One read error replaced by another keeps the flag but not the message.
    QZSidBinding::updateError(m_error, m_errorMessage, error, [this] { return errorMessage(); },
                              [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeLineTrendSeries::onSecurityLockChanged()
{
    // The lock counts only for a valid variable, so losing validity also resets it the next time
    // this runs.
    const bool lock = m_valid && m_sidVariable && m_sidVariable->getReadSecurityLock();
    if (lock == m_securityLock)
        return;
    const bool wasActive = isActive();
    // Stored before the signals are emitted, since handlers query isActive() and need the new
    // state.
    m_securityLock = lock;
    Q_EMIT securityLockChanged();
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
}

QString QZDeclarativeLineTrendSeries::errorMessage() const
{
    return m_sidVariable ? m_sidVariable->getError().getMessage() : QString();
}

// Affects the points only when the next sample is added, as updateSeries() does the trimming.
void QZDeclarativeLineTrendSeries::setTimeWindow(int milliseconds)
{
    m_timeWindow = milliseconds;
}

// --- appearance ---

qreal QZDeclarativeLineTrendSeries::getYMin() const
{
    return m_yAxis ? m_yAxis->min() : 0;
}

// The appearance setters share one pattern: do nothing without the Qt Charts object or on an equal
// value, otherwise apply and emit. Qt Charts keeps the range valid by itself, so a minimum of 120
// on an axis from 0 to 100 also moves the maximum to 120.
void QZDeclarativeLineTrendSeries::setYMin(qreal min)
{
    if (!m_yAxis || min == m_yAxis->min())
        return;
    m_yAxis->setMin(min);
    Q_EMIT yMinChanged(min);
}

qreal QZDeclarativeLineTrendSeries::getYMax() const
{
    return m_yAxis ? m_yAxis->max() : 0;
}

void QZDeclarativeLineTrendSeries::setYMax(qreal max)
{
    if (!m_yAxis || max == m_yAxis->max())
        return;
    m_yAxis->setMax(max);
    Q_EMIT yMaxChanged(max);
}

QColor QZDeclarativeLineTrendSeries::getColor() const
{
    return m_series ? m_series->color() : QColor();
}

void QZDeclarativeLineTrendSeries::setColor(const QColor &color)
{
    if (!m_series || color == m_series->color())
        return;
    m_series->setColor(color);
    Q_EMIT lineColorChanged(color);
}

int QZDeclarativeLineTrendSeries::getWidth() const
{
    return m_series ? m_series->pen().width() : 0;
}

void QZDeclarativeLineTrendSeries::setWidth(int width)
{
    if (!m_series || width == m_series->pen().width())
        return;
    // Works on a copy of the current pen, so colour and style survive a change of width.
    QPen pen = m_series->pen();
    pen.setWidth(width);
    m_series->setPen(pen);
    Q_EMIT lineWidthChanged();
}

bool QZDeclarativeLineTrendSeries::getPointsVisible() const
{
    return m_series && m_series->pointsVisible();
}

void QZDeclarativeLineTrendSeries::setPointsVisible(bool visible)
{
    if (!m_series || visible == m_series->pointsVisible())
        return;
    m_series->setPointsVisible(visible);
    Q_EMIT pointsVisibleChanged();
}

int QZDeclarativeLineTrendSeries::getTimeStamp() const
{
    return m_sampleTimer->interval();
}

void QZDeclarativeLineTrendSeries::setTimeStamp(int milliseconds)
{
    // Setting the interval of a running QTimer restarts its countdown. The value also enters the
    // cutoff in updateSeries().
    if (milliseconds != m_sampleTimer->interval())
        m_sampleTimer->setInterval(milliseconds);
}

int QZDeclarativeLineTrendSeries::getHorizontalGridLines() const
{
    // Lines are counted as axis ticks, both ends included: 5 lines divide the range into 4 parts.
    return m_yAxis ? m_yAxis->tickCount() : 0;
}

void QZDeclarativeLineTrendSeries::setHorizontalGridLines(int lines)
{
    if (!m_yAxis || lines == m_yAxis->tickCount())
        return;
    m_yAxis->setTickCount(lines);
    Q_EMIT yGridLinesChanged(lines);
}

bool QZDeclarativeLineTrendSeries::getYAxisVisible() const
{
    return m_yAxis && m_yAxis->isVisible();
}

void QZDeclarativeLineTrendSeries::setYAxisVisible(bool visible)
{
    if (!m_yAxis || visible == m_yAxis->isVisible())
        return;
    m_yAxis->setVisible(visible);
    Q_EMIT yAxisVisibleChanged(visible);
}

QColor QZDeclarativeLineTrendSeries::getYAxisColor() const
{
    return m_yAxis ? m_yAxis->linePenColor() : QColor();
}

void QZDeclarativeLineTrendSeries::setYAxisColor(const QColor &color)
{
    if (!m_yAxis || color == m_yAxis->linePenColor())
        return;
    m_yAxis->setLinePenColor(color);
    Q_EMIT yAxisColorChanged(color);
}

QString QZDeclarativeLineTrendSeries::getYAxisTitle() const
{
    return m_yAxis ? m_yAxis->titleText() : QString();
}

void QZDeclarativeLineTrendSeries::setYAxisTitle(const QString &title)
{
    if (!m_yAxis || title == m_yAxis->titleText())
        return;
    m_yAxis->setTitleText(title);
    Q_EMIT yAxisTitleChanged(title);
}

QString QZDeclarativeLineTrendSeries::getName() const
{
    return m_series ? m_series->name() : QString();
}

void QZDeclarativeLineTrendSeries::setName(const QString &name)
{
    if (!m_series || name == m_series->name())
        return;
    m_series->setName(name);
    Q_EMIT nameChanged();
}

bool QZDeclarativeLineTrendSeries::getHorizontalGridLinesVisible() const
{
    return m_yAxis && m_yAxis->isGridLineVisible();
}

void QZDeclarativeLineTrendSeries::setHorizontalGridLinesVisible(bool visible)
{
    if (!m_yAxis || visible == m_yAxis->isGridLineVisible())
        return;
    m_yAxis->setGridLineVisible(visible);
    Q_EMIT yGridLinesVisibleChanged(visible);
}

QFont QZDeclarativeLineTrendSeries::getYAxisTitleFont() const
{
    return m_yAxis ? m_yAxis->titleFont() : QFont();
}

void QZDeclarativeLineTrendSeries::setYAxisTitleFont(const QFont &font)
{
    if (!m_yAxis || font == m_yAxis->titleFont())
        return;
    m_yAxis->setTitleFont(font);
    Q_EMIT yAxisTitleFontChanged();
}

QColor QZDeclarativeLineTrendSeries::getYAxisTitleFontColor() const
{
    return m_yAxis ? m_yAxis->titleBrush().color() : QColor();
}

void QZDeclarativeLineTrendSeries::setYAxisTitleFontColor(const QColor &color)
{
    if (!m_yAxis || color == m_yAxis->titleBrush().color())
        return;
    // Replaces the brush with a solid one, whereas the setter for the labels' colour keeps the
    // rest of its brush.
    m_yAxis->setTitleBrush(QBrush(color));
    Q_EMIT yAxisTitleFontColorChanged();
}

QFont QZDeclarativeLineTrendSeries::getYAxisLabelsFont() const
{
    // Returns the font that was requested, held in m_yAxisLabelsFont, rather than asking the axis
    // for its current one.
    return m_yAxis ? m_yAxisLabelsFont : QFont();
}

void QZDeclarativeLineTrendSeries::setYAxisLabelsFont(const QFont &font)
{
    if (!m_yAxis || font == m_yAxisLabelsFont)
        return;
    // Stored along with the axis setting, because the getter and the comparison above use this
    // copy.
    m_yAxisLabelsFont = font;
    m_yAxis->setLabelsFont(font);
    Q_EMIT yAxisLabelsFontChanged();
}

QColor QZDeclarativeLineTrendSeries::getYAxisLabelsFontColor() const
{
    return m_yAxis ? m_yAxis->labelsBrush().color() : QColor();
}

void QZDeclarativeLineTrendSeries::setYAxisLabelsFontColor(const QColor &color)
{
    if (!m_yAxis || color == m_yAxis->labelsBrush().color())
        return;
    // Changes only the colour on a copy, so the brush keeps its style.
    QBrush brush = m_yAxis->labelsBrush();
    brush.setColor(color);
    m_yAxis->setLabelsBrush(brush);
    Q_EMIT yAxisLabelsFontColorChanged();
}
