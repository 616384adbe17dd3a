#ifndef QZDECLARATIVEAINTEGEREDIT_H
#define QZDECLARATIVEAINTEGEREDIT_H

#include "qzdeclarativenumbereditbase.h"

#include <qzsidinteger.h>
#include <QtQml/qqmlregistration.h>

/*
 * AIntegerEdit: edits an integer control variable. The keypad types digits
 * and a leading sign only; a confirmed number outside the variable's limits
 * is refused and shown as "Value exceeds limits". Steps are whole numbers,
 * at least 1.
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
