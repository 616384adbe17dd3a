#ifndef QZDECLARATIVEAPANEL_H
#define QZDECLARATIVEAPANEL_H

#include "qtzarvelqml_export.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/*
 * One page of a SwitchablePanel: shown while the panel's integer variable
 * equals `value`. Starts hidden. When the switchable panel makes it a focus
 * scope, the panel hands the active focus on to `focusItem`.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAPanel : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Panel)
    Q_PROPERTY(int value READ getValue WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QQuickItem *focusItem READ getFocusItem WRITE setFocusItem NOTIFY focusItemChanged)

public:
    explicit QZDeclarativeAPanel(QQuickItem *parent = nullptr);
    ~QZDeclarativeAPanel() override;

    int getValue() const { return m_value; }
    void setValue(int value);
    QQuickItem *getFocusItem() const;
    void setFocusItem(QQuickItem *item);

    bool isFocusScopePanel() const { return m_focusScope; }
    void setIsFocusScope(bool focusScope);

Q_SIGNALS:
    void valueChanged();
    void focusItemChanged();
    void isFocusScopeChanged();
    // Emitted while the panel is being destroyed, so that its switchable
    // panel can forget it before it is gone.
    void panelDestroying(QZDeclarativeAPanel *panel);

protected Q_SLOTS:
    void onActiveFocusChanged(bool focus);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    int m_value = 0;
    bool m_focusScope = false;
    QPointer<QQuickItem> m_focusItem;
};

#endif // QZDECLARATIVEAPANEL_H
