#ifndef QZDECLARATIVEAPAGENVBUTTON_H
#define QZDECLARATIVEAPAGENVBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeabutton.h"
#include "qzdeclarativepage.h"
#include <QtQml/qqmlregistration.h>

/*
 * A button that opens a page on each click: it pushes `page` onto its page
 * stack, after clearing the stack when `clearPageStack` is set.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAPageNvButton : public QZDeclarativeAButton
{
    Q_OBJECT
    QML_NAMED_ELEMENT(APageNvButton)
    Q_PROPERTY(QZDeclarativePage *page READ getPage WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool clearPageStack READ getClearPageStack WRITE setClearPageStack NOTIFY clearPageStackChanged)

public:
    explicit QZDeclarativeAPageNvButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAPageNvButton() override;

    QZDeclarativePage *getPage() const;
    void setPage(QZDeclarativePage *page);
    bool getClearPageStack() const { return m_clearPageStack; }
    void setClearPageStack(bool clear);

Q_SIGNALS:
    void pageChanged();
    void clearPageStackChanged();

private Q_SLOTS:
    void onClicked();

private:
    QPointer<QZDeclarativePage> m_page;
    bool m_clearPageStack = false;
};

#endif // QZDECLARATIVEAPAGENVBUTTON_H
