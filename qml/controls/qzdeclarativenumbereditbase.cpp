/*
 * Lays out a number and its unit side by side in one window and steps the number up or down.
 * Changes of size, font or unit run through updateText(), which fits the font and then has
 * repositionValueAndUnits() place both texts. While the text has focus,
 * repositionEditedIndication() shifts them instead, so that the cursor stays in view. Keys and QML
 * calls meet in step(), which checks that stepping is allowed and leaves the arithmetic to the
 * subclass's stepValue(). The speed and the Shift flag change together, so that releasing Shift
 * undoes just what Shift did.
 */
#include "qzdeclarativenumbereditbase.h"

#include "qzdeclarativestyleinternal.h"
#include "qzkeypadinputevent.h"

#include <qzsidvariable.h>

#include <QKeyEvent>

#include <cmath>

namespace {

const QString Minus = QStringLiteral("-");

} // namespace

QZDeclarativeNumberEditBase::QZDeclarativeNumberEditBase(QQuickItem *parent)
    : QZDeclarativeValueEditBase(parent)
    , m_unitsEdit(new QQuickTextEdit(m_window))
{
    m_unitsEdit->setVAlign(QQuickTextEdit::AlignVCenter);
    // The unit is display only: it takes neither input nor mouse buttons.
    m_unitsEdit->setEnabled(false);
    m_unitsEdit->setAcceptedMouseButtons(Qt::NoButton);
    m_unitsEdit->setReadOnly(true);
    m_unitsEdit->setColor(m_textEdit->color());
    connect(this, &QQuickItem::smoothChanged, m_unitsEdit, &QQuickItem::setSmooth);

    connect(m_textEdit, &QQuickTextEdit::horizontalAlignmentChanged, this, &QZDeclarativeNumberEditBase::showValue);
    connect(m_textEdit, &QQuickTextEdit::contentSizeChanged, this,
            &QZDeclarativeNumberEditBase::repositionEditedIndication);
    connect(m_textEdit, &QQuickTextEdit::cursorPositionChanged, this,
            &QZDeclarativeNumberEditBase::repositionEditedIndication);
    connect(this, &QZDeclarativeNumberEditBase::unitsChanged, this, &QZDeclarativeNumberEditBase::updateText);
    connect(this, &QZDeclarativeValueEditBase::fontChanged, this, &QZDeclarativeNumberEditBase::updateText);
}

QZDeclarativeNumberEditBase::~QZDeclarativeNumberEditBase() = default;

void QZDeclarativeNumberEditBase::bindNumber(QZSidVariable *variable)
{
    // Read before rebinding, because getUnits() may fall back on the variable's unit. With units
    // set to "bar", swapping the variable changes nothing shown and emits nothing.
    const QString unitsBefore = getUnits();
    const bool changed = variable != m_binding.variable();
    bindVariable(variable);
    if (changed && getUnits() != unitsBefore)
        Q_EMIT unitsChanged();
}

QString QZDeclarativeNumberEditBase::getUnits() const
{
    if (!m_units.isEmpty())
        return m_units;
    if (QZSidVariable *variable = m_binding.variable())
        return variable->getUnit();
    return QString();
}

// An empty string hands the unit back to the bound variable. The signal follows the resulting
// unit, not m_units: setting "bar" when the variable already supplies "bar" stores it silently.
void QZDeclarativeNumberEditBase::setUnits(const QString &units)
{
    const QString before = getUnits();
    m_units = units;
    if (getUnits() != before)
        Q_EMIT unitsChanged();
}

void QZDeclarativeNumberEditBase::setAdjustSpeed(int speed)
{
    if (speed == m_adjustSpeed)
        return;
    m_adjustSpeed = speed;
    // An explicit choice of speed ends the Shift boost, so a later Shift release does not put it
    // back to slow.
    m_shiftBoost = false;
    Q_EMIT adjustSpeedChanged();
}

void QZDeclarativeNumberEditBase::setAdjustFast(qreal percent)
{
    // The sign is dropped, since the direction comes from the step itself: -5 is kept as 5.
    percent = std::fabs(percent);
    if (percent == m_adjustFast)
        return;
    m_adjustFast = percent;
    Q_EMIT adjustFastChanged();
}

void QZDeclarativeNumberEditBase::setAdjustSlow(qreal percent)
{
    percent = std::fabs(percent);
    if (percent == m_adjustSlow)
        return;
    m_adjustSlow = percent;
    Q_EMIT adjustSlowChanged();
}

void QZDeclarativeNumberEditBase::setFontColor(const QColor &color)
{
    QZDeclarativeValueEditBase::setFontColor(color);
    m_unitsEdit->setColor(color);
}

void QZDeclarativeNumberEditBase::setHorizontalAlignment(int alignment)
{
    QZDeclarativeValueEditBase::setHorizontalAlignment(alignment);
    repositionValueAndUnits();
}

// The speedChanged() hook runs before the signal, so listeners find the subclass already switched
// to the new speed.
void QZDeclarativeNumberEditBase::setSpeed(int speed, bool shiftBoost)
{
    m_adjustSpeed = speed;
    m_shiftBoost = shiftBoost;
    speedChanged();
    Q_EMIT adjustSpeedChanged();
}

void QZDeclarativeNumberEditBase::toggleSpeedAdjustment()
{
    setSpeed(m_adjustSpeed == eAdjustSlow ? eAdjustFast : eAdjustSlow, false);
}

void QZDeclarativeNumberEditBase::incrementValue()
{
    step(true);
}

void QZDeclarativeNumberEditBase::decrementValue()
{
    step(false);
}

void QZDeclarativeNumberEditBase::step(bool up)
{
    // Every way of stepping honours the input block: a read-only, disabled or
    // write-locked editor writes nothing, also when QML calls the functions.
    // A step starts from the control's value: without one (no answer yet, a
    // lost connection) there is nothing to step from.
    QZSidVariable *variable = m_binding.variable();
    if (!variable || m_inputBlocked || variable->getWriteInProgress() || !m_binding.valueReceived())
        return;
    // Reached only once the checks have passed: a blocked step leaves an earlier refusal standing.
    setRefusal(NoRefusal);
    // Any speed other than eAdjustFast counts as slow. With the defaults that means 10 percent for
    // fast and 1 percent otherwise.
    stepValue(up, m_adjustSpeed == eAdjustFast ? m_adjustFast : m_adjustSlow);
}

bool QZDeclarativeNumberEditBase::editorKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_inputBlocked)
            return false;
        // The key is consumed even when step() declines, for example during an open write.
        step(event->key() == Qt::Key_PageUp);
        event->accept();
        return true;
    case Qt::Key_Shift:
        // Boosts only from slow. An editor already set to fast gets no boost flag, so releasing
        // Shift leaves it fast. Returning false lets the key go on to its normal handling.
        if (m_adjustSpeed == eAdjustSlow)
            setSpeed(eAdjustFast, true);
        return false;
    default:
        return false;
    }
}

bool QZDeclarativeNumberEditBase::editorKeyRelease(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Shift)
        return false;
    if (m_shiftBoost)
        setSpeed(eAdjustSlow, false);
    event->accept();
    return true;
}

// The Shift release may go to another item once focus is gone, which would leave the editor fast.
void QZDeclarativeNumberEditBase::focusLost()
{
    if (m_shiftBoost)
        setSpeed(eAdjustSlow, false);
}

// The window and unit sizes must be set before updateText(), which fits the font to them.
void QZDeclarativeNumberEditBase::resizeEdit()
{
    const qreal h = height() - m_bottomMargin - m_topMargin;
    m_window->setHeight(h);
    m_unitsEdit->setHeight(h);
    m_window->setY(m_topMargin);
    m_textEdit->setHeight(h);
    m_window->setWidth(width() - m_leftMargin - m_rightMargin);
    m_window->setX(m_leftMargin);
    updateText();
}

void QZDeclarativeNumberEditBase::updateText()
{
    const QString units = getUnits();
    m_unitsEdit->setText(units);
    // One font serves both texts, fitted to the unit text. It has to be set before contentWidth()
    // is read, as that width depends on it.
    const QFont fitted = QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(
        m_font, units, int(m_window->width()), int(m_unitsEdit->height()));
    m_unitsEdit->setFont(fitted);
    m_unitsEdit->setWidth(units.isEmpty() ? 0 : m_unitsEdit->contentWidth());
    m_textEdit->setFont(fitted);
    const qreal w = m_window->width();
    if (m_unitsEdit->width() != 0) {
        m_textEdit->setWidth(w - m_unitsEdit->width() - 5);
        // This x lasts only if repositionValueAndUnits() meets an alignment its switch does not
        // handle.
        m_unitsEdit->setX(w - m_unitsEdit->contentWidth());
    } else {
        m_textEdit->setWidth(w - 1);
        m_unitsEdit->setX(w);
    }
    repositionValueAndUnits();
}

// Places both texts by their content widths with a gap of 5. For a window of 100, a value of 40
// and a unit of 15, right alignment puts them at 40 and 85, centring at 20 and 65, left at 0 and
// 45. The gap is counted even without a unit, so a right-aligned value then ends 5 before the
// edge.
void QZDeclarativeNumberEditBase::repositionValueAndUnits()
{
    const qreal v = m_textEdit->contentWidth();
    const qreal u = m_unitsEdit->text().isEmpty() ? 0 : m_unitsEdit->contentWidth();
    const qreal w = m_window->width();
    m_textEdit->setWidth(v);
    m_unitsEdit->setWidth(u);
    if (w > v + u + 5) {
        switch (m_textEdit->hAlign()) {
        case QQuickTextEdit::AlignRight:
            m_textEdit->setX(w - (v + u + 5));
            m_unitsEdit->setX(w - u);
            break;
        case QQuickTextEdit::AlignHCenter: {
            const qreal a = (w - u - v - 5) * 0.5;
            m_textEdit->setX(a);
            m_unitsEdit->setX(v + a + 5);
            break;
        }
        case QQuickTextEdit::AlignLeft:
            m_textEdit->setX(0);
            m_unitsEdit->setX(v + 5);
            break;
        default:
            break;
        }
    } else {
        // Too wide for the window: the value starts at the left edge whatever the alignment, and
        // the unit follows it, possibly beyond the right edge.
        m_textEdit->setX(0);
        m_unitsEdit->setX(v + 5);
    }
}

// Scrolls the text sideways while it is edited. The cursor's x is relative to the text, so it
// appears in the window at x + c.
void QZDeclarativeNumberEditBase::repositionEditedIndication()
{
    if (!m_textEdit->hasActiveFocus())
        return;
    m_textEdit->setWidth(m_textEdit->contentWidth());
    qreal x = m_textEdit->x();
    const qreal w = m_window->width();
    const qreal c = m_textEdit->cursorRectangle().x();
    // In a window of 100 with x = 0, a cursor at 120 moves the text to -25, which shows the cursor
    // at 95. Going back to 10 would then lie left of the window, so x becomes -5 and the cursor
    // shows at 5.
    if (c > w - x - 5)
        x = w - c - 5;
    else if (c < -x && x < 0)
        x = 5 - c;
    m_textEdit->setX(x);
    m_unitsEdit->setX(m_textEdit->contentWidth() + x + 5);
}

void QZDeclarativeNumberEditBase::componentComplete()
{
    // The unit set so far is put aside while the base class completes. setUnits() then compares it
    // with the variable's unit alone and emits unitsChanged() if they differ, although the
    // property was assigned earlier.
    const QString units = m_units;
    m_units.clear();
    QZDeclarativeValueEditBase::componentComplete();
    setUnits(units);
    m_unitsEdit->setColor(m_textEdit->color());
    // Needed even after setUnits(), which triggers no layout when the unit stays the same.
    updateText();
}

namespace {

// Whether a key's text is something to type: printable characters only (no
// Tab, no control characters).
bool typesText(const QString &text)
{
    // Keys without text, such as Shift, type nothing. A single unprintable character rejects the
    // whole text.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

} // namespace

void QZDeclarativeNumberEditBase::filterNumberKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    if (event->key() == Qt::Key_plusminus) {
        // The whole text selected (as an edit starts) or none typed yet: the
        // sign goes on the number and the digits stay selected, so that
        // digits typed next replace them and keep the sign.
        const QString t = edit->text();
        const bool whole = t.isEmpty() || (edit->selectionStart() == 0 && edit->selectionEnd() == t.size());
        // Taken before the text changes, because inserting or removing the sign can move the
        // cursor.
        const int p = edit->cursorPosition();
        int shift = 0;
        if (t.startsWith(Minus)) {
            edit->remove(0, 1);
            shift = -1;
        } else if (t.startsWith(QLatin1Char('+'))) {
            edit->remove(0, 1);
            edit->insert(0, Minus);
        } else {
            edit->insert(0, Minus);
            shift = 1;
        }
        const QString now = edit->text();
        // Selecting from behind the minus keeps it out of the selection: "12" becomes "-12" with
        // "12" selected. Otherwise the cursor stays at the same digit: position 3 in "-12" becomes
        // 2 in "12". The bound covers a cursor in front of the minus, where 0 - 1 would be
        // negative.
        if (whole)
            edit->select(now.startsWith(Minus) ? 1 : 0, int(now.size()));
        else
            edit->setCursorPosition(qBound(0, p + shift, int(now.size())));
        event->accept();
        return;
    }
    const QString e = event->text();
    if (!typesText(e)) {
        event->ignore();
        return;
    }
    // A multi-tap step replaces the last character only if there is one before the cursor and
    // nothing is selected; otherwise it is typed like a new one.
    if (!event->isNewCharacter() && !edit->hasSelection() && edit->cursorPosition() > 0) {
        edit->replaceCharacterBeforeCursor(e);
        event->accept();
        return;
    }
    edit->baseKeyPress(event);
    // Accepted whatever the edit made of it, so a typed character does not travel on to other
    // items.
    event->accept();
}
