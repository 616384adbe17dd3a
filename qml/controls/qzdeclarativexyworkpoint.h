#ifndef QZDECLARATIVEXYWORKPOINT_H
#define QZDECLARATIVEXYWORKPOINT_H

#include "qzdeclarativexypointset.h"

#include <QColor>

#include <memory>
#include <QtQml/qqmlregistration.h>

class QScatterSeries;

/*
 * QZDeclarativeXYWorkPoint (QML WorkPoint): work points of an XY chart, drawn
 * as scatter markers, one per Point. The scatter series is handed to the
 * chart's QChart, which owns it from then on.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeXYWorkPoint : public QZDeclarativeXYPointSet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WorkPoint)
    Q_PROPERTY(QColor workPointColor READ getWorkPointColor WRITE setWorkPointColor NOTIFY workPointColorChanged)
    Q_PROPERTY(qreal workPointSize READ getWorkPointSize WRITE setWorkPointSize NOTIFY workPointSizeChanged)
    Q_PROPERTY(QString workPointTitle READ getWorkPointTitle WRITE setWorkPointTitle NOTIFY workPointTitleChanged)

public:
    explicit QZDeclarativeXYWorkPoint(QObject *parent = nullptr);
    ~QZDeclarativeXYWorkPoint() override;

    QColor getWorkPointColor() const;
    void setWorkPointColor(const QColor &color);
    qreal getWorkPointSize() const;
    void setWorkPointSize(qreal size);
    QString getWorkPointTitle() const;
    void setWorkPointTitle(const QString &title);

    // The chart's QChart has taken the scatter series.
    void releaseToChart();

Q_SIGNALS:
    void workPointColorChanged();
    void workPointSizeChanged();
    void workPointTitleChanged();

private:
    QScatterSeries *scatter() const;

    std::unique_ptr<QScatterSeries> m_ownedSeries;
};

#endif // QZDECLARATIVEXYWORKPOINT_H
