#ifndef QZDECLARATIVEPAGESTACK_H
#define QZDECLARATIVEPAGESTACK_H

#include "qtzarvelqml_export.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDeclarativePage;

/*
 * The pages of a GUI application, bottom first. The top page has the focus;
 * pages below stay visible until a page that covers the whole stack (and is
 * not a popup) lies above them. The stack refers to its pages without owning
 * them; a page that is destroyed leaves the stack.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativePageStack : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageStack)
    Q_PROPERTY(QZDeclarativePage *pushOnInit READ getPushOnInit WRITE setPushOnInit)
    Q_PROPERTY(MultiplePush multiplePush READ getMultiplePush WRITE setMultiplePush NOTIFY multiplePushChanged)
    Q_MOC_INCLUDE("qzdeclarativepage.h")

public:
    enum MultiplePush {
        AllowMultiplePush = 0,
        CloseTopPages = 1,
        IgnoreConsequentPush = 2,
    };
    Q_ENUM(MultiplePush)

    // Pages of a stack lie above it and above each other by this base.
    static constexpr qreal BaseZ = 1000000;

    explicit QZDeclarativePageStack(QQuickItem *parent = nullptr);

    QZDeclarativePage *getPushOnInit() const;
    void setPushOnInit(QZDeclarativePage *page);
    MultiplePush getMultiplePush() const { return m_multiplePush; }
    void setMultiplePush(MultiplePush multiplePush);

    Q_INVOKABLE void clear();

    void pushPage(QZDeclarativePage *page);
    bool popPage(QZDeclarativePage *page);
    int updateVisibility(int from);

    int depth() const { return int(m_pages.size()); }
    QZDeclarativePage *pageAt(int index) const;
    QZDeclarativePage *currentPage() const;
    // Called by a page while it is being destroyed.
    void removePage(QZDeclarativePage *page);

Q_SIGNALS:
    void multiplePushChanged();
    void pageStackUpdated();

protected:
    bool event(QEvent *event) override;
    void componentComplete() override;

private:
    bool covers(const QZDeclarativePage *page) const;

    QList<QPointer<QZDeclarativePage>> m_pages;
    QPointer<QZDeclarativePage> m_pushOnInit;
    MultiplePush m_multiplePush = AllowMultiplePush;
};

#endif // QZDECLARATIVEPAGESTACK_H
