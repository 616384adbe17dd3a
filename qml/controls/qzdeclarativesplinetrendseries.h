#ifndef QZDECLARATIVESPLINETRENDSERIES_H
#define QZDECLARATIVESPLINETRENDSERIES_H

#include "qzdeclarativelinetrendseries.h"

#include <QtQml/qqml.h>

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

// Registered with the interface of LineTrendSeries; instances are splines.
struct QZDeclarativeSplineTrendSeriesForeign
{
    Q_GADGET
    QML_FOREIGN(QZDeclarativeSplineTrendSeries)
    QML_NAMED_ELEMENT(SplineTrendSeries)
};

#endif // QZDECLARATIVESPLINETRENDSERIES_H
