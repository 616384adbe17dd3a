/*
 * Ties one item to at most one variable through a guarded pointer and switches the variable's
 * activity with the item's visibility. Rebinding releases the old variable, stores and connects
 * the new one, then runs activate(), which does nothing until QML has completed the item. The
 * state queries read the variable at each call and give a fixed answer when none is bound, so
 * callers need no null check. Two connection lists have separate lifetimes: one ends with each
 * rebind, the other with the binding.
 */
#include "qzsidbinding.h"

#include "qzdeclarativedevice.h"

#include <qzsiddocument.h>
#include <qzsiderror.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QQuickItem>
#include <private/qquickitem_p.h>

QZSidBinding::QZSidBinding(QQuickItem *item)
    : m_item(item)
{
    // The lambda captures this but its context is the item, so the disconnect in the destructor is
    // what stops it from running on a destroyed binding.
    trackItem(QObject::connect(item, &QQuickItem::visibleChanged, item, [this] { activate(); }));
}

QZSidBinding::~QZSidBinding()
{
    // Item connections go first, so a visibility change can no longer reach activate() while the
    // variable is being released.
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        QObject::disconnect(connection);
    release(ReleaseOrder::DisconnectFirst);
}

void QZSidBinding::track(const QMetaObject::Connection &connection)
{
    if (connection)
        m_connections.append(connection);
}

void QZSidBinding::trackItem(const QMetaObject::Connection &connection)
{
    if (connection)
        m_itemConnections.append(connection);
}

void QZSidBinding::release(ReleaseOrder order)
{
    // The order decides whether tracked slots still hear signals emitted during setActive(false):
    // they can with DeactivateFirst, but not with DisconnectFirst.
    if (order == ReleaseOrder::DisconnectFirst)
        disconnectTracked();
    if (m_variable)
        m_variable->setActive(false);
    if (order == ReleaseOrder::DeactivateFirst)
        disconnectTracked();
    m_variable = nullptr;
}

void QZSidBinding::disconnectTracked()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void QZSidBinding::noteBoundWhileCreating()
{
    // Also noted when the new variable is null, because rebind() calls this before it tests the
    // pointer.
    if (!QQuickItemPrivate::get(m_item)->componentComplete)
        m_announceWhenComplete = true;
}

void QZSidBinding::activate()
{
    // Until QML has completed the item its final visibility is unknown (it may
    // still be placed inside a hidden page); componentComplete() activates.
    if (!QQuickItemPrivate::get(m_item)->componentComplete)
        return;
    if (m_announceWhenComplete) {
        // Cleared before announcing, so a handler that leads back to activate() does not start a
        // second round.
        m_announceWhenComplete = false;
        announceState();
    }
    if (m_variable)
        m_variable->setActive(m_item->isVisible());
}

void QZSidBinding::announceState()
{
    static const char *const stateProperties[] = {"error",           "errorMessage",     "securityLock",
                                                  "readOnly",        "writeInProgress",  "gaugeErrorActive",
                                                  "gaugeErrorMessage"};
    const QMetaObject *type = m_item->metaObject();
    QList<int> announced;
    for (const char *name : stateProperties) {
        const int index = type->indexOfProperty(name);
        if (index < 0)
            continue;
        // If error and errorMessage share one notify signal, the second finds its index in the
        // list and is skipped. Signals with parameters are left out because invoke() passes no
        // arguments here.
        const QMetaMethod notify = type->property(index).notifySignal();
        if (!notify.isValid() || notify.parameterCount() != 0 || announced.contains(notify.methodIndex()))
            continue;
        announced.append(notify.methodIndex());
        // Invoking a signal emits it.
        notify.invoke(m_item, Qt::DirectConnection);
    }
}

bool QZSidBinding::hasError() const
{
    return !m_variable || !m_variable->getValid() || m_variable->getError().getCode() != 0;
}

QString QZSidBinding::errorMessage() const
{
    // Having no variable counts as an error in hasError(), yet it has no text to show.
    if (!m_variable || !hasError())
        return QString();
    return errorMessageOf(m_variable);
}

QString QZSidBinding::errorMessageOf(const QZSidVariable *variable)
{
    if (!variable)
        return QString();
    const QZSidError error = variable->getError();
    if (error.getCode() != 0 || variable->getValid())
        return error.getMessage();
    // An invalid variable carries no error of its own. Once its device has read
    // the interface definition that means the definition lacks the name; before
    // that (no control, no definition yet) nothing is known.
    if (QZDeclarativeDevice::lacksVariable(variable))
        return QObject::tr("Unknown variable %1").arg(variable->getName());
    return QString();
}

QString QZSidBinding::joinMessages(const QStringList &messages)
{
    QStringList shown;
    for (const QString &message : messages) {
        if (!message.isEmpty())
            shown.append(message);
    }
    return shown.join(QStringLiteral(";\n"));
}

bool QZSidBinding::securityLock() const
{
    return m_variable && m_variable->getReadSecurityLock();
}

bool QZSidBinding::writeSecurityLock() const
{
    return m_variable && m_variable->getWriteSecurityLock();
}

bool QZSidBinding::writeInProgress() const
{
    return m_variable && m_variable->getWriteInProgress();
}

bool QZSidBinding::valueReceived() const
{
    return m_variable && m_variable->getValueReceived();
}

bool QZSidBinding::effectiveReadOnly(bool ownReadOnly) const
{
    // isEnabled() is the effective state, so a disabled ancestor makes the widget read-only too.
    if (ownReadOnly || !m_item->isEnabled())
        return true;
    // An unbound widget is not reported as read-only; inputBlocked() adds that case for input.
    if (!m_variable)
        return false;
    const QZSidVariable::AccessType access = m_variable->getAccessType();
    return !m_variable->getValid() || access == QZSidVariable::ReadOnly || access == QZSidVariable::HiddenRead
           || m_variable->getWriteSecurityLock();
}

bool QZSidBinding::inputBlocked(bool ownReadOnly) const
{
    return effectiveReadOnly(ownReadOnly) || !m_variable;
}

bool QZSidBinding::canWrite(bool ownReadOnly, bool requireNoWriteInProgress) const
{
    if (inputBlocked(ownReadOnly))
        return false;
    // The pointer is non-null here, since inputBlocked() has already turned away an unbound
    // widget.
    return !(requireNoWriteInProgress && m_variable->getWriteInProgress());
}

void QZSidBinding::clearWriteErrors()
{
    if (!m_variable)
        return;
    m_variable->clearError(QZSidError::WriteValueFailed);
    // Clearing an error may run handlers that delete the variable, so the guarded pointer is
    // tested again before each further call.
    if (m_variable)
        m_variable->clearError(QZSidError::WriteValueTimedOut);
    if (m_variable)
        m_variable->clearError(QZSidError::WriteSecurityLockout);
}

void QZSidBinding::itemFocusChanged(bool focus)
{
    if (!focus)
        clearWriteErrors();
}

bool QZSidBinding::storeUnits(QString &setUnits, const QString &units)
{
    // QString treats null and empty as equal, so isNull() is compared as well; otherwise a change
    // from null to empty would be lost.
    if (units == setUnits && units.isNull() == setUnits.isNull())
        return false;
    setUnits = units;
    return true;
}

QString QZSidBinding::units(const QString &setUnits, const QZSidVariable *variable)
{
    if (!setUnits.isNull())
        return setUnits;
    return variable ? variable->getUnit() : QString();
}
