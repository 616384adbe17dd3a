#ifndef QZSIDVARIABLEWATCHER_P_H
#define QZSIDVARIABLEWATCHER_P_H

// Internal to the libraries: not installed.

#include "qtzarvelsid_export.h"

class QZSidVariable;

/*
 * Told when a variable object goes, so that whoever keeps plain pointers to
 * variables (the protocol client's read lists and read requests) drops them
 * before the memory is reused. A guarded pointer (QPointer) would do the same
 * at a price: it gives every object it ever pointed to a block of heap for
 * the rest of that object's life, and a panel polls thousands of variables.
 *
 * A variable has at most one watcher: the read list of the connection that
 * polls it (which passes the news on to that connection's reads under way,
 * and to the lists of the other connections that poll it too, such as the
 * members of a redundant group), or a read made on its own. Its destruction
 * calls that one watcher and no other, on the thread the variable, its
 * connection and the watcher live on; nothing here locks. Watching a variable
 * of another thread is refused (the variable's thread check), and a variable
 * destroyed on another thread is reported by its destructor before it calls
 * its watcher. A watcher only forgets the pointer there: it calls
 * nothing of the variable (only its base part is left) and starts or ends no
 * watching.
 */
class QTZARVELSID_EXPORT QZSidVariableWatcher
{
public:
    QZSidVariableWatcher(const QZSidVariableWatcher &) = delete;
    QZSidVariableWatcher &operator=(const QZSidVariableWatcher &) = delete;

    virtual void variableGone(QZSidVariable *variable) = 0;
    // Tells the kinds of watchers apart: 0 for a read on its own.
    virtual int watcherKind() const { return 0; }

    // The variable's watcher, or null.
    static QZSidVariableWatcher *watcherOf(const QZSidVariable *variable);
    // Calls the variable's watcher; the variable's destructor does.
    static void announceGone(QZSidVariable *variable);

protected:
    QZSidVariableWatcher() = default;
    // A watcher stops watching every variable before it goes.
    ~QZSidVariableWatcher() = default;

    // Makes this the variable's one watcher. A watcher it had before is told
    // that the variable is gone for it (it forgets the variable), so that no
    // two keep it: a variable moved to another connection's list leaves the
    // first one's.
    void watch(QZSidVariable *variable);
    // Ends the watching, when this is the variable's watcher.
    void unwatch(QZSidVariable *variable);
    // Watches the variable when nothing else does; true when this does now.
    bool watchIfUnwatched(QZSidVariable *variable);
    // Passes the watching on to another watcher, when this is the
    // variable's watcher; the variable is not gone for this one.
    void handOver(QZSidVariable *variable, QZSidVariableWatcher *to);

};

#endif // QZSIDVARIABLEWATCHER_P_H
