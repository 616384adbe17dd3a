/*
 * Moves text between a string variable and the inner text edit: showValue() copies it in,
 * confirmText() checks the typed text and writes it back. The edit lies inside m_window and
 * scrolls by its own x, which goes negative as the text moves left; the cursor and text change
 * handlers keep that x in step.
 */
#include "qzdeclarativeastringedit.h"

#include "keypadinputtranslator.h"
#include "qzdeclarativestyleinternal.h"
#include "qzeditorinput.h"
#include "qzkeypadinputevent.h"

QZDeclarativeAStringEdit::QZDeclarativeAStringEdit(QQuickItem *parent)
    : QZDeclarativeValueEditBase(parent)
{
    connect(this, &QZDeclarativeValueEditBase::fontChanged, this, &QZDeclarativeAStringEdit::updateText);
    connect(m_textEdit, &QQuickTextEdit::cursorPositionChanged, this,
            &QZDeclarativeAStringEdit::repositionDueCursorMove);
    connect(m_textEdit, &QQuickTextEdit::textChanged, this, &QZDeclarativeAStringEdit::repositionDueTextChange);
    showValue();
}

QZDeclarativeAStringEdit::~QZDeclarativeAStringEdit() = default;

QZSidString *QZDeclarativeAStringEdit::getSidVariable() const
{
    return m_binding.variableAs<QZSidString>();
}

void QZDeclarativeAStringEdit::setSidVariable(QZSidString *variable)
{
    bindVariable(variable);
}

void QZDeclarativeAStringEdit::showValue()
{
    const QZSidString *variable = getSidVariable();
    if (!variable || !variable->getValid())
        m_textEdit->setText(QStringLiteral("???"));
    else
        // No text that the control did not send (see AAnalogEdit).
        m_textEdit->setText(m_binding.valueReceived() ? variable->getValue() : QString());
}

int QZDeclarativeAStringEdit::keypadMode() const
{
    return KeypadInputTranslator::Text;
}

void QZDeclarativeAStringEdit::resizeEdit()
{
    const qreal h = height() - m_bottomMargin - m_topMargin;
    m_window->setHeight(h);
    m_window->setY(m_topMargin);
    m_window->setWidth(width() - m_leftMargin - m_rightMargin);
    m_window->setX(m_leftMargin);
    m_textEdit->setHeight(h);
    m_textEdit->setWidth(m_window->width() - 1);
    updateText();
}

// The font is matched to the size of m_window, so resizeEdit() has to size the window before it
// calls this.
void QZDeclarativeAStringEdit::updateText()
{
    m_textEdit->setFont(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(
        m_font, m_textEdit->text(), int(m_window->width()), int(m_window->height())));
}

// In the edit's own coordinates the visible part runs from -x to w - x. With w = 100 and x = 0, a
// cursor at 180 gives x = -80 and stands at the right edge. With x = -50, a cursor at 20 lies left
// of the view; x becomes -19 and the cursor shows one pixel inside.
void QZDeclarativeAStringEdit::repositionDueCursorMove()
{
    qreal x = m_textEdit->x();
    const qreal c = m_textEdit->cursorRectangle().x();
    const qreal w = m_textEdit->width();
    if (c < -x && x < 0)
        x = 1 - c;
    else if (c > w && w - c < x)
        x = w - c;
    m_textEdit->setX(x);
}

void QZDeclarativeAStringEdit::repositionDueTextChange()
{
    // The cursor handler can leave x at 1 (cursor at 0), which counts here as not scrolled.
    const qreal x0 = qMin(m_textEdit->x(), 0.0);
    const qreal tw = QZDeclarativeStyleInternal::textWidth(m_textEdit->text(), m_textEdit->font());
    const qreal w = m_textEdit->width();
    // Shortened text must not leave a gap at the right while its start is scrolled out. With w =
    // 100, tw = 130 and x = -50 the text would end at 80, so x becomes -30.
    if (w > tw)
        m_textEdit->setX(0);
    else if (w > tw + x0)
        m_textEdit->setX(w - tw);
}

void QZDeclarativeAStringEdit::filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    const QString e = event->text();
    // A key press that does not start a new character replaces the one before the cursor, as when
    // a multi-tap key steps through its letters. Events without text go on to the base handling.
    if (!e.isEmpty() && !event->isNewCharacter()) {
        edit->replaceCharacterBeforeCursor(e);
        event->accept();
        return;
    }
    edit->baseKeyPress(event);
}

QZDeclarativeValueEditBase::InputRefusal QZDeclarativeAStringEdit::confirmText(const QString &text)
{
    QZSidString *variable = getSidVariable();
    if (!variable->getValid())
        return InvalidValue;
    const InputRefusal refusal = refusalOf(QZEditorInput::checkText(text, variable->getMaxSize()));
    if (refusal != NoRefusal)
        return refusal;
    variable->setValue(text);
    return NoRefusal;
}
