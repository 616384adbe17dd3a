/*
 * Draws line series and work points, declared as children in QML, against one shared pair of value
 * axes. componentComplete() collects the children, adds them to the chart and listens to their
 * signals; from then on the chart combines their error, valid and security lock states into its
 * own. Sets are active only while the chart is visible and every set is valid. The axis properties
 * keep no copies: getters read the axis, and setters change it, emit their signal and then call
 * settingChanged().
 */
#include "qzdeclarativexychart.h"

#include "qzchartsupport.h"
#include "qzdeclarativelinexyseries.h"
#include "qzdeclarativexyworkpoint.h"
#include "qzsidbinding.h"

#include <QChart>
#include <QCoreApplication>
#include <QValueAxis>
#include <QXYSeries>

QZDeclarativeXYChart::QZDeclarativeXYChart(QQuickItem *parent)
    : QZDeclarativeChartItem(QColor(Qt::white), parent)
{
    for (QPointer<QValueAxis> *axis : {&m_axisX, &m_axisY}) {
        auto *made = new QValueAxis(this);
        made->setMax(100);
        // Both axes start at 0 to 100, and five ticks, ends included, put the grid at 0, 25, 50,
        // 75 and 100.
        made->setMin(0);
        made->setTickCount(5);
        QZChartSupport::applyAxisDefaults(made);
        *axis = made;
    }
    if (QChart *drawn = chart()) {
        // addAxis() hands the axis over to the chart. Without a chart the axes stay children of
        // this item, so the axis properties still work.
        drawn->addAxis(m_axisX, Qt::AlignBottom);
        drawn->addAxis(m_axisY, Qt::AlignLeft);
    }
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeXYChart::onVisibleChanged);
    // A change of validity is announced as an error change too, so bindings on the error
    // properties are read again.
    connect(this, &QZDeclarativeChartItem::validChanged, this, &QZDeclarativeChartItem::errorChanged);
    m_drawnByScene = !isDesignerPuppet(QCoreApplication::arguments());
}

QZDeclarativeXYChart::~QZDeclarativeXYChart()
{
    // The sets are children and are deleted only after this destructor, so neither they nor a late
    // visibility change may still call into this class.
    disconnect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeXYChart::onVisibleChanged);
    for (QZDeclarativeXYPointSet *set : sets())
        disconnect(set, nullptr, this, nullptr);
}

bool QZDeclarativeXYChart::isDesignerPuppet(const QStringList &arguments)
{
    // The check for an empty list comes first because first() must not be called on one.
    return !arguments.isEmpty() && arguments.first() == QLatin1String("qmlpuppet");
}

QAbstractAxis *QZDeclarativeXYChart::xAxis() const
{
    return m_axisX.data();
}

// Series come before work points. That order decides whose message getErrorMessage() reports when
// several sets are in error.
QList<QZDeclarativeXYPointSet *> QZDeclarativeXYChart::sets() const
{
    QList<QZDeclarativeXYPointSet *> list;
    QZChartSupport::appendLive(list, m_series);
    QZChartSupport::appendLive(list, m_workPoints);
    return list;
}

void QZDeclarativeXYChart::componentComplete()
{
    QZDeclarativeChartItem::componentComplete();
    // Without a chart the series stay unattached.
    if (!chart())
        return;
    // Only direct children present at this moment are collected; one added later is neither drawn
    // nor counted.
    const QObjectList children = this->children();
    for (QObject *child : children) {
        QZDeclarativeXYPointSet *set = nullptr;
        if (auto *series = qobject_cast<QZDeclarativeLineXYSeries *>(child)) {
            m_series.append(series);
            set = series;
        } else if (auto *workPoint = qobject_cast<QZDeclarativeXYWorkPoint *>(child)) {
            m_workPoints.append(workPoint);
            set = workPoint;
        }
        // A set without a series has already joined its list, so its state still counts in the
        // combined flags although nothing is drawn for it.
        if (!set || !set->getSeries())
            continue;
        // The series must be in the chart before the axes are attached, since Qt Charts attaches
        // an axis only to a series of the same chart.
        chart()->addSeries(set->getSeries());
        if (auto *workPoint = qobject_cast<QZDeclarativeXYWorkPoint *>(set))
            workPoint->releaseToChart();
        set->getSeries()->attachAxis(m_axisX);
        set->getSeries()->attachAxis(m_axisY);
        connect(set, &QZDeclarativeXYPointSet::updated, this, &QZDeclarativeXYChart::update);
        connect(set, &QZDeclarativeXYPointSet::errorChanged, this, &QZDeclarativeXYChart::onErrorChanged);
        connect(set, &QZDeclarativeXYPointSet::validChanged, this, &QZDeclarativeXYChart::onValidChanged);
        connect(set, &QZDeclarativeXYPointSet::securityLockChanged, this,
                &QZDeclarativeXYChart::onSecurityLockChanged);
    }
    // The first evaluation runs once the children are connected. It is also what puts a chart
    // without any sets into the error state.
    onErrorChanged();
    onValidChanged();
    onSecurityLockChanged();
    requestRepaint();
}

void QZDeclarativeXYChart::onVisibleChanged()
{
    const bool visible = isVisible();
    // The same condition as in onValidChanged(); keep the two in step, or showing the chart would
    // activate sets that an invalid one should hide.
    for (QZDeclarativeXYPointSet *set : sets())
        set->setChartActive(visible && m_valid);
}

// One invalid set out of three makes the chart invalid and deactivates all three. With no sets the
// chart counts as valid, although onErrorChanged() reports an error then.
void QZDeclarativeXYChart::onValidChanged()
{
    bool valid = true;
    const QList<QZDeclarativeXYPointSet *> all = sets();
    for (QZDeclarativeXYPointSet *set : all)
        if (!set->valid())
            valid = false;
    if (valid == m_valid)
        return;
    m_valid = valid;
    const bool visible = isVisible();
    // The sets are switched before validChanged() is emitted, so its handlers meet them in their
    // new state.
    for (QZDeclarativeXYPointSet *set : all)
        set->setChartActive(valid && visible);
    Q_EMIT validChanged();
    requestRepaint();
}

void QZDeclarativeXYChart::onErrorChanged()
{
    const QList<QZDeclarativeXYPointSet *> all = sets();
    // An empty chart is in error, but getErrorMessage() has no set to ask and returns an empty
    // text.
    bool error = all.isEmpty();
    for (QZDeclarativeXYPointSet *set : all)
        if (set->error())
            error = true;
    QZSidBinding::updateError(m_error, m_errorMessage, error, [this] { return getErrorMessage(); }, [this] {
        // Runs only when the helper finds something to announce, so a repeated report from a set
        // does not cause a repaint.
        Q_EMIT errorChanged();
        requestRepaint();
    });
}

// One locked set is enough to lock the chart; the lock goes away when the last locked set is
// released.
void QZDeclarativeXYChart::onSecurityLockChanged()
{
    bool lock = false;
    for (QZDeclarativeXYPointSet *set : sets())
        if (set->securityLock())
            lock = true;
    if (lock == m_securityLock)
        return;
    m_securityLock = lock;
    Q_EMIT securityLockChanged();
    requestRepaint();
}

QString QZDeclarativeXYChart::getErrorMessage() const
{
    if (!m_error)
        return QString();
    // Messages are not joined: if the second and third sets are in error, only the second one's
    // text is shown.
    for (QZDeclarativeXYPointSet *set : sets())
        if (set->error())
            return set->errorMessage();
    return QString();
}

// --- axes ---

qreal QZDeclarativeXYChart::getXMin() const
{
    return m_axisX->min();
}

void QZDeclarativeXYChart::setXMin(qreal min)
{
    if (min == m_axisX->min())
        return;
    // The axis keeps its range valid: with 0 to 100, a minimum of 150 moves the maximum to 150 as
    // well.
    m_axisX->setMin(min);
    Q_EMIT xMinChanged(min);
    settingChanged();
}

qreal QZDeclarativeXYChart::getXMax() const
{
    return m_axisX->max();
}

void QZDeclarativeXYChart::setXMax(qreal max)
{
    if (max == m_axisX->max())
        return;
    // Likewise a maximum of -10 on a range of 0 to 100 pulls the minimum down to -10.
    m_axisX->setMax(max);
    Q_EMIT xMaxChanged(max);
    settingChanged();
}

qreal QZDeclarativeXYChart::getYMin() const
{
    return m_axisY->min();
}

void QZDeclarativeXYChart::setYMin(qreal min)
{
    if (min == m_axisY->min())
        return;
    m_axisY->setMin(min);
    // Emitted after the axis has taken the value, so a handler that reads the property gets the
    // new one.
    Q_EMIT yMinChanged(min);
    settingChanged();
}

qreal QZDeclarativeXYChart::getYMax() const
{
    return m_axisY->max();
}

void QZDeclarativeXYChart::setYMax(qreal max)
{
    // An exact comparison: even a tiny difference counts as a change and leads to
    // settingChanged().
    if (max == m_axisY->max())
        return;
    m_axisY->setMax(max);
    Q_EMIT yMaxChanged(max);
    settingChanged();
}

QString QZDeclarativeXYChart::getYAxisTitle() const
{
    return m_axisY->titleText();
}

void QZDeclarativeXYChart::setYAxisTitle(const QString &title)
{
    if (title == m_axisY->titleText())
        return;
    m_axisY->setTitleText(title);
    Q_EMIT yAxisTitleChanged(title);
    settingChanged();
}

bool QZDeclarativeXYChart::getYAxisVisible() const
{
    return m_axisY->isVisible();
}

void QZDeclarativeXYChart::setYAxisVisible(bool visible)
{
    if (visible == m_axisY->isVisible())
        return;
    m_axisY->setVisible(visible);
    Q_EMIT yAxisVisibleChanged(visible);
    settingChanged();
}

QColor QZDeclarativeXYChart::getYAxisColor() const
{
    return m_axisY->linePenColor();
}

void QZDeclarativeXYChart::setYAxisColor(const QColor &color)
{
    if (color == m_axisY->linePenColor())
        return;
    // Colours the axis line; labels and title have colours of their own below.
    m_axisY->setLinePenColor(color);
    Q_EMIT yAxisColorChanged(color);
    settingChanged();
}

// Horizontal grid lines belong to the vertical axis, one at each of its ticks, so the count
// includes the lines at both ends.
int QZDeclarativeXYChart::getHorizontalGridLines() const
{
    return m_axisY->tickCount();
}

void QZDeclarativeXYChart::setHorizontalGridLines(int lines)
{
    if (lines == m_axisY->tickCount())
        return;
    // QValueAxis needs at least 2 ticks, one for each end of the range.
    m_axisY->setTickCount(lines);
    Q_EMIT yGridLinesChanged(lines);
    settingChanged();
}

bool QZDeclarativeXYChart::getHorizontalGridLinesVisible() const
{
    return m_axisY->isGridLineVisible();
}

void QZDeclarativeXYChart::setHorizontalGridLinesVisible(bool visible)
{
    if (visible == m_axisY->isGridLineVisible())
        return;
    // Hides or shows the lines without touching the tick count, so the labels on the axis stay.
    m_axisY->setGridLineVisible(visible);
    Q_EMIT yGridLinesVisibleChanged(visible);
    settingChanged();
}

QFont QZDeclarativeXYChart::getYAxisTitleFont() const
{
    return m_axisY->titleFont();
}

void QZDeclarativeXYChart::setYAxisTitleFont(const QFont &font)
{
    if (font == m_axisY->titleFont())
        return;
    m_axisY->setTitleFont(font);
    Q_EMIT yAxisTitleFontChanged();
    settingChanged();
}

QColor QZDeclarativeXYChart::getYAxisTitleFontColor() const
{
    return m_axisY->titleBrush().color();
}

void QZDeclarativeXYChart::setYAxisTitleFontColor(const QColor &color)
{
    if (color == m_axisY->titleBrush().color())
        return;
    // The new brush is solid and replaces the whole title brush, not just its colour.
    m_axisY->setTitleBrush(QBrush(color));
    Q_EMIT yAxisTitleFontColorChanged();
    settingChanged();
}

QFont QZDeclarativeXYChart::getYAxisLabelsFont() const
{
    return m_axisY->labelsFont();
}

void QZDeclarativeXYChart::setYAxisLabelsFont(const QFont &font)
{
    if (font == m_axisY->labelsFont())
        return;
    m_axisY->setLabelsFont(font);
    Q_EMIT yAxisLabelsFontChanged();
    settingChanged();
}

QColor QZDeclarativeXYChart::getYAxisLabelsFontColor() const
{
    return m_axisY->labelsBrush().color();
}

void QZDeclarativeXYChart::setYAxisLabelsFontColor(const QColor &color)
{
    if (color == m_axisY->labelsBrush().color())
        return;
    // Changes the colour of the labels brush, which is where the getter and the comparison above
    // read it.
    m_axisY->setLabelsColor(color);
    Q_EMIT yAxisLabelsFontColorChanged();
    settingChanged();
}
