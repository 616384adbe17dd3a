/*
 * Draws trend series against a shared time axis that ends at the present. On completion the child
 * series are added to the chart, tied to the axes and connected to slots that combine their error,
 * valid and lock states. Redrawing then runs from one timer, or from the series' own change
 * signals when the period is negative. The timer's interval doubles as its state: handleTimeout()
 * reads it to decide whether to slide the window or only repaint. Freezing and hiding both stop
 * this redrawing.
 */
#include "qzdeclarativetrendchart.h"

#include "qzchartsupport.h"
#include "qzdeclarativelinetrendseries.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>

#include <limits>

namespace {

// Both values are compared with the timer's interval in handleTimeout(), so they act as markers as
// well as delays. Periods set through setRedrawPeriod() are multiples of 1000 and cannot be
// mistaken for them.
constexpr int KickInterval = 1;
constexpr int StartInterval = 245;

// Seconds as milliseconds, held to what the millisecond fields can store
// (about 24 days either way) instead of overflowing.
int secondsToMSecs(int seconds)
{
    // The limit is 2147483647 rounded down to whole seconds, 2147483000. An input of 3000000
    // seconds would be 3000000000 ms and is held to that limit; the product is formed in 64 bits
    // first.
    constexpr qint64 limit = std::numeric_limits<int>::max() / 1000 * 1000;
    return int(qBound(-limit, qint64(seconds) * 1000, limit));
}

} // namespace

QZDeclarativeTrendChart::QZDeclarativeTrendChart(QQuickItem *parent)
    : QZDeclarativeChartItem(QColor(QStringLiteral("#FFFFFF")), parent)
{
    // The unique_ptr owns the axis until the chart or this item takes it over below.
    auto axis = std::make_unique<QDateTimeAxis>();
    m_axisX = axis.get();
    m_axisX->setFormat(QStringLiteral("h:mm:ss"));
    const QDateTime max = QDateTime::fromMSecsSinceEpoch(QZChartSupport::currentMSecsSinceEpoch());
    m_axisX->setMax(max);
    m_axisX->setMin(max.addMSecs(-m_timeWindowWidth));
    m_axisX->setTickCount(5);
    QZChartSupport::applyAxisDefaults(m_axisX);
    if (QChart *drawn = chart())
        drawn->addAxis(axis.release(), Qt::AlignBottom); // the chart owns it from here
    else
        axis.release()->setParent(this); // an inert chart keeps its settings

    connect(m_axisX, &QAbstractAxis::titleTextChanged, this, &QZDeclarativeTrendChart::xAxisTitleChanged);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeTrendChart::onVisibleChanged);
    // A change of validity is announced as an error change too, so QML reads the error properties
    // again.
    connect(this, &QZDeclarativeChartItem::validChanged, this, &QZDeclarativeChartItem::errorChanged);
    connect(&m_redrawTimer, &QTimer::timeout, this, &QZDeclarativeTrendChart::handleTimeout);
    m_redrawTimer.setInterval(KickInterval);
}

QZDeclarativeTrendChart::~QZDeclarativeTrendChart()
{
    // The item base may still announce visibility changes while it is torn down.
    disconnect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeTrendChart::onVisibleChanged);
    m_redrawTimer.stop();
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series)
            disconnect(series, nullptr, this, nullptr);
}

QAbstractAxis *QZDeclarativeTrendChart::xAxis() const
{
    return m_axisX.data();
}

QList<QZDeclarativeLineTrendSeries *> QZDeclarativeTrendChart::trendSeries() const
{
    QList<QZDeclarativeLineTrendSeries *> list;
    QZChartSupport::appendLive(list, m_series);
    return list;
}

void QZDeclarativeTrendChart::kickTimer()
{
    // Setting the interval of a running timer restarts it, so changes made in quick succession
    // share one tick about 1 ms after the last. On a stopped timer this only stores the marker for
    // the next handleTimeout().
    m_redrawTimer.setInterval(KickInterval);
}

void QZDeclarativeTrendChart::settingChanged()
{
    if (!m_freeze)
        requestRepaint();
    kickTimer();
}

void QZDeclarativeTrendChart::prepareRender()
{
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series)
            series->flushToChart();
}

QList<QZDeclarativeChartItem::ValueAxisRequest> QZDeclarativeTrendChart::valueAxes() const
{
    QList<ValueAxisRequest> axes;
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : m_series)
        if (series)
            axes.append({series->getYAxis(), series->getYAxisLabelsFont()});
    return axes;
}

void QZDeclarativeTrendChart::componentComplete()
{
    QZDeclarativeChartItem::componentComplete();
    // Without a chart the series stay unattached and nothing redraws.
    if (!chart())
        return;
    // A copy is needed: the chart takes ownership of the series added below, which changes the
    // live child list during the loop.
    const QObjectList children = this->children();
    for (QObject *child : children) {
        if (auto *series = qobject_cast<QZDeclarativeLineTrendSeries *>(child)) {
            // Series and axes must belong to the chart before attachAxis() can join them, so both
            // are added first.
            chart()->addSeries(series->getSeries());
            m_series.append(series);
            // The series is already counted here: the first makes the size 1 and gets the left
            // side, the second makes it 2 and gets the right, and so on in turn.
            chart()->addAxis(series->getYAxis(), m_series.size() % 2 == 0 ? Qt::AlignRight : Qt::AlignLeft);
            series->releaseToChart();
            series->getSeries()->attachAxis(m_axisX);
            series->getSeries()->attachAxis(series->getYAxis());
            series->setTimeWindow(m_timeWindowWidth);
            connect(series, &QZDeclarativeLineTrendSeries::updated, this, &QZDeclarativeTrendChart::update);
            connect(series, &QZDeclarativeLineTrendSeries::errorChanged, this,
                    &QZDeclarativeTrendChart::onErrorChanged);
            connect(series, &QZDeclarativeLineTrendSeries::validChanged, this,
                    &QZDeclarativeTrendChart::onValidChanged);
            connect(series, &QZDeclarativeLineTrendSeries::securityLockChanged, this,
                    &QZDeclarativeTrendChart::onSecurityLockChanged);
            connect(series, &QZDeclarativeLineTrendSeries::activeChanged, this,
                    &QZDeclarativeTrendChart::onActiveChanged);
        } else if (auto *line = qobject_cast<QLineSeries *>(child)) {
            connect(line, &QXYSeries::visibleChanged, this, &QZDeclarativeTrendChart::update);
            connect(line, &QXYSeries::opacityChanged, this, &QZDeclarativeTrendChart::update);
            connect(line, &QXYSeries::clicked, this, &QZDeclarativeTrendChart::update);
            connect(line, &QXYSeries::hovered, this, &QZDeclarativeTrendChart::update);
            connect(line, &QXYSeries::colorChanged, this, &QZDeclarativeTrendChart::update);
            chart()->addSeries(line);
            // Plain lines are kept apart from the trend series and have no part in the combined
            // error, valid and lock states.
            m_lineSeries.append(line);
            // The axes are looked up by property name; a line without such a property yields a
            // null axis and is not attached.
            const QVariant axisX = line->property("axisX");
            if (auto *axis = axisX.value<QAbstractAxis *>()) {
                // Several lines may name the same axis, which must be added to the chart just
                // once.
                if (!chart()->axes().contains(axis))
                    chart()->addAxis(axis, Qt::AlignBottom);
                line->attachAxis(axis);
            }
            const QVariant axisY = line->property("axisY");
            if (auto *axis = axisY.value<QAbstractAxis *>()) {
                if (!chart()->axes().contains(axis))
                    chart()->addAxis(axis, Qt::AlignLeft);
                line->attachAxis(axis);
            }
        }
    }
    // Works out the first combined state. With no trend series the chart is in error and not
    // valid.
    onErrorChanged();
    onValidChanged();
    onSecurityLockChanged();
    // Qt Quick announces no visibility change for an item that is created
    // visible: a chart shown from the start begins redrawing here, as one that
    // becomes visible later does.
    if (isVisible() && !m_freeze)
        onVisibleChanged();
    requestRepaint();
}

void QZDeclarativeTrendChart::slideWindow()
{
    // The axis and the samples share one scale, the wall clock: the window
    // ends now.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QZChartSupport::currentMSecsSinceEpoch());
    m_axisX->setRange(now.addMSecs(-m_timeWindowWidth), now);
}

void QZDeclarativeTrendChart::handleTimeout()
{
    const int interval = m_redrawTimer.interval();
    // A kick asks for a prompt repaint only: it restores the normal period and leaves the window
    // where it is. Any other tick moves the window to the present. With a period of 5000, a start
    // gives a tick after 245 ms that slides the window, and then one every 5000 ms.
    if (interval == KickInterval) {
        m_redrawTimer.setInterval(m_redrawPeriod);
    } else {
        if (interval == StartInterval)
            m_redrawTimer.setInterval(m_redrawPeriod);
        slideWindow();
    }
    if (!m_freeze)
        requestRepaint();
}

void QZDeclarativeTrendChart::setRedrawing(bool on)
{
    // Without a chart, redrawing can only be switched off.
    on = on && chart();
    if (on && m_redrawPeriod > 0) {
        // The timer now drives the redraws, so the series' signals must not cause extra ones.
        for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
            if (series)
                disconnect(series, &QZDeclarativeLineTrendSeries::seriesChanged, this,
                           &QZDeclarativeTrendChart::handleTimeout);
        // start() also stores the interval, which marks the next tick as the first one.
        m_redrawTimer.start(StartInterval);
    } else if (on) {
        // With a negative period each change of a series redraws instead of the timer. This can be
        // requested repeatedly, so Qt::UniqueConnection prevents double redraws.
        m_redrawTimer.stop();
        for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
            if (series)
                connect(series, &QZDeclarativeLineTrendSeries::seriesChanged, this,
                        &QZDeclarativeTrendChart::handleTimeout, Qt::UniqueConnection);
    } else {
        m_redrawTimer.stop();
        for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
            if (series)
                disconnect(series, &QZDeclarativeLineTrendSeries::seriesChanged, this,
                           &QZDeclarativeTrendChart::handleTimeout);
    }
}

void QZDeclarativeTrendChart::onVisibleChanged()
{
    if (!chart())
        return;
    const bool visible = isVisible();
    if (!visible || m_freeze)
        setRedrawing(false);
    chart()->setVisible(visible);
    // The series are told both whether the chart is shown and whether it is invalid as a whole.
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series)
            series->setChartState(visible, !m_valid);
    if (visible && !m_freeze) {
        // Repaints at once instead of waiting for the first tick, which setRedrawing() then
        // schedules.
        handleTimeout();
        setRedrawing(true);
    }
}

void QZDeclarativeTrendChart::setRedrawPeriod(int seconds)
{
    // Zero means the shortest period, one second. A negative number stays negative and selects
    // redrawing by series changes in setRedrawing().
    const int milliseconds = seconds == 0 ? 1000 : secondsToMSecs(seconds);
    if (milliseconds == m_redrawPeriod)
        return;
    m_redrawPeriod = milliseconds;
    setRedrawing(isVisible() && !m_freeze);
    Q_EMIT redrawPeriodChanged();
}

void QZDeclarativeTrendChart::setTimeWindowWidth(int seconds)
{
    const int milliseconds = secondsToMSecs(seconds);
    // A window needs a positive width; zero and negative values are ignored without a signal.
    if (milliseconds == m_timeWindowWidth || milliseconds <= 0)
        return;
    m_timeWindowWidth = milliseconds;
    // Axis and series take the new width together, even while frozen; only the repaint is held
    // back then.
    slideWindow();
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series)
            series->setTimeWindow(milliseconds);
    Q_EMIT timeWindowWidthChanged();
    if (!m_freeze)
        requestRepaint();
}

void QZDeclarativeTrendChart::setFreeze(bool freeze)
{
    if (freeze == m_freeze)
        return;
    m_freeze = freeze;
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series)
            series->setFreeze(freeze);
    // Brings the picture up to date before regular redrawing resumes.
    if (!freeze)
        handleTimeout();
    setRedrawing(!freeze);
    Q_EMIT freezeChanged();
}

void QZDeclarativeTrendChart::onActiveChanged()
{
    // A stopped timer keeps its interval here, unlike in the other state slots.
    if (m_redrawTimer.isActive())
        kickTimer();
}

void QZDeclarativeTrendChart::onErrorChanged()
{
    // A chart without series is in error. Destroyed series are skipped.
    bool error = m_series.isEmpty();
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series && series->error())
            error = true;
    const bool flagChanged = error != m_error;
    // The flag is stored first because getErrorMessage() returns an empty text while it is false.
    m_error = error;
    const QString message = getErrorMessage();
    // The text is compared too: if one series recovers while another still fails, the flag stays
    // true but the message may change.
    if (flagChanged || message != m_errorMessage) {
        m_errorMessage = message;
        Q_EMIT errorChanged();
        update();
    }
    kickTimer();
}

void QZDeclarativeTrendChart::onValidChanged()
{
    // Every series must be present and valid; a single invalid or destroyed one makes the whole
    // chart invalid.
    bool valid = !m_series.isEmpty();
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (!series || !series->valid())
            valid = false;
    if (valid != m_valid) {
        m_valid = valid;
        const bool visible = isVisible();
        // A change caused by one series is passed to all of them, before QML hears of it.
        for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
            if (series)
                series->setChartState(visible, !valid);
        Q_EMIT validChanged();
        update();
    }
    kickTimer();
}

void QZDeclarativeTrendChart::onSecurityLockChanged()
{
    // One locked series is enough to lock the chart.
    bool lock = false;
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : std::as_const(m_series))
        if (series && series->securityLock())
            lock = true;
    if (lock != m_securityLock) {
        m_securityLock = lock;
        Q_EMIT securityLockChanged();
        update();
    }
    kickTimer();
}

QString QZDeclarativeTrendChart::getErrorMessage() const
{
    if (!m_error)
        return QString();
    // The first failing series, in the order they were added, supplies the text. An error that
    // comes from having no series has none.
    for (const QPointer<QZDeclarativeLineTrendSeries> &series : m_series)
        if (series && series->error())
            return series->errorMessage();
    return QString();
}
