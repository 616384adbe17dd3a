#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qzipaddress.h>

class QSettings;
class RemoteApplication;
class RemoteControlFileEngineHandler;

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
    virtual bool startApplication(RemoteApplication *application);
    virtual void stopApplication(RemoteApplication *application);
    virtual bool activateApplication(RemoteApplication *application);
    virtual void setIp(const QString &ip);
    virtual bool login(const QString &user, const QString &password);
    virtual bool connectFileSystem(const QString &user, const QString &password);

    QString ip() const { return m_ip; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString user() const { return m_user; }
    // True while connect() runs.
    bool isConnecting() const { return m_connecting; }
    // Why the last connect() failed, in words; empty after a success.
    QString lastError() const { return m_lastError; }
    QString remoteAppPath() const { return m_remoteAppPath; }
    void setRemoteAppPath(const QString &path);
    RemoteControlFileEngineHandler *fileEngineHandler() const { return m_handler; }
    void setFileEngineHandler(RemoteControlFileEngineHandler *handler);

    Q_INVOKABLE bool hasCredentials() const;
    Q_INVOKABLE bool connect();
    Q_INVOKABLE bool connect(const QString &user, const QString &password);
    Q_INVOKABLE bool disconnect();
    Q_INVOKABLE bool isConnected() const;
    Q_INVOKABLE RemoteApplication *addApplication(RemoteApplication *application);
    Q_INVOKABLE RemoteApplication *application(int index) const;
    Q_INVOKABLE RemoteApplication *application(const QString &name) const;
    RemoteApplication *application(const RemoteApplication *application) const;
    Q_INVOKABLE int applicationIndex(RemoteApplication *application) const;
    int applicationCount() const { return int(m_applications.size()); }
    RemoteApplication *takeApplication(const RemoteApplication *application);
    void reloadApplications();

    // Takes other's credentials for the next connect(), which keeps them in
    // the secret store once the control has accepted them.
    void copyCredentials(const RemoteControl *other);
    // Sets the credentials and keeps them in the secret store.
    void setCredentials(const QString &user, const QString &password);
    // Forgets the password for good, as removing the control does: the
    // secret store's entry and this session's copy, and the earlier stored
    // form ("Control/ID") of this address in the saved configurations.
    void forgetCredentials();

    // The credentials in the earlier stored form ("Control/ID"): still read
    // so that old settings keep working, and written only for a caller that
    // moves an old record.
    QString scrambleCredentials() const;
    void unscrambleCredentials(const QString &id);
    static QByteArray credentialKey();

    QDir remoteApplicationDir() const;

    // The form a control keeps its address in (QZIpAddress::normalForm).
    static QString normalizeIp(const QString &ip) { return QZIpAddress::normalForm(ip); }

    // A control of the class the settings' "Control/Type" names, read from
    // them; null when the number names no control class. The caller owns it.
    static RemoteControl *createRemoteControl(QSettings *settings);

Q_SIGNALS:
    void ipChanged();
    void nameChanged();
    void connectedChanged();
    void connectingChanged();
    void lastErrorChanged();
    void credentialsChanged();
    void remoteAppPathChanged();

protected Q_SLOTS:
    void onConnectionStateChanged(bool connected);

protected:
    void setUserAndPassword(const QString &user, const QString &password);

private:
    void saveCredentials();
    // Hands credentials read from an earlier "Control/ID" to the secret
    // store; true once it took them (the entry may then leave the file).
    bool movePendingCredentials();
    void setConnecting(bool connecting);
    void setLastError(const QString &error);

    QString m_ip;
    QString m_name;
    QString m_user;
    QString m_password;
    QString m_remoteAppPath;
    // Credentials in the earlier stored form ("Control/ID") that no secret
    // store has taken yet: written back as they were until one does.
    QString m_pendingId;
    QString m_lastError;
    bool m_connecting = false;
    // The credentials in memory have not reached the secret store yet.
    bool m_credentialsUnsaved = false;
    RemoteControlFileEngineHandler *m_handler = nullptr;
    QList<RemoteApplication *> m_applications;
};
