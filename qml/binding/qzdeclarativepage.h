#ifndef QZDECLARATIVEPAGE_H
#define QZDECLARATIVEPAGE_H

#include "qtzarvelqml_export.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDeclarativePageStack;

/*
 * A screen of a GUI application, shown through its page stack. A page is
 * created hidden; pushing it shows it on top of the stack and gives it the
 * focus, Escape closes it. A popup page lets the pages below show through.
 * Mouse events that reach a page stop there, so clicks never fall through to
 * the pages below.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativePage : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QZDeclarativePageStack *pageStack READ getPageStack WRITE setPageStack NOTIFY pageStackChanged)
    Q_PROPERTY(bool popup READ getPopup WRITE setPopup NOTIFY popupChanged)
    Q_MOC_INCLUDE("qzdeclarativepagestack.h")

public:
    explicit QZDeclarativePage(QQuickItem *parent = nullptr);
    ~QZDeclarativePage() override;

    QZDeclarativePageStack *getPageStack() const;
    void setPageStack(QZDeclarativePageStack *pageStack);
    bool getPopup() const { return m_popup; }
    void setPopup(bool popup);

    Q_INVOKABLE virtual void push();
    Q_INVOKABLE virtual void pop();

Q_SIGNALS:
    void pageStackChanged();
    void pushed();
    void poped();
    void closed();
    void popupChanged();

protected:
    bool event(QEvent *event) override;
    void componentComplete() override;

private:
    void findPageStack();

    QPointer<QZDeclarativePageStack> m_pageStack;
    bool m_popup = false;
};

#endif // QZDECLARATIVEPAGE_H
