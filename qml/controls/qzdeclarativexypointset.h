#ifndef QZDECLARATIVEXYPOINTSET_H
#define QZDECLARATIVEXYPOINTSET_H

#include "qtzarvelqml_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>

#include <QXYSeries>

class QZDeclarativePoint;

/*
 * QZDeclarativeXYPointSet: what an XY series (boundary curve) and a work point
 * (markers) share. It keeps one Qt Charts entry per Point, in the order the
 * points were appended, and:
 *
 *  - active = every point valid, none read-locked, and the chart active
 *    (visible and valid); while active the points' variables are polled;
 *  - on becoming active it waits for a first reading of every point, then
 *    shows the series; on becoming inactive it hides the series at once;
 *  - a point that reports new coordinates replaces its entry;
 *  - a point whose variable is replaced restarts the set (hidden until every
 *    point has been read again).
 *
 * The count of first readings holds as many points as the list can (a set of
 * any size shows once all its points were read).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeXYPointSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QZDeclarativePoint> point READ getPoints)
    Q_CLASSINFO("DefaultProperty", "point")

public:
    ~QZDeclarativeXYPointSet() override;

    QQmlListProperty<QZDeclarativePoint> getPoints();
    void appendPoint(QZDeclarativePoint *point);

    // --- for the chart ---
    QXYSeries *getSeries() const { return m_series.data(); }
    void setChartActive(bool active);
    bool isActive() const { return m_valid && !m_securityLock && m_chartActive; }
    bool valid() const { return m_valid; }
    bool error() const { return m_error; }
    bool securityLock() const { return m_securityLock; }
    QString errorMessage() const;
    qsizetype pointCount() const { return m_points.size(); }

Q_SIGNALS:
    void updated();
    void activeChanged();
    void securityLockChanged();
    void errorChanged();
    void validChanged();

protected:
    explicit QZDeclarativeXYPointSet(QXYSeries *series, QObject *parent);

    QPointer<QXYSeries> m_series;

private Q_SLOTS:
    void onActiveChanged();
    void onSecurityLockChanged();
    void onErrorChanged();
    void onPointValidChanged();
    void onPointValueChanged(QZDeclarativePoint *point);
    void onPointValueUpdated(QZDeclarativePoint *point);
    void onSidVariableChanged();

private:
    static void appendToList(QQmlListProperty<QZDeclarativePoint> *list, QZDeclarativePoint *point);

    QList<QPointer<QZDeclarativePoint>> m_points;
    // Points that delivered their first reading since the last activation.
    qsizetype m_updatedCount = 0;
    bool m_chartActive = false;
    bool m_securityLock = false;
    bool m_error = false;
    QString m_errorMessage;
    bool m_valid = false;
};

#endif // QZDECLARATIVEXYPOINTSET_H
