#ifndef QZDECLARATIVEVALUEEDITBASE_H
#define QZDECLARATIVEVALUEEDITBASE_H

#include "qtzarvelqml_export.h"
#include "qzeditorinput.h"
#include "qzeditortextedit.h"
#include "qzsidbinding.h"

#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QVariant>

class QZKeypadInputEvent;

/*
 * What the value editors (analog, integer, string) share: a clipping box with
 * the value text inside the margins, the binding of one control variable, the
 * read-only state and input block, the editing cycle and the refusal of a
 * confirmed text.
 *
 * Editing cycle. Return or Enter on the editor starts an edit (everything
 * selected, the keypad in the editor's mode); a press into the box starts one
 * at the pressed position. Return or Enter in the text confirms it, Escape
 * abandons it; losing focus, hiding the editor or the editor becoming blocked
 * abandons it too. After every end the display shows the control's value.
 *
 * Refusals. A confirmed text is written only when it is a value the control
 * takes: text that is not such a value (the editor never changes what was
 * typed into another value), a value outside the variable's limits or its
 * type, and a confirmation while the previous write is still open are
 * refused. Nothing is written, the display goes back to the variable's value,
 * and the refusal shows: `error` becomes true and `errorMessage` ends with its
 * text. It lasts until the next written value, the next step or the next
 * focus loss.
 *
 * Not written. A value that went out but that the control never took (the
 * write failed, timed out or the link dropped under it) leaves the same kind
 * of trace: `error` true and `errorMessage` "Value not written: " and the
 * cause, also when the variable's own error is gone (a link that came back),
 * until the next written value, the next step or the next focus loss.
 *
 * Input block. While the editor is effectively read-only (its own flag, the
 * item disabled, an invalid, read-only, hidden-read or write-locked variable)
 * or has no variable, no path writes: not the keys, not the mouse, not
 * incrementValue()/decrementValue() called from QML.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeValueEditBase : public QQuickItem, protected QZEditorTextEditOwner
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool editMode READ getEditMode NOTIFY editModeChanged)
    Q_PROPERTY(QFont font READ getFont WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor fontColor READ getFontColor WRITE setFontColor NOTIFY fontColorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(qreal topMargin READ getTopMargin WRITE setTopMargin NOTIFY topMarginChanged)
    Q_PROPERTY(qreal bottomMargin READ getBottomMargin WRITE setBottomMargin NOTIFY bottomMarginChanged)
    Q_PROPERTY(qreal leftMargin READ getLeftMargin WRITE setLeftMargin NOTIFY leftMarginChanged)
    Q_PROPERTY(qreal rightMargin READ getRightMargin WRITE setRightMargin NOTIFY rightMarginChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)
    Q_PROPERTY(int horizontalAlignment READ getHorizontalAlignment WRITE setHorizontalAlignment
                   NOTIFY horizontalAlignmentChanged)

public:
    // Why the last confirmed text was not written.
    enum InputRefusal { NoRefusal, InvalidValue, ValueExceedsLimits, WriteInProgress, NotWritten };

    explicit QZDeclarativeValueEditBase(QQuickItem *parent = nullptr);
    ~QZDeclarativeValueEditBase() override;

    bool getReadOnly() const { return m_effectiveReadOnly; }
    void setReadOnly(bool readOnly);
    bool getEditMode() const;
    QFont getFont() const { return m_font; }
    void setFont(const QFont &font);
    QColor getFontColor() const;
    virtual void setFontColor(const QColor &color);
    bool getSecurityLock() const { return m_securityLock; }
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    qreal getTopMargin() const { return m_topMargin; }
    void setTopMargin(qreal margin);
    qreal getBottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(qreal margin);
    qreal getLeftMargin() const { return m_leftMargin; }
    void setLeftMargin(qreal margin);
    qreal getRightMargin() const { return m_rightMargin; }
    void setRightMargin(qreal margin);
    bool getWriteInProgress() const { return m_binding.writeInProgress(); }
    int getHorizontalAlignment() const;
    virtual void setHorizontalAlignment(int alignment);

    InputRefusal inputRefusal() const { return m_refusal; }
    bool isInputBlocked() const { return m_inputBlocked; }
    QZEditorTextEdit *textEdit() const { return m_textEdit; }
    QQuickItem *window() const { return m_window; }

    // Text of a refusal as errorMessage shows it.
    static QString refusalText(InputRefusal refusal);
    // The refusal for what reading a typed text gave (NoRefusal when the
    // text is a value the variable holds).
    static InputRefusal refusalOf(QZEditorInput::Outcome outcome);
    // Names the editor in messages: its QML type and its objectName or variable.
    QString editorName() const;

Q_SIGNALS:
    void sidVariableChanged();
    void readOnlyChanged();
    void editModeChanged();
    void errorChanged();
    void securityLockChanged();
    void fontChanged();
    void fontColorChanged();
    void topMarginChanged();
    void bottomMarginChanged();
    void leftMarginChanged();
    void rightMarginChanged();
    void horizontalAlignmentChanged();
    void writeInProgressChanged();
    void editEnabledChanged();
    void editVisibleChanged();

public Q_SLOTS:
    void onActiveFocusChanged(bool focus);

protected Q_SLOTS:
    virtual void resizeEdit() = 0;
    // Shows the variable's value (also while the user types: it is replaced);
    // no text while the variable holds no value read from the control.
    virtual void showValue() = 0;
    void updateError();
    void updateSecurityLock();
    void activateSidVariables();
    void updateReadOnly();
    void validateValue();

protected:
    // Ends the wait for the editor's own write: a value the control did not
    // take becomes the not-written state. (Not a slot: QML has no use for it.)
    void checkWriteOutcome();

    // Binds the variable with the signals every value editor follows.
    void bindVariable(QZSidVariable *variable);

    // The keypad mode while editing.
    virtual int keypadMode() const = 0;
    // Whether the text holds a decimal point, for the keypad translator.
    virtual bool hasDecimalPoint() const { return false; }
    // Called when an edit starts (after the text edit took focus).
    virtual void editStarted() {}
    // The editor's own keys in the text, after the keys every editor shares.
    virtual void filterKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event) = 0;
    // Parses the confirmed text and writes it; returns why it was not written.
    virtual InputRefusal confirmText(const QString &text) = 0;
    // Keeps the cursor visible while the text scrolls inside the box.
    virtual void repositionEdited() {}
    // The editor's own keys while not editing; the base handles Return and Enter.
    virtual bool editorKeyPress(QKeyEvent *event);
    virtual bool editorKeyRelease(QKeyEvent *event);
    // Focus loss of the editor, before the edit stops.
    virtual void focusLost() {}

    void setRefusal(InputRefusal refusal);
    void startEdit();
    // Ends an edit without writing: the display shows the variable's value.
    void stopEdit();

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

    // QZEditorTextEditOwner
    void textKeyPress(QZEditorTextEdit *edit, QKeyEvent *event) override;
    void textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event) override;
    void textMousePress(QZEditorTextEdit *edit, QMouseEvent *event) override;

public:
    // A press into the box outside the text (from the window item).
    void windowMousePress(QMouseEvent *event);

protected:
    QQuickItem *m_window;
    QZEditorTextEdit *m_textEdit;
    QFont m_font;
    qreal m_topMargin = 0;
    qreal m_bottomMargin = 0;
    qreal m_leftMargin = 0;
    qreal m_rightMargin = 0;
    bool m_startingEdit = false;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_readOnly = false;
    bool m_effectiveReadOnly = false;
    bool m_inputBlocked = true;
    bool m_securityLock = false;
    InputRefusal m_refusal = NoRefusal;
    // The message of the not-written state, with its cause.
    QString m_notWrittenMessage;
    // The editor's last confirmed value went out and is not answered yet;
    // m_sentValue is what it stored.
    bool m_awaitingWrite = false;
    QVariant m_sentValue;
    // Declared last: removes the item connections before the members go.
    QZSidBinding m_binding;
};

#endif // QZDECLARATIVEVALUEEDITBASE_H
