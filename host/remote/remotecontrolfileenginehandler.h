#pragma once

#include <QtCore/private/qabstractfileengine_p.h>

#include <QFuture>
#include <QObject>

#include <atomic>
#include <memory>
#include <QPointer>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QStringList>

class RemoteControl;
class RemoteControlFtpFileEngineCache;
class WorkStopper;

// What a file-engine handler returns: Qt 6.8 hands the engine over in a
// std::unique_ptr, earlier versions as a raw pointer the caller takes. The
// handler is private Qt API, so the build follows the version it is built with.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using FileEnginePointer = std::unique_ptr<QAbstractFileEngine>;
#else
using FileEnginePointer = QAbstractFileEngine *;
#endif

// Makes a control's files readable by ordinary paths: registered with Qt's
// file-engine mechanism, it claims path names that begin with one of its
// prefixes followed by one of its roots (control-side folders) and answers
// them with engines of its own. Qt asks the newest handler first.
class RemoteControlFileEngineHandler : public QObject, public QAbstractFileEngineHandler
{
    Q_OBJECT
public:
    explicit RemoteControlFileEngineHandler(RemoteControl *control);
    ~RemoteControlFileEngineHandler() override;

    // Mounts a control-side folder. A folder that names a path of this
    // machine (see isLocalPath) would hide it once the bare prefix is
    // claimed: it is refused with a message and claims nothing. False when
    // refused.
    bool addRoot(const QString &root);
    void removeRoot(const QString &root);
    QStringList roots() const;

    // Whether a control-side folder names a path of this machine: with ".",
    // ".." and doubled separators cleaned away, and letter case ignored, as
    // the handler claims names, some file, folder or link of this machine is
    // at that path (or it lies in or above the mirrors' folder).
    static bool isLocalPath(const QString &root);

    // Connects, waiting on the calling thread.
    virtual bool connectToHost(const QString &user, const QString &password) = 0;
    // Connects without waiting: the future ends when the work on the worker
    // thread has; finishConnect() with its result, on this object's thread,
    // completes the connection. The stopper ends the worker's wait at once.
    virtual QFuture<bool> startConnect(const QString &user, const QString &password,
                                       const std::shared_ptr<WorkStopper> &stopper) = 0;
    virtual bool finishConnect(bool reached) = 0;
    virtual bool disconnectFromHost() = 0;
    virtual bool isConnected() = 0;
    // Why the last connectToHost failed, in words; empty when unknown.
    virtual QString errorString() const { return QString(); }
    virtual QString remotePath(const QString &path) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;

    FileEnginePointer create(const QString &fileName) const override;

Q_SIGNALS:
    void connectionStateChanged(bool connected);

protected:
    QPointer<RemoteControl> m_control;
    // Qt may ask a handler while its derived part is still being built or
    // already taken down (the cache's own file work during construction):
    // until then create() claims nothing.
    std::atomic<bool> m_ready{false};
    // create() runs on any thread (the QML loader's among them) while the GUI
    // thread changes the roots and prefixes: both are read under this lock.
    mutable QReadWriteLock m_lock;
    QStringList m_roots;
};

// The handler of a control reached over FTP: its paths are served from the
// control's mirror cache.
class RemoteControlFtpFileEngineHandler : public RemoteControlFileEngineHandler
{
    Q_OBJECT
public:
    RemoteControlFtpFileEngineHandler(RemoteControl *control, int keepAliveInterval,
                                      int validateInterval);
    ~RemoteControlFtpFileEngineHandler() override;

    bool connectToHost(const QString &user, const QString &password) override;
    QFuture<bool> startConnect(const QString &user, const QString &password,
                               const std::shared_ptr<WorkStopper> &stopper) override;
    bool finishConnect(bool reached) override;
    bool disconnectFromHost() override;
    bool isConnected() override;
    QString errorString() const override;
    QString remotePath(const QString &path) override;
    void activate() override;
    void deactivate() override;

    FileEnginePointer create(const QString &fileName) const override;

    QSharedPointer<RemoteControlFtpFileEngineCache> cache() const { return m_cache; }
    QStringList prefixes() const;
    bool isActive() const;

private:
    // The prefix and root a name is claimed with, or false.
    bool match(const QString &fileName, QString *prefix, QString *root) const;

    QSharedPointer<RemoteControlFtpFileEngineCache> m_cache;
    QStringList m_prefixes;
    bool m_active = false;
};
