/*
 * Keeps a chart series in step with a list of points by reacting to the points' signals. Validity,
 * read lock and the chart's own switch combine in isActive(); code that changes one of them
 * compares isActive() before and after and emits activeChanged() only when the result flips. That
 * signal runs onActiveChanged(), which switches the points and starts the count that ends in
 * showing the series. A point and its series entry share one index, so both lists must grow
 * together.
 */
#include "qzdeclarativexypointset.h"

#include "qzdeclarativepoint.h"
#include "qzsidbinding.h"

#include <QXYSeries>

QZDeclarativeXYPointSet::QZDeclarativeXYPointSet(QXYSeries *series, QObject *parent)
    : QObject(parent)
    , m_series(series)
{
    // Connected first, so the points and the series are already switched when other directly
    // connected listeners hear of the change.
    connect(this, &QZDeclarativeXYPointSet::activeChanged, this, &QZDeclarativeXYPointSet::onActiveChanged);
}

QZDeclarativeXYPointSet::~QZDeclarativeXYPointSet()
{
    for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points))
        if (point)
            disconnect(point, nullptr, this, nullptr);
}

QQmlListProperty<QZDeclarativePoint> QZDeclarativeXYPointSet::getPoints()
{
    // Append only: no count, element or clear function.
    return QQmlListProperty<QZDeclarativePoint>(this, nullptr, &QZDeclarativeXYPointSet::appendToList, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
}

void QZDeclarativeXYPointSet::appendToList(QQmlListProperty<QZDeclarativePoint> *list, QZDeclarativePoint *point)
{
    auto *set = qobject_cast<QZDeclarativeXYPointSet *>(list->object);
    if (set)
        set->appendPoint(point);
}

void QZDeclarativeXYPointSet::appendPoint(QZDeclarativePoint *point)
{
    if (!point)
        return;
    m_points.append(point);
    connect(point, &QZDeclarativePoint::pointChanged, this, &QZDeclarativeXYPointSet::onPointValueChanged,
            Qt::UniqueConnection);
    connect(point, &QZDeclarativePoint::errorChanged, this, &QZDeclarativeXYPointSet::onErrorChanged);
    connect(point, &QZDeclarativePoint::securityLockChanged, this, &QZDeclarativeXYPointSet::securityLockChanged);
    connect(point, &QZDeclarativePoint::securityLockChanged, this, &QZDeclarativeXYPointSet::onSecurityLockChanged);
    connect(point, &QZDeclarativePoint::validChanged, this, &QZDeclarativeXYPointSet::onPointValidChanged);
    connect(point, &QZDeclarativePoint::sidVariableChanged, this, &QZDeclarativeXYPointSet::onSidVariableChanged,
            Qt::UniqueConnection);
    // An invalid point still gets an entry, a placeholder at (0, 0). Without it later entries
    // would shift: with an invalid point at index 0, a change of point 1 would replace the wrong
    // entry or none.
    if (m_series) {
        if (point->valid())
            m_series->append(point->xValue(), point->yValue());
        else
            m_series->append(0, 0);
    }
}

void QZDeclarativeXYPointSet::setChartActive(bool active)
{
    if (active == m_chartActive)
        return;
    const bool wasActive = isActive();
    m_chartActive = active;
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
}

void QZDeclarativeXYPointSet::onActiveChanged()
{
    if (isActive()) {
        m_updatedCount = 0;
        for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points)) {
            if (!point)
                continue;
            // Connect before activating, so that a reading delivered during setPointActive() is
            // counted. A point that did not report in the last activation is still connected; the
            // unique connection keeps it from counting twice.
            connect(point, &QZDeclarativePoint::pointUpdated, this, &QZDeclarativeXYPointSet::onPointValueUpdated,
                    Qt::UniqueConnection);
            point->setPointActive(true);
        }
    } else {
        if (m_series)
            m_series->setVisible(false);
        Q_EMIT updated();
        for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points))
            if (point)
                point->setPointActive(false);
    }
}

void QZDeclarativeXYPointSet::onPointValueUpdated(QZDeclarativePoint *point)
{
    // Dropping the connection lets each point count once per activation: with three points,
    // repeated readings of the first leave the count at 1, and the series appears when the other
    // two have reported.
    ++m_updatedCount;
    disconnect(point, &QZDeclarativePoint::pointUpdated, this, &QZDeclarativeXYPointSet::onPointValueUpdated);
    if (m_updatedCount == m_points.size()) {
        if (m_series)
            m_series->setVisible(true);
        Q_EMIT updated();
    }
}

void QZDeclarativeXYPointSet::onPointValueChanged(QZDeclarativePoint *point)
{
    const qsizetype index = m_points.indexOf(point);
    if (index < 0 || !point->valid() || !m_series || index >= m_series->count())
        return;
    m_series->replace(int(index), QPointF(point->xValue(), point->yValue()));
    Q_EMIT updated();
}

void QZDeclarativeXYPointSet::onPointValidChanged()
{
    bool valid = true;
    // A deleted point leaves a null pointer here and counts as invalid.
    for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points))
        if (!point || !point->valid())
            valid = false;
    if (valid == m_valid)
        return;
    const bool wasActive = isActive();
    m_valid = valid;
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
    Q_EMIT validChanged();
}

void QZDeclarativeXYPointSet::onSecurityLockChanged()
{
    bool lock = false;
    for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points))
        if (point && point->securityLock())
            lock = true;
    if (lock == m_securityLock)
        return;
    const bool wasActive = isActive();
    m_securityLock = lock;
    Q_EMIT securityLockChanged();
    if (isActive() != wasActive)
        Q_EMIT activeChanged();
}

void QZDeclarativeXYPointSet::onErrorChanged()
{
    bool error = false;
    for (const QPointer<QZDeclarativePoint> &point : std::as_const(m_points))
        if (point && point->error())
            error = true;
    QZSidBinding::updateError(m_error, m_errorMessage, error, [this] { return errorMessage(); },
                              [this] { Q_EMIT errorChanged(); });
}

QString QZDeclarativeXYPointSet::errorMessage() const
{
    // The first failing point in append order wins; the text is empty when none fails.
    for (const QPointer<QZDeclarativePoint> &point : m_points)
        if (point && point->error())
            return point->errorMessage();
    return QString();
}

void QZDeclarativeXYPointSet::onSidVariableChanged()
{
    const bool wasActive = isActive();
    // Taking the chart's switch off first stops an active set: the series is hidden and the points
    // go idle. Validity is then recomputed without starting anything, and turning the switch back
    // on restarts the count from 0 if the set is still valid and unlocked.
    if (m_chartActive) {
        m_chartActive = false;
        if (wasActive)
            Q_EMIT activeChanged();
    }
    onPointValidChanged();
    if (m_chartActive != wasActive) {
        const bool before = isActive();
        m_chartActive = wasActive;
        if (isActive() != before)
            Q_EMIT activeChanged();
    }
}
