#pragma once

#include <QFuture>
#include <QObject>

#include <memory>
#include <shared_mutex>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

class QAbstractFileEngine;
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

// Makes a control's files readable by ordinary paths: it claims path names
// that begin with one of its prefixes followed by one of its roots
// (control-side folders) and answers them with engines of its own. The newest
// handler is asked first.
//
// Qt asks for engines on any thread (the QML engine's loader among them), up
// to the moment a handler is unregistered, which for a registered handler
// object happens only after its own members are gone. So the handlers are not
// registered themselves: what create() reads (Claims) is shared between the
// handler and one process-wide registration that lives to the end of the
// process; a handler withdraws its claims first thing when it goes, and a
// create() under way holds them until it returns.
class RemoteControlFileEngineHandler : public QObject
{
    Q_OBJECT
public:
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

    // Connects without waiting: the future ends when the work on the worker
    // thread has; finishConnect() with its result, on this object's thread,
    // completes the connection. The stopper ends the worker's wait at once.
    virtual QFuture<bool> startConnect(const QString &user, const QString &password,
                                       const std::shared_ptr<WorkStopper> &stopper) = 0;
    virtual bool finishConnect(bool reached) = 0;
    virtual bool disconnectFromHost() = 0;
    virtual bool isConnected() = 0;
    // Why the last connection failed, in words; empty when unknown.
    virtual QString errorString() const { return QString(); }
    virtual QString remotePath(const QString &path) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;

    // The engine for a name this handler claims, or null: what Qt is given.
    FileEnginePointer create(const QString &fileName) const;

    // What create() reads. Any thread may read it while the GUI thread
    // changes it; everything below is read and written under the lock.
    class Claims
    {
    public:
        virtual ~Claims();
        virtual FileEnginePointer create(const QString &fileName) const = 0;

        mutable std::shared_mutex lock;
        QStringList roots;
    };

Q_SIGNALS:
    void connectionStateChanged(bool connected);

protected:
    RemoteControlFileEngineHandler(RemoteControl *control, std::shared_ptr<Claims> claims);
    // Makes the claims known to Qt; a derived handler calls it once it is
    // complete.
    void registerClaims();
    // Withdraws the claims: no create() starts on them after this returns.
    // Called first thing by a derived handler's destructor.
    void unregisterClaims();

    QPointer<RemoteControl> m_control;
    const std::shared_ptr<Claims> m_claims;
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

    QFuture<bool> startConnect(const QString &user, const QString &password,
                               const std::shared_ptr<WorkStopper> &stopper) override;
    bool finishConnect(bool reached) override;
    bool disconnectFromHost() override;
    bool isConnected() override;
    QString errorString() const override;
    QString remotePath(const QString &path) override;
    void activate() override;
    void deactivate() override;

    QSharedPointer<RemoteControlFtpFileEngineCache> cache() const;
    QStringList prefixes() const;
    bool isActive() const;

    class FtpClaims;

private:
    FtpClaims &ftpClaims() const;
};
