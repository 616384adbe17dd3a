#ifndef QZDECLARATIVEAPAGECONTENT_H
#define QZDECLARATIVEAPAGECONTENT_H

#include "qtzarvelqml_export.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDeclarativePage;

/*
 * A block of page content that finds the page it lies on and, each time that
 * page is pushed or the block gains the focus, hands the focus to its reset
 * focus item. Created hidden; its QML shows it.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAPageContent : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(APageContent)
    Q_PROPERTY(QZDeclarativePage *page READ getPage NOTIFY pageChanged)
    Q_PROPERTY(QQuickItem *resetFocusItem READ getResetFocusItem WRITE setResetFocusItem NOTIFY
                   resetFocusItemChanged)
    Q_MOC_INCLUDE("qzdeclarativepage.h")

public:
    explicit QZDeclarativeAPageContent(QQuickItem *parent = nullptr);

    QZDeclarativePage *getPage() const;
    QQuickItem *getResetFocusItem() const;
    void setResetFocusItem(QQuickItem *item);

Q_SIGNALS:
    void pageChanged();
    void resetFocusItemChanged();

protected Q_SLOTS:
    void resetFocus();
    void onParentItemChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void findPage();

    // Held as a plain object: it is compared while the page is being
    // destroyed (its items lose their parent then), when it is no longer a page.
    QPointer<QObject> m_page;
    QPointer<QQuickItem> m_resetFocusItem;
};

#endif // QZDECLARATIVEAPAGECONTENT_H
