/*
 * Keeps two strings in step: m_maskedText holds the typed text, and m_textEdit holds what is
 * displayed, normally mask characters. Keys reach the inner text item first, which calls back
 * through textKeyPress(); the keypad translator turns the key into an event, and handleKey()
 * applies it to both strings. textKeyRelease() then masks the character just typed. Both strings
 * must keep the same length, because cursor and selection positions read from the display are used
 * as indexes into the typed text.
 */
#include "qzdeclarativeamaskededit.h"

#include "keypadinputtranslator.h"
#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"
#include "qzeditorinput.h"
#include "qzkeypadinputevent.h"

#include <QKeyEvent>
#include <QMouseEvent>

QZDeclarativeAMaskedEdit::QZDeclarativeAMaskedEdit(QQuickItem *parent)
    : QQuickItem(parent)
    , m_window(new QQuickItem(this))
    , m_textEdit(new QZEditorTextEdit(this, m_window))
    , m_font(QZDeclarativeStyle::getFontMedium())
{
    setFlag(ItemIsFocusScope);
    m_window->setClip(true);
    // The offset of 1 goes with the 2 that resizeEdit() takes off each dimension, which leaves a
    // border of one pixel on every side.
    m_textEdit->setPosition(QPointF(1, 1));
    m_textEdit->setFont(m_font);

    // The editor's smooth is its text's.
    connect(this, &QQuickItem::smoothChanged, m_textEdit, &QQuickItem::setSmooth);
    connect(m_textEdit, &QZEditorTextEdit::accept, this, &QZDeclarativeAMaskedEdit::validateValue);
    connect(m_textEdit, &QQuickTextEdit::colorChanged, this, &QZDeclarativeAMaskedEdit::fontColorChanged);
    // Each cursor move may scroll the text inside the clipping window.
    connect(m_textEdit, &QQuickTextEdit::cursorPositionChanged, this,
            &QZDeclarativeAMaskedEdit::repositionIndication);
}

QZDeclarativeAMaskedEdit::~QZDeclarativeAMaskedEdit()
{
    // The child items are deleted by the base class destructors, after this class's own members
    // are gone. Detaching the owner and cutting the connections first keeps late callbacks and
    // signals from reaching a half-destroyed editor.
    m_textEdit->detachOwner();
    disconnect(m_textEdit, nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void QZDeclarativeAMaskedEdit::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    updateFont();
    Q_EMIT fontChanged();
}

QColor QZDeclarativeAMaskedEdit::getFontColor() const
{
    return m_textEdit->color();
}

void QZDeclarativeAMaskedEdit::setFontColor(const QColor &color)
{
    // No signal is emitted here: the text item stores the color, and its colorChanged is forwarded
    // as fontColorChanged.
    m_textEdit->setColor(color);
}

void QZDeclarativeAMaskedEdit::setTopMargin(qreal margin)
{
    if (qFuzzyCompare(m_topMargin, margin))
        return;
    m_topMargin = margin;
    // Before componentComplete() this signal is not yet tied to resizeEdit(), so a margin set at
    // creation is only stored.
    Q_EMIT topMarginChanged();
}

void QZDeclarativeAMaskedEdit::setBottomMargin(qreal margin)
{
    if (qFuzzyCompare(m_bottomMargin, margin))
        return;
    m_bottomMargin = margin;
    Q_EMIT bottomMarginChanged();
}

void QZDeclarativeAMaskedEdit::setLeftMargin(qreal margin)
{
    if (qFuzzyCompare(m_leftMargin, margin))
        return;
    m_leftMargin = margin;
    Q_EMIT leftMarginChanged();
}

void QZDeclarativeAMaskedEdit::setRightMargin(qreal margin)
{
    if (qFuzzyCompare(m_rightMargin, margin))
        return;
    m_rightMargin = margin;
    Q_EMIT rightMarginChanged();
}

void QZDeclarativeAMaskedEdit::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_readOnly && m_textEdit->hasFocus()) {
        // An edit under way ends as on focus loss: the typed text stays.
        m_textEdit->setCursorPosition(0);
        m_textEdit->deselect();
        // A key may still be down with its character readable; restingDisplay() covers it.
        m_textEdit->setText(restingDisplay());
        m_textEdit->setFocus(false);
    }
    Q_EMIT readOnlyChanged();
}

void QZDeclarativeAMaskedEdit::setMaskChar(const QString &maskChar)
{
    // Only the first character counts: "#x" gives '#', and an empty string falls back to '*'.
    const QChar c = maskChar.isEmpty() ? QLatin1Char('*') : maskChar.at(0);
    if (c == m_maskChar)
        return;
    m_maskChar = c;
    Q_EMIT maskCharChanged();
}

void QZDeclarativeAMaskedEdit::setMaskPassword(bool mask)
{
    if (m_maskPassword == mask)
        return;
    m_maskPassword = mask;
    Q_EMIT maskPasswordChanged();
}

void QZDeclarativeAMaskedEdit::setMaskedText(const QString &text)
{
    if (text == m_maskedText)
        return;
    m_maskedText = text;
    // One mask character per QChar keeps the positions equal: "abc" is shown as "***".
    m_textEdit->setText(m_maskPassword ? maskString(int(text.size())) : text);
    Q_EMIT maskedTextChanged();
}

void QZDeclarativeAMaskedEdit::clear()
{
    m_maskedText.clear();
    m_textEdit->setText(QString());
}

void QZDeclarativeAMaskedEdit::validateValue()
{
    // Confirming an empty entry ends the edit without editFinished().
    if (!m_maskedText.isEmpty())
        Q_EMIT editFinished();
}

void QZDeclarativeAMaskedEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        QQuickItem::keyPressEvent(event);
        return;
    }
    if (m_readOnly)
        return;
    KeypadInputTranslator::instance()->setMode(KeypadInputTranslator::Text);
    m_textEdit->setCursorPosition(0);
    // With everything selected, the first key acts on the whole entry: Backspace, for example,
    // becomes removeRange(0, size) and empties it.
    m_textEdit->selectAll();
    m_textEdit->forceActiveFocus();
    repositionIndication();
    event->accept();
    Q_EMIT editActivated();
}

// Cuts the same range from both strings: start 1 and count 2 turn "abcd" into "ad" and "****" into
// "**". A start outside the text changes nothing, and a count past the end is cut short by
// QString::remove(). Since setText() replaces the whole display, callers set the cursor again
// afterwards.
void QZDeclarativeAMaskedEdit::removeRange(int start, int count)
{
    if (count <= 0 || start < 0 || start >= m_maskedText.size())
        return;
    m_maskedText.remove(start, count);
    QString display = m_textEdit->text();
    display.remove(start, count);
    m_textEdit->setText(display);
}

void QZDeclarativeAMaskedEdit::handleKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event)
{
    const int key = event->key();
    const QString e = event->text();
    const int p = edit->cursorPosition();
    const int start = edit->selectionStart();
    const int end = edit->selectionEnd();
    const bool selection = start != end;
    event->accept();

    switch (key) {
    // Escape discards the entry altogether; the text from before the edit does not come back.
    case Qt::Key_Escape:
        edit->setFocus(false);
        edit->setCursorPosition(0);
        m_maskedText.clear();
        edit->setText(QString());
        Q_EMIT edit->cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edit->setCursorPosition(0);
        // Focus is given up before accept() is emitted, so a handler of editFinished() finds the
        // edit already ended.
        edit->setFocus(false);
        Q_EMIT edit->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        edit->baseKeyPress(event);
        // The base handler may have changed the accepted state, so it is set again.
        event->accept();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (selection) {
            removeRange(start, end - start);
            edit->setCursorPosition(start);
        } else if (key == Qt::Key_Backspace && p > 0) {
            // Backspace removes the character before the cursor: at p = 3 index 2 goes and the
            // cursor moves to 2. Delete removes index p and leaves the cursor in place.
            removeRange(p - 1, 1);
            edit->setCursorPosition(p - 1);
        } else if (key == Qt::Key_Delete && p < m_maskedText.size()) {
            removeRange(p, 1);
            edit->setCursorPosition(p);
        }
        return;
    default:
        break;
    }
    if (e.isEmpty()) {
        // A key without text changes nothing here, so the acceptance given above is withdrawn.
        event->ignore();
        return;
    }
    // The clear text and the display (mask characters and the character just
    // typed) change alike, position for position.
    const bool newCharacter = event->isNewCharacter();
    const QZEditorInput::Typing typed = QZEditorInput::type(m_maskedText, start, end, p, e, newCharacter);
    if (masking()) {
        // Starting from the current display instead of the typed text leaves earlier characters
        // masked: after "ab", shown as "**", typing c at the end gives "abc" and "**c", and the
        // release makes it "***".
        const QZEditorInput::Typing shown = QZEditorInput::type(edit->text(), start, end, p, e, newCharacter);
        m_maskedText = typed.text;
        edit->setText(shown.text);
    } else {
        m_maskedText = typed.text;
        edit->setText(m_maskedText);
    }
    // One cursor serves both strings because they have the same length.
    edit->setCursorPosition(typed.cursor);
}

void QZDeclarativeAMaskedEdit::textKeyPress(QZEditorTextEdit *edit, QKeyEvent *event)
{
    KeypadInputTranslator *keypad = KeypadInputTranslator::instance();
    if (!keypad->translate(event, false)) {
        // The translator's current event is deleted on every path out of this method, so the
        // pointer taken below must not be kept.
        keypad->deleteCurrentEvent();
        return;
    }
    QZKeypadInputEvent *translated = keypad->currentEvent();
    if (m_readOnly)
        translated->ignore();
    else
        handleKey(edit, translated);
    keypad->deleteCurrentEvent();
}

void QZDeclarativeAMaskedEdit::textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event)
{
    // Redrawing would drop a selection, so the display is left alone while there is one. This
    // matters when Return starts an edit: its release arrives here with the whole text selected.
    if (masking() && edit->selectionStart() == edit->selectionEnd()) {
        const int position = edit->cursorPosition();
        edit->setText(maskString(int(m_maskedText.size())));
        // setText() loses the cursor, so the saved position is restored, limited to the length of
        // the typed text.
        edit->setCursorPosition(qMin(position, int(m_maskedText.size())));
    }
    KeypadInputTranslator::instance()->reset();
    edit->baseKeyRelease(event);
}

void QZDeclarativeAMaskedEdit::textMousePress(QZEditorTextEdit *edit, QMouseEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    edit->baseMousePress(event);
}

// With a width of 100 and side margins of 5, the window is 90 wide and the text item 88.
void QZDeclarativeAMaskedEdit::resizeEdit()
{
    m_window->setPosition(QPointF(m_leftMargin, m_topMargin));
    m_window->setSize(QSizeF(width() - m_leftMargin - m_rightMargin, height() - m_topMargin - m_bottomMargin));
    m_textEdit->setHeight(m_window->height() - 2);
    m_textEdit->setWidth(m_window->width() - 2);
}

void QZDeclarativeAMaskedEdit::updateFont()
{
    m_textEdit->setFont(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(m_font, m_textEdit->text(), 0,
                                                                                    int(m_textEdit->height())));
}

// Scrolls by moving the text item so that the cursor stays within the window; a cursor already in
// view moves nothing. With w = 100, x = 1 and the cursor at c = 150, x becomes -52 and the cursor
// appears at 98. Going back to c = 20, which is less than 52, sets x to -19 and the cursor appears
// at 1.
void QZDeclarativeAMaskedEdit::repositionIndication()
{
    qreal x = m_textEdit->x();
    const qreal c = m_textEdit->cursorRectangle().x();
    const qreal w = m_window->width();
    if (c < -x && x < 0)
        x = 1 - c;
    else if (c > w - 2 && w - c - 2 < x)
        x = w - c - 2;
    m_textEdit->setX(x);
}

void QZDeclarativeAMaskedEdit::componentComplete()
{
    QQuickItem::componentComplete();
    // The layout is wired only now, so the initial property values cause one resizeEdit() instead
    // of one for each property.
    for (auto notify : {&QZDeclarativeAMaskedEdit::topMarginChanged, &QZDeclarativeAMaskedEdit::bottomMarginChanged,
                        &QZDeclarativeAMaskedEdit::leftMarginChanged, &QZDeclarativeAMaskedEdit::rightMarginChanged})
        connect(this, notify, this, &QZDeclarativeAMaskedEdit::resizeEdit);
    connect(this, &QQuickItem::widthChanged, this, &QZDeclarativeAMaskedEdit::resizeEdit);
    connect(this, &QQuickItem::heightChanged, this, &QZDeclarativeAMaskedEdit::resizeEdit);
    resizeEdit();
    // Connected after the first resizeEdit(), so that call does not trigger updateFont(); the
    // direct call below fits the font once, to the final height.
    connect(m_textEdit, &QQuickItem::widthChanged, this, &QZDeclarativeAMaskedEdit::updateFont);
    connect(m_textEdit, &QQuickItem::heightChanged, this, &QZDeclarativeAMaskedEdit::updateFont);
    updateFont();
}
