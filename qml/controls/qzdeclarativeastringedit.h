#ifndef QZDECLARATIVEASTRINGEDIT_H
#define QZDECLARATIVEASTRINGEDIT_H

#include "qzdeclarativevalueeditbase.h"

#include <qzsidstring.h>
#include <QtQml/qqmlregistration.h>

/*
 * AStringEdit: shows and edits the text of a string control variable, typed
 * with the keypad's multi-tap letters or a PC keyboard. Without a valid
 * variable it shows "???". A long text scrolls inside the box so that the
 * cursor stays visible. A confirmed text is written whole or not at all: a
 * text longer than the variable holds (its maximum size counts the
 * terminating zero byte) is refused as "Value exceeds limits", one with a
 * character the wire cannot carry (beyond Latin-1) as "Invalid value".
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAStringEdit : public QZDeclarativeValueEditBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AStringEdit)
    Q_PROPERTY(QZSidString *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)

public:
    explicit QZDeclarativeAStringEdit(QQuickItem *parent = nullptr);
    ~QZDeclarativeAStringEdit() override;

    QZSidString *getSidVariable() const;
    void setSidVariable(QZSidString *variable);

protected Q_SLOTS:
    void resizeEdit() override;
    void showValue() override;
    void updateText();
    void repositionDueCursorMove();
    void repositionDueTextChange();

protected:
    int keypadMode() const override;
    void filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event) override;
    InputRefusal confirmText(const QString &text) override;
    void repositionEdited() override { repositionDueCursorMove(); }
};

#endif // QZDECLARATIVEASTRINGEDIT_H
