/*
 * Draws a Qt Charts chart off screen into an image and shows that image as a Qt Quick item. A
 * setter changes the chart or its axis and marks the picture stale through settingChanged(); the
 * next polish runs render(), which lets the subclass refresh its data, fits the labels and ticks
 * to the size, and paints. That order matters: the data decides the labels, and the labels decide
 * the room left for the plot. m_renderPending carries requests to the polish, and m_image carries
 * the result to paint(). Without a QApplication m_chart stays null and the drawing path does
 * nothing.
 */
#include "qzdeclarativechartitem.h"

#include "qzchartsupport.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QValueAxis>

#include <cmath>

QZDeclarativeChartItem::QZDeclarativeChartItem(const QColor &background, QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Set before the chart exists, so geometryChange() finds nothing to resize and the chart keeps
    // the 400 x 300 given below until the item's size changes.
    setSize(QSizeF(450, 350));
    // Qt Charts draws with graphics widgets, which exist only in a widget
    // application: the graphics scene and the chart crash in a QGuiApplication
    // (qml, qmlscene, qmlplugindump). There the item stays empty and inert;
    // componentComplete() says why.
    if (!chartsAvailable())
        return;
    m_scene = std::make_unique<QGraphicsScene>();
    m_chart = new QChart(nullptr, Qt::WindowFlags());
    // From here the scene deletes the chart, so m_chart must not be deleted separately.
    m_scene->addItem(m_chart);
    setFlag(ItemHasContents, true);
    m_chart->resize(400, 300);
    m_chart->layout()->setContentsMargins(6, 8, 8, 9);
    // Kept so that fitToSize() can put them back when a small chart grows again.
    m_chartMargins = m_chart->margins();
    m_chart->setBackgroundVisible(true);
    m_chart->setBackgroundRoundness(1.0);
    QBrush brush = m_chart->backgroundBrush();
    brush.setStyle(Qt::SolidPattern);
    brush.setColor(background);
    m_chart->setBackgroundBrush(brush);

    const QBrush textBrush(QZChartSupport::textColor());
    m_chart->setTitleFont(QZChartSupport::styleFontMedium());
    m_chart->setTitleBrush(textBrush);
    m_chart->legend()->setFont(QZChartSupport::styleFontSmall());
    m_chart->legend()->setBrush(textBrush);
    m_chart->legend()->setLabelColor(QZChartSupport::textColor());
}

// Defined here because the unique_ptr needs the complete QGraphicsScene type, which the header
// only declares.
QZDeclarativeChartItem::~QZDeclarativeChartItem() = default;

bool QZDeclarativeChartItem::chartsAvailable()
{
    // The cast also gives null when no application object exists yet, so an item built that early
    // stays without a chart for good.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void QZDeclarativeChartItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (!m_chart)
        qmlWarning(this) << "charts need a QApplication, the program runs a QGuiApplication: "
                            "the chart stays empty";
}

int QZDeclarativeChartItem::tickCount(const QAbstractAxis *axis)
{
    if (auto *dateTime = qobject_cast<const QDateTimeAxis *>(axis))
        return dateTime->tickCount();
    if (auto *value = qobject_cast<const QValueAxis *>(axis))
        return value->tickCount();
    // Also reached for a null axis, since qobject_cast passes null through.
    return 0;
}

void QZDeclarativeChartItem::setTickCount(QAbstractAxis *axis, int count)
{
    if (auto *dateTime = qobject_cast<QDateTimeAxis *>(axis))
        dateTime->setTickCount(count);
    else if (auto *value = qobject_cast<QValueAxis *>(axis))
        value->setTickCount(count);
}

namespace {

// Room a label needs beside its text between two ticks: Qt Charts' padding on
// either side of it and a gap to its neighbour.
constexpr qreal LabelRoom = 12;

// The widest label a date-time or value axis shows with `ticks` ticks.
qreal widestLabel(const QAbstractAxis *axis, int ticks)
{
    // Only the two ends of the range are measured, and they stand for the ticks between them.
    // Other kinds of axis add no text and give a width of 0.
    QStringList texts;
    if (auto *dateTime = qobject_cast<const QDateTimeAxis *>(axis)) {
        texts << dateTime->min().toString(dateTime->format()) << dateTime->max().toString(dateTime->format());
    } else if (auto *value = qobject_cast<const QValueAxis *>(axis)) {
        // Qt Charts' labels without a format show one decimal more than the
        // step between ticks needs.
        const qreal step = (value->max() - value->min()) / qMax(1, ticks - 1);
        // A range of 0 to 1 with 5 ticks has a step of 0.25, whose log10 rounds down to -1, so the
        // labels get 1 + 1 = 2 decimals. A step of 2.5 gives 1 decimal. A step of zero or less
        // never reaches the logarithm.
        const int decimals = step > 0 ? qMax(-int(std::floor(std::log10(step))), 0) + 1 : 1;
        texts << QString::number(value->min(), 'f', decimals) << QString::number(value->max(), 'f', decimals);
    }
    const QFontMetricsF metrics(axis->labelsFont());
    qreal widest = 0;
    for (const QString &text : std::as_const(texts))
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Room a value axis beside the plot needs besides its widest label: Qt
// Charts' label padding, its tick marks and a pixel or two to spare.
constexpr qreal ValueAxisRoom = 16;

// The decimals Qt Charts shows on a value axis without a label format: one
// more than the step between ticks needs.
int qtDecimals(qreal step)
{
    return step > 0 ? qMax(-int(std::floor(std::log10(step))), 0) + 1 : 1;
}

QList<qreal> tickValues(const QValueAxis *axis)
{
    QList<qreal> values;
    // At least two ticks, so that the division below never divides by zero.
    const int ticks = qMax(2, axis->tickCount());
    const qreal step = (axis->max() - axis->min()) / (ticks - 1);
    // Each value is computed from the minimum rather than by adding up steps, so rounding errors
    // do not accumulate along the axis.
    for (int i = 0; i < ticks; ++i)
        values.append(axis->min() + i * step);
    return values;
}

// The fewest decimals, up to Qt Charts' own, that show every tick's value.
int neededDecimals(const QValueAxis *axis)
{
    const QList<qreal> values = tickValues(axis);
    const int most = qtDecimals((axis->max() - axis->min()) / qMax(1, axis->tickCount() - 1));
    // Tries 0, 1, 2 and so on until every tick is exact. From 0 to 1 with 6 ticks the step is 0.2
    // and Qt Charts would use 2 decimals; 0 decimals fail at 0.2, but 1 decimal shows every tick,
    // so the result is 1. With a step of 0.25 both 0 and 1 fail and the result is Qt Charts' own
    // 2.
    for (int decimals = 0; decimals < most; ++decimals) {
        const qreal scale = std::pow(10.0, decimals);
        bool exact = true;
        // The tolerance absorbs binary rounding, as in 3 * 0.2, which is not exactly 0.6. It grows
        // with the value, because large numbers carry larger absolute errors.
        for (const qreal value : values)
            exact = exact && qAbs(std::round(value * scale) - value * scale) < 1e-6 * qMax(1.0, qAbs(value * scale));
        if (exact)
            return decimals;
    }
    return most;
}

// The widest tick label of a value axis at `decimals` (-1: Qt Charts' own).
qreal widestValueLabel(const QValueAxis *axis, const QFont &font, int decimals)
{
    // Unlike widestLabel(), this measures every tick, with the given font instead of the axis'
    // current one, so a fit can be tried without touching the axis.
    const QList<qreal> values = tickValues(axis);
    if (decimals < 0)
        decimals = qtDecimals((axis->max() - axis->min()) / qMax(1, axis->tickCount() - 1));
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const qreal value : values)
        widest = qMax(widest, metrics.horizontalAdvance(QString::number(value, 'f', decimals)));
    return widest;
}

} // namespace

QFont QZDeclarativeChartItem::ValueAxisFit::font(const QFont &asked) const
{
    // QFontInfo gives the real pixel size even for a font set in points. The cap only ever
    // shrinks: with maxPixels 10 a 14 pixel font becomes 10, and a 9 pixel font stays as asked.
    QFont font = asked;
    if (maxPixels > 0 && QFontInfo(asked).pixelSize() > maxPixels)
        font.setPixelSize(maxPixels);
    return font;
}

QString QZDeclarativeChartItem::ValueAxisFit::labelFormat(const QValueAxis *axis) const
{
    // Only %1 is replaced, so one needed decimal gives "%.1f".
    return exactDecimals ? QStringLiteral("%.%1f").arg(neededDecimals(axis)) : QString();
}

QZDeclarativeChartItem::ValueAxisFit QZDeclarativeChartItem::fitValueAxes(const QList<ValueAxisRequest> &axes,
                                                                          qreal width)
{
    // Qt Charts gives each side its share of the portion: the portion times
    // the side's axes over all axes beside the plot.
    const qreal perAxis = axes.isEmpty() ? 0 : ValueAxesPortion * width / axes.size();
    // Each side is checked against its own share, and any alignment other than right counts as
    // left. In a width of 400 two axes get 0.4 * 400 / 2 = 80 pixels each: both on the left share
    // 160, while one on each side has 80 to itself. The axis pointers are used directly, so
    // callers must pass no null axis.
    const auto fits = [&](const ValueAxisFit &fit) {
        qreal needed[2] = {0, 0};
        int count[2] = {0, 0};
        for (const ValueAxisRequest &request : axes) {
            const int side = request.axis->alignment() == Qt::AlignRight ? 1 : 0;
            needed[side] += widestValueLabel(request.axis, fit.font(request.labelsFont),
                                             fit.exactDecimals ? neededDecimals(request.axis) : -1)
                + ValueAxisRoom;
            ++count[side];
        }
        return needed[0] <= int(perAxis * count[0]) && needed[1] <= int(perAxis * count[1]);
    };
    ValueAxisFit fit;
    // If everything fits as asked, the default fit changes neither fonts nor decimals.
    if (axes.isEmpty() || fits(fit))
        return fit;
    // Superfluous decimals go first, since dropping them loses no information; fonts shrink only
    // if that is not enough.
    fit.exactDecimals = true;
    int pixels = 0;
    // Shrinking starts from the largest font, so smaller ones stay untouched until the cap reaches
    // them. With fonts of 12 and 10 pixels, caps 11 and 10 change only the first and cap 9 changes
    // both.
    for (const ValueAxisRequest &request : axes)
        pixels = qMax(pixels, QFontInfo(request.labelsFont).pixelSize());
    // Stops at MinimumLabelPixels even if the labels still do not fit. If the largest font is
    // already that small, maxPixels stays 0 and the fonts remain as asked.
    while (!fits(fit) && pixels > MinimumLabelPixels)
        fit.maxPixels = --pixels;
    return fit;
}

int QZDeclarativeChartItem::fittingTickCount(const QAbstractAxis *axis, int wanted, qreal length)
{
    // On 400 pixels 5 ticks have 80 each; a label 75 wide needs 87, so the count drops to 4 with
    // 100 each. The label is measured anew for every count, because a wider step can need fewer
    // decimals. A wanted count of 2 or less is returned unchanged.
    int ticks = wanted;
    while (ticks > 2 && length / ticks < widestLabel(axis, ticks) + LabelRoom)
        --ticks;
    return ticks;
}

// --- chart settings ---

QString QZDeclarativeChartItem::getTitle() const
{
    // Without a chart the title, background and legend getters return default values, and their
    // setters return without a signal.
    return m_chart ? m_chart->title() : QString();
}

void QZDeclarativeChartItem::setTitle(const QString &title)
{
    if (!m_chart || title == m_chart->title())
        return;
    m_chart->setTitle(title);
    Q_EMIT titleChanged();
    settingChanged();
}

bool QZDeclarativeChartItem::getBackgroundVisible() const
{
    return m_chart ? m_chart->isBackgroundVisible() : false;
}

void QZDeclarativeChartItem::setBackgroundVisible(bool visible)
{
    if (!m_chart || visible == m_chart->isBackgroundVisible())
        return;
    m_chart->setBackgroundVisible(visible);
    Q_EMIT backgroundVisibleChanged();
    settingChanged();
}

QColor QZDeclarativeChartItem::getBackgroundColor() const
{
    return m_chart ? m_chart->backgroundBrush().color() : QColor();
}

void QZDeclarativeChartItem::setBackgroundColor(const QColor &color)
{
    if (!m_chart || color == m_chart->backgroundBrush().color())
        return;
    // The current brush is copied to keep its other attributes, and the style is forced to solid
    // so that the new colour shows.
    QBrush brush = m_chart->backgroundBrush();
    brush.setStyle(Qt::SolidPattern);
    brush.setColor(color);
    m_chart->setBackgroundBrush(brush);
    Q_EMIT backgroundColorChanged();
    settingChanged();
}

QFont QZDeclarativeChartItem::getTitleFont() const
{
    return m_chart ? m_chart->titleFont() : QFont();
}

void QZDeclarativeChartItem::setTitleFont(const QFont &font)
{
    if (!m_chart || font == m_chart->titleFont())
        return;
    m_chart->setTitleFont(font);
    Q_EMIT titleFontChanged();
    settingChanged();
}

QColor QZDeclarativeChartItem::getTitleFontColor() const
{
    return m_chart ? m_chart->titleBrush().color() : QColor();
}

void QZDeclarativeChartItem::setTitleFontColor(const QColor &color)
{
    if (!m_chart || color == m_chart->titleBrush().color())
        return;
    m_chart->setTitleBrush(QBrush(color));
    Q_EMIT titleFontColorChanged();
    settingChanged();
}

QFont QZDeclarativeChartItem::getLegendFont() const
{
    return m_chart ? m_chart->legend()->font() : QFont();
}

void QZDeclarativeChartItem::setLegendFont(const QFont &font)
{
    if (!m_chart || font == m_chart->legend()->font())
        return;
    m_chart->legend()->setFont(font);
    Q_EMIT legendFontChanged();
    settingChanged();
}

QColor QZDeclarativeChartItem::getLegendFontColor() const
{
    return m_chart ? m_chart->legend()->labelColor() : QColor();
}

void QZDeclarativeChartItem::setLegendFontColor(const QColor &color)
{
    if (!m_chart || color == m_chart->legend()->labelColor())
        return;
    m_chart->legend()->setLabelColor(color);
    Q_EMIT legendFontColorChanged();
    settingChanged();
}

bool QZDeclarativeChartItem::getLegendVisible() const
{
    return m_chart ? m_chart->legend()->isVisible() : false;
}

void QZDeclarativeChartItem::setLegendVisible(bool visible)
{
    if (!m_chart || visible == m_chart->legend()->isVisible())
        return;
    m_chart->legend()->setVisible(visible);
    Q_EMIT legendVisibleChanged();
    settingChanged();
}

// --- x axis settings ---

QString QZDeclarativeChartItem::getXAxisTitle() const
{
    // The x axis accessors, apart from the getter of the tick count, need xAxis() to return an
    // axis; they do not depend on m_chart.
    return xAxis()->titleText();
}

void QZDeclarativeChartItem::setXAxisTitle(const QString &title)
{
    if (title == xAxis()->titleText())
        return;
    xAxis()->setTitleText(title);
    Q_EMIT xAxisTitleChanged(title);
    settingChanged();
}

bool QZDeclarativeChartItem::getXAxisVisible() const
{
    return xAxis()->isVisible();
}

void QZDeclarativeChartItem::setXAxisVisible(bool visible)
{
    if (visible == xAxis()->isVisible())
        return;
    xAxis()->setVisible(visible);
    Q_EMIT xAxisVisibleChanged(visible);
    settingChanged();
}

QColor QZDeclarativeChartItem::getXAxisColor() const
{
    return xAxis()->linePenColor();
}

void QZDeclarativeChartItem::setXAxisColor(const QColor &color)
{
    if (color == xAxis()->linePenColor())
        return;
    xAxis()->setLinePenColor(color);
    Q_EMIT xAxisColorChanged(color);
    settingChanged();
}

int QZDeclarativeChartItem::getVerticalGridLines() const
{
    // Returns the count asked for, not the one shown, which fitToSize() may have lowered. Reading
    // the axis instead would make the property change with the chart's size without a signal.
    return m_xTickCount;
}

void QZDeclarativeChartItem::setVerticalGridLines(int lines)
{
    if (lines == m_xTickCount)
        return;
    m_xTickCount = lines;
    // Qt Charts keeps its own count when refused (below 2); the next picture
    // fits what is asked for to the chart's size.
    setTickCount(xAxis(), lines);
    Q_EMIT xGridLinesChanged(lines);
    settingChanged();
}

bool QZDeclarativeChartItem::getVerticalGridLinesVisible() const
{
    return xAxis()->isGridLineVisible();
}

void QZDeclarativeChartItem::setVerticalGridLinesVisible(bool visible)
{
    if (visible == xAxis()->isGridLineVisible())
        return;
    xAxis()->setGridLineVisible(visible);
    Q_EMIT xGridLinesVisibleChanged(visible);
    settingChanged();
}

QFont QZDeclarativeChartItem::getXAxisTitleFont() const
{
    return xAxis()->titleFont();
}

void QZDeclarativeChartItem::setXAxisTitleFont(const QFont &font)
{
    if (font == xAxis()->titleFont())
        return;
    xAxis()->setTitleFont(font);
    Q_EMIT xAxisTitleFontChanged();
    settingChanged();
}

QColor QZDeclarativeChartItem::getXAxisTitleFontColor() const
{
    return xAxis()->titleBrush().color();
}

void QZDeclarativeChartItem::setXAxisTitleFontColor(const QColor &color)
{
    if (color == xAxis()->titleBrush().color())
        return;
    xAxis()->setTitleBrush(QBrush(color));
    Q_EMIT xAxisTitleFontColorChanged();
    settingChanged();
}

QFont QZDeclarativeChartItem::getXAxisLabelsFont() const
{
    return xAxis()->labelsFont();
}

void QZDeclarativeChartItem::setXAxisLabelsFont(const QFont &font)
{
    if (font == xAxis()->labelsFont())
        return;
    xAxis()->setLabelsFont(font);
    Q_EMIT xAxisLabelsFontChanged();
    settingChanged();
}

QColor QZDeclarativeChartItem::getXAxisLabelsFontColor() const
{
    return xAxis()->labelsBrush().color();
}

void QZDeclarativeChartItem::setXAxisLabelsFontColor(const QColor &color)
{
    if (color == xAxis()->labelsBrush().color())
        return;
    xAxis()->setLabelsColor(color);
    Q_EMIT xAxisLabelsFontColorChanged();
    settingChanged();
}

// --- drawing ---

void QZDeclarativeChartItem::settingChanged()
{
    // Repaints without asking repaintAllowed(), unlike update(), so a changed setting shows even
    // while data updates are held back.
    requestRepaint();
}

void QZDeclarativeChartItem::update()
{
    // A refused request is dropped, not remembered: nothing is marked stale here.
    if (repaintAllowed())
        requestRepaint();
}

void QZDeclarativeChartItem::requestRepaint()
{
    if (!m_chart)
        return;
    // The flag outlives a polish that cannot run yet, and itemChange() uses it to ask again.
    m_renderPending = true;
    polish();
}

void QZDeclarativeChartItem::updatePolish()
{
    if (!m_renderPending)
        return;
    // Cleared before drawing, so that a request arriving during render() stays marked for another
    // polish.
    m_renderPending = false;
    render();
    // The base class call is named explicitly: this class' own update() would mark the picture
    // stale again and polish without end, while the base class only schedules paint().
    QQuickPaintedItem::update();
}

void QZDeclarativeChartItem::fitToSize()
{
    const QSizeF size = m_chart->size();
    // One short side is enough: 450 x 250 is small, 400 x 300 is not.
    const bool small = size.width() < SmallChart || size.height() < SmallChart;
    const QMargins margins = small ? QMargins(SmallChartMargin, SmallChartMargin, SmallChartMargin, SmallChartMargin)
                                   : m_chartMargins;
    if (m_chart->margins() != margins)
        m_chart->setMargins(margins);
    // Must come before the ticks are fitted, because the width of the value axis labels decides
    // how wide the plot is.
    fitValueAxesToSize();

    QAbstractAxis *axis = xAxis();
    if (m_xTickCount < 2 || !axis || !axis->isVisible() || !m_chart->axes().contains(axis))
        return;
    // The plot's width does not depend on the x axis' tick count.
    m_chart->layout()->activate();
    // Starts from the count asked for, not the current one, so ticks come back when the chart
    // grows.
    const int ticks = fittingTickCount(axis, m_xTickCount, m_chart->plotArea().width());
    if (ticks != tickCount(axis))
        setTickCount(axis, ticks);
}

void QZDeclarativeChartItem::fitValueAxesToSize()
{
    QList<ValueAxisRequest> shown;
    const QList<ValueAxisRequest> requests = valueAxes();
    // The null check comes first, as everything after it, including fitValueAxes(), uses the
    // pointer.
    for (const ValueAxisRequest &request : requests)
        if (request.axis && request.axis->isVisible() && m_chart->axes().contains(request.axis))
            shown.append(request);
    // The width Qt Charts shares among the axes: the chart's inside its
    // layout's contents margins and its own margins.
    qreal left = 0;
    qreal right = 0;
    m_chart->layout()->getContentsMargins(&left, nullptr, &right, nullptr);
    // A chart 250 wide has layout margins of 6 and 8 and small margins of 4 and 4, which leaves
    // 228; the value axes may use 0.4 of that, about 91 pixels.
    const qreal width = m_chart->size().width() - left - right - m_chart->margins().left() - m_chart->margins().right();
    const ValueAxisFit fit = fitValueAxes(shown, width);
    for (const ValueAxisRequest &request : std::as_const(shown)) {
        // Worked out from the font asked for, so that labels regain their size when there is room
        // again. Fonts and formats are set only when they differ, which spares the chart needless
        // layouts.
        const QFont font = fit.font(request.labelsFont);
        if (request.axis->labelsFont() != font)
            request.axis->setLabelsFont(font);
        const QString format = fit.labelFormat(request.axis);
        if (request.axis->labelFormat() != format)
            request.axis->setLabelFormat(format);
    }
}

void QZDeclarativeChartItem::render()
{
    // Runs first because new data may move the axis ranges, and with them the labels that
    // fitToSize() measures.
    prepareRender();
    fitToSize();
    // The chart's layout runs from a posted event; the picture must show the
    // geometry the chart has now.
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();

    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels: an item of 450 x 350 at ratio 1.5 gives an image of 675 x 525.
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) {
        // An item without area drops its old picture, so paint() draws nothing, and the picture is
        // not counted.
        m_image = QImage();
        return;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in item coordinates, whatever the ratio.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, and areas the chart leaves unpainted must show what
    // lies behind the item.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is handed to m_image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, smooth());
        if (paintsTree()) {
            paintGraphicsTree(&painter, m_chart);
        } else {
            const QRectF area = m_chart->geometry();
            // Source and target are the same rectangle, so the scene is drawn unscaled.
            m_scene->render(&painter, area, area);
        }
    }
    m_image = image;
    ++m_renderCount;
}

void QZDeclarativeChartItem::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(QPointF(0, 0), m_image);
}

void QZDeclarativeChartItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // With an empty side the chart keeps its last usable size, though a repaint is still requested
    // below and clears the picture.
    if (m_chart && newGeometry.width() > 0 && newGeometry.height() > 0)
        m_chart->resize(newGeometry.size());
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item alone does not redraw the chart.
    if (newGeometry.size() != oldGeometry.size())
        requestRepaint();
}

void QZDeclarativeChartItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // A picture asked for while the item was hidden or outside a window is
    // drawn once it can be shown.
    if ((change == ItemVisibleHasChanged && value.boolValue) || (change == ItemSceneChange && value.window)) {
        // The change data is a union, so the condition above reads each member only for the change
        // it belongs to.
        if (m_renderPending)
            polish();
    }
}
