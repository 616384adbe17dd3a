#ifndef QZPELLEXREADLIST_P_H
#define QZPELLEXREADLIST_P_H

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QVarLengthArray>

#include <list>

class QZSidVariable;

namespace QZPellexInternal {

/*
 * The active variables of one connection, polled in activation order.
 *
 * A variable activated twice is listed twice. The position of the next read
 * runs through the list and returns to its first entry at the end of each
 * pass. Entries whose variable is gone are dropped as the position passes
 * them. Removals and the picking of the next reads hold the list's mutex; a
 * removal asked for while the list is locked further up the same thread's
 * stack (a variable destroyed while a batch is picked) is applied right
 * after the picking.
 */
class ReadList
{
public:
    ReadList();
    ReadList(const ReadList &) = delete;
    ReadList &operator=(const ReadList &) = delete;

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    void append(QZSidVariable *variable);
    // Removes the first entry of the variable and restarts the pass.
    void remove(QZSidVariable *variable);
    // Puts up to limit variables from the position on into batch (emptied
    // first). True when the pass is complete: the position is back at the
    // first entry, and the batch ends the pass.
    bool takeNext(int limit, QList<QZSidVariable *> *batch);
    void clear();

private:
    struct Entry {
        QZSidVariable *key;
        QPointer<QZSidVariable> variable;
    };
    using Entries = std::list<Entry>;

    // The caller holds m_mutex.
    void removeFirstEntry(QZSidVariable *variable);
    Entries::iterator eraseEntry(Entries::iterator position);
    void applyDeferredRemovals();

    Entries m_entries;
    Entries::iterator m_position;
    // Each variable's entries, oldest first, so leaving polling costs no
    // search of the list.
    QHash<QZSidVariable *, QVarLengthArray<Entries::iterator, 1>> m_index;
    QList<QZSidVariable *> m_deferredRemovals;
    QMutex m_mutex;
};

} // namespace QZPellexInternal

#endif // QZPELLEXREADLIST_P_H
