#ifndef QZDECLARATIVEPOINT_H
#define QZDECLARATIVEPOINT_H

#include "qtzarvelqml_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qzsidnumber.h>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativePoint (QML Point): one point of an XY series or work point, its
 * x and y read from two numeric control variables.
 *
 * A changed coordinate is published (pointChanged) together with the next
 * reading of the other coordinate, so a point moves once per consistent pair;
 * while the changed coordinate is read-locked nothing moves. After activation
 * (setPointActive(true)) the point reports pointUpdated once both coordinates
 * have been read. valid: both variables bound and valid; xValue()/yValue() are
 * single precision and 0 while not valid.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativePoint : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Point)
    Q_PROPERTY(QZSidNumber *sidXVariable READ getSidXVariable WRITE setSidXVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(QZSidNumber *sidYVariable READ getSidYVariable WRITE setSidYVariable NOTIFY sidVariableChanged)

public:
    explicit QZDeclarativePoint(QObject *parent = nullptr);
    ~QZDeclarativePoint() override;

    QZSidNumber *getSidXVariable() const { return m_x.data(); }
    void setSidXVariable(QZSidNumber *variable);
    QZSidNumber *getSidYVariable() const { return m_y.data(); }
    void setSidYVariable(QZSidNumber *variable);

    // --- for the series ---
    float xValue() const;
    float yValue() const;
    bool valid() const { return m_valid; }
    bool error() const { return m_error; }
    bool securityLock() const;
    QString errorMessage() const;
    void setPointActive(bool on);

Q_SIGNALS:
    void sidVariableChanged();
    void pointChanged(QZDeclarativePoint *point);
    void pointUpdated(QZDeclarativePoint *point);
    void securityLockChanged();
    void errorChanged();
    void validChanged();

private Q_SLOTS:
    void updatePoint();
    void onErrorChanged();
    void onXValueChanged();
    void onYValueChanged();
    void onXVariableUpdated();
    void onYVariableUpdated();

private:
    enum class Axis { X, Y };
    void setVariable(Axis axis, QZSidNumber *variable);
    void armPairedUpdate(QZSidNumber *changed, QZSidNumber *other);
    void disarmUpdates();

    QPointer<QZSidNumber> m_x;
    QPointer<QZSidNumber> m_y;
    bool m_xUpdated = false;
    bool m_yUpdated = false;
    bool m_error = false;
    QString m_errorMessage;
    bool m_valid = false;
};

#endif // QZDECLARATIVEPOINT_H
