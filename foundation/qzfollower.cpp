/*
 * Keeps followers in doubly linked lists whose nodes are the links themselves, so joining and
 * leaving need neither allocation nor search through the followers. The first follower of a device
 * or connection creates its list and the signal receivers, and each emission then runs a notify()
 * round over that list. Running rounds are chained from m_rounds; remove() and the destructor
 * correct them, which lets followers leave, or the followed object vanish, in the middle of a
 * call.
 */
#include "qzfollower.h"
#include "qzfollowerlist_p.h"

#include "qzdevice.h"
#include "qzdevice_p.h"
#include "qzdeviceconnection.h"

#include <memory>

QZFollowerList::~QZFollowerList()
{
    // Ends every notify() still running on the stack and tells it not to touch the list again.
    for (Round *round = m_rounds; round; round = round->outer) {
        round->next = nullptr;
        round->listGone = true;
    }
    for (QZFollowerLink *link = m_first; link;) {
        QZFollowerLink *next = link->m_next;
        // A link can outlive the list; with m_list null, its later leave() does nothing.
        link->m_list = nullptr;
        link->m_previous = nullptr;
        link->m_next = nullptr;
        link = next;
    }
}

void QZFollowerList::append(QZFollowerLink *link)
{
    link->m_list = this;
    link->m_previous = m_last;
    link->m_next = nullptr;
    if (m_last)
        m_last->m_next = link;
    else
        m_first = link;
    m_last = link;
}

void QZFollowerList::remove(QZFollowerLink *link)
{
    for (Round *round = m_rounds; round; round = round->outer) {
        // With A, B, C and B due next, removing B makes C next, while removing C makes B the last.
        // If the link is both next and last, the round ends, even if newer followers stand behind
        // it.
        if (round->next == link)
            round->next = link == round->last ? nullptr : link->m_next;
        else if (round->last == link)
            round->last = link->m_previous; // the round's next one comes before it
    }
    if (link->m_previous)
        link->m_previous->m_next = link->m_next;
    else
        m_first = link->m_next;
    if (link->m_next)
        link->m_next->m_previous = link->m_previous;
    else
        m_last = link->m_previous;
    link->m_list = nullptr;
    link->m_previous = nullptr;
    link->m_next = nullptr;
}

void QZFollowerList::handOver(QZDeviceConnection *connection)
{
    // Each pass moves the first link to the connection's list, or just detaches it when connection
    // is null, so the order is kept and the loop ends. This must not be the connection's own list:
    // join() would leave the link in place and the loop would never finish.
    while (QZFollowerLink *link = m_first)
        link->follow(connection);
}

void QZFollowerList::notify(QZFollower::Change change, int from)
{
    if (!m_first)
        return;
    // The last link is fixed at the start, so followers appended during the calls stay outside
    // this round. A nested notify() keeps the interrupted round as its outer one.
    Round round{m_first, m_last, m_rounds, false};
    // The record lives until this call returns and is unlinked before that,
    // unless the list went first.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    m_rounds = &round;
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    while (QZFollowerLink *link = round.next) {
        // Advanced before the call, because the follower may destroy its link there; remove() then
        // has only round.next to correct.
        round.next = link == round.last ? nullptr : link->m_next;
        link->m_follower->followedObjectChanged(change, from);
    }
    // A follower may have destroyed the followed object, and the list with it.
    if (!round.listGone)
        m_rounds = round.outer;
}

QZFollowerLink::~QZFollowerLink()
{
    leave();
}

void QZFollowerLink::leave()
{
    if (m_list)
        m_list->remove(this);
}

QObject *QZFollowerLink::followedObject() const
{
    return m_list ? m_list->owner() : nullptr;
}

QZDevice *QZFollowerLink::followedDevice() const
{
    // The list's own flag tells which type the owner has, which makes the static_cast valid.
    return m_list && m_list->ownerIsDevice() ? static_cast<QZDevice *>(m_list->owner()) : nullptr;
}

void QZFollowerLink::join(QZFollowerList *list)
{
    if (list == m_list)
        return;
    leave();
    list->append(this);
}

void QZFollowerLink::follow(QZDevice *device)
{
    if (!device) {
        leave();
        return;
    }
    QZDevicePrivate *d = QZDevicePrivate::get(device);
    if (!d->followers) {
        // One receiver for all followers, connected when the first one comes.
        d->followers = std::make_unique<QZFollowerList>(device, true);
        // The receivers below hold this plain pointer, so the list must not be replaced while they
        // are connected.
        QZFollowerList *list = d->followers.get();
        QObject::connect(device, &QZDevice::connectionAboutToChange, device,
                         [list] { list->notify(QZFollower::ConnectionAboutToChange, 0); });
        QObject::connect(device, &QZDevice::connectionChanged, device,
                         [list] { list->notify(QZFollower::ConnectionChanged, 0); });
        // Comes after the list is created, since changes are passed on only once there are
        // followers.
        d->passConnectionChanges(device);
    }
    join(d->followers.get());
}

void QZFollowerLink::follow(QZDeviceConnection *connection)
{
    if (!connection) {
        leave();
        return;
    }
    if (!connection->m_followers) {
        connection->m_followers = std::make_unique<QZFollowerList>(connection, false);
        QZFollowerList *list = connection->m_followers.get();
        QObject::connect(connection, &QZDeviceConnection::stateChanged, connection,
                         [list] { list->notify(QZFollower::StateChanged, 0); });
        QObject::connect(connection, &QZDeviceConnection::securityLevelChanged, connection,
                         [list](int from) { list->notify(QZFollower::SecurityLevelChanged, from); });
    }
    join(connection->m_followers.get());
}
