/*
 * Gives the charts one clock, one set of axis looks and a way to draw an item tree without a view.
 * The load time and the pinned clock are process-wide state. Fonts are fetched from the style
 * singleton at the time of the call, so an axis keeps what it was given until the defaults are
 * applied to it again.
 */
#include "qzchartsupport.h"

#include "qzdeclarativestyle.h"

#include <QAbstractAxis>
#include <QBrush>
#include <QGraphicsItem>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <atomic>

namespace {

// Set once, when the library is loaded.
const QDateTime s_loadTime = QDateTime::currentDateTime();

// -1 means not pinned. 0 is a valid pinned time, so setTestClock() folds every negative argument
// into -1.
std::atomic<qint64> s_testClock{-1};

} // namespace

QDateTime QZChartSupport::loadTime()
{
    return s_loadTime;
}

qint64 QZChartSupport::currentMSecsSinceEpoch()
{
    const qint64 pinned = s_testClock.load(std::memory_order_relaxed);
    return pinned >= 0 ? pinned : QDateTime::currentMSecsSinceEpoch();
}

void QZChartSupport::setTestClock(qint64 msecsSinceEpoch)
{
    s_testClock.store(msecsSinceEpoch < 0 ? -1 : msecsSinceEpoch, std::memory_order_relaxed);
}

QColor QZChartSupport::textColor()
{
    return QColor(QStringLiteral("#000000"));
}

QFont QZChartSupport::styleFontSmall()
{
    return QZDeclarativeStyle::instance()->getFontSmall();
}

QFont QZChartSupport::styleFontMedium()
{
    return QZDeclarativeStyle::instance()->getFontMedium();
}

void QZChartSupport::applyAxisDefaults(QAbstractAxis *axis)
{
    const QBrush textBrush(textColor());
    axis->setVisible(true);
    // Starting from the axis's own pen keeps its width and style; only the colour changes.
    QPen line = axis->linePen();
    line.setColor(textColor());
    axis->setLinePen(line);
    axis->setLabelsFont(styleFontSmall());
    axis->setLabelsBrush(textBrush);
    axis->setTitleFont(styleFontSmall());
    axis->setTitleBrush(textBrush);
}

void paintGraphicsTree(QPainter *painter, QGraphicsItem *item)
{
    if (!item || !item->isVisible())
        return;
    painter->save();
    // The transform is combined with the painter's current one, so a child's place builds on its
    // parent's. An item without a parent is drawn with the painter's transform as it stands.
    if (QGraphicsItem *parent = item->parentItem())
        painter->setTransform(item->itemTransform(parent), true);
    // Opacity multiplies down the tree: a child at 0.5 inside a parent at 0.5 is painted at 0.25.
    // The restore() at the end undoes it for the next sibling.
    painter->setOpacity(painter->opacity() * item->opacity());

    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_Enabled;
    if (item->hasFocus())
        option.state |= QStyle::State_HasFocus;
    option.rect = item->boundingRect().toRect();
    // The whole item counts as exposed, so one that limits its painting to this rectangle still
    // draws completely.
    option.exposedRect = item->boundingRect();
    item->paint(painter, &option, nullptr);

    const QList<QGraphicsItem *> children = item->childItems();
    for (QGraphicsItem *child : children)
        paintGraphicsTree(painter, child);
    painter->restore();
}
