#ifndef QZFOLLOWERLIST_P_H
#define QZFOLLOWERLIST_P_H

#include "qzfollower.h"

class QObject;

/*
 * The followers of one device or connection: a list threaded through the
 * links themselves, so joining and leaving take no search and no allocation.
 * A round of calls keeps its place in a record on the stack that removals
 * move along (rounds may nest: a follower's call may change the followed
 * object again).
 */
class QZFollowerList
{
public:
    // owner: the device or connection the list belongs to.
    explicit QZFollowerList(QObject *owner) : m_owner(owner) {}
    ~QZFollowerList();
    QZFollowerList(const QZFollowerList &) = delete;
    QZFollowerList &operator=(const QZFollowerList &) = delete;

    void append(QZFollowerLink *link);
    void remove(QZFollowerLink *link);
    // Calls every follower that was in the list when the round began and is
    // still in it.
    void notify(QZFollower::Change change, int from);
    QObject *owner() const { return m_owner; }

private:
    struct Round
    {
        QZFollowerLink *next;
        QZFollowerLink *last;
        Round *outer;
        bool listGone;
    };

    QObject *const m_owner;
    QZFollowerLink *m_first = nullptr;
    QZFollowerLink *m_last = nullptr;
    Round *m_rounds = nullptr;
};

#endif // QZFOLLOWERLIST_P_H
