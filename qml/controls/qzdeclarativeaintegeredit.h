#ifndef QZDECLARATIVEAINTEGEREDIT_H
#define QZDECLARATIVEAINTEGEREDIT_H

#include "qzdeclarativenumbereditbase.h"

#include <qzsidinteger.h>
#include <qzsiduinteger.h>
#include <QtQml/qqmlregistration.h>

/*
 * AIntegerEdit: edits an integer control variable, signed (SidInteger) or
 * unsigned (SidUInteger); any other kind is not bound. It reads whole numbers
 * only: decimal digits with an optional leading sign ("-5", "+5"); any other
 * text ("5-3", "7.9", "12e2") is refused as "Invalid value", and a number
 * outside the variable's limits (an exclusive limit itself included) or
 * beyond what its type holds on the wire (a negative number for an unsigned
 * one, 300 for a one-byte one) as "Value exceeds limits". Steps are whole
 * numbers, at least 1, and stop at the last value the limits allow.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAIntegerEdit : public QZDeclarativeNumberEditBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AIntegerEdit)
    Q_PROPERTY(QZSidNumber *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)

public:
    explicit QZDeclarativeAIntegerEdit(QQuickItem *parent = nullptr);
    ~QZDeclarativeAIntegerEdit() override;

    QZSidNumber *getSidVariable() const;
    // Binds a QZSidInteger or a QZSidUInteger; another kind binds nothing
    // (with a warning naming the editor).
    void setSidVariable(QZSidNumber *variable);

protected Q_SLOTS:
    void showValue() override;

protected:
    int keypadMode() const override;
    void filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event) override;
    InputRefusal confirmText(const QString &text) override;
    void stepValue(bool up, double percent) override;

private:
    template<typename Kind>
    InputRefusal confirmValue(Kind *variable, const QString &text);
    template<typename Kind>
    void stepKind(Kind *variable, bool up, double percent);
};

#endif // QZDECLARATIVEAINTEGEREDIT_H
