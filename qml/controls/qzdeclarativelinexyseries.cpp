/*
 * Wraps a Qt Charts line series as a boundary curve and gives it a pen, a title and point markers.
 * The getters read straight from the series, so no copy kept here can drift from what is drawn.
 * The setters write to the series and then emit their own signal. The constructor chains those
 * signals to updated(), so a listener needs just that one to learn of a changed look.
 */
#include "qzdeclarativelinexyseries.h"

#include <QLineSeries>
#include <QPen>

QZDeclarativeLineXYSeries::QZDeclarativeLineXYSeries(QObject *parent)
    : QZDeclarativeLineXYSeries(new QLineSeries, parent)
{
}

QZDeclarativeLineXYSeries::QZDeclarativeLineXYSeries(QXYSeries *series, QObject *parent)
    : QZDeclarativeXYPointSet(series, parent)
{
    series->setParent(this);
    QPen pen;
    pen.setColor(QColor(QStringLiteral("#005A84")));
    pen.setWidth(2);
    // The curve starts hidden, and nothing in this class shows it.
    series->setVisible(false);
    series->setPen(pen);
    connect(this, &QZDeclarativeLineXYSeries::boundaryColorChanged, this, &QZDeclarativeXYPointSet::updated);
    connect(this, &QZDeclarativeLineXYSeries::boundaryWidthChanged, this, &QZDeclarativeXYPointSet::updated);
    connect(this, &QZDeclarativeLineXYSeries::boundaryTitleChanged, this, &QZDeclarativeXYPointSet::updated);
    connect(this, &QZDeclarativeLineXYSeries::boundaryPointsVisibleChanged, this,
            &QZDeclarativeXYPointSet::updated);
}

QZDeclarativeLineXYSeries::~QZDeclarativeLineXYSeries() = default;

QColor QZDeclarativeLineXYSeries::getBoundaryBorderColor() const
{
    return m_series ? m_series->color() : QColor();
}

void QZDeclarativeLineXYSeries::setBoundaryBorderColor(const QColor &color)
{
    if (!m_series || color == m_series->color())
        return;
    m_series->setColor(color);
    Q_EMIT boundaryColorChanged();
}

int QZDeclarativeLineXYSeries::getBoundaryBorderWidth() const
{
    return m_series ? m_series->pen().width() : 0;
}

// The pen is rebuilt from the old colour and the new width. Other pen attributes, such as a dash
// style, go back to the QPen defaults.
void QZDeclarativeLineXYSeries::setBoundaryBorderWidth(int width)
{
    if (!m_series || width == m_series->pen().width())
        return;
    QPen pen;
    pen.setColor(m_series->pen().color());
    pen.setWidth(width);
    m_series->setPen(pen);
    Q_EMIT boundaryWidthChanged();
}

// Without a series the getters answer with neutral values: an empty title, width 0, an invalid
// colour, no points.
QString QZDeclarativeLineXYSeries::getBoundaryTitle() const
{
    return m_series ? m_series->name() : QString();
}

void QZDeclarativeLineXYSeries::setBoundaryTitle(const QString &title)
{
    if (!m_series || title == m_series->name())
        return;
    m_series->setName(title);
    Q_EMIT boundaryTitleChanged();
}

bool QZDeclarativeLineXYSeries::getBoundaryPointsVisible() const
{
    return m_series && m_series->pointsVisible();
}

void QZDeclarativeLineXYSeries::setBoundaryPointsVisible(bool visible)
{
    if (!m_series || visible == m_series->pointsVisible())
        return;
    m_series->setPointsVisible(visible);
    Q_EMIT boundaryPointsVisibleChanged();
}
