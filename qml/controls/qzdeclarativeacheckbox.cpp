/*
 * Binds a boolean variable to a checked state and writes it back, with all access to the variable
 * going through m_binding. Signals of the bound variable are either passed on as the item's own
 * notify signals or run an update slot that refreshes a cached flag. The checked state is not
 * cached but worked out on each read. setChecked and clicked write through writeChecked and stop
 * at the effective read-only flag, while the key path tests the input-blocked flag.
 */
#include "qzdeclarativeacheckbox.h"

#include <QKeyEvent>
#include <QMouseEvent>

QZDeclarativeACheckBox::QZDeclarativeACheckBox(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    // These two connections watch the item itself and hold whatever variable is bound, so they go
    // to trackItem; setSidVariable hands the per-variable ones to track.
    m_binding.trackItem(connect(this, &QQuickItem::enabledChanged, this, &QZDeclarativeACheckBox::updateReadOnly));
    m_binding.trackItem(
        connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeACheckBox::onActiveFocusChanged));
}

QZDeclarativeACheckBox::~QZDeclarativeACheckBox() = default;

bool QZDeclarativeACheckBox::getChecked() const
{
    const QZSidBool *variable = getSidVariable();
    // With no variable the value counts as false, which an inverted box shows as checked.
    return variable ? (variable->getValue() != m_inverted) : m_inverted;
}

void QZDeclarativeACheckBox::setChecked(bool checked)
{
    if (m_effectiveReadOnly)
        return;
    writeChecked(checked);
}

void QZDeclarativeACheckBox::writeChecked(bool checked)
{
    // The same exclusive-or as in getChecked, so the two undo each other: on an inverted box,
    // checked = true writes false, and false reads back as checked.
    if (QZSidBool *variable = getSidVariable())
        variable->setValue(checked != m_inverted);
}

QZSidBool *QZDeclarativeACheckBox::getSidVariable() const
{
    return m_binding.variableAs<QZSidBool>();
}

void QZDeclarativeACheckBox::setSidVariable(QZSidBool *variable)
{
    const bool changed = m_binding.rebind(
        variable,
        [this](QZSidVariable *v) {
            m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeACheckBox::checkedChanged));
            m_binding.track(connect(v, &QZSidVariable::writeSecurityLockChanged, this,
                                    &QZDeclarativeACheckBox::updateReadOnly));
            m_binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                                    &QZDeclarativeACheckBox::updateSecurityLock));
            m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeACheckBox::updateError));
            m_binding.track(connect(v, &QZSidVariable::writeInProgressChanged, this,
                                    &QZDeclarativeACheckBox::writeInProgressChanged));
        },
        QZSidBinding::ReleaseOrder::DeactivateFirst);
    if (!changed)
        return;
    Q_EMIT sidVariableChanged();
    // The new variable may differ from the old one in state without sending a signal for it, so
    // the flags are fetched here and the checked state is announced once by hand.
    updateReadOnly();
    updateSecurityLock();
    updateError();
    Q_EMIT checkedChanged();
    Q_EMIT textChanged();
}

void QZDeclarativeACheckBox::setInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    // The variable is not written; only its reading flips, which is why checkedChanged has to
    // follow.
    m_inverted = inverted;
    Q_EMIT invertedChanged();
    Q_EMIT checkedChanged();
}

void QZDeclarativeACheckBox::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    updateReadOnly();
}

QString QZDeclarativeACheckBox::getErrorMessage() const
{
    return m_binding.errorMessage();
}

bool QZDeclarativeACheckBox::getWriteInProgress() const
{
    return m_binding.writeInProgress();
}

void QZDeclarativeACheckBox::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void QZDeclarativeACheckBox::clicked()
{
    // The focus is taken before the read-only test, so a click on a read-only box still focuses
    // it.
    forceActiveFocus();
    if (m_effectiveReadOnly)
        return;
    writeChecked(!getChecked());
}

void QZDeclarativeACheckBox::activateSidVariables()
{
    m_binding.activate();
}

void QZDeclarativeACheckBox::onActiveFocusChanged(bool focus)
{
    m_binding.itemFocusChanged(focus);
}

void QZDeclarativeACheckBox::updateReadOnly()
{
    // Stored before the read-only flag is updated, so that a handler of readOnlyChanged already
    // finds it current.
    m_inputBlocked = m_binding.inputBlocked(m_readOnly);
    QZSidBinding::updateFlag(m_effectiveReadOnly, m_binding.effectiveReadOnly(m_readOnly),
                             [this] { Q_EMIT readOnlyChanged(); });
}

void QZDeclarativeACheckBox::updateError()
{
    // The error flag and the message share errorChanged as their notify signal, so the last
    // announced message is passed along with the flag.
    QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
                              [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
}

void QZDeclarativeACheckBox::updateSecurityLock()
{
    QZSidBinding::updateFlag(m_securityLock, m_binding.securityLock(), [this] { Q_EMIT securityLockChanged(); });
}

void QZDeclarativeACheckBox::componentComplete()
{
    QQuickItem::componentComplete();
    // The binding is activated only here, once QML has assigned the initial properties.
    m_binding.activate();
}

void QZDeclarativeACheckBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QZSidBool *variable = getSidVariable();
        // Inversion cancels out in a toggle, so the raw value is flipped directly. A write still
        // in progress holds the key back.
        if (variable && !variable->getWriteInProgress() && !m_inputBlocked)
            variable->setValue(!variable->getValue());
        // Consumed whether or not it wrote: the key belongs to the box.
        event->accept();
        return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeACheckBox::mousePressEvent(QMouseEvent *event)
{
    // Accepting the left press makes the box receive the release as well, instead of an item below
    // it. Neither handler toggles; that is left to clicked().
    event->setAccepted(event->button() == Qt::LeftButton);
}

void QZDeclarativeACheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}
