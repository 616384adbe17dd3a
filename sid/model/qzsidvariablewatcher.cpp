/*
 * Manages the single watcher pointer kept in a variable's private data: setting, replacing,
 * passing on and clearing it, and calling the watcher when the variable goes.
 */
#include "qzsidvariablewatcher_p.h"

#include "qzsidvariable_p.h"

QZSidVariableWatcher *QZSidVariableWatcher::watcherOf(const QZSidVariable *variable)
{
    return variable ? QZSidVariablePrivate::get(const_cast<QZSidVariable *>(variable))->watcher : nullptr;
}

void QZSidVariableWatcher::announceGone(QZSidVariable *variable)
{
    QZSidVariablePrivate *d = QZSidVariablePrivate::get(variable);
    if (QZSidVariableWatcher *watcher = d->watcher) {
        // Cleared before the call, so that the variable has no watcher left while variableGone()
        // runs and a second announcement finds none.
        d->watcher = nullptr;
        watcher->variableGone(variable);
    }
}

void QZSidVariableWatcher::watch(QZSidVariable *variable)
{
    if (!variable)
        return;
    QZSidVariablePrivate *d = QZSidVariablePrivate::get(variable);
    // The watcher lives on the caller's thread: a variable of another thread
    // would tell it gone from there.
    if (!d->onOwnThread(Q_FUNC_INFO))
        return;
    QZSidVariableWatcher *previous = d->watcher;
    if (previous == this)
        return;
    // Set before the previous watcher is told: if that one answers with unwatch(), the pointer no
    // longer matches it and the new watcher stays.
    d->watcher = this;
    if (previous)
        previous->variableGone(variable);
}

void QZSidVariableWatcher::unwatch(QZSidVariable *variable)
{
    if (!variable)
        return;
    QZSidVariablePrivate *d = QZSidVariablePrivate::get(variable);
    // A watcher already replaced by another may still call this; it then changes nothing.
    if (d->watcher == this)
        d->watcher = nullptr;
}

void QZSidVariableWatcher::handOver(QZSidVariable *variable, QZSidVariableWatcher *to)
{
    if (!variable)
        return;
    QZSidVariablePrivate *d = QZSidVariablePrivate::get(variable);
    // A null target simply ends the watching.
    if (d->watcher == this)
        d->watcher = to;
}

bool QZSidVariableWatcher::watchIfUnwatched(QZSidVariable *variable)
{
    if (!variable)
        return false;
    QZSidVariablePrivate *d = QZSidVariablePrivate::get(variable);
    if (!d->onOwnThread(Q_FUNC_INFO))
        return false;
    if (!d->watcher)
        d->watcher = this;
    // Also true when this was the watcher already.
    return d->watcher == this;
}
