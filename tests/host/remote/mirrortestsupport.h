#pragma once
// Test helpers that drive a control's mirror through its asynchronous calls,
// as the window does: a connection's work runs on the mirror's session
// thread and ends here; a refresh pass runs on a pool thread and its end is
// waited for here.
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "workstopper.h"

#include <QFuture>
#include <QObject>
#include <QTest>

#include <memory>

namespace MirrorTest {

// Connects the mirror and waits for the connection's end; whether it holds.
inline bool connectMirror(RemoteControlFtpFileEngineCache &cache, const QString &user = QString(),
                          const QString &password = QString())
{
    const auto stopper = std::make_shared<WorkStopper>();
    QFuture<bool> future = cache.startConnect(user, password, stopper);
    if (!QTest::qWaitFor([&future] { return future.isFinished(); }, 120000))
        return false;
    return cache.finishConnect(future.result());
}

// The same through a control's file-engine handler.
inline bool connectHandler(RemoteControlFileEngineHandler &handler, const QString &user = QString(),
                           const QString &password = QString())
{
    const auto stopper = std::make_shared<WorkStopper>();
    QFuture<bool> future = handler.startConnect(user, password, stopper);
    if (!QTest::qWaitFor([&future] { return future.isFinished(); }, 120000))
        return false;
    return handler.finishConnect(future.result());
}

// Runs one refresh pass on its pool thread and waits for its end; whether it
// completed.
inline bool refreshMirror(RemoteControlFtpFileEngineCache &cache)
{
    bool ended = false;
    bool completed = false;
    QObject receiver;
    // Queued to this thread: the pass reports its end from its own.
    QObject::connect(&cache, &RemoteControlFtpFileEngineCache::refreshFinished, &receiver,
                     [&](int, bool done) {
                         ended = true;
                         completed = done;
                     },
                     Qt::QueuedConnection);
    if (!cache.startRefresh())
        return false;
    if (!QTest::qWaitFor([&ended] { return ended; }, 120000))
        return false;
    return completed;
}

} // namespace MirrorTest
