#ifndef QZDECLARATIVEABUTTON_H
#define QZDECLARATIVEABUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeaconfirmpage.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>


/*
 * The panel's push button. Return, Enter and the left or middle mouse button
 * turn into pressed(), released() and clicked(); `press` mirrors the held
 * state for the QML visuals. A read-only or disabled button ignores presses
 * (a left click still takes the focus). With `clickConfirm` set, a click is
 * first put to that confirmation page and counts only on a non-zero answer.
 *
 * Every press ends: on release (with a click), and without a click when the
 * item loses the focus, loses the mouse grab or is hidden.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAButton : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AButton)
    Q_PROPERTY(bool press READ getPress NOTIFY pressChanged)
    Q_PROPERTY(QZDeclarativeAConfirmPage *clickConfirm READ getClickConfirm WRITE setClickConfirm
                   NOTIFY clickConfirmChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)

public:
    explicit QZDeclarativeAButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAButton() override;

    bool getPress() const { return m_press; }
    QZDeclarativeAConfirmPage *getClickConfirm() const;
    void setClickConfirm(QZDeclarativeAConfirmPage *page);
    // The effective state: the value set, or the item disabled, or (in the
    // subclasses) a variable that cannot be written.
    bool getReadOnly() const { return m_effectiveReadOnly; }
    void setReadOnly(bool readOnly);

Q_SIGNALS:
    void clicked();
    void pressed();
    void released();
    void pressChanged();
    void clickConfirmChanged();
    void readOnlyChanged();
    void forceFocusOnClickChanged();

public Q_SLOTS:
    void clickConfirmResponded(int response);

protected Q_SLOTS:
    virtual void updateReadOnly();
    void resetPress();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

    // Stores the effective read-only and input-blocked flags; emits
    // readOnlyChanged() when the effective one changed.
    void setReadOnlyState(bool effective, bool inputBlocked);
    bool readOnlyRequested() const { return m_readOnly; }
    bool inputBlocked() const { return m_inputBlocked; }
    // Subclasses that need a writable variable start blocked.
    void setInputBlocked(bool blocked) { m_inputBlocked = blocked; }

private:
    void setPress(bool press);
    // Ends a press without a click: `press` false and, if asked, released().
    void cancelPress(bool emitReleased);
    void runClick();
    // Puts the click to the confirmation page; false when it cannot ask.
    bool askConfirmation(QZDeclarativeAConfirmPage *page);

    bool m_readOnly = false;
    bool m_effectiveReadOnly = false;
    bool m_inputBlocked = false;
    bool m_press = false;
    // Set once a page was assigned, so that a page destroyed later refuses
    // the click instead of letting it through unconfirmed.
    bool m_confirmRequired = false;
    bool m_confirmPending = false;
    QPointer<QZDeclarativeAConfirmPage> m_clickConfirm;
};

#endif // QZDECLARATIVEABUTTON_H
