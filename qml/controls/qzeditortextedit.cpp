/*
 * Hands key and mouse presses of a text item to an owner object, which can send them back through
 * the base handlers, and offers that owner two text edits. Without an owner, presses are ignored,
 * while key releases still get the normal text handling.
 */
#include "qzeditortextedit.h"

#include "keypadinputtranslator.h"

QZEditorTextEdit::QZEditorTextEdit(QZEditorTextEditOwner *owner, QQuickItem *parent)
    : QQuickTextEdit(parent)
    , m_owner(owner)
{
    setVAlign(AlignVCenter);
    setHAlign(AlignRight);
    setColor(Qt::white);
}

QZEditorTextEdit::~QZEditorTextEdit() = default;

void QZEditorTextEdit::replaceCharacterBeforeCursor(const QString &text)
{
    const int position = cursorPosition();
    if (position <= 0)
        return;
    remove(position - 1, position);
    insert(position - 1, text);
    // With the cursor at 3, index 2 is replaced, and a one-character text puts the cursor back at
    // 3.
    setCursorPosition(position - 1 + int(text.size()));
}

void QZEditorTextEdit::removeSelection()
{
    // Both ends are copied first, since remove() changes the selection these getters read.
    const int start = selectionStart();
    const int end = selectionEnd();
    if (start == end)
        return;
    remove(start, end);
    setCursorPosition(start);
}

void QZEditorTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_owner)
        m_owner->textKeyPress(this, event);
    else
        event->ignore();
}

void QZEditorTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (m_owner)
        m_owner->textKeyRelease(this, event);
    else
        QQuickTextEdit::keyReleaseEvent(event);
}

void QZEditorTextEdit::mousePressEvent(QMouseEvent *event)
{
    if (m_owner)
        m_owner->textMousePress(this, event);
    else
        event->ignore();
}

void QZEditorTextEdit::focusOutEvent(QFocusEvent *event)
{
    KeypadInputTranslator::instance()->setMode(KeypadInputTranslator::Text);
    QQuickTextEdit::focusOutEvent(event);
}
