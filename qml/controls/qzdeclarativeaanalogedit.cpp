#include "qzdeclarativeaanalogedit.h"

#include "keypadinputtranslator.h"
#include "qzdeclarativestyleinternal.h"
#include "qzkeypadinputevent.h"

#include <QLocale>

#include <cmath>

namespace {

const QString Minus = QStringLiteral("-");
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
    KeypadInputTranslator::instance()->reset();
    m_hasDecimalPoint = edit->text().contains(Point);
    edit->baseKeyRelease(event);
}

void QZDeclarativeAAnalogEdit::filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    const int key = event->key();
    const QString e = event->text();
    const QString t = edit->text();
    const int p = edit->cursorPosition();

    if (filterSignOrZeroKey(edit, event))
        return;
    if (key == Qt::Key_Period) {
        const bool blocked = t.contains(e) || (t.startsWith(Minus) && p == 0);
        if (!blocked) {
            if (event->isNewCharacter()) {
                edit->baseKeyPress(event);
            } else {
                edit->replaceCharacterBeforeCursor(e);
                event->accept();
            }
            return;
        }
        if (!edit->hasSelection()) {
            event->accept();
            return;
        }
        if (edit->selectedText().contains(Point) || !t.contains(Point))
            edit->removeSelection();
        if (edit->text().contains(Point)) {
            m_hasDecimalPoint = true;
        } else {
            m_hasDecimalPoint = false;
            edit->baseKeyPress(event);
        }
        event->accept();
        return;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        if (t.isEmpty()) {
            edit->baseKeyPress(event);
        } else if (p == 0 && (t.startsWith(Minus) || t.startsWith(Point)) && !edit->hasSelection()) {
            event->accept();
        } else if (!event->isNewCharacter()) {
            edit->replaceCharacterBeforeCursor(e);
            event->accept();
        } else {
            if (edit->hasSelection()) {
                edit->removeSelection();
                m_hasDecimalPoint = edit->text().contains(Point);
            }
            edit->baseKeyPress(event);
        }
        return;
    }
    // PageUp, PageDown, Shift, letters ...: left to the editor item.
    event->ignore();
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAAnalogEdit::confirmText(const QString &text)
{
    QZSidFloat *variable = getSidVariable();
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return InvalidValue;
    if (variable->getPrecision() != QZSidFloat::DoublePrecision)
        value = double(float(value));
    if (value < variable->getMinValue() || value > variable->getMaxValue())
        return ValueExceedsLimits;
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
    const double limit = up ? variable->getMaxValue() : variable->getMinValue();
    if (std::fabs(v) >= 0.1) {
        const double change = std::fabs(v) * percent / 100.0;
        const double n = up ? v + change : v - change;
        variable->setValue(up ? (n > limit ? limit : n) : (n < limit ? limit : n));
        return;
    }
    if ((limit > -s && limit < 0) || (limit > 0 && limit < s)) {
        variable->setValue(limit);
        return;
    }
    const double small = m_adjustSpeed == eAdjustFast ? 0.01 : 0.001;
    variable->setValue(up ? v + small : v - small);
}
