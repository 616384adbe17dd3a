#ifndef QZDECLARATIVEBOOLBUTTONBASE_H
#define QZDECLARATIVEBOOLBUTTONBASE_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeabutton.h"
#include "qzsidbinding.h"

#include <qzsidbool.h>

/*
 * What the toggle and the momentary button share: a button bound to a boolean
 * control variable, with the variable's error, errorMessage, securityLock and
 * writeInProgress, read-only while the variable cannot be written, and the
 * variable's write errors cleared when the button loses the focus. Each button
 * decides what it writes; the hooks below let it react to a change of
 * variable, of the write under way and of the visibility.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeBoolButtonBase : public QZDeclarativeAButton
{
    Q_OBJECT
    Q_PROPERTY(QZSidBool *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)

public:
    explicit QZDeclarativeBoolButtonBase(QQuickItem *parent = nullptr);
    ~QZDeclarativeBoolButtonBase() override;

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

protected:
    void componentComplete() override;

    // Another variable (or none) is about to replace the bound one.
    virtual void variableReplacing() {}
    // The bound variable's write began or ended; writeInProgressChanged() is out.
    virtual void writeInProgressUpdated() {}
    // The variable is about to follow the button's visibility.
    virtual void visibilityFollowing() {}

    QZSidBinding &binding() { return m_binding; }
    const QZSidBinding &binding() const { return m_binding; }

private Q_SLOTS:
    void updateWriteInProgress();
    void onActiveFocusChanged(bool focus);

private:
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEBOOLBUTTONBASE_H
