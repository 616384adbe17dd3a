#ifndef QZDECLARATIVEXYCHART_H
#define QZDECLARATIVEXYCHART_H

#include "qzdeclarativechartitem.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <QValueAxis>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeLineXYSeries;
class QZDeclarativeXYPointSet;
class QZDeclarativeXYWorkPoint;

/*
 * QZDeclarativeXYChart (QML AXYChart): boundary curves (LineXYSeries,
 * SplineXYSeries) and work points (WorkPoint) declared as its children, on a
 * value x axis and a value y axis whose ranges are only what xMin/xMax/yMin/
 * yMax say. Every series and work point is active while the chart is visible
 * and all of them are valid; one invalid point switches them all off.
 *
 * Drawing: normally the chart's private scene draws the chart into the item's
 * image; inside the QML designer's preview process (first program argument
 * "qmlpuppet") the item draws the chart's graphics items itself.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeXYChart : public QZDeclarativeChartItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AXYChart)
    Q_PROPERTY(qreal xMin READ getXMin WRITE setXMin NOTIFY xMinChanged)
    Q_PROPERTY(qreal xMax READ getXMax WRITE setXMax NOTIFY xMaxChanged)
    Q_PROPERTY(qreal yMin READ getYMin WRITE setYMin NOTIFY yMinChanged)
    Q_PROPERTY(qreal yMax READ getYMax WRITE setYMax NOTIFY yMaxChanged)
    Q_PROPERTY(QString yAxisTitle READ getYAxisTitle WRITE setYAxisTitle NOTIFY yAxisTitleChanged)
    Q_PROPERTY(bool yAxisVisible READ getYAxisVisible WRITE setYAxisVisible NOTIFY yAxisVisibleChanged)
    Q_PROPERTY(QColor yAxisColor READ getYAxisColor WRITE setYAxisColor NOTIFY yAxisColorChanged)
    Q_PROPERTY(int horizontalGridLines READ getHorizontalGridLines WRITE setHorizontalGridLines
                   NOTIFY yGridLinesChanged)
    Q_PROPERTY(bool horizontalGridLinesVisible READ getHorizontalGridLinesVisible
                   WRITE setHorizontalGridLinesVisible NOTIFY yGridLinesVisibleChanged)
    Q_PROPERTY(QFont yAxisTitleFont READ getYAxisTitleFont WRITE setYAxisTitleFont NOTIFY yAxisTitleFontChanged)
    Q_PROPERTY(QColor yAxisTitleFontColor READ getYAxisTitleFontColor WRITE setYAxisTitleFontColor
                   NOTIFY yAxisTitleFontColorChanged)
    Q_PROPERTY(QFont yAxisLabelsFont READ getYAxisLabelsFont WRITE setYAxisLabelsFont NOTIFY yAxisLabelsFontChanged)
    Q_PROPERTY(QColor yAxisLabelsFontColor READ getYAxisLabelsFontColor WRITE setYAxisLabelsFontColor
                   NOTIFY yAxisLabelsFontColorChanged)

public:
    explicit QZDeclarativeXYChart(QQuickItem *parent = nullptr);
    ~QZDeclarativeXYChart() override;

    qreal getXMin() const;
    void setXMin(qreal min);
    qreal getXMax() const;
    void setXMax(qreal max);
    qreal getYMin() const;
    void setYMin(qreal min);
    qreal getYMax() const;
    void setYMax(qreal max);
    QString getYAxisTitle() const;
    void setYAxisTitle(const QString &title);
    bool getYAxisVisible() const;
    void setYAxisVisible(bool visible);
    QColor getYAxisColor() const;
    void setYAxisColor(const QColor &color);
    int getHorizontalGridLines() const;
    void setHorizontalGridLines(int lines);
    bool getHorizontalGridLinesVisible() const;
    void setHorizontalGridLinesVisible(bool visible);
    QFont getYAxisTitleFont() const;
    void setYAxisTitleFont(const QFont &font);
    QColor getYAxisTitleFontColor() const;
    void setYAxisTitleFontColor(const QColor &color);
    QFont getYAxisLabelsFont() const;
    void setYAxisLabelsFont(const QFont &font);
    QColor getYAxisLabelsFontColor() const;
    void setYAxisLabelsFontColor(const QColor &color);

    QString getErrorMessage() const override;

    // True when the argument list is that of the QML designer's preview process.
    static bool isDesignerPuppet(const QStringList &arguments);
    bool drawnByScene() const { return m_drawnByScene; }
    QValueAxis *axisX() const { return m_axisX.data(); }
    QValueAxis *axisY() const { return m_axisY.data(); }

Q_SIGNALS:
    void sidXVariableChanged();
    void sidYVariableChanged();
    void xMinChanged(qreal xMin);
    void xMaxChanged(qreal xMax);
    void yMinChanged(qreal yMin);
    void yMaxChanged(qreal yMax);
    void yAxisTitleChanged(QString yAxisTitle);
    void yAxisVisibleChanged(bool yAxisVisible);
    void yAxisColorChanged(QColor yAxisColor);
    void yGridLinesChanged(int gridLines);
    void yGridLinesVisibleChanged(bool visible);
    void yAxisTitleFontChanged();
    void yAxisTitleFontColorChanged();
    void yAxisLabelsFontChanged();
    void yAxisLabelsFontColorChanged();

private Q_SLOTS:
    void onVisibleChanged();

protected Q_SLOTS:
    void onErrorChanged();
    void onValidChanged();
    void onSecurityLockChanged();

protected:
    void componentComplete() override;
    QAbstractAxis *xAxis() const override;
    bool paintsTree() const override { return !m_drawnByScene; }

private:
    QList<QZDeclarativeXYPointSet *> sets() const;

    QPointer<QValueAxis> m_axisX;
    QPointer<QValueAxis> m_axisY;
    QList<QPointer<QZDeclarativeLineXYSeries>> m_series;
    QList<QPointer<QZDeclarativeXYWorkPoint>> m_workPoints;
    bool m_drawnByScene = true;
};

#endif // QZDECLARATIVEXYCHART_H
