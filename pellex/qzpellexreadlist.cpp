#include "qzpellexreadlist_p.h"

#include "qzsidvariable.h"


#include <algorithm>

namespace QZPellexInternal {

size_t AddressIndex::home(quintptr key) const
{
    // Objects are 16-byte aligned. A full mix of the rest (MurmurHash3's
    // finaliser): variables made in a row lie a fixed distance apart, and a
    // single multiplication folds some such distances into long runs.
    quint64 mixed = quint64(key) >> 4;
    mixed ^= mixed >> 33;
    mixed *= 0xFF51AFD7ED558CCDULL;
    mixed ^= mixed >> 33;
    mixed *= 0xC4CEB9FE1A85EC53ULL;
    mixed ^= mixed >> 33;
    return size_t(mixed) & (m_places.size() - 1);
}

int AddressIndex::find(const void *key) const
{
    if (m_size == 0 || !key)
        return none; // 0 marks a free place
    const size_t mask = m_places.size() - 1;
    for (size_t place = home(quintptr(key));; place = (place + 1) & mask) {
        const quintptr held = m_places[place].key;
        if (held == quintptr(key))
            return int(place);
        if (held == 0)
            return none;
    }
}

void AddressIndex::insert(const void *key, int value)
{
    // At most 70 % full: a search still ends after a few places, and the
    // places cost 23 to 46 bytes per entry (32 to 64 at most half full),
    // the largest part of a variable's read list entry.
    if (size_t(m_size + 1) * 10 > m_places.size() * 7)
        grow();
    const size_t mask = m_places.size() - 1;
    size_t place = home(quintptr(key));
    while (m_places[place].key != 0)
        place = (place + 1) & mask;
    m_places[place] = Place{quintptr(key), value};
    ++m_size;
}

void AddressIndex::erase(int place)
{
    // Later keys of the same run move back into the gap where their home
    // allows it, so that no search stops early at a freed place.
    const size_t mask = m_places.size() - 1;
    size_t gap = size_t(place);
    for (size_t next = (gap + 1) & mask; m_places[next].key != 0; next = (next + 1) & mask) {
        const size_t wanted = home(m_places[next].key);
        // Whether wanted lies cyclically in (gap, next]: then the key would
        // no longer be found from its home if it moved.
        const bool staysAfterGap = gap <= next ? (gap < wanted && wanted <= next) : (gap < wanted || wanted <= next);
        if (!staysAfterGap) {
            m_places[gap] = m_places[next];
            gap = next;
        }
    }
    m_places[gap] = Place{};
    --m_size;
}

void AddressIndex::clear()
{
    m_places = std::vector<Place>();
    m_size = 0;
}

void AddressIndex::grow()
{
    std::vector<Place> old(std::max<size_t>(16, m_places.size() * 2));
    old.swap(m_places);
    m_size = 0;
    for (const Place &place : old) {
        if (place.key != 0)
            insert(reinterpret_cast<const void *>(place.key), place.value);
    }
}

ReadList::~ReadList()
{
    unwatchAll();
    for (ReadList *peer : m_peers)
        peer->m_peers.erase(std::find(peer->m_peers.begin(), peer->m_peers.end(), this));
}

void ReadList::unwatchAll()
{
    for (const Slot &slot : m_slots) {
        if (slot.key && !slot.gone)
            leave(slot.key);
    }
}

void ReadList::link(ReadList *other)
{
    if (other == this || std::find(m_peers.begin(), m_peers.end(), other) != m_peers.end())
        return;
    m_peers.push_back(other);
    other->m_peers.push_back(this);
}

void ReadList::leave(QZSidVariable *variable)
{
    if (watcherOf(variable) != this)
        return;
    for (ReadList *peer : m_peers) {
        if (peer->holdsLiveEntry(variable)) {
            handOver(variable, peer);
            // Whoever shares a variable with this list may share it with
            // the new watcher: it passes the news on to them all.
            for (ReadList *other : m_peers)
                peer->link(other);
            return;
        }
    }
    unwatch(variable);
}

void ReadList::append(QZSidVariable *variable)
{
    if (!variable)
        return; // the index marks its free places with address 0
    // Before the entry is made. A variable another list watches stays with
    // it, and the two lists know each other from now on; one a read on its
    // own watches is taken over (the read forgets it).
    QZSidVariableWatcher *watcher = watcherOf(variable);
    if (watcher && watcher != this && watcher->watcherKind() == readListKind)
        link(static_cast<ReadList *>(watcher));
    else if (watcher != this)
        watch(variable);
    int slot = m_freeSlots;
    if (slot != none) {
        m_freeSlots = m_slots[size_t(slot)].next;
    } else {
        slot = int(m_slots.size());
        m_slots.emplace_back();
    }
    Slot &entry = m_slots[size_t(slot)];
    entry.key = variable;
    entry.gone = false;
    entry.previous = m_last;
    entry.next = none;
    entry.sameKey = none;
    if (m_last != none)
        m_slots[size_t(m_last)].next = slot;
    else
        m_first = slot;
    m_last = slot;
    ++m_size;

    const int place = m_index.find(variable);
    if (place == AddressIndex::none) {
        m_index.insert(variable, slot);
        return;
    }
    int older = m_index.value(place);
    while (m_slots[size_t(older)].sameKey != none)
        older = m_slots[size_t(older)].sameKey;
    m_slots[size_t(older)].sameKey = slot;
}

void ReadList::remove(QZSidVariable *variable)
{
    removeFirstEntry(variable);
    // The last entry gone, the list no longer hears of the variable, so the
    // connection's reads under way forget it now: it may go before their
    // replies come.
    if (variable && !holdsLiveEntry(variable)) {
        leave(variable);
        if (m_goneHandler)
            m_goneHandler(m_goneContext, variable);
    }
}

bool ReadList::holdsLiveEntry(const QZSidVariable *variable) const
{
    // Entries marked gone under the same address are another object's.
    const int place = m_index.find(variable);
    if (place == AddressIndex::none)
        return false;
    for (int slot = m_index.value(place); slot != none; slot = m_slots[size_t(slot)].sameKey) {
        if (!m_slots[size_t(slot)].gone)
            return true;
    }
    return false;
}

void ReadList::variableGone(QZSidVariable *variable)
{
    markGone(variable);
    for (ReadList *peer : m_peers)
        peer->markGone(variable);
}

void ReadList::markGone(QZSidVariable *variable)
{
    const int place = m_index.find(variable);
    if (place != AddressIndex::none) {
        for (int slot = m_index.value(place); slot != none; slot = m_slots[size_t(slot)].sameKey)
            m_slots[size_t(slot)].gone = true;
    }
    if (m_goneHandler)
        m_goneHandler(m_goneContext, variable);
}

void ReadList::clear()
{
    unwatchAll();
    releaseStorage();
}

void ReadList::releaseStorage()
{
    m_slots = std::vector<Slot>();
    m_index.clear();
    m_first = m_last = m_freeSlots = m_position = none;
    m_size = 0;
}

void ReadList::removeFirstEntry(QZSidVariable *variable)
{
    const int place = m_index.find(variable);
    if (place == AddressIndex::none)
        return;
    int chosen = m_index.value(place);
    // Of several entries under one address, prefer the one that still guards
    // this object; an entry whose object is gone under the same address is
    // the next best. A lone entry is either.
    if (m_slots[size_t(chosen)].sameKey != none) {
        int best = none;
        for (int slot = chosen; slot != none; slot = m_slots[size_t(slot)].sameKey) {
            const bool gone = m_slots[size_t(slot)].gone;
            if (!gone) {
                best = slot;
                break;
            }
            if (best == none)
                best = slot;
        }
        if (best == none)
            return;
        chosen = best;
    }
    eraseEntry(chosen, place);
    m_position = none;
}

int ReadList::eraseEntry(int slot, int place)
{
    Slot &entry = m_slots[size_t(slot)];
    if (place == AddressIndex::none)
        place = m_index.find(entry.key);
    if (m_index.value(place) == slot) {
        if (entry.sameKey == none)
            m_index.erase(place);
        else
            m_index.setValue(place, entry.sameKey);
    } else {
        int older = m_index.value(place);
        while (m_slots[size_t(older)].sameKey != slot)
            older = m_slots[size_t(older)].sameKey;
        m_slots[size_t(older)].sameKey = entry.sameKey;
    }

    const int next = entry.next;
    if (entry.previous != none)
        m_slots[size_t(entry.previous)].next = next;
    else
        m_first = next;
    if (next != none)
        m_slots[size_t(next)].previous = entry.previous;
    else
        m_last = entry.previous;

    entry.key = nullptr;
    entry.gone = false;
    entry.previous = none;
    entry.sameKey = none;
    entry.next = m_freeSlots;
    m_freeSlots = slot;
    if (--m_size == 0)
        releaseStorage(); // the memory of a long list goes with its last entry
    return next;
}

bool ReadList::takeNext(int limit, QList<QZSidVariable *> *batch, const QSet<quint32> *alone)
{
    batch->clear();
    bool passComplete = false;
    if (alone && alone->isEmpty())
        alone = nullptr; // the usual case costs no look-up per variable
    {
        int position = m_position != none ? m_position : m_first;
        while (batch->size() < limit && position != none) {
            Slot &entry = m_slots[size_t(position)];
            if (!entry.gone) {
                if (alone && alone->contains(entry.key->getPellexHandle())) {
                    if (!batch->isEmpty())
                        break; // read next, by itself
                    limit = 1;
                }
                batch->append(entry.key);
                position = entry.next;
            } else {
                position = eraseEntry(position);
            }
            if (position == none) {
                passComplete = true;
                break;
            }
        }
        m_position = position;
    }
    return passComplete;
}

} // namespace QZPellexInternal
