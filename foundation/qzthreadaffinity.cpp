/*
 * Decides whether the calling thread is the one an object lives on, and refuses or reports the
 * call if not. The QZThreadRule functions compare QObject::thread() with a QThread pointer cached
 * per thread. The QZThreadAffinity slow paths run after a key mismatch: they first try to learn
 * the key again and otherwise end in the same refusal or warnings.
 */
#include "qzthreadaffinity_p.h"

#include "qzlog.h"

#include <QObject>

const char QZThreadRule::ruleText[] = "a connection, its devices and their variables live on one thread";

namespace {

// The object as a warning names it: its class and address. Nothing of its
// state is read, as the caller runs on another thread.
QString describe(const QObject *object)
{
    return QStringLiteral("%1(0x%2)")
        .arg(QLatin1String(object->metaObject()->className()))
        .arg(quintptr(object), 0, 16);
}

// The calling thread's QThread, looked up once per thread: a connection's
// getters are checked on every polling pass, and QThread::currentThread()
// costs ten times what QObject::thread() does.
QThread *currentQThread()
{
    static thread_local QThread *current = nullptr;
    if (Q_UNLIKELY(!current))
        current = QThread::currentThread();
    return current;
}

} // namespace

bool QZThreadRule::isOwnThread(const QObject *object)
{
    return object->thread() == currentQThread();
}

bool QZThreadRule::refuse(const QObject *object, const char *operation)
{
    Q_ASSERT_X(false, operation, ruleText);
    qCWarning(lcZarvelFoundation).noquote().nospace()
        << operation << " refused for " << describe(object) << " called from another thread: " << ruleText;
    return false;
}

void QZThreadRule::warnRead(const QObject *object, const char *operation, std::atomic<bool> *warned)
{
    // exchange() tests and sets in one step, so two threads reading at the same moment still give
    // one warning. Relaxed order is enough because the flag guards no other data.
    if (warned->exchange(true, std::memory_order_relaxed))
        return;
    qCWarning(lcZarvelFoundation).noquote().nospace()
        << operation << " read " << describe(object)
        << " from another thread (warned once per object): " << ruleText;
}

void QZThreadRule::warnDestroyed(const QObject *object, const char *operation)
{
    Q_ASSERT_X(false, operation, ruleText);
    qCWarning(lcZarvelFoundation).noquote().nospace()
        << operation << ": " << describe(object) << " destroyed on another thread: " << ruleText;
}

bool QZThreadRule::check(const QObject *object, const char *operation)
{
    // refuse() returns false, so the expression gives the caller its answer and the warning in one
    // go.
    return Q_LIKELY(isOwnThread(object)) || refuse(object, operation);
}

void QZThreadRule::checkRead(const QObject *object, const char *operation, std::atomic<bool> *warned)
{
    if (Q_UNLIKELY(!isOwnThread(object)))
        warnRead(object, operation, warned);
}

bool QZThreadAffinity::learnOwnThread(const QObject *object) const
{
    // After a move the key is zero. A call from the old thread fails here and leaves it zero; the
    // first call on the new thread passes and stores the key, so later checks take the short
    // inline path again.
    if (!QZThreadRule::isOwnThread(object))
        return false;
    m_owner.store(currentKey(), std::memory_order_relaxed);
    return true;
}

bool QZThreadAffinity::checkSlow(const QObject *object, const char *operation) const
{
    return learnOwnThread(object) || QZThreadRule::refuse(object, operation);
}

void QZThreadAffinity::checkReadSlow(const QObject *object, const char *operation, std::atomic<bool> *warned) const
{
    if (!learnOwnThread(object))
        QZThreadRule::warnRead(object, operation, warned);
}

void QZThreadAffinity::checkDestroyedSlow(const QObject *object, const char *operation) const
{
    if (!learnOwnThread(object))
        QZThreadRule::warnDestroyed(object, operation);
}
