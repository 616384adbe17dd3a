#ifndef QZEDITORTEXTEDIT_H
#define QZEDITORTEXTEDIT_H

#include "qtzarvelqml_export.h"

#include <QtQuick/private/qquicktextedit_p.h>

class QKeyEvent;
class QMouseEvent;
class QZEditorTextEdit;

/*
 * What a value editor does with the events of its inner text edit. The text
 * edit hands every key press, key release and mouse press to its owner; the
 * owner decides and calls the text edit's own handling (baseKeyPress() ...)
 * where the key should type as in any text field.
 */
class QZEditorTextEditOwner
{
public:
    virtual ~QZEditorTextEditOwner() = default;
    virtual void textKeyPress(QZEditorTextEdit *edit, QKeyEvent *event) = 0;
    virtual void textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event) = 0;
    virtual void textMousePress(QZEditorTextEdit *edit, QMouseEvent *event) = 0;
};

/*
 * The inner text of a value editor: a TextEdit whose key and mouse handling
 * belongs to the editor that created it. It announces the end of an edit with
 * accept() (confirmed) or cancel() (abandoned, or the display must show the
 * control's value again). Losing focus puts the shared keypad back into text
 * mode.
 */
class QTZARVELQML_TEST_EXPORT QZEditorTextEdit : public QQuickTextEdit
{
    Q_OBJECT

public:
    explicit QZEditorTextEdit(QZEditorTextEditOwner *owner, QQuickItem *parent = nullptr);
    ~QZEditorTextEdit() override;

    // The text edit's own handling of an event (typing, cursor keys, selection).
    void baseKeyPress(QKeyEvent *event) { QQuickTextEdit::keyPressEvent(event); }
    void baseKeyRelease(QKeyEvent *event) { QQuickTextEdit::keyReleaseEvent(event); }
    void baseMousePress(QMouseEvent *event) { QQuickTextEdit::mousePressEvent(event); }

    // Replaces the character before the cursor (the next step of a multi-tap
    // sequence); the cursor stays where it is.
    void replaceCharacterBeforeCursor(const QString &text);
    bool hasSelection() const { return selectionStart() != selectionEnd(); }
    // Removes the selected text and puts the cursor at its start.
    void removeSelection();


    // The owner is being destroyed: events are no longer handed to it.
    void detachOwner() { m_owner = nullptr; }

Q_SIGNALS:
    void cancel();
    void accept();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QZEditorTextEditOwner *m_owner;
};

#endif // QZEDITORTEXTEDIT_H
