#ifndef QZCHARTSUPPORT_H
#define QZCHARTSUPPORT_H

#include "qtzarvelqml_export.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointer>

class QAbstractAxis;
class QGraphicsItem;
class QPainter;

/*
 * Shared helpers of the trend and XY charts.
 *
 * Time base: trend samples carry, as x, their wall-clock time in milliseconds
 * since the epoch, and the trend chart's date-time axis shows the same scale as
 * the local time of day. Every reading of the current time goes through
 * currentMSecsSinceEpoch(), which a test may pin to a value of its own
 * (setTestClock) to drive the charts' time by hand. loadTime() is the moment
 * the plug-in library was loaded.
 */
namespace QZChartSupport {

QTZARVELQML_EXPORT QDateTime loadTime();
QTZARVELQML_EXPORT qint64 currentMSecsSinceEpoch();

// Pins the clock to msecsSinceEpoch; a negative value returns to the system
// clock. For tests and benchmarks, which drive chart time by hand.
QTZARVELQML_EXPORT void setTestClock(qint64 msecsSinceEpoch);

// The chart's text colour, black, used for titles, labels and axis lines.
QColor textColor();
// Axis defaults shared by every axis a chart or a trend series makes:
// visible, 5 ticks, black line, small style font for labels and title, black text.
void applyAxisDefaults(QAbstractAxis *axis);
QFont styleFontSmall();
QFont styleFontMedium();

// Appends to list the objects of pointers that still exist (a series or a work
// point QML has deleted drops out).
template<typename T, typename U>
void appendLive(QList<T *> &list, const QList<QPointer<U>> &pointers)
{
    for (const QPointer<U> &pointer : pointers)
        if (pointer)
            list.append(pointer.data());
}

} // namespace QZChartSupport

// Draws a graphics item and its children, in child-list order, with the painter
// (which maps the item's coordinates); hidden items and their children are
// skipped. Used to draw a chart into an image outside any view.
QTZARVELQML_TEST_EXPORT void paintGraphicsTree(QPainter *painter, QGraphicsItem *item);

#endif // QZCHARTSUPPORT_H
