/*
 * Tells widgets whether a bound control variable may be written and whether it is in error, and
 * detaches or cleans it up for them. Null variables are accepted throughout, yet treated
 * differently: inError() counts one as an error, while effectiveReadOnly() skips it.
 */
#include "qzcontrolbinding_p.h"

#include <qzsidvariable.h>

namespace QZControlBinding {

void release(QObject *widget, QZSidVariable *variable)
{
    if (!variable)
        return;
    // The null signal and slot are wildcards: every connection from the variable to this widget
    // goes, and other receivers keep theirs.
    QObject::disconnect(variable, nullptr, widget, nullptr);
    variable->setActive(false);
}

bool effectiveReadOnly(bool readOnly, bool enabled, std::initializer_list<QZSidVariable *> variables)
{
    if (readOnly || !enabled)
        return true;
    for (QZSidVariable *variable : variables) {
        if (!variable)
            continue;
        const QZSidVariable::AccessType access = variable->getAccessType();
        // One unwritable variable is enough to make the whole widget read-only.
        if (!variable->getValid() || access == QZSidVariable::ReadOnly || access == QZSidVariable::HiddenRead
            || variable->getWriteSecurityLock())
            return true;
    }
    return false;
}

bool inError(const QZSidVariable *variable)
{
    return !variable || !variable->getValid() || variable->getError().getCode() != 0;
}

QString errorMessage(const QZSidVariable *variable)
{
    return variable ? variable->getError().getMessage() : QString();
}

void clearWriteErrors(QZSidVariable *variable)
{
    if (!variable)
        return;
    variable->clearError(QZSidError::WriteValueFailed);
    variable->clearError(QZSidError::WriteValueTimedOut);
    variable->clearError(QZSidError::WriteSecurityLockout);
}

} // namespace QZControlBinding
