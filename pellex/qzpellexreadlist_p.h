#ifndef QZPELLEXREADLIST_P_H
#define QZPELLEXREADLIST_P_H

#include "qtzarvelpellex_export.h"
#include "qzsidvariablewatcher_p.h"

#include <QList>
#include <QSet>

#include <vector>

class QZSidVariable;

namespace QZPellexInternal {

/*
 * A map from addresses to slot numbers in one flat array, open addressed
 * with linear probing and at most 70 % full: a look-up mostly reads one or
 * two places of sixteen bytes, where a hash of nodes reads a bucket and then
 * a node elsewhere, and an entry costs no allocation.
 */
class QTZARVELPELLEX_TESTS_EXPORT AddressIndex
{
public:
    static constexpr int none = -1;

    int size() const { return m_size; }
    // The place of key, or none.
    int find(const void *key) const;
    int value(int place) const { return m_places[size_t(place)].value; }
    void setValue(int place, int value) { m_places[size_t(place)].value = value; }
    // key must not be in the index yet.
    void insert(const void *key, int value);
    void erase(int place);
    void clear();

private:
    struct Place {
        quintptr key = 0; // 0: free
        int value = none;
    };

    size_t home(quintptr key) const;
    void grow();

    std::vector<Place> m_places;
    int m_size = 0;
};

/*
 * The active variables of one connection, polled in activation order.
 *
 * A variable activated twice is listed twice. The position of the next read
 * runs through the list and returns to its first entry at the end of each
 * pass. The list is the watcher of every variable it holds: a variable that
 * goes while listed (one that never told the list it left: it left through
 * another connection, or was activated twice), or that another connection's
 * list takes over, has its entries marked, and they are dropped as the
 * position passes them; the connection hears of it too (goneHandler), for
 * its reads under way. A variable polled by several connections (the
 * members of a redundant group) is watched by one of their lists, which
 * passes the news on to the others: lists that hold a variable in common
 * know each other. Like its connection, the list lives on one thread:
 * nothing here locks.
 *
 * The entries live side by side in one array of slots, threaded in polling
 * order by slot numbers; a freed slot is taken by the next entry, wherever
 * that entry stands in the order. A panel activates and deactivates
 * thousands of variables at once: an entry costs no allocation of its own,
 * and entering or leaving takes one look-up of the variable's first slot.
 */
class QTZARVELPELLEX_TESTS_EXPORT ReadList final : private QZSidVariableWatcher
{
public:
    ReadList() = default;
    ~ReadList();
    ReadList(const ReadList &) = delete;
    ReadList &operator=(const ReadList &) = delete;

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    void append(QZSidVariable *variable);
    // Removes the first entry of the variable and restarts the pass.
    void remove(QZSidVariable *variable);
    // Puts up to limit variables from the position on into batch (emptied
    // first). True when the pass is complete: the position is back at the
    // first entry, and the batch ends the pass. A variable whose handle is
    // in alone is read in a batch of its own: the batch ends before it, or
    // holds it alone when it comes first.
    bool takeNext(int limit, QList<QZSidVariable *> *batch, const QSet<quint32> *alone = nullptr);
    void clear();

    // Called with a variable the list stops hearing of: its entries were
    // marked (it went, or another list took it over), or its last entry was
    // removed.
    using GoneHandler = void (*)(void *context, QZSidVariable *variable);
    void setGoneHandler(GoneHandler handler, void *context)
    {
        m_goneHandler = handler;
        m_goneContext = context;
    }

private:
    static constexpr int none = -1;

    struct Slot {
        // The address the entry was made for; null while the slot is free.
        QZSidVariable *key = nullptr;
        // Neighbours in polling order; a free slot's next is the next free
        // slot.
        int previous = none;
        int next = none;
        // The next younger entry of the same key.
        int sameKey = none;
        // The variable is gone, though the key stays.
        bool gone = false;
    };

    // Marks the variable's entries.
    void variableGone(QZSidVariable *variable) override;

    void removeFirstEntry(QZSidVariable *variable);
    static constexpr int readListKind = 1;
    int watcherKind() const override { return readListKind; }
    // Marks the variable's entries (the list's own part of variableGone()).
    void markGone(QZSidVariable *variable);
    // The list stops hearing of the variable: another list that still
    // holds it takes over the watching, else nothing watches it.
    void leave(QZSidVariable *variable);
    // Lists that hold variables in common know each other.
    void link(ReadList *other);
    // Whether an entry not marked gone holds the variable.
    bool holdsLiveEntry(const QZSidVariable *variable) const;
    // Ends the watching of every variable still listed.
    void unwatchAll();
    // Unlinks the entry from its key's entries, the order and the slots;
    // returns the slot after it in polling order. place: the key's place in
    // the index where the caller has it at hand.
    int eraseEntry(int slot, int place = AddressIndex::none);
    void releaseStorage();

    std::vector<Slot> m_slots;
    int m_first = none;
    int m_last = none;
    int m_freeSlots = none;
    int m_size = 0;
    // The slot of the next read; none means the first entry.
    int m_position = none;
    // Each variable's oldest entry; the younger ones follow through sameKey.
    AddressIndex m_index;
    // The lists this one holds variables in common with.
    std::vector<ReadList *> m_peers;
    GoneHandler m_goneHandler = nullptr;
    void *m_goneContext = nullptr;
};

} // namespace QZPellexInternal

#endif // QZPELLEXREADLIST_P_H
