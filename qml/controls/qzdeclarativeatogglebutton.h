#ifndef QZDECLARATIVEATOGGLEBUTTON_H
#define QZDECLARATIVEATOGGLEBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeabutton.h"
#include "qzsidbinding.h"

#include <qzsidbool.h>
#include <QtQml/qqmlregistration.h>

/*
 * Inverts a boolean control variable on each click (a confirmed click when
 * a confirmation page is set). A click while a write is under way, or while
 * the button is read-only, changes nothing.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAToggleButton : public QZDeclarativeAButton
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AToggleButton)
    Q_PROPERTY(QZSidBool *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)

public:
    explicit QZDeclarativeAToggleButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAToggleButton() override;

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
    void onActiveFocusChanged(bool focus);
    void updateError();
    void updateSecurityLock();
    void updateReadOnly() override;

private Q_SLOTS:
    void onClicked();

protected:
    void componentComplete() override;

private:
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEATOGGLEBUTTON_H
