/*
 * Ties a text edit inside a clipping box to one control variable and runs the editing cycle
 * between them. Variable signals, connected in bindVariable(), refresh the text, the error, the
 * lock and the read-only state. Keys in the text pass through the shared keypad translator in
 * textKeyPress(), and a confirmed text travels by the accept() signal to validateValue(), where
 * the subclass parses and writes it. The end of that write comes back through checkWriteOutcome(),
 * which compares the variable with the value sent. Confirming and abandoning both end in
 * showValue(), which replaces the typed text.
 */
#include "qzdeclarativevalueeditbase.h"

#include "keypadinputtranslator.h"
#include "qzdeclarativestyle.h"
#include "qzkeypadinputevent.h"
#include "qzqmllogging_p.h"

#include <qzsidvariable.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>

namespace {

// The clipping box of an editor: a press into it outside the text starts an
// edit at the pressed position.
class QZEditorWindow : public QQuickItem
{
public:
    QZEditorWindow(QZDeclarativeValueEditBase *editor)
        : QQuickItem(editor)
        , m_editor(editor)
    {
        setClip(true);
        setAcceptedMouseButtons(Qt::LeftButton);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_editor->windowMousePress(event); }

private:
    QZDeclarativeValueEditBase *m_editor;
};

// The main Return key and the number pad's Enter have different key codes in Qt; both confirm or
// start an edit.
bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The window has to be built before the text edit, which takes it as an argument; the members are
// declared in that order.
QZDeclarativeValueEditBase::QZDeclarativeValueEditBase(QQuickItem *parent)
    : QQuickItem(parent)
    , m_window(new QZEditorWindow(this))
    , m_textEdit(new QZEditorTextEdit(this, m_window))
    , m_font(QZDeclarativeStyle::getFontMedium())
    , m_binding(this)
{
    // As a focus scope the editor keeps its active focus while the text inside it has the focus,
    // so activeFocusChanged reports a loss only when the focus leaves the whole editor.
    setFlag(ItemIsFocusScope);
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_textEdit->setSelectByMouse(true);
    m_textEdit->setFont(m_font);

    // Slots run in the order they were connected: the binding reacts to the new visibility before
    // editVisibleChanged() tells anyone else.
    m_binding.trackItem(connect(this, &QQuickItem::visibleChanged, this,
                                &QZDeclarativeValueEditBase::activateSidVariables));
    m_binding.trackItem(connect(this, &QQuickItem::visibleChanged, this,
                                &QZDeclarativeValueEditBase::editVisibleChanged));
    // Connected ahead of editEnabledChanged(), so a handler of that signal already reads the
    // updated readOnly.
    m_binding.trackItem(connect(this, &QQuickItem::enabledChanged, this,
                                &QZDeclarativeValueEditBase::updateReadOnly));
    m_binding.trackItem(connect(this, &QQuickItem::enabledChanged, this,
                                &QZDeclarativeValueEditBase::editEnabledChanged));
    m_binding.trackItem(connect(this, &QQuickItem::activeFocusChanged, this,
                                &QZDeclarativeValueEditBase::onActiveFocusChanged));
    // resizeEdit() is pure virtual, so it can only be connected here, not called; the first direct
    // call is in componentComplete().
    for (auto notify : {&QZDeclarativeValueEditBase::topMarginChanged,
                        &QZDeclarativeValueEditBase::bottomMarginChanged,
                        &QZDeclarativeValueEditBase::leftMarginChanged,
                        &QZDeclarativeValueEditBase::rightMarginChanged})
        connect(this, notify, this, &QZDeclarativeValueEditBase::resizeEdit);
    m_binding.trackItem(connect(this, &QQuickItem::widthChanged, this, &QZDeclarativeValueEditBase::resizeEdit));
    m_binding.trackItem(connect(this, &QQuickItem::heightChanged, this, &QZDeclarativeValueEditBase::resizeEdit));

    // The editor's smooth is its text's.
    connect(this, &QQuickItem::smoothChanged, m_textEdit, &QQuickItem::setSmooth);
    // cancel() and accept() are how every edit ends: stopEdit() and Escape emit the first, Return
    // and Enter in the text the second.
    connect(m_textEdit, &QZEditorTextEdit::cancel, this, &QZDeclarativeValueEditBase::showValue);
    connect(m_textEdit, &QZEditorTextEdit::accept, this, &QZDeclarativeValueEditBase::validateValue);
    connect(m_textEdit, &QQuickTextEdit::colorChanged, this, &QZDeclarativeValueEditBase::fontColorChanged);
    connect(m_textEdit, &QQuickTextEdit::horizontalAlignmentChanged, this,
            &QZDeclarativeValueEditBase::horizontalAlignmentChanged);
    // editMode is not stored anywhere; it is the text's active focus, so this signal is its only
    // notification.
    connect(m_textEdit, &QQuickItem::activeFocusChanged, this, &QZDeclarativeValueEditBase::editModeChanged);
    // Without a variable input is blocked (the subclass is not built yet, so
    // the state is set here rather than through updateReadOnly()).
    m_textEdit->setAcceptedMouseButtons(Qt::NoButton);
    m_window->setAcceptedMouseButtons(Qt::NoButton);
    m_textEdit->setSelectByMouse(false);
}

QZDeclarativeValueEditBase::~QZDeclarativeValueEditBase()
{
    // The text edit is not deleted here and outlives this part of the object, so its link back and
    // its signals are cut before the members they use are gone.
    m_textEdit->detachOwner();
    disconnect(m_textEdit, nullptr, this, nullptr);
    // The item base may still report a focus change while it is destroyed;
    // attached objects that read this editor's properties must not hear it.
    disconnect(this, &QQuickItem::activeFocusChanged, nullptr, nullptr);
}

// There is no default label, so a compiler can point out an outcome added later; until it gets a
// case it would count as NoRefusal.
QZDeclarativeValueEditBase::InputRefusal QZDeclarativeValueEditBase::refusalOf(QZEditorInput::Outcome outcome)
{
    switch (outcome) {
    case QZEditorInput::Outcome::Unreadable:
        return InvalidValue;
    case QZEditorInput::Outcome::OutsideRange:
        return ValueExceedsLimits;
    case QZEditorInput::Outcome::Accepted:
        break;
    }
    return NoRefusal;
}

// NoRefusal gives an empty string, which getErrorMessage() passes on as an empty second message.
QString QZDeclarativeValueEditBase::refusalText(InputRefusal refusal)
{
    switch (refusal) {
    case NoRefusal:
        break;
    case InvalidValue:
        return tr("Invalid value");
    case ValueExceedsLimits:
        return tr("Value exceeds limits");
    case WriteInProgress:
        return tr("Write in progress");
    case NotWritten:
        return tr("Value not written");
    }
    return QString();
}

void QZDeclarativeValueEditBase::bindVariable(QZSidVariable *variable)
{
    // Taken before the rebinding, because afterwards the binding answers for the new variable.
    const bool writingBefore = m_binding.writeInProgress();
    // The function makes the connections for the new variable. When rebind() returns false nothing
    // below runs, so a refusal and a pending write stay as they are.
    if (!m_binding.rebind(variable, [this](QZSidVariable *v) {
            m_binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                                    &QZDeclarativeValueEditBase::updateReadOnly));
            m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                                    &QZDeclarativeValueEditBase::updateSecurityLock));
            m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeValueEditBase::showValue));
            m_binding.track(
                connect(v, &QZSidVariable::valueReceivedChanged, this, &QZDeclarativeValueEditBase::showValue));
            m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeValueEditBase::updateError));
            // Connected before writeInProgressChanged(), so a handler of that signal already finds
            // the outcome of the write in error and errorMessage.
            m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                                    &QZDeclarativeValueEditBase::checkWriteOutcome));
            m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                                    &QZDeclarativeValueEditBase::writeInProgressChanged));
        }))
        return;
    // Set directly instead of through setRefusal(), which would update the error at once;
    // updateError() below does it after the other state is in place.
    m_refusal = NoRefusal;
    // A write begun on the previous variable must not be judged by the value of the new one.
    m_awaitingWrite = false;
    updateReadOnly();
    showValue();
    updateError();
    updateSecurityLock();
    Q_EMIT sidVariableChanged();
    // Two idle variables, or two that are both writing, give the property the same value, so there
    // is nothing to announce.
    if (m_binding.writeInProgress() != writingBefore)
        Q_EMIT writeInProgressChanged();
}

// Stores only the editor's own wish. The property reads the effective flag, so readOnlyChanged()
// comes from updateReadOnly() and only if the combined result changes.
void QZDeclarativeValueEditBase::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    updateReadOnly();
}

// The editor itself can have the focus without an edit running; only focus in the text counts as
// editing.
bool QZDeclarativeValueEditBase::getEditMode() const
{
    return m_textEdit->hasActiveFocus();
}

void QZDeclarativeValueEditBase::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
}

QColor QZDeclarativeValueEditBase::getFontColor() const
{
    return m_textEdit->color();
}

void QZDeclarativeValueEditBase::setFontColor(const QColor &color)
{
    // No signal is needed here: the text's colorChanged is connected to fontColorChanged() in the
    // constructor.
    m_textEdit->setColor(color);
}

QString QZDeclarativeValueEditBase::getErrorMessage() const
{
    if (!m_error)
        return QString();
    // This message already contains its cause, so the variable's error is not joined to it a
    // second time.
    if (m_refusal == NotWritten)
        return m_notWrittenMessage;
    if (!m_binding.isBound())
        return refusalText(m_refusal);
    // The variable's own error (a closed connection, ...) and the editor's
    // refusal are two messages, not one sentence.
    return QZSidBinding::joinMessages({QZSidBinding::errorMessageOf(m_binding.variable()), refusalText(m_refusal)});
}

void QZDeclarativeValueEditBase::setTopMargin(qreal margin)
{
    // The comparison is relative: 10 and 10.000000000001 count as equal, while from 0 a margin
    // that is not zero is a change. The signal below also triggers resizeEdit().
    if (qFuzzyCompare(m_topMargin, margin))
        return;
    m_topMargin = margin;
    Q_EMIT topMarginChanged();
}

void QZDeclarativeValueEditBase::setBottomMargin(qreal margin)
{
    if (qFuzzyCompare(m_bottomMargin, margin))
        return;
    m_bottomMargin = margin;
    Q_EMIT bottomMarginChanged();
}

void QZDeclarativeValueEditBase::setLeftMargin(qreal margin)
{
    if (qFuzzyCompare(m_leftMargin, margin))
        return;
    m_leftMargin = margin;
    Q_EMIT leftMarginChanged();
}

void QZDeclarativeValueEditBase::setRightMargin(qreal margin)
{
    if (qFuzzyCompare(m_rightMargin, margin))
        return;
    m_rightMargin = margin;
    Q_EMIT rightMarginChanged();
}

int QZDeclarativeValueEditBase::getHorizontalAlignment() const
{
    return int(m_textEdit->hAlign());
}

void QZDeclarativeValueEditBase::setHorizontalAlignment(int alignment)
{
    // horizontalAlignmentChanged() follows from the text's own signal, connected in the
    // constructor.
    m_textEdit->setHAlign(QQuickTextEdit::HAlignment(alignment));
}

QString QZDeclarativeValueEditBase::editorName() const
{
    // The QML type (the class name without its prefix), then the item's
    // objectName, else the variable it edits.
    QString type = QString::fromLatin1(metaObject()->className());
    // A class QZDeclarativeSample with the objectName speed is reported as Sample "speed"; with
    // neither an objectName nor a named variable only Sample remains.
    if (type.startsWith(QLatin1String("QZDeclarative")))
        type.remove(0, int(qstrlen("QZDeclarative")));
    QString name = objectName();
    if (name.isEmpty() && m_binding.variable())
        name = m_binding.variable()->getName();
    return name.isEmpty() ? type : type + QStringLiteral(" \"") + name + QLatin1Char('"');
}

void QZDeclarativeValueEditBase::setRefusal(InputRefusal refusal)
{
    // Repeating the current refusal neither logs nor updates the error, which is why
    // checkWriteOutcome() handles a repeated NotWritten itself.
    if (m_refusal == refusal)
        return;
    m_refusal = refusal;
    if (refusal != NoRefusal)
        qCInfo(lcZarvelQml).noquote() << editorName() << "wrote nothing:" << refusalText(refusal);
    // The message changes with the refusal even where the flag stays.
    updateError();
}

void QZDeclarativeValueEditBase::updateError()
{
    // The message is passed as a function because getErrorMessage() depends on m_error; a text
    // built before the call would still belong to the old flag.
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError() || m_refusal != NoRefusal,
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeValueEditBase::updateSecurityLock()
{
    QZSidBinding::updateFlag(m_securityLock, m_binding.securityLock(), [this] { Q_EMIT securityLockChanged(); });
}

void QZDeclarativeValueEditBase::activateSidVariables()
{
    m_binding.activate();
}

// Works out two results that can differ: the read-only state shown as a property, and the input
// block, which also covers an editor without a variable. Call it whenever something that feeds
// either of them changes.
void QZDeclarativeValueEditBase::updateReadOnly()
{
    const bool readOnly = m_binding.effectiveReadOnly(m_readOnly);
    const bool blocked = m_binding.inputBlocked(m_readOnly);
    // Stored before the edit is stopped, so slots reached through cancel() already see the editor
    // as blocked.
    m_inputBlocked = blocked;
    if (blocked) {
        // The typed text is abandoned, and the text gives up its focus so that
        // no key reaches it any more.
        const bool editing = m_textEdit->hasActiveFocus();
        stopEdit();
        if (editing)
            m_textEdit->setFocus(false);
    }
    // Mouse handling follows the block and is set on every call, since the block can change while
    // the effective read-only flag stays the same.
    m_textEdit->setAcceptedMouseButtons(blocked ? Qt::NoButton : Qt::LeftButton);
    m_window->setAcceptedMouseButtons(blocked ? Qt::NoButton : Qt::LeftButton);
    m_textEdit->setSelectByMouse(!blocked);
    if (readOnly != m_effectiveReadOnly) {
        m_effectiveReadOnly = readOnly;
        m_textEdit->setReadOnly(readOnly);
        m_textEdit->setCursorPosition(0);
        Q_EMIT readOnlyChanged();
    }
}

// Runs when the text is confirmed. A blocked or unbound editor writes nothing and just goes back
// to the variable's value.
void QZDeclarativeValueEditBase::validateValue()
{
    QZSidVariable *variable = m_binding.variable();
    if (variable && !m_inputBlocked) {
        // m_awaitingWrite is left alone in this case, so the earlier write is still followed to
        // its end.
        if (variable->getWriteInProgress()) {
            // The typed text is not written; what shows is the value under way,
            // which the end of the write confirms or rolls back.
            setRefusal(WriteInProgress);
        } else {
            // The subclass writes inside confirmText(). If it refuses, or no write is open
            // afterwards, there is no answer to wait for and m_awaitingWrite becomes false.
            setRefusal(confirmText(m_textEdit->text()));
            // A value that went out is followed to its answer.
            m_awaitingWrite = m_refusal == NoRefusal && variable->getWriteInProgress();
            // Read back from the variable instead of taken from the text, so the later comparison
            // is between two values in the variable's own form.
            if (m_awaitingWrite)
                m_sentValue = variable->getValueAsQVariant();
        }
    }
    showValue();
}

// Runs at each change of the write state, but acts only once the write is over and only if this
// editor started it.
void QZDeclarativeValueEditBase::checkWriteOutcome()
{
    QZSidVariable *variable = m_binding.variable();
    if (!m_awaitingWrite || !variable || variable->getWriteInProgress())
        return;
    m_awaitingWrite = false;
    // A failed write rolls the value back to the control's, and says why in
    // the variable's error (a refusal, a time-out, a closed connection).
    const QZSidError::ErrorCode code = variable->getError().getCode();
    // Both tests are needed. If 42 was sent and the variable is back at 40, the value was not
    // taken even when the error code has already been cleared.
    const bool written = code != QZSidError::WriteValueFailed && code != QZSidError::WriteValueTimedOut
                         && variable->getValueAsQVariant() == m_sentValue;
    if (written)
        return;
    // The text is fixed now, because the variable's error may be gone by the time errorMessage is
    // read.
    const QString cause = QZSidBinding::errorMessageOf(variable);
    // One arg() call fills both places in a single pass, so a percent sign inside either text is
    // not taken for a place marker.
    m_notWrittenMessage = cause.isEmpty() ? refusalText(NotWritten)
                                          : tr("%1: %2").arg(refusalText(NotWritten), cause);
    // setRefusal() would return early for an unchanged refusal, and a new cause would then not be
    // announced.
    if (m_refusal == NotWritten) {
        updateError();
        return;
    }
    setRefusal(NotWritten);
}

// The keypad mode can be set first here, because on the keyboard path the editor already has the
// focus and no other editor is about to reset it.
void QZDeclarativeValueEditBase::startEdit()
{
    KeypadInputTranslator::instance()->setMode(keypadMode());
    m_textEdit->setCursorPosition(0);
    m_textEdit->selectAll();
    m_textEdit->forceActiveFocus();
    editStarted();
}

// Leaves the focus where it is; callers that also want the text to lose it do that themselves. The
// keypad translator is shared, so its mode goes back to Text for whoever uses it next.
void QZDeclarativeValueEditBase::stopEdit()
{
    m_textEdit->setCursorPosition(0);
    m_textEdit->deselect();
    KeypadInputTranslator::instance()->setMode(KeypadInputTranslator::Text);
    Q_EMIT m_textEdit->cancel();
}

void QZDeclarativeValueEditBase::onActiveFocusChanged(bool focus)
{
    // Only a loss matters, and a focus change that startEdit() causes itself must not end the edit
    // it is starting.
    if (focus || m_startingEdit)
        return;
    focusLost();
    m_binding.itemFocusChanged(focus);
    setRefusal(NoRefusal);
    stopEdit();
    // Otherwise the focus scope would hand the focus straight back to the text the next time the
    // editor gets it, giving edit mode without a started edit.
    m_textEdit->setFocus(false);
}

bool QZDeclarativeValueEditBase::editorKeyPress(QKeyEvent *)
{
    return false;
}

bool QZDeclarativeValueEditBase::editorKeyRelease(QKeyEvent *)
{
    return false;
}

void QZDeclarativeValueEditBase::keyPressEvent(QKeyEvent *event)
{
    if (isReturn(event->key())) {
        // On a blocked editor Return ends here and reaches neither editorKeyPress() nor the base
        // class.
        if (m_inputBlocked)
            return;
        // Holds off onActiveFocusChanged() until the text has the focus and the cursor is in
        // place.
        m_startingEdit = true;
        startEdit();
        repositionEdited();
        event->accept();
        m_startingEdit = false;
        return;
    }
    if (editorKeyPress(event))
        return;
    QQuickItem::keyPressEvent(event);
}

void QZDeclarativeValueEditBase::keyReleaseEvent(QKeyEvent *event)
{
    if (editorKeyRelease(event))
        return;
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeValueEditBase::mousePressEvent(QMouseEvent *event)
{
    // Reached by presses outside the box, or inside it while the blocked window takes no buttons.
    // They give the editor the focus but start no edit.
    forceActiveFocus(Qt::MouseFocusReason);
    event->accept();
}

void QZDeclarativeValueEditBase::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemVisibleHasChanged && !value.boolValue && m_textEdit->hasActiveFocus())
        stopEdit();
    QQuickItem::itemChange(change, value);
}

void QZDeclarativeValueEditBase::componentComplete()
{
    // From here on the properties set in QML are in place and the subclass is built, so its
    // resizeEdit() and showValue() can be called.
    QQuickItem::componentComplete();
    resizeEdit();
    m_binding.activate();
    showValue();
}

void QZDeclarativeValueEditBase::textKeyPress(QZEditorTextEdit *edit, QKeyEvent *event)
{
    KeypadInputTranslator *keypad = KeypadInputTranslator::instance();
    // A key the translator does not pass on is dropped; the translator's event is deleted on this
    // path as well as at the end.
    if (!keypad->translate(event, hasDecimalPoint())) {
        keypad->deleteCurrentEvent();
        return;
    }
    QZKeypadInputEvent *translated = keypad->currentEvent();
    const int key = translated->key();
    if (m_inputBlocked) {
        // An editor that became blocked takes no more input, whatever the path.
        translated->ignore();
    } else if (key == Qt::Key_Escape || isReturn(key)) {
        // The order matters: accept() must be emitted while the typed text is still there.
        // Dropping the text's focus afterwards leaves it with the editor, so a refusal just set is
        // not cleared and Return can start the next edit.
        edit->setCursorPosition(0);
        edit->deselect();
        keypad->setMode(KeypadInputTranslator::Text);
        if (key == Qt::Key_Escape)
            Q_EMIT edit->cancel();
        else
            Q_EMIT edit->accept();
        edit->setFocus(false);
        translated->accept();
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete
               || (key >= Qt::Key_Home && key <= Qt::Key_Down)) {
        // The range from Key_Home to Key_Down holds Home, End, Left, Up, Right and Down. PageUp
        // comes right after it and goes to filterKey().
        edit->baseKeyPress(translated);
        translated->accept();
    } else {
        filterKey(edit, translated);
    }
    keypad->deleteCurrentEvent();
}

void QZDeclarativeValueEditBase::textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event)
{
    KeypadInputTranslator::instance()->reset();
    edit->baseKeyRelease(event);
}

void QZDeclarativeValueEditBase::textMousePress(QZEditorTextEdit *edit, QMouseEvent *event)
{
    // The text normally accepts no buttons while blocked; this check also holds if a press arrives
    // anyway.
    if (m_inputBlocked) {
        event->ignore();
        return;
    }
    // The base handler goes first, so the mode is set after any focus change and editStarted()
    // runs with the text ready.
    edit->baseMousePress(event);
    KeypadInputTranslator::instance()->setMode(keypadMode());
    editStarted();
}

void QZDeclarativeValueEditBase::windowMousePress(QMouseEvent *event)
{
    if (m_inputBlocked) {
        event->ignore();
        return;
    }
    KeypadInputTranslator::instance()->setMode(keypadMode());
    m_textEdit->setCursorPosition(0);
    m_textEdit->forceActiveFocus(Qt::MouseFocusReason);
    editStarted();
    const QPointF at = event->position();
    // The press is in window coordinates, so the text's own offset is taken off: a press at x 30
    // with the text at x 5 looks up 25. It comes after editStarted(), so that the pressed position
    // is the one that lasts.
    m_textEdit->setCursorPosition(m_textEdit->positionAt(at.x() - m_textEdit->x(), at.y()));
    // Set again because taking the focus can make another editor run stopEdit(), which switches
    // the shared translator back to Text.
    KeypadInputTranslator::instance()->setMode(keypadMode());
    event->accept();
}
