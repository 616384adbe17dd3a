#ifndef QZFOLLOWER_H
#define QZFOLLOWER_H

#include "qtzarvel_export.h"

class QZDevice;
class QZDeviceConnection;
class QZFollowerList;
class QObject;

/*
 * An object that follows a device's choice of connection, or a connection's
 * state and security level, through direct calls instead of signal
 * connections of its own. A panel binds thousands of variables to one
 * device: a connection per variable and signal would cost each variable
 * heap for every link, and each binding a search of the device's links.
 *
 * The followed object calls its followers while it emits the matching
 * signal, in the place of one receiver connected when its first follower
 * came, in the order in which they began to follow. As with a signal's
 * receivers, a follower that leaves (or goes away) while the followers are
 * called is not called after that, one that begins to follow then is first
 * called at the next change, and the followed object may go away during the
 * calls.
 *
 * A device's followers also hear its current connection's state and level
 * changes, passed on by the device, so that a bound variable needs one link
 * only. When the device goes, its followers go on following that connection
 * itself.
 */
class QTZARVEL_EXPORT QZFollower
{
public:
    enum Change {
        ConnectionAboutToChange, // the device's connectionAboutToChange()
        ConnectionChanged,       // the device's connectionChanged()
        StateChanged,            // the (device's) connection's stateChanged()
        SecurityLevelChanged     // the (device's) connection's securityLevelChanged(from)
    };

    // from: the previous level with SecurityLevelChanged, else 0.
    virtual void followedObjectChanged(Change change, int from) = 0;

protected:
    ~QZFollower() = default;
};

/*
 * One follower's place in the followers of one device or one connection.
 * Following a device includes its connection's changes.
 */
class QTZARVEL_EXPORT QZFollowerLink
{
public:
    explicit QZFollowerLink(QZFollower *follower) : m_follower(follower) {}
    ~QZFollowerLink();
    QZFollowerLink(const QZFollowerLink &) = delete;
    QZFollowerLink &operator=(const QZFollowerLink &) = delete;

    // Leaves what the link followed and follows the given object from now
    // on (nothing with null). Following what it already follows keeps the
    // link's place.
    void follow(QZDevice *device);
    void follow(QZDeviceConnection *connection);
    void leave();
    bool isFollowing() const { return m_list != nullptr; }
    // The device or connection followed; null when none (also once it is
    // gone: its followers are let go then, or follow the connection of a
    // device that went).
    QObject *followedObject() const;
    // The device followed; null when none or when a connection is followed.
    QZDevice *followedDevice() const;

private:
    friend class QZFollowerList;
    void join(QZFollowerList *list);

    QZFollower *const m_follower;
    QZFollowerList *m_list = nullptr;
    QZFollowerLink *m_previous = nullptr;
    QZFollowerLink *m_next = nullptr;
};

#endif // QZFOLLOWER_H
