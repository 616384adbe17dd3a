#ifndef QZDECLARATIVELINEXYSERIES_H
#define QZDECLARATIVELINEXYSERIES_H

#include "qzdeclarativexypointset.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeLineXYSeries (QML LineXYSeries): a boundary curve of an XY
 * chart through its points, drawn with straight segments (a Qt Charts line
 * series that is a QObject child of this object until the chart takes it).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeLineXYSeries : public QZDeclarativeXYPointSet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LineXYSeries)
    Q_PROPERTY(QColor boundaryBorderColor READ getBoundaryBorderColor WRITE setBoundaryBorderColor
                   NOTIFY boundaryColorChanged)
    Q_PROPERTY(int boundaryBorderWidth READ getBoundaryBorderWidth WRITE setBoundaryBorderWidth
                   NOTIFY boundaryWidthChanged)
    Q_PROPERTY(QString boundaryTitle READ getBoundaryTitle WRITE setBoundaryTitle NOTIFY boundaryTitleChanged)
    Q_PROPERTY(bool boundaryPointsVisible READ getBoundaryPointsVisible WRITE setBoundaryPointsVisible
                   NOTIFY boundaryPointsVisibleChanged)

public:
    explicit QZDeclarativeLineXYSeries(QObject *parent = nullptr);
    ~QZDeclarativeLineXYSeries() override;

    QColor getBoundaryBorderColor() const;
    void setBoundaryBorderColor(const QColor &color);
    int getBoundaryBorderWidth() const;
    void setBoundaryBorderWidth(int width);
    QString getBoundaryTitle() const;
    void setBoundaryTitle(const QString &title);
    bool getBoundaryPointsVisible() const;
    void setBoundaryPointsVisible(bool visible);

Q_SIGNALS:
    void boundaryColorChanged();
    void boundaryWidthChanged();
    void boundaryTitleChanged();
    void boundaryPointsVisibleChanged();

protected:
    QZDeclarativeLineXYSeries(QXYSeries *series, QObject *parent);
};

#endif // QZDECLARATIVELINEXYSERIES_H
