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
    QZFollowerList(QObject *owner, bool ownerIsDevice) : m_owner(owner), m_ownerIsDevice(ownerIsDevice) {}
    ~QZFollowerList();
    QZFollowerList(const QZFollowerList &) = delete;
    QZFollowerList &operator=(const QZFollowerList &) = delete;

    void append(QZFollowerLink *link);
    void remove(QZFollowerLink *link);
    // Calls every follower that was in the list when the round began and is
    // still in it.
    void notify(QZFollower::Change change, int from);
    QObject *owner() const { return m_owner; }
    bool ownerIsDevice() const { return m_ownerIsDevice; }
    // Every follower leaves this list and follows the connection instead,
    // in the same order after the connection's own followers.
    void handOver(QZDeviceConnection *connection);

private:
    struct Round
    {
        QZFollowerLink *next;
        QZFollowerLink *last;
        Round *outer;
        bool listGone;
    };

    QObject *const m_owner;
    const bool m_ownerIsDevice;
    QZFollowerLink *m_first = nullptr;
    QZFollowerLink *m_last = nullptr;
    Round *m_rounds = nullptr;
};

#endif // QZFOLLOWERLIST_P_H
