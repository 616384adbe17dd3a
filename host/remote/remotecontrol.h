#pragma once

#include "controlcredentials.h"
#include "workstopper.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSettings>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <qzipaddress.h>

class RemoteApplication;
class RemoteControlFileEngineHandler;

// What listing a control's GUI-application folder gave: the names of its
// subfolders, or why it failed.
struct ApplicationListing
{
    bool ok = false;
    QStringList names;
    QString error;
};

// What readying an application's start on a worker gave: whether its files
// are in place, why not (naming the file and the cause), whether a stop ended
// it, and notes for the message log (a control without an event log).
struct ApplicationStart
{
    bool ok = false;
    bool stopped = false;
    QString error;
    QStringList notes;
};

// One control known to the host: its address, display name, the credentials
// of its services (kept in the desktop's secret store), the control-side
// folder of its GUI applications, the file-engine handler that serves that
// folder as local paths, and the list of its GUI applications as a model for
// the configuration window. The KM-service variants fill in login, file
// system and application start.
class RemoteControl : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString ip READ ip NOTIFY ipChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool connecting READ isConnecting NOTIFY connectingChanged)
    Q_PROPERTY(bool starting READ isStarting NOTIFY startingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString user READ user NOTIFY credentialsChanged)
public:
    // The number that names this class in stored records ("Type").
    static constexpr int RecordType = 65537;

    RemoteControl();
    RemoteControl(const QString &ip, const QString &remoteAppPath);
    RemoteControl(const RemoteControl &other);
    ~RemoteControl() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    virtual QString description() const;
    virtual void serialize(QSettings *settings);
    virtual void deserialize(QSettings *settings);
    virtual bool isValid() const;
    virtual void stopApplication(RemoteApplication *application);
    virtual void setIp(const QString &ip);
    // Starts logging in to the control's services; ends with loginFinished(),
    // never before returning. The base has nothing to log in to.
    virtual void login(const QString &user, const QString &password);
    // Stops a login under way: no loginFinished() follows.
    virtual void cancelLogin() {}
    // Starts connecting the file system. Whatever waits on the control runs
    // on a worker thread, never on this one, and ends promptly once stopper
    // is stopped; the connection job awaits the future, then hands its
    // result to finishConnectFileSystem() on this thread. The base has no
    // file system to connect: ready at once.
    virtual QFuture<bool> connectFileSystem(const QString &user, const QString &password,
                                            const std::shared_ptr<WorkStopper> &stopper);
    // Completes the file system's connection with the worker's result; true
    // when it is connected.
    virtual bool finishConnectFileSystem(bool reached) { return reached; }
    // Lists the GUI-application folder. The base lists it through the file
    // engines at once; a variant may list it on a worker thread. The work
    // must use nothing of this control, which may go before it ends; it ends
    // promptly once stopper is stopped (a cancel, a removal, the program's
    // end).
    virtual QFuture<ApplicationListing> listApplications(const QString &user, const QString &password,
                                                         const std::shared_ptr<WorkStopper> &stopper);

    // Readies an application's start: brings what it needs from the control
    // (with folder, its whole folder; always the extra files such as the
    // event log) into place on a worker thread. Like listApplications(), the
    // work uses nothing of this control and ends promptly once stopper is
    // stopped. The base has nothing to bring: ready at once.
    virtual QFuture<ApplicationStart> prepareApplication(RemoteApplication *application, bool folder,
                                                         const std::shared_ptr<WorkStopper> &stopper);

    QString ip() const { return m_ip; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString user() const { return m_credentials->user(); }
    // True from connect() until connectFinished().
    bool isConnecting() const { return m_connecting; }
    // True while a connection, a listing or an application's start is under
    // way.
    bool isBusy() const { return m_job || m_startJob; }
    // True from beginApplicationStart() (or beginApplicationActivation())
    // until applicationStartFinished().
    bool isStarting() const { return bool(m_startJob); }
    // True when an application's start (or activation) could begin now:
    // connected, idle and not about to go.
    bool canBeginApplicationStart() const { return !isBusy() && !m_deletePending && isConnected(); }
    RemoteApplication *startingApplication() const;
    // Starting an application is a job: its files come from the control on a
    // worker thread while the event loop runs; then, on this thread, the
    // control serves them and the job ends exactly once with
    // applicationStartFinished(). True when it started; false while not
    // connected, busy, or when the application is not this control's.
    bool beginApplicationStart(RemoteApplication *application);
    // The same for an application that moved here in a switchover: only the
    // extra files (the event log) are brought first.
    bool beginApplicationActivation(RemoteApplication *application);
    // Stops an application's start under way: its worker ends at once, and
    // the job ends with applicationStartFinished(false) once it has.
    Q_INVOKABLE void cancelApplicationStart();
    // True from deserialize() until the secret store has answered (or
    // counted as missing): the stored credentials fill in then, with
    // credentialsChanged(). A connect() with the stored credentials waits
    // for them. A store that holds the password but cannot give it (a
    // locked one) is asked again by the next such connect(), which fails,
    // saying why, while it still cannot: the control never logs in without
    // the password it has.
    bool isLoadingCredentials() const { return m_credentials->isLoading(); }
    // Why the last connect() failed, in words; empty after a success.
    QString lastError() const { return m_lastError; }
    QString remoteAppPath() const { return m_remoteAppPath; }
    void setRemoteAppPath(const QString &path);
    RemoteControlFileEngineHandler *fileEngineHandler() const { return m_handler.get(); }
    void setFileEngineHandler(RemoteControlFileEngineHandler *handler);

    Q_INVOKABLE bool hasCredentials() const;
    // Connecting is a job: it logs in, connects the file system and lists
    // the applications while the event loop runs, and ends exactly once with
    // connectFinished(). True when it started; false when the control is
    // connected already or a connection is under way. Without arguments it
    // uses the stored credentials, once the secret store has answered.
    Q_INVOKABLE bool connect();
    Q_INVOKABLE bool connect(const QString &user, const QString &password);
    // Ends the file-system connection, or cancels a connection under way.
    Q_INVOKABLE bool disconnect();
    // Cancels a connection under way (it ends with connectFinished(false)).
    Q_INVOKABLE void cancelConnect();
    // Lists the applications again without logging in again; a job like
    // connect(). False while not connected or busy.
    bool refreshApplications();
    // Deletes the control once nothing of it runs: at once (deleteLater)
    // when idle, else as soon as its work returns. A connection under way
    // is cancelled.
    void deleteWhenIdle();
    Q_INVOKABLE bool isConnected() const;
    Q_INVOKABLE RemoteApplication *addApplication(RemoteApplication *application);
    Q_INVOKABLE RemoteApplication *application(int index) const;
    Q_INVOKABLE RemoteApplication *application(const QString &name) const;
    RemoteApplication *application(const RemoteApplication *application) const;
    Q_INVOKABLE int applicationIndex(RemoteApplication *application) const;
    int applicationCount() const { return int(m_applications.size()); }
    RemoteApplication *takeApplication(const RemoteApplication *application);
    void reloadApplications();
    // Takes a listing as the application list: held records of a listed
    // name stay, new names get records, records no longer listed go.
    void setApplicationNames(const QStringList &names);

    // Takes other's credentials for the next connect(), which keeps them in
    // the secret store once the control has accepted them.
    void copyCredentials(const RemoteControl *other);
    // Sets the credentials and keeps them in the secret store.
    void setCredentials(const QString &user, const QString &password);
    // Forgets the password for good, as removing the control does: the
    // secret store's entry and this session's copy, and the earlier stored
    // form ("Control/ID") of this address in the user's settings. The
    // control never stores credentials again, and an answer of the store
    // still to come is dropped.
    void forgetCredentials();

    // The credentials in the earlier stored form ("Control/ID"): still read
    // so that old settings keep working (see ControlCredentials), and
    // written only for a caller that moves an old record.
    QString scrambleCredentials() const { return m_credentials->scramble(); }
    void unscrambleCredentials(const QString &id);
    static QByteArray credentialKey() { return ControlCredentials::key(); }

    QDir remoteApplicationDir() const;

    // The form a control keeps its address in (QZIpAddress::normalForm).
    static QString normalizeIp(const QString &ip) { return QZIpAddress::normalForm(ip); }

    // A control of the class the settings' "Control/Type" names, read from
    // them; null when the number names no control class. The caller owns it.
    static RemoteControl *createRemoteControl(QSettings *settings);
    // The address of the control the settings describe, as a control read
    // from them would hold it, without making one (making one starts its
    // link to the control); empty when they name no control class or
    // address. savedControlHasLegacyCredentials(): the settings still hold
    // credentials in the old scrambled form, which only a control read from
    // them can take over.
    static QString savedControlAddress(QSettings *settings);
    static bool savedControlHasLegacyCredentials(QSettings *settings);

Q_SIGNALS:
    void ipChanged();
    void nameChanged();
    void connectedChanged();
    void connectingChanged();
    void lastErrorChanged();
    void credentialsChanged();
    void remoteAppPathChanged();
    void loginFinished(bool ok);
    void connectFinished(bool ok);
    void startingChanged();
    // An application's start (or activation) ended: ok when its files are in
    // place and served; else error says why.
    void applicationStartFinished(RemoteApplication *application, bool ok, const QString &error);

protected Q_SLOTS:
    void onConnectionStateChanged(bool connected);

protected:
    void setUserAndPassword(const QString &user, const QString &password);

private:
    void connectCredentials();
    void continueWithStoredCredentials();
    void setConnecting(bool connecting);
    void setLastError(const QString &error);
    struct Job;
    bool startJob(const QString &user, const QString &password, bool listingOnly, bool storedCredentials = false);
    void onLoginFinished(bool ok);
    void onFileSystemConnected();
    void startListing();
    void onListingFinished();
    void failJob(const QString &error, const QString &reason = QString());
    void endJob(bool ok);
    void runPendingActions();
    struct StartJob;
    bool beginStartJob(RemoteApplication *application, bool folder);
    void onApplicationPrepared();

    QString m_ip;
    QString m_name;
    QString m_remoteAppPath;
    // A child: it follows this control to another thread and goes with it.
    ControlCredentials *const m_credentials = new ControlCredentials(this);
    QString m_lastError;
    bool m_connecting = false;
    std::unique_ptr<RemoteControlFileEngineHandler> m_handler;
    QList<RemoteApplication *> m_applications;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<StartJob> m_startJob;
    bool m_deletePending = false;
};
