#ifndef QZDECLARATIVESPLINETRENDSERIES_H
#define QZDECLARATIVESPLINETRENDSERIES_H

#include "qzdeclarativelinetrendseries.h"

/*
 * QZDeclarativeSplineTrendSeries (QML SplineTrendSeries): a trend series drawn
 * as a spline through its samples. It has no meta-object of its own, so QML
 * sees the interface (and class name) of LineTrendSeries.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeSplineTrendSeries : public QZDeclarativeLineTrendSeries
{
public:
    explicit QZDeclarativeSplineTrendSeries(QObject *parent = nullptr);
};

#endif // QZDECLARATIVESPLINETRENDSERIES_H
