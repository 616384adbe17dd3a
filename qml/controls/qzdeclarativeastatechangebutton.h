#ifndef QZDECLARATIVEASTATECHANGEBUTTON_H
#define QZDECLARATIVEASTATECHANGEBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeabutton.h"
#include <QtQml/qqmlregistration.h>

/*
 * A button that sets the QML `state` of its target item on each click. The
 * target is the button's parent item until `targetItem` is set once.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAStateChangeButton : public QZDeclarativeAButton
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AStateChangeButton)
    Q_PROPERTY(QQuickItem *targetItem READ getTargetItem WRITE setTargetItem NOTIFY targetItemChanged)
    Q_PROPERTY(QString targetState READ getTargetState WRITE setTargetState NOTIFY targetStateChanged)

public:
    explicit QZDeclarativeAStateChangeButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAStateChangeButton() override;

    QQuickItem *getTargetItem() const;
    void setTargetItem(QQuickItem *item);
    QString getTargetState() const { return m_targetState; }
    void setTargetState(const QString &state);

Q_SIGNALS:
    void targetItemChanged();
    void targetStateChanged();

private Q_SLOTS:
    void onClicked();
    void onParentChanged();

private:
    QPointer<QQuickItem> m_target;
    QString m_targetState;
    bool m_targetSet = false;
};

#endif // QZDECLARATIVEASTATECHANGEBUTTON_H
