#ifndef QZDECLARATIVEAMOMENTARYBUTTON_H
#define QZDECLARATIVEAMOMENTARYBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeabutton.h"
#include "qzsidbinding.h"

#include <qzsidbool.h>
#include <QtQml/qqmlregistration.h>

/*
 * Holds a boolean control variable true while the button is pressed and
 * false otherwise: on release, on a cancelled press, on focus loss and
 * whenever the button is hidden. A press or release made while a write is
 * under way is sent once that write has ended.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAMomentaryButton : public QZDeclarativeAButton
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AMomentaryButton)
    Q_PROPERTY(QZSidBool *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)

public:
    explicit QZDeclarativeAMomentaryButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAMomentaryButton() override;

    QZSidBool *getSidVariable() const;
    void setSidVariable(QZSidBool *variable);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getWriteInProgress() const;
    bool getSecurityLock() const { return m_securityLock; }

Q_SIGNALS:
    void sidVariableChanged();
    void errorChanged();
    void securityLockChanged();
    void writeInProgressChanged();

public Q_SLOTS:
    void activateSidVariables();

protected Q_SLOTS:
    void updateReadOnly() override;
    void updateError();
    void updateSecurityLock();
    void updateWriteInProgress();

private Q_SLOTS:
    void onPressChanged();
    void onActiveFocusChanged(bool focus);

protected:
    void componentComplete() override;

private:
    void writePress();

    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QZSidBinding m_binding{this};
    // This button wrote true and has not taken it back yet.
    bool m_holding = false;
};

#endif // QZDECLARATIVEAMOMENTARYBUTTON_H
