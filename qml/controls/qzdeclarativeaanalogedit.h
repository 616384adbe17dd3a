#ifndef QZDECLARATIVEAANALOGEDIT_H
#define QZDECLARATIVEAANALOGEDIT_H

#include "qzdeclarativenumbereditbase.h"

#include <qzsidfloat.h>
#include <QtQml/qqmlregistration.h>

/*
 * AAnalogEdit: edits a floating-point control variable. It reads decimal
 * numbers with an optional leading sign, decimal point and exponent ("-1.5",
 * ".5", "12e2" is 1200); any other text is refused as "Invalid value", and a
 * number outside the variable's limits (an exclusive limit itself included)
 * or beyond a single-precision float (for a variable of that precision) as
 * "Value exceeds limits": never clamped nor read in part, the control only
 * gets a value somebody typed. PageUp/PageDown step the value by a percentage
 * of itself, or by a small fixed step near zero, and stop at the last value
 * the limits allow.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAAnalogEdit : public QZDeclarativeNumberEditBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AAnalogEdit)
    Q_PROPERTY(QZSidFloat *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(int decimalPlaces READ getDecimalPlaces WRITE setDecimalPlaces NOTIFY decimalPlacesChanged)

public:
    explicit QZDeclarativeAAnalogEdit(QQuickItem *parent = nullptr);
    ~QZDeclarativeAAnalogEdit() override;

    QZSidFloat *getSidVariable() const;
    void setSidVariable(QZSidFloat *variable);
    int getDecimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int places);

Q_SIGNALS:
    void decimalPlacesChanged();

protected Q_SLOTS:
    void showValue() override;

protected:
    int keypadMode() const override;
    bool hasDecimalPoint() const override { return m_hasDecimalPoint; }
    void editStarted() override;
    void filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event) override;
    InputRefusal confirmText(const QString &text) override;
    void stepValue(bool up, double percent) override;
    void speedChanged() override;
    void textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event) override;

private:
    QString format(double value) const;

    int m_decimalPlaces = 2;
    double m_smallStepLimit = 0.001;
    bool m_hasDecimalPoint = false;
};

#endif // QZDECLARATIVEAANALOGEDIT_H
