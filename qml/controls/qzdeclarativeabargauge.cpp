/*
 * Turns a float variable into a fill level and paints the colour column, ticks and scale numbers
 * that go with it. Two paths run separately: updateIndication derives the level from the variable,
 * while recalculateRanges turns the band limits into one path per band and stores them for paint
 * to fill. Both read the same range(), as paint does for its numbers, so level, bands and labels
 * share one scale. Since the paths are built ahead of painting, a change of the band geometry has
 * to run recalculateRanges.
 */
#include "qzdeclarativeabargauge.h"

#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"
#include "qzdeclarativecolorband.h"

#include <qzsidfloat.h>

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

QZDeclarativeABarGauge::QZDeclarativeABarGauge(QQuickItem *parent)
    : QZDeclarativeARoundGauge(parent)
{
    setWidth(90);
    setHeight(200);
    // The font is read only in paint and has no part in the band paths, whereas the band width and
    // rectangle below are built into them and need a recalculation.
    connect(this, &QZDeclarativeARoundGauge::scaleFontChanged, this, &QZDeclarativeABarGauge::refreshGauge);
    connect(this, &QZDeclarativeARoundGauge::bandWidthChanged, this, &QZDeclarativeABarGauge::recalculateRanges);
    connect(this, &QZDeclarativeARoundGauge::bandRectChanged, this, &QZDeclarativeABarGauge::recalculateRanges);
    // The base derived its band square from the size before this object
    // took over; the bar gauge's rectangle is the QML's.
    setBandRectSilently(QRectF(0, 0, 100, 100));
}

QZDeclarativeABarGauge::~QZDeclarativeABarGauge() = default;

void QZDeclarativeABarGauge::resizeGauge()
{
    recalculateRanges();
}

void QZDeclarativeABarGauge::updateIndication()
{
    qreal level = 0;
    QZSidFloat *variable = getSidVariable();
    if (variable && !getSecurityLock() && !getGaugeErrorActive()) {
        const Range r = range();
        // An empty range would divide by zero, so it counts as full. Otherwise the share is
        // clamped: in a range of 0 to 200, a value of 50 gives 0.25 and a value of 250 gives 1.
        if (r.minimum == r.maximum)
            level = 1;
        else
            level = qBound(0.0, (variable->getValue() - r.minimum) / (r.maximum - r.minimum), 1.0);
    }
    m_level = level;
    Q_EMIT levelChanged();
}

qreal QZDeclarativeABarGauge::getLevel() const
{
    // The stored level is masked here rather than cleared, so the last computed value is still
    // there once the error or lock has gone.
    return getError() || getSecurityLock() ? 0 : m_level;
}

void QZDeclarativeABarGauge::recalculateRanges()
{
    QList<QPainterPath> paths;
    const Range r = range();
    const QRectF rect = getBandRect();
    const int count = colorBandCount();
    if (count > 0) {
        const qreal height = rect.height();
        const qreal column = rect.width() * getBandWidth();
        const qreal x0 = rect.right() - column;
        const qreal y0 = rect.top();
        // The bands are stacked from the top down. `upper` is the limit where the next band starts
        // and `acc` is the same place as a fraction of the height, so the two must move together.
        double upper = r.maximum;
        double acc = 0;
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            double v;
            if (r.minimum != r.maximum && bandLimits(i, r, &v)) {
                // With a range of 0 to 100 and lower limits of 80 and 50, the first band takes 0.2
                // of the height from 0, and the second takes 0.3 from 0.2.
                const double frac = (upper - v) / (r.maximum - r.minimum);
                if (frac > 0 && acc >= 0)
                    path.addRect(QRectF(x0, y0 + acc * height, column, frac * height));
                acc += frac;
                upper = v;
            }
            path.closeSubpath();
            // A band without a usable limit still adds its empty path, because paint matches paths
            // to bands by index.
            paths.append(path);
        }
    }
    setBandPaths(paths);
}

// The bar gauge paints within its box.
QRect QZDeclarativeABarGauge::paintedRect() const
{
    // Rounds outwards, so a fractional width such as 90.5 still has its last pixel column covered.
    return QRectF(0, 0, width(), height()).toAlignedRect();
}

void QZDeclarativeABarGauge::paint(QPainter *painter)
{
    const Range r = range();
    const QRectF rect = getBandRect();
    QFont font = getScaleFont();
    painter->save();
    painter->setFont(font);
    painter->setPen(getScaleFontColor());
    painter->setBackgroundMode(Qt::TransparentMode);

    const qreal height = rect.height();
    const qreal width = rect.width();
    const qreal tick = width * 0.05;
    // Numbers, ticks and bands share the width: at 100 wide with a band width of 0.3, the numbers
    // get 65, the ticks 5 and the column 30.
    const qreal labelWidth = width - width * getBandWidth() - tick;
    const qreal labelHeight = height * 0.25;
    const qreal tickX = rect.left() + labelWidth + 1;
    const int x1 = int(tickX);
    const int x2 = int(tickX + tick);
    painter->setRenderHint(QPainter::Antialiasing, smooth());

    if (height > 0) {
        const QList<QPainterPath> paths = bandPaths();
        if (showsScale()) {
            for (int i = 0; i < paths.size(); ++i) {
                QZDeclarativeColorBand *band = bandAt(i);
                if (band && bandReceived(i))
                    painter->fillPath(paths.at(i), band->getColor());
            }
        }
        double span = 0;
        double offset = 0;
        // Without a positive divisor the span stays 0 and the loop below draws bare ticks with no
        // numbers.
        if (r.divisor > 0) {
            span = (r.maximum - r.minimum) / r.divisor;
            offset = r.minimum / r.divisor;
        }
        for (int i = 0; i < 5; ++i) {
            const qreal e = height * i * 0.25;
            if (!showsScale() || r.divisor <= 0) {
                const int y = int(e + rect.top());
                painter->drawLine(x1, y, x2, y);
                continue;
            }
            QString text = QStringLiteral("0.0");
            // A span no larger than one step of the last decimal place cannot be told apart in the
            // labels, so they all read 0.0. Otherwise i = 0 is the maximum at the top and i = 4
            // the minimum: a span of 200 with offset 0 gives 150 at i = 1.
            if (std::pow(0.1, getScaleDecimalPlaces()) < qAbs(span))
                text = QZDeclarativeStyleInternal::qrealToString((4 - i) * 0.25 * span + offset, getScaleDecimalPlaces());
            font = QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(font, text, int(labelWidth), int(labelHeight));
            painter->setFont(font);
            const QFontMetrics metrics(font);
            const int h = metrics.height();
            int o;
            Qt::Alignment alignment = Qt::AlignRight;
            if (i == 0) {
                // The end labels are shifted so that half the ascent, not half the box, sits on
                // the edge. With ascent 12, descent 4 and height 100, the offsets are -6 at the
                // top and 90 at the bottom, which puts their ticks at 2 and 98.
                o = int(-(h - metrics.ascent() / 2.0 - metrics.descent()));
                alignment |= Qt::AlignTop;
            } else if (i == 4) {
                o = int(height - metrics.ascent() / 2.0 - metrics.descent());
                alignment |= Qt::AlignBottom;
            } else {
                o = int(i * 0.25 * height - h / 2);
                alignment |= Qt::AlignVCenter;
            }
            painter->drawText(QRectF(rect.left(), rect.top() + o, labelWidth, h), alignment, text);
            const int y = int(h / 2 + rect.top() + o);
            painter->drawLine(x1, y, x2, y);
        }
    }
    painter->restore();
}
