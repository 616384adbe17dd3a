#ifndef QZTHREADAFFINITY_P_H
#define QZTHREADAFFINITY_P_H

// Internal to the libraries: not installed.

#include "qtzarvel_export.h"

#include <QThread>

#include <atomic>

class QObject;

/*
 * The libraries' one-thread rule: a connection, its devices and their
 * variables live on one thread and are used there only (read, changed,
 * destroyed). As qtbase checks a QObject's thread, an object checks its caller
 * where its state is, before anything changes:
 * - a change from another thread asserts in a debug build and is refused with
 *   a warning otherwise (check() returns false, the caller returns at once);
 * - a read from another thread is warned of, once per object (a read changes
 *   nothing, and a getter has nothing to refuse with).
 * The warnings go to the category zarvel.foundation and carry the rule as
 * ruleText says it.
 */
namespace QZThreadRule {

// "a connection, its devices and their variables live on one thread"
QTZARVEL_EXPORT extern const char ruleText[];

// The caller's thread against the object's, through the object's own record
// of it (QObject::thread()): for the objects that are few and seldom called.
QTZARVEL_EXPORT bool isOwnThread(const QObject *object);

// The refusal of a change made from another thread: asserts in a debug build,
// warns otherwise. Returns false.
QTZARVEL_EXPORT bool refuse(const QObject *object, const char *operation);
// Warns of a read from another thread, the first time for the given flag.
QTZARVEL_EXPORT void warnRead(const QObject *object, const char *operation, std::atomic<bool> *warned);
// Warns of the destruction of an object on another thread; it asserts in a
// debug build. The destruction itself cannot be refused.
QTZARVEL_EXPORT void warnDestroyed(const QObject *object, const char *operation);

// A change: true on the object's thread, otherwise refused (see above).
QTZARVEL_EXPORT bool check(const QObject *object, const char *operation);
// A read: warned of once per flag when not on the object's thread.
QTZARVEL_EXPORT void checkRead(const QObject *object, const char *operation, std::atomic<bool> *warned);

} // namespace QZThreadRule

/*
 * The same checks for objects that are many and called for every value (the
 * variables): the object's thread is kept here as a key of its thread id, so
 * the check is a compare with the caller's key, one register read on Linux
 * (QObject::thread() against QThread::currentThread() costs two calls into
 * Qt, as much as a tenth of what taking a polled value costs). The key is
 * taken when the object is made (a QObject lives on the thread that makes it)
 * and learnt again, on that thread, after the object moved (threadChanged(),
 * from the object's QEvent::ThreadChange); zero means "not known yet", which
 * sends the check the slow way. It is atomic only so that the compare from
 * another thread is no data race itself; it orders nothing.
 *
 * The key folds the 64-bit thread id (the address of the thread's control
 * block) into 32 bits, so that it fits beside a variable's flags and costs no
 * heap: two live threads collide only when their control blocks lie a
 * multiple of 4 GiB apart with matching low bits, which thread stacks do not.
 */
class QZThreadAffinity
{
public:
    QZThreadAffinity() : m_owner(currentKey()) {}
    QZThreadAffinity(const QZThreadAffinity &) = delete;
    QZThreadAffinity &operator=(const QZThreadAffinity &) = delete;

    bool check(const QObject *object, const char *operation) const
    {
        return Q_LIKELY(m_owner.load(std::memory_order_relaxed) == currentKey())
            || checkSlow(object, operation);
    }

    // warned: the object's flag, kept by the object beside its own flags.
    void checkRead(const QObject *object, const char *operation, std::atomic<bool> *warned) const
    {
        if (Q_UNLIKELY(m_owner.load(std::memory_order_relaxed) != currentKey()))
            checkReadSlow(object, operation, warned);
    }

    // For a destructor: warns (and asserts in a debug build) when the object
    // goes on another thread.
    void checkDestroyed(const QObject *object, const char *operation) const
    {
        if (Q_UNLIKELY(m_owner.load(std::memory_order_relaxed) != currentKey()))
            checkDestroyedSlow(object, operation);
    }

    // The object is about to move to another thread: its thread is learnt
    // again at the first call made there.
    void threadChanged() { m_owner.store(0, std::memory_order_relaxed); }

    static quint32 currentKey() noexcept
    {
        const quint64 id = quint64(quintptr(QThread::currentThreadId()));
        return quint32(id) ^ quint32(id >> 32);
    }

private:
    QTZARVEL_EXPORT bool checkSlow(const QObject *object, const char *operation) const;
    QTZARVEL_EXPORT void checkReadSlow(const QObject *object, const char *operation,
                                       std::atomic<bool> *warned) const;
    QTZARVEL_EXPORT void checkDestroyedSlow(const QObject *object, const char *operation) const;
    // Learns the caller's thread when it is the object's own.
    bool learnOwnThread(const QObject *object) const;

    mutable std::atomic<quint32> m_owner;
};

#endif // QZTHREADAFFINITY_P_H
