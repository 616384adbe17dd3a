#ifndef QZDECLARATIVEASWITCHABLEPANEL_H
#define QZDECLARATIVEASWITCHABLEPANEL_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeapanel.h"
#include "qzsidbinding.h"

#include <qzsidinteger.h>

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/*
 * Shows exactly one of its child Panels: the one whose `value` equals the
 * integer variable's value (among equal values the first declared one). No
 * variable, an invalid or read-locked one, or a value without a panel hides
 * every panel. With `focusScope` set the panels pass the focus on to their
 * focus items, and a switch while focused moves the focus into the new panel.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeASwitchablePanel : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SwitchablePanel)
    Q_PROPERTY(QZSidInteger *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool focusScope READ getFocusScope WRITE setFocusScope NOTIFY focusScopeChanged)

public:
    explicit QZDeclarativeASwitchablePanel(QQuickItem *parent = nullptr);
    ~QZDeclarativeASwitchablePanel() override;

    QZSidInteger *getSidVariable() const;
    void setSidVariable(QZSidInteger *variable);
    bool getFocusScope() const { return m_focusScope; }
    void setFocusScope(bool focusScope);

    // The panel shown, or null.
    QZDeclarativeAPanel *currentPanel() const;
    int panelCount() const { return m_panels.size(); }

Q_SIGNALS:
    void sidVariableChanged();
    void focusScopeChanged();
    void panelSwitched();

protected Q_SLOTS:
    void activateSidVariables();
    void switchPanels();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void addPanel(QZDeclarativeAPanel *panel);
    void removePanel(QZDeclarativeAPanel *panel);
    void hideCurrent();

    QList<QPointer<QZDeclarativeAPanel>> m_panels;
    int m_currentIndex = -1;
    bool m_focusScope = false;
    bool m_completed = false;
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEASWITCHABLEPANEL_H
