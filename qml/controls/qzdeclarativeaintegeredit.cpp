#include "qzdeclarativeaintegeredit.h"

#include "keypadinputtranslator.h"
#include "qzeditorinput.h"
#include "qzkeypadinputevent.h"

#include <cmath>
#include <limits>

QZDeclarativeAIntegerEdit::QZDeclarativeAIntegerEdit(QQuickItem *parent)
    : QZDeclarativeNumberEditBase(parent)
{
    showValue();
}

QZDeclarativeAIntegerEdit::~QZDeclarativeAIntegerEdit() = default;

QZSidInteger *QZDeclarativeAIntegerEdit::getSidVariable() const
{
    return m_binding.variableAs<QZSidInteger>();
}

void QZDeclarativeAIntegerEdit::setSidVariable(QZSidInteger *variable)
{
    bindNumber(variable);
}

void QZDeclarativeAIntegerEdit::showValue()
{
    const QZSidInteger *variable = getSidVariable();
    // No number that the control did not send (see AAnalogEdit).
    m_textEdit->setText(m_binding.valueReceived() ? QString::number(variable->getValue(), 10) : QString());
    repositionValueAndUnits();
}

int QZDeclarativeAIntegerEdit::keypadMode() const
{
    return KeypadInputTranslator::Digits;
}

void QZDeclarativeAIntegerEdit::filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    filterNumberKey(edit, event);
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAIntegerEdit::confirmText(const QString &text)
{
    QZSidInteger *variable = getSidVariable();
    const QZEditorInput::IntegerRange range = QZEditorInput::integerRange(
        variable->getSize(), variable->getIsSigned(), variable->getMinValue(), variable->getMaxValue());
    qint64 value = 0;
    const InputRefusal refusal = refusalOf(QZEditorInput::readInteger(text, range.minimum, range.maximum, &value));
    if (refusal != NoRefusal)
        return refusal;
    variable->setValue(qint32(value));
    return NoRefusal;
}

void QZDeclarativeAIntegerEdit::stepValue(bool up, double percent)
{
    QZSidInteger *variable = getSidVariable();
    const int v = variable->getValue();
    const double stepSize = std::fabs(double(v)) * percent / 100.0 + 0.5;
    const qint64 step = stepSize >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                           : qint64(stepSize);
    if (step < 1) {
        if (up)
            variable->setValue(v == std::numeric_limits<int>::max() ? v : v + 1);
        else
            variable->setValue(v == std::numeric_limits<int>::min() ? v : v - 1);
        return;
    }
    const qint64 n = up ? qint64(v) + step : qint64(v) - step;
    const qint64 limit = up ? variable->getMaxValue() : variable->getMinValue();
    variable->setValue(int(up ? qMin(n, limit) : qMax(n, limit)));
}
