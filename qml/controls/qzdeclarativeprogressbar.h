/*
 * Declares a QML item that holds the presentation state of one float variable while the drawing is
 * left to QML. The read-only properties are caches which private slots refresh from the binding,
 * each with its own change signal. Error flag and message share one signal, so a new text under an
 * unchanged flag can still reach QML.
 */
#ifndef QZDECLARATIVEPROGRESSBAR_H
#define QZDECLARATIVEPROGRESSBAR_H

#include "qtzarvelqml_export.h"

#include "qzsidbinding.h"

#include <QPointer>
#include <QQuickItem>

#include <qzsidfloat.h>
#include <QtQml/qqmlregistration.h>

/*
 * A float variable as a fraction (0 to 1) of its own range, for a bar drawn
 * in QML. The range is the variable's specified limits, else 0 to 100.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeProgressBar : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProgressBar)
    Q_PROPERTY(qreal scaledValue READ getScaledValue NOTIFY scaledValueChanged)
    Q_PROPERTY(QZSidFloat *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(int decimalPlaces READ getDecimalPlaces WRITE setDecimalPlaces NOTIFY decimalPlacesChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(QString units READ getUnits WRITE setUnits NOTIFY unitsChanged)

public:
    explicit QZDeclarativeProgressBar(QQuickItem *parent = nullptr);
    ~QZDeclarativeProgressBar() override;

    qreal getScaledValue() const { return m_scaledValue; }
    QZSidFloat *getSidVariable() const;
    void setSidVariable(QZSidFloat *variable);
    int getDecimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int places);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getSecurityLock() const { return m_securityLock; }
    // Worked out on each call from the stored text and the current variable, not cached.
    QString getUnits() const;
    void setUnits(const QString &units);

Q_SIGNALS:
    void sidVariableChanged();
    void scaledValueChanged();
    void labelChanged();
    void decimalPlacesChanged();
    void errorChanged();
    void securityLockChanged();
    void unitsChanged();

protected:
    // Activates the variable once QML has set the initial properties.
    void componentComplete() override;

private Q_SLOTS:
    void refreshScaledValue();
    void activateSidVariables();
    void updateError();
    void updateSecurityLock();

private:
    // Stays within 0 to 1, and is 0 without a variable or with an empty range.
    qreal m_scaledValue = 0;
    // Kept for the QML side; it does not round scaledValue.
    int m_decimalPlaces = 0;
    // Starts true, so a bar counts as being in error until updateError() first works out its
    // state.
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QString m_units;
    // Declared last, so it is destroyed before the fields above.
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEPROGRESSBAR_H
