#ifndef QZDECLARATIVEAPAGE_H
#define QZDECLARATIVEAPAGE_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativepage.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*
 * A page for front panels without a mouse: each time it is pushed or gains
 * the focus it hands the focus to its reset focus item, so the soft keys act
 * on a known item. Without an explicit one, the last child declared with
 * focus is chosen when the page completes.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAPage : public QZDeclarativePage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(APage)
    Q_PROPERTY(QQuickItem *resetFocusItem READ getResetFocusItem WRITE setResetFocusItem NOTIFY
                   resetFocusItemChanged)

public:
    explicit QZDeclarativeAPage(QQuickItem *parent = nullptr);

    QQuickItem *getResetFocusItem() const;
    void setResetFocusItem(QQuickItem *item);

    // The last child item that has the focus, or null.
    static QQuickItem *focusedChild(const QQuickItem *item);

Q_SIGNALS:
    void resetFocusItemChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private Q_SLOTS:
    void resetFocus();

private:
    QPointer<QQuickItem> m_resetFocusItem;
};

#endif // QZDECLARATIVEAPAGE_H
