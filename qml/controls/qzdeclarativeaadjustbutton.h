#ifndef QZDECLARATIVEAADJUSTBUTTON_H
#define QZDECLARATIVEAADJUSTBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzsidbinding.h"

#include <QPointer>
#include <QQuickItem>

#include <qzsidbool.h>
#include <QtQml/qqmlregistration.h>

/*
 * Drives a pair of boolean "up" and "down" control variables from the Page Up
 * and Page Down keys: each side's variable is true while its key is held.
 * Releasing, losing the focus or hiding the item writes false. A change made
 * while a write is under way is sent when that write has ended.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAAdjustButton : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AAdjustButton)
    Q_PROPERTY(bool upPress READ getUpPress NOTIFY upPressChanged)
    Q_PROPERTY(bool downPress READ getDownPress NOTIFY downPressChanged)
    Q_PROPERTY(QZSidBool *sidUpVariable READ getSidUpVariable WRITE setSidUpVariable NOTIFY sidUpVariableChanged)
    Q_PROPERTY(QZSidBool *sidDownVariable READ getSidDownVariable WRITE setSidDownVariable
                   NOTIFY sidDownVariableChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)

public:
    explicit QZDeclarativeAAdjustButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAAdjustButton() override;

    bool getUpPress() const { return m_upPress; }
    bool getDownPress() const { return m_downPress; }
    QZSidBool *getSidUpVariable() const;
    void setSidUpVariable(QZSidBool *variable);
    QZSidBool *getSidDownVariable() const;
    void setSidDownVariable(QZSidBool *variable);
    bool getReadOnly() const { return m_effectiveReadOnly; }
    void setReadOnly(bool readOnly);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getWriteInProgress() const;
    bool getSecurityLock() const { return m_securityLock; }

    // Callable from QML; they write only while the item is writable.
    Q_INVOKABLE void setUpPress(bool press);
    Q_INVOKABLE void setDownPress(bool press);

Q_SIGNALS:
    void upPressed();
    void upReleased();
    void downPressed();
    void downReleased();
    void upPressChanged();
    void downPressChanged();
    void sidUpVariableChanged();
    void sidDownVariableChanged();
    void readOnlyChanged();
    void errorChanged();
    void securityLockChanged();
    void writeInProgressChanged();

public Q_SLOTS:
    void activateSidVariables();

protected Q_SLOTS:
    void updateReadOnly();
    void updateError();
    void updateSecurityLock();
    void updateWriteInProgress();

private Q_SLOTS:
    void onActiveFocusChanged(bool focus);
    void onUpPressChanged();
    void onDownPressChanged();

protected:
    void componentComplete() override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool bindVariable(QZSidBinding &binding, QZSidBool *variable);
    void write(QZSidBool *variable, bool value, bool &holding);

    bool m_upPress = false;
    bool m_downPress = false;
    bool m_readOnly = false;
    bool m_effectiveReadOnly = false;
    bool m_inputBlocked = true;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    // This item wrote true to that side and has not taken it back yet.
    bool m_upHolding = false;
    bool m_downHolding = false;
    QZSidBinding m_up{this};
    QZSidBinding m_down{this};
};

#endif // QZDECLARATIVEAADJUSTBUTTON_H
