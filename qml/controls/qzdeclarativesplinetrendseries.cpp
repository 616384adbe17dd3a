/*
 * Supplies the line trend series with a spline to draw.
 */
#include "qzdeclarativesplinetrendseries.h"

#include <QSplineSeries>

QZDeclarativeSplineTrendSeries::QZDeclarativeSplineTrendSeries(QObject *parent)
    : QZDeclarativeLineTrendSeries(new QSplineSeries, parent)
{
}
