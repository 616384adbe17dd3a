/*
 * Shows a floating-point variable with a fixed number of decimals, writes confirmed text back to
 * it and steps it up or down. The text goes through readReal() with the variable's allowed range,
 * and only an accepted number reaches setValue(). m_hasDecimalPoint mirrors the editor's text and
 * is recomputed wherever this class sets the text or handles a key, because hasDecimalPoint()
 * reports it.
 */
#include "qzdeclarativeaanalogedit.h"

#include "keypadinputtranslator.h"
#include "qzeditorinput.h"
#include "qzdeclarativestyleinternal.h"
#include "qzkeypadinputevent.h"

#include <cmath>

namespace {

const QString Point = QStringLiteral(".");

} // namespace

QZDeclarativeAAnalogEdit::QZDeclarativeAAnalogEdit(QQuickItem *parent)
    : QZDeclarativeNumberEditBase(parent)
{
    connect(this, &QZDeclarativeAAnalogEdit::decimalPlacesChanged, this, &QZDeclarativeAAnalogEdit::showValue);
    showValue();
}

QZDeclarativeAAnalogEdit::~QZDeclarativeAAnalogEdit() = default;

QZSidFloat *QZDeclarativeAAnalogEdit::getSidVariable() const
{
    return m_binding.variableAs<QZSidFloat>();
}

void QZDeclarativeAAnalogEdit::setSidVariable(QZSidFloat *variable)
{
    bindNumber(variable);
}

void QZDeclarativeAAnalogEdit::setDecimalPlaces(int places)
{
    // QML numbers are signed; fewer than no decimals shows none.
    places = qMax(0, places);
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    Q_EMIT decimalPlacesChanged();
}

QString QZDeclarativeAAnalogEdit::format(double value) const
{
    return QZDeclarativeStyleInternal::qrealToString(value, m_decimalPlaces);
}

void QZDeclarativeAAnalogEdit::showValue()
{
    // The pointer may be null here. It is used only when valueReceived() holds, so that must imply
    // a bound variable.
    const QZSidFloat *variable = getSidVariable();
    // Before the control's first answer the variable holds its initial value,
    // after a lost connection a blanked 0: neither is a reading to show.
    m_textEdit->setText(m_binding.valueReceived() ? format(variable->getValue()) : QString());
    m_hasDecimalPoint = m_textEdit->text().contains(Point);
    repositionValueAndUnits();
}

int QZDeclarativeAAnalogEdit::keypadMode() const
{
    return KeypadInputTranslator::Decimal;
}

void QZDeclarativeAAnalogEdit::editStarted()
{
    m_hasDecimalPoint = m_textEdit->text().contains(Point);
}

void QZDeclarativeAAnalogEdit::textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event)
{
    // Forgetting the last key makes the next press of the same key start its sequence again
    // instead of moving on to the next character.
    KeypadInputTranslator::instance()->reset();
    m_hasDecimalPoint = edit->text().contains(Point);
    edit->baseKeyRelease(event);
}

void QZDeclarativeAAnalogEdit::filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    filterNumberKey(edit, event);
    // Read after the filter has run, since the key may have added or removed the point.
    m_hasDecimalPoint = edit->text().contains(Point);
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAAnalogEdit::confirmText(const QString &text)
{
    QZSidFloat *variable = getSidVariable();
    double value = 0;
    const bool single = variable->getPrecision() != QZSidFloat::DoublePrecision;
    // The allowed range leaves out an exclusive limit (an empty one refuses
    // every number).
    const QZSidAllowedRange<double> allowed = variable->getAllowedRange();
    // On a refusal the function returns before setValue(), so the variable keeps its old value.
    const InputRefusal refusal =
        refusalOf(QZEditorInput::readReal(text, allowed.lowest, allowed.highest, single, &value));
    if (refusal != NoRefusal)
        return refusal;
    variable->setValue(value);
    return NoRefusal;
}

void QZDeclarativeAAnalogEdit::speedChanged()
{
    m_smallStepLimit = m_adjustSpeed == eAdjustFast ? 0.01 : 0.001;
}

void QZDeclarativeAAnalogEdit::stepValue(bool up, double percent)
{
    QZSidFloat *variable = getSidVariable();
    const double v = variable->getValue();
    const double s = m_smallStepLimit;
    // A step stops at the last value the limits allow: an exclusive limit is
    // never written.
    const QZSidAllowedRange<double> allowed = variable->getAllowedRange();
    // An empty range has no value a step could stop at.
    if (allowed.isEmpty())
        return;
    const double limit = up ? allowed.highest : allowed.lowest;
    // A percentage of 0 is 0 and would never move the value, so magnitudes below 0.1 take a fixed
    // step instead.
    if (std::fabs(v) >= 0.1) {
        // The magnitude is used so that up raises negative values too: at 10 percent, -50 goes up
        // to -45. With a highest value of 52, 50 goes up to 52 and not 55.
        const double change = std::fabs(v) * percent / 100.0;
        const double n = up ? v + change : v - change;
        variable->setValue(up ? (n > limit ? limit : n) : (n < limit ? limit : n));
        return;
    }
    // A nonzero limit closer to zero than the small step becomes the target itself: with s at
    // 0.001 and a highest value of 0.0005, up from 0 writes 0.0005.
    if ((limit > -s && limit < 0) || (limit > 0 && limit < s)) {
        variable->setValue(limit);
        return;
    }
    const double small = m_adjustSpeed == eAdjustFast ? 0.01 : 0.001;
    variable->setValue(up ? v + small : v - small);
}
