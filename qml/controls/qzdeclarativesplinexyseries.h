#ifndef QZDECLARATIVESPLINEXYSERIES_H
#define QZDECLARATIVESPLINEXYSERIES_H

#include "qzdeclarativelinexyseries.h"
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeSplineXYSeries (QML SplineXYSeries): a boundary curve drawn as
 * a spline through its points.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeSplineXYSeries : public QZDeclarativeLineXYSeries
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SplineXYSeries)

public:
    explicit QZDeclarativeSplineXYSeries(QObject *parent = nullptr);
};

#endif // QZDECLARATIVESPLINEXYSERIES_H
