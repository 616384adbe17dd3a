#include "qzpellexreadlist_p.h"

#include "qzsidvariable.h"

#include <QMutexLocker>

namespace QZPellexInternal {

ReadList::ReadList()
    : m_position(m_entries.end())
{
}

void ReadList::append(QZSidVariable *variable)
{
    m_entries.push_back(Entry{variable, QPointer<QZSidVariable>(variable)});
    auto last = std::prev(m_entries.end());
    m_index[variable].append(last);
    if (m_entries.size() == 1)
        m_position = last;
}

void ReadList::remove(QZSidVariable *variable)
{
    if (!m_mutex.tryLock()) {
        m_deferredRemovals.append(variable);
        return;
    }
    removeFirstEntry(variable);
    m_mutex.unlock();
}

void ReadList::clear()
{
    QMutexLocker locker(&m_mutex);
    m_index.clear();
    m_deferredRemovals.clear();
    m_entries.clear();
    m_position = m_entries.end();
}

void ReadList::removeFirstEntry(QZSidVariable *variable)
{
    auto found = m_index.find(variable);
    if (found == m_index.end())
        return;
    auto &positions = found.value();
    // Prefer the entry that still guards this object; an entry whose object
    // is gone under the same address is the next best.
    auto chosen = positions.end();
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        if ((*it)->variable.data() == variable) {
            chosen = it;
            break;
        }
        if (chosen == positions.end() && (*it)->variable.isNull())
            chosen = it;
    }
    if (chosen == positions.end())
        return;
    m_entries.erase(*chosen);
    positions.erase(chosen);
    if (positions.empty())
        m_index.erase(found);
    m_position = m_entries.begin();
}

ReadList::Entries::iterator ReadList::eraseEntry(Entries::iterator position)
{
    auto found = m_index.find(position->key);
    if (found != m_index.end()) {
        auto &positions = found.value();
        for (auto it = positions.begin(); it != positions.end(); ++it) {
            if (*it == position) {
                positions.erase(it);
                break;
            }
        }
        if (positions.empty())
            m_index.erase(found);
    }
    return m_entries.erase(position);
}

void ReadList::applyDeferredRemovals()
{
    while (!m_deferredRemovals.isEmpty()) {
        QMutexLocker locker(&m_mutex);
        const QList<QZSidVariable *> removals = m_deferredRemovals;
        m_deferredRemovals.clear();
        for (QZSidVariable *variable : removals)
            removeFirstEntry(variable);
    }
}

bool ReadList::takeNext(int limit, QList<QZSidVariable *> *batch)
{
    batch->clear();
    bool passComplete = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_position == m_entries.end())
            m_position = m_entries.begin();
        while (batch->size() < limit && !m_entries.empty()) {
            if (m_position->variable) {
                batch->append(m_position->variable.data());
                ++m_position;
            } else {
                m_position = eraseEntry(m_position);
            }
            if (m_position == m_entries.end()) {
                m_position = m_entries.begin();
                passComplete = true;
                break;
            }
        }
        if (m_entries.empty())
            m_position = m_entries.end();
    }
    applyDeferredRemovals();
    return passComplete;
}

} // namespace QZPellexInternal
