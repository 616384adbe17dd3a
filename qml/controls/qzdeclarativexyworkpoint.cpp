/*
 * Wraps a scatter series as a point set with three marker settings. The series itself stores
 * colour, size and title, so no second copy has to be kept in step. A setter that changes a value
 * emits its own signal, which the constructor forwards to updated(). Once the series is deleted,
 * setters do nothing and getters return defaults.
 */
#include "qzdeclarativexyworkpoint.h"

#include <QScatterSeries>

QZDeclarativeXYWorkPoint::QZDeclarativeXYWorkPoint(QObject *parent)
    : QZDeclarativeXYPointSet(new QScatterSeries, parent)
{
    // Owns the series until releaseToChart(); the base keeps only a guarded pointer, which turns
    // null when the series is deleted.
    m_ownedSeries.reset(scatter());
    QScatterSeries *series = scatter();
    series->setVisible(false);
    series->setBorderColor(QColor(0, 0, 0, 0));
    series->setMarkerSize(12);
    series->setColor(QColor(QStringLiteral("navy")));
    connect(this, &QZDeclarativeXYWorkPoint::workPointColorChanged, this, &QZDeclarativeXYPointSet::updated);
    connect(this, &QZDeclarativeXYWorkPoint::workPointSizeChanged, this, &QZDeclarativeXYPointSet::updated);
    connect(this, &QZDeclarativeXYWorkPoint::workPointTitleChanged, this, &QZDeclarativeXYPointSet::updated);
}

QZDeclarativeXYWorkPoint::~QZDeclarativeXYWorkPoint() = default;

QScatterSeries *QZDeclarativeXYWorkPoint::scatter() const
{
    return static_cast<QScatterSeries *>(m_series.data());
}

// Gives up ownership without deleting, so the destructor leaves the series to its new owner.
void QZDeclarativeXYWorkPoint::releaseToChart()
{
    (void)m_ownedSeries.release();
}

QColor QZDeclarativeXYWorkPoint::getWorkPointColor() const
{
    return m_series ? scatter()->color() : QColor();
}

void QZDeclarativeXYWorkPoint::setWorkPointColor(const QColor &color)
{
    if (!m_series || color == scatter()->color())
        return;
    scatter()->setColor(color);
    Q_EMIT workPointColorChanged();
}

qreal QZDeclarativeXYWorkPoint::getWorkPointSize() const
{
    return m_series ? scatter()->markerSize() : 0;
}

void QZDeclarativeXYWorkPoint::setWorkPointSize(qreal size)
{
    if (!m_series || size == scatter()->markerSize())
        return;
    scatter()->setMarkerSize(size);
    Q_EMIT workPointSizeChanged();
}

QString QZDeclarativeXYWorkPoint::getWorkPointTitle() const
{
    return m_series ? scatter()->name() : QString();
}

void QZDeclarativeXYWorkPoint::setWorkPointTitle(const QString &title)
{
    if (!m_series || title == scatter()->name())
        return;
    scatter()->setName(title);
    Q_EMIT workPointTitleChanged();
}
