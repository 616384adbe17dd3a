#include "qzdeclarativeaintegeredit.h"

#include "keypadinputtranslator.h"
#include "qzeditorinput.h"
#include "qzkeypadinputevent.h"

#include <QtQml/qqmlinfo.h>

#include <cmath>
#include <limits>

QZDeclarativeAIntegerEdit::QZDeclarativeAIntegerEdit(QQuickItem *parent)
    : QZDeclarativeNumberEditBase(parent)
{
    showValue();
}

QZDeclarativeAIntegerEdit::~QZDeclarativeAIntegerEdit() = default;

QZSidNumber *QZDeclarativeAIntegerEdit::getSidVariable() const
{
    return m_binding.variableAs<QZSidNumber>();
}

void QZDeclarativeAIntegerEdit::setSidVariable(QZSidNumber *variable)
{
    if (variable && !qobject_cast<QZSidInteger *>(variable) && !qobject_cast<QZSidUInteger *>(variable)) {
        // A float has no whole-number editing: AAnalogEdit edits it.
        qmlWarning(this) << editorName() << " edits integer variables (SidInteger, SidUInteger), not "
                         << variable->metaObject()->className() << " " << variable->getName()
                         << ": nothing bound";
        variable = nullptr;
    }
    bindNumber(variable);
}

void QZDeclarativeAIntegerEdit::showValue()
{
    // No number that the control did not send (see AAnalogEdit).
    QString text;
    if (m_binding.valueReceived()) {
        if (const auto *variable = m_binding.variableAs<QZSidInteger>())
            text = QString::number(variable->getValue(), 10);
        else if (const auto *unsignedVariable = m_binding.variableAs<QZSidUInteger>())
            text = QString::number(unsignedVariable->getValue(), 10);
    }
    m_textEdit->setText(text);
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

namespace {

// The whole numbers a write of the variable may carry: the values its limits
// allow, within what its wire type holds; an empty range (nothing allowed)
// refuses every number.
template<typename Kind>
QZEditorInput::IntegerRange writableRange(const Kind *variable)
{
    const auto allowed = variable->getAllowedRange();
    if (allowed.isEmpty())
        return {1, 0};
    return QZEditorInput::integerRange(variable->getSize(), variable->getIsSigned(), allowed.lowest,
                                       allowed.highest);
}

} // namespace

template<typename Kind>
QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAIntegerEdit::confirmValue(Kind *variable,
                                                                                const QString &text)
{
    const QZEditorInput::IntegerRange range = writableRange(variable);
    qint64 value = 0;
    const InputRefusal refusal = refusalOf(QZEditorInput::readInteger(text, range.minimum, range.maximum, &value));
    if (refusal != NoRefusal)
        return refusal;
    // Within the range, so the value fits the kind's type exactly.
    variable->setValue(decltype(variable->getValue())(value));
    return NoRefusal;
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAIntegerEdit::confirmText(const QString &text)
{
    if (auto *variable = m_binding.variableAs<QZSidInteger>())
        return confirmValue(variable, text);
    if (auto *unsignedVariable = m_binding.variableAs<QZSidUInteger>())
        return confirmValue(unsignedVariable, text);
    return NoRefusal;
}

template<typename Kind>
void QZDeclarativeAIntegerEdit::stepKind(Kind *variable, bool up, double percent)
{
    using Value = decltype(variable->getValue());
    const qint64 v = variable->getValue();
    // The step ends at the last value the limits allow (an exclusive limit is
    // never written) and never leaves the kind's type.
    const QZEditorInput::IntegerRange range = writableRange(variable);
    if (range.minimum > range.maximum)
        return;
    const double stepSize = std::fabs(double(v)) * percent / 100.0 + 0.5;
    constexpr qint64 largestStep = std::numeric_limits<quint32>::max();
    const qint64 step = stepSize >= double(largestStep) ? largestStep : qMax(qint64(1), qint64(stepSize));
    const qint64 n = qBound(range.minimum, up ? v + step : v - step, range.maximum);
    // A value beyond the limits (as the control sent it) is not stepped the
    // other way: a step up never lowers it.
    if (up ? n > v : n < v)
        variable->setValue(Value(n));
}

void QZDeclarativeAIntegerEdit::stepValue(bool up, double percent)
{
    if (auto *variable = m_binding.variableAs<QZSidInteger>())
        stepKind(variable, up, percent);
    else if (auto *unsignedVariable = m_binding.variableAs<QZSidUInteger>())
        stepKind(unsignedVariable, up, percent);
}
