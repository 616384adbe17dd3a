#include "qzdeclarativeaadjustbutton.h"

#include "qzcontrolbinding_p.h"

#include <qzsidbool.h>

#include <QKeyEvent>
#include <QMouseEvent>

QZDeclarativeAAdjustButton::QZDeclarativeAAdjustButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAAdjustButton::activateSidVariables);
    connect(this, &QQuickItem::enabledChanged, this, &QZDeclarativeAAdjustButton::updateReadOnly);
    connect(this, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAAdjustButton::onActiveFocusChanged);
}

QZDeclarativeAAdjustButton::~QZDeclarativeAAdjustButton() = default;

QZSidBool *QZDeclarativeAAdjustButton::getSidUpVariable() const
{
    return m_upVariable.data();
}

QZSidBool *QZDeclarativeAAdjustButton::getSidDownVariable() const
{
    return m_downVariable.data();
}

void QZDeclarativeAAdjustButton::bindVariable(QPointer<QZSidBool> &slot, QZSidBool *variable)
{
    QZControlBinding::release(this, slot.data());
    slot = variable;
    if (!variable)
        return;
    connect(variable, &QZSidVariable::writeSecurityLockChanged, this, &QZDeclarativeAAdjustButton::updateReadOnly);
    connect(variable, &QZSidVariable::readSecurityLockChanged, this,
            &QZDeclarativeAAdjustButton::updateSecurityLock);
    connect(variable, &QZSidVariable::writeInProgressChanged, this,
            &QZDeclarativeAAdjustButton::updateWriteInProgress);
    connect(variable, &QZSidVariable::errorChanged, this, &QZDeclarativeAAdjustButton::updateError);
    variable->setActive(isVisible());
}

void QZDeclarativeAAdjustButton::setSidUpVariable(QZSidBool *variable)
{
    if (m_upVariable.data() == variable)
        return;
    bindVariable(m_upVariable, variable);
    m_upHolding = false;
    Q_EMIT sidUpVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAAdjustButton::setSidDownVariable(QZSidBool *variable)
{
    if (m_downVariable.data() == variable)
        return;
    bindVariable(m_downVariable, variable);
    m_downHolding = false;
    Q_EMIT sidDownVariableChanged();
    updateReadOnly();
    updateSecurityLock();
    updateError();
}

void QZDeclarativeAAdjustButton::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    updateReadOnly();
}

void QZDeclarativeAAdjustButton::updateReadOnly()
{
    const bool effective = QZControlBinding::effectiveReadOnly(m_readOnly, isEnabled(),
                                                               {m_upVariable.data(), m_downVariable.data()});
    m_inputBlocked = effective || !m_upVariable || !m_downVariable;
    if (effective == m_effectiveReadOnly)
        return;
    m_effectiveReadOnly = effective;
    Q_EMIT readOnlyChanged();
}

void QZDeclarativeAAdjustButton::updateError()
{
    const bool error = QZControlBinding::inError(m_upVariable.data())
        || QZControlBinding::inError(m_downVariable.data());
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString QZDeclarativeAAdjustButton::getErrorMessage() const
{
    if (!m_error || !m_upVariable || !m_downVariable)
        return QString();
    QStringList messages;
    for (const QZSidBool *variable : {m_upVariable.data(), m_downVariable.data()}) {
        const QString message = QZControlBinding::errorMessage(variable);
        if (!message.isEmpty())
            messages.append(message);
    }
    return messages.join(QStringLiteral(";\n"));
}

bool QZDeclarativeAAdjustButton::getWriteInProgress() const
{
    return (m_upVariable && m_upVariable->getWriteInProgress())
        || (m_downVariable && m_downVariable->getWriteInProgress());
}

void QZDeclarativeAAdjustButton::updateSecurityLock()
{
    const bool locked = (m_upVariable && m_upVariable->getReadSecurityLock())
        || (m_downVariable && m_downVariable->getReadSecurityLock());
    if (locked == m_securityLock)
        return;
    m_securityLock = locked;
    Q_EMIT securityLockChanged();
}

// A true written by this item is always taken back, even when the item
// became read-only while held: a held adjustment must end.
void QZDeclarativeAAdjustButton::write(QZSidBool *variable, bool value, bool &holding)
{
    if (!variable || variable->getWriteInProgress())
        return;
    if (m_effectiveReadOnly && !(holding && !value))
        return;
    variable->setValue(value);
    holding = value;
}

void QZDeclarativeAAdjustButton::setUpPress(bool press)
{
    if (press == m_upPress)
        return;
    m_upPress = press;
    Q_EMIT upPressChanged();
    onUpPressChanged();
}

void QZDeclarativeAAdjustButton::setDownPress(bool press)
{
    if (press == m_downPress)
        return;
    m_downPress = press;
    Q_EMIT downPressChanged();
    onDownPressChanged();
}

void QZDeclarativeAAdjustButton::onUpPressChanged()
{
    write(m_upVariable.data(), m_upPress, m_upHolding);
}

void QZDeclarativeAAdjustButton::onDownPressChanged()
{
    write(m_downVariable.data(), m_downPress, m_downHolding);
}

void QZDeclarativeAAdjustButton::updateWriteInProgress()
{
    Q_EMIT writeInProgressChanged();
    write(m_upVariable.data(), m_upPress, m_upHolding);
    write(m_downVariable.data(), m_downPress, m_downHolding);
}

void QZDeclarativeAAdjustButton::activateSidVariables()
{
    const bool visible = isVisible();
    const struct {
        QZSidBool *variable;
        bool *holding;
    } sides[] = {{m_upVariable.data(), &m_upHolding}, {m_downVariable.data(), &m_downHolding}};
    for (const auto &side : sides) {
        if (!side.variable)
            continue;
        if (!visible && (!m_effectiveReadOnly || *side.holding)) {
            side.variable->setValue(false);
            *side.holding = false;
        }
        side.variable->setActive(visible);
    }
}

void QZDeclarativeAAdjustButton::componentComplete()
{
    QQuickItem::componentComplete();
    activateSidVariables();
}

void QZDeclarativeAAdjustButton::onActiveFocusChanged(bool focus)
{
    if (focus)
        return;
    QZControlBinding::clearWriteErrors(m_upVariable.data());
    QZControlBinding::clearWriteErrors(m_downVariable.data());
}

void QZDeclarativeAAdjustButton::keyPressEvent(QKeyEvent *event)
{
    if (!m_inputBlocked && event->key() == Qt::Key_PageUp) {
        if (!event->isAutoRepeat()) {
            setUpPress(true);
            setDownPress(false);
        }
        Q_EMIT upPressed();
        event->accept();
        return;
    }
    if (!m_inputBlocked && event->key() == Qt::Key_PageDown) {
        if (!event->isAutoRepeat()) {
            setUpPress(false);
            setDownPress(true);
        }
        Q_EMIT downPressed();
        event->accept();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void QZDeclarativeAAdjustButton::keyReleaseEvent(QKeyEvent *event)
{
    const bool up = m_upPress && event->key() == Qt::Key_PageUp;
    const bool down = !up && m_downPress && event->key() == Qt::Key_PageDown;
    if (up || down) {
        if (!event->isAutoRepeat()) {
            setUpPress(false);
            setDownPress(false);
        }
        if (up)
            Q_EMIT upReleased();
        else
            Q_EMIT downReleased();
        event->accept();
        return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeAAdjustButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void QZDeclarativeAAdjustButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QZDeclarativeAAdjustButton::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    setUpPress(false);
    setDownPress(false);
}
