#ifndef QZDECLARATIVEATOGGLEBUTTON_H
#define QZDECLARATIVEATOGGLEBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeboolbuttonbase.h"

#include <QtQml/qqmlregistration.h>

/*
 * Inverts a boolean control variable on each click (a confirmed click when
 * a confirmation page is set). A click while a write is under way, or while
 * the button is read-only, changes nothing.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAToggleButton : public QZDeclarativeBoolButtonBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AToggleButton)

public:
    explicit QZDeclarativeAToggleButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAToggleButton() override;

private Q_SLOTS:
    void onClicked();
};

#endif // QZDECLARATIVEATOGGLEBUTTON_H
