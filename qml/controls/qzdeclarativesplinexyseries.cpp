/*
 * Supplies the line XY series with a spline to draw.
 */
#include "qzdeclarativesplinexyseries.h"

#include <QSplineSeries>

QZDeclarativeSplineXYSeries::QZDeclarativeSplineXYSeries(QObject *parent)
    : QZDeclarativeLineXYSeries(new QSplineSeries, parent)
{
}
