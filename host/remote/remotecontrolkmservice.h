#pragma once

#include "kmserviceconnection.h"
#include "remotecontrol.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A control whose application folders come from its KM service: the service
// names the control-application folder (request 3), the GUI-application
// folder (request 1000) and the control's name (request 35), and answers a
// reachability check every 30 s.
class RemoteControlKMService : public RemoteControl
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    // The number that names this class in stored records ("Type").
    static constexpr int RecordType = 65540;

    Q_INVOKABLE RemoteControlKMService();
    explicit RemoteControlKMService(const QString &ip);
    RemoteControlKMService(const RemoteControlKMService &other);
    ~RemoteControlKMService() override;

    // Asks for both application folders; loginFinished() follows once both
    // arrived, or as soon as one fails, or after a 10 s guard.
    void login(const QString &user, const QString &password) override;
    void cancelLogin() override;
    bool isLoggingIn() const { return m_loggingIn; }

    QString remoteTBXAppPath() const { return m_remoteTBXAppPath; }
    KMServiceConnection *kmConnection() const { return m_connection; }
    int replyFlags() const { return m_replyFlags; }

    // The folder a control path is mounted with: its parent, unless that
    // would be the root.
    static QString mountDirectory(const QString &path);

Q_SIGNALS:
    void remoteTBXAppPathChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void onSetIp();
    void onKMServiceResponse(KMServiceConnection *sender, const KMServiceRequest &request,
                             const KMServiceResponse &response);
    void onKMServiceRequestError(KMServiceConnection *sender);

private:
    void init();
    void check();
    void endLogin(bool ok);
    void stopGuard();

    QPointer<KMServiceConnection> m_connection;
    int m_pollTimerId = 0;
    int m_guardTimerId = 0;
    QString m_remoteTBXAppPath;
    int m_replyFlags = 0;
    bool m_loggingIn = false;
};

// A KM-service control whose files are reached over plain FTP: it mounts the
// control's folders in an FTP file-engine handler, downloads a GUI
// application's files into the mirror before it starts, and keeps the
// control's event log file there too.
class RemoteControlKMServiceNonCyberSecure : public RemoteControlKMService
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    // The number that names this class in stored records ("Type").
    static constexpr int RecordType = 65539;

    Q_INVOKABLE RemoteControlKMServiceNonCyberSecure();
    explicit RemoteControlKMServiceNonCyberSecure(const QString &ip);
    RemoteControlKMServiceNonCyberSecure(const RemoteControlKMServiceNonCyberSecure &other);
    ~RemoteControlKMServiceNonCyberSecure() override;

    void serialize(QSettings *settings) override;
    void deserialize(QSettings *settings) override;
    // Downloads the application's folder (unless folder is false) and the
    // event log on a worker thread, with a client of its own for that
    // thread that the stopper stops.
    QFuture<ApplicationStart> prepareApplication(RemoteApplication *application, bool folder,
                                                 const std::shared_ptr<WorkStopper> &stopper) override;
    // Logs the mirror in on a worker thread.
    QFuture<bool> connectFileSystem(const QString &user, const QString &password,
                                    const std::shared_ptr<WorkStopper> &stopper) override;
    bool finishConnectFileSystem(bool reached) override;
    // Lists the GUI-application folder on a worker thread, over an FTP
    // connection of its own, which the stopper stops.
    QFuture<ApplicationListing> listApplications(const QString &user, const QString &password,
                                                 const std::shared_ptr<WorkStopper> &stopper) override;

    int keepAliveTimeout() const { return m_keepAliveTimeout; }
    int validateTimeout() const { return m_validateTimeout; }
    QStringList extraFiles() const { return m_extraFiles; }
    QString mountedTBXDir() const { return m_mountedTBXDir; }
    QString mountedAppDir() const { return m_mountedAppDir; }

private Q_SLOTS:
    void onRemoteTBXAppPathChanged();
    void onRemoteAppPathChanged();

private:
    void setUpFileSystem();
    void onAddressChanged();

    QStringList m_extraFiles;
    int m_keepAliveTimeout = 60000;
    int m_validateTimeout = 20000;
    QString m_mountedTBXDir;
    QString m_mountedAppDir;
    QString m_handlerAddress;
};
