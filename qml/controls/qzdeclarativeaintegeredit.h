#ifndef QZDECLARATIVEAINTEGEREDIT_H
#define QZDECLARATIVEAINTEGEREDIT_H

#include "qzdeclarativenumbereditbase.h"

#include <qzsidinteger.h>
#include <QtQml/qqmlregistration.h>

/*
 * AIntegerEdit: edits an integer control variable. It reads whole numbers
 * only: decimal digits with an optional leading sign ("-5", "+5"); any other
 * text ("5-3", "7.9", "12e2") is refused as "Invalid value", and a number
 * outside the variable's limits or beyond what its type holds on the wire (a
 * negative number for an unsigned one, 300 for a one-byte one) as "Value
 * exceeds limits". Steps are whole numbers, at least 1.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAIntegerEdit : public QZDeclarativeNumberEditBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AIntegerEdit)
    Q_PROPERTY(QZSidInteger *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)

public:
    explicit QZDeclarativeAIntegerEdit(QQuickItem *parent = nullptr);
    ~QZDeclarativeAIntegerEdit() override;

    QZSidInteger *getSidVariable() const;
    void setSidVariable(QZSidInteger *variable);

protected Q_SLOTS:
    void showValue() override;

protected:
    int keypadMode() const override;
    void filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event) override;
    InputRefusal confirmText(const QString &text) override;
    void stepValue(bool up, double percent) override;
};

#endif // QZDECLARATIVEAINTEGEREDIT_H
