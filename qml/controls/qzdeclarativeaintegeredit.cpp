#include "qzdeclarativeaintegeredit.h"

#include "keypadinputtranslator.h"
#include "qzkeypadinputevent.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString Minus = QStringLiteral("-");

} // namespace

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
    const int key = event->key();
    const QString e = event->text();
    const QString t = edit->text();
    const int p = edit->cursorPosition();

    if (filterSignOrZeroKey(edit, event))
        return;
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        if (!t.isEmpty() && p == 0 && t.startsWith(Minus) && !edit->hasSelection())
            event->accept();
        else
            edit->baseKeyPress(event);
        return;
    }
    // PageUp, PageDown, the period key, letters ...: left to the editor item.
    event->ignore();
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAIntegerEdit::confirmText(const QString &text)
{
    QZSidInteger *variable = getSidVariable();
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return InvalidValue;
    const double whole = std::trunc(value);
    if (whole < double(variable->getMinValue()) || whole > double(variable->getMaxValue()))
        return ValueExceedsLimits;
    variable->setValue(int(whole));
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
