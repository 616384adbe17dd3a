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
 * Watchers are few (one per read list and per read under way); each
 * variable calls every watcher from its destructor, on the thread it goes
 * on, while only its base part is left. A watcher only forgets the pointer
 * there: it calls nothing of the variable and starts or ends no watcher.
 */
class QTZARVELSID_EXPORT QZSidVariableWatcher
{
public:
    QZSidVariableWatcher(const QZSidVariableWatcher &) = delete;
    QZSidVariableWatcher &operator=(const QZSidVariableWatcher &) = delete;

    virtual void variableGone(QZSidVariable *variable) = 0;

    // Calls every watcher; the variable's destructor does.
    static void announceGone(QZSidVariable *variable);

protected:
    // Watches from the base's construction to the base's destruction: a
    // watcher lives on the thread of the variables it keeps, and lets no
    // variable go while it is being made or destroyed.
    QZSidVariableWatcher();
    ~QZSidVariableWatcher();
};

#endif // QZSIDVARIABLEWATCHER_P_H
