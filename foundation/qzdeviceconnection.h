#ifndef QZDEVICECONNECTION_H
#define QZDEVICECONNECTION_H

#include "qtzarvel_export.h"
#include "qzdeviceconnectionerror.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QByteArray;
class QZFollowerList;
class QZSidEvent;
class QZSidVariable;

/*
 * The abstract link to one control (or to a group of controls).
 *
 * Holds the connection state, the security level, the expected application
 * identifier and the current error. Subclasses drive the state through the
 * protected setters, which emit the change signals in a fixed order:
 * a state change is announced before the level change it implies.
 *
 * Threads: a connection, its devices and their variables live on one thread:
 * the connection's. It is used and destroyed there only, and only variables
 * and devices of that thread are handed to it. Each operation checks its
 * caller before anything changes, as Qt checks a QObject's thread: from
 * another thread a change asserts in a debug build and is refused with a
 * warning otherwise, a read is warned of once per connection.
 */
class QTZARVEL_EXPORT QZDeviceConnection : public QObject
{
    Q_OBJECT

public:
    enum ConnectionState {
        Closed = 0,       // closed by its owner; no reconnecting
        Disconnected = 1, // not connected (a new connection starts here)
        Pending = 2,      // link up, identifiers still being checked
        Connected = 3     // application identifier accepted; requests may flow
    };
    Q_ENUM(ConnectionState)

    explicit QZDeviceConnection(QObject *parent = nullptr);
    ~QZDeviceConnection() override;

    ConnectionState getState() const;
    // -1 when not connected, 0 connected without login, above 0 after a login.
    int getSecurityLevel() const;
    QZDeviceConnectionError getError() const;
    bool isActive() const;
    bool isApplicationIdValid() const;

public Q_SLOTS:
    // Stores the identifier the control must report; no signal.
    virtual void setApplicationIdentifier(const QString &applicationIdentifier);
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void login(quint8 level, const QString &password) = 0;
    virtual void login(const QString &user, const QString &password) = 0;
    virtual void requestEventsUpdate(QZSidEvent *event) = 0;
    // Downloads the interface definition into the caller's buffer, which must
    // stay alive until interfaceDefinitionReceived() or
    // interfaceDefinitionReceiveFailed() is emitted.
    virtual void requestInterfaceDefinition(QByteArray *buffer) = 0;
    // Downloads the interface definition for a requester that owns buffer:
    // the connection downloads into a buffer of its own and appends the
    // result to buffer once, just before it emits
    // interfaceDefinitionReceived(), and only if requester still exists then.
    // The requester may therefore go away, buffer and all, at any time. The
    // base runs the one-argument request into a buffer of its own.
    virtual void requestInterfaceDefinition(QByteArray *buffer, QObject *requester);
    // A short human-readable name used in messages.
    virtual QString getReadableName() const = 0;
    // Whether the connection may poll its variables; no signal.
    virtual void setActive(bool active);
    // A variable's value was set locally and is to be written.
    virtual void valueChanged(QZSidVariable *variable) = 0;
    // A variable became active or inactive (enters or leaves polling).
    virtual void activeChanged(QZSidVariable *variable) = 0;

Q_SIGNALS:
    void errorChanged();
    void securityLevelChanged(int from);
    void stateChanged();
    void loginSuccess();
    void loginFailed();
    void interfaceDefinitionReceived();
    void interfaceDefinitionReceiveFailed();

protected:
    // Stores the error and always emits errorChanged().
    void setError(const QZDeviceConnectionError &error);
    // Clears the current error when code is 0 or equals the current code.
    void clearError(QZDeviceConnectionError::ErrorCode code);
    // On change: stateChanged(), then the level becomes 0 (Connected) or -1
    // (any other state) with securityLevelChanged(previous) if it changed.
    void setState(ConnectionState state);
    // On change: securityLevelChanged(previous).
    void setSecurityLevel(int level);
    // Stores only.
    void setApplicationIdValid(bool valid);

    QString m_applicationIdentifier = QStringLiteral("");
    QZDeviceConnectionError m_error;
    ConnectionState m_state = Disconnected;
    int m_securityLevel = -1;
    bool m_active = true;
    bool m_applicationIdValid = true;
    // A read from another thread was warned of.
    mutable std::atomic<bool> m_readFromAnotherThreadWarned{false};

private:
    friend class QZFollowerLink;
    void relayInterfaceDefinition(bool received);

    struct DownloadRelay;
    std::unique_ptr<DownloadRelay> m_downloadRelay;
    // The objects that follow the state and the level (the variables bound
    // to devices that use this connection), created with the first one.
    std::unique_ptr<QZFollowerList> m_followers;
};

#endif // QZDEVICECONNECTION_H
