#ifndef QZDEVICE_H
#define QZDEVICE_H

#include "qtzarvel_export.h"
#include "qzerror.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QByteArray;
class QZDeviceConnection;
class QZDevicePrivate;

/*
 * A named device. Holds its connection by guarded pointer (not owned), turns
 * the connection's errors into its own (wrapped in a code-1 error) and keeps
 * the last ten non-zero errors in a log, oldest first.
 *
 * A subclass downloads the interface definition with
 * requestInterfaceDefinition(): the connection fills the device's own buffer
 * (interfaceDefinitionBuffer()) once, at the end of the download, and only
 * while the device exists, so the device may go away at any time.
 *
 * Threads: a connection, its devices and their variables live on one thread.
 * A device is used and destroyed on its own thread only, takes a connection
 * of that thread only, and the variables bound to it live there too. Each
 * operation checks its caller before anything changes, as Qt checks a
 * QObject's thread: from another thread a change asserts in a debug build and
 * is refused with a warning otherwise, a read is warned of once per device.
 */
class QTZARVEL_EXPORT QZDevice : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxErrorLogSize = 10;

    explicit QZDevice(QObject *parent = nullptr);
    ~QZDevice() override;

    QString getName() const;
    void setName(const QString &name);

    QZDeviceConnection *getConnection() const;
    void setConnection(QZDeviceConnection *connection);

    // Whether the variables bound to this device hand their own activity
    // changes, and the values stored in them, to the device's current
    // connection (its activeChanged and valueChanged operations; stored
    // values of valid variables only), so that nobody needs to link each
    // variable's activeChanged and valueStored signals to the connection.
    // Off by default: then whoever binds a variable relays those signals, and
    // must not relay them while this is on. The signals are emitted either way.
    bool getRelaysVariables() const;
    void setRelaysVariables(bool relays);

    QZError getError() const;
    QList<QZError> getErrorLog() const;
    void clearErrorLog();

Q_SIGNALS:
    void nameChanged();
    void connectionChanged();
    // Emitted while getConnection() still returns the old connection.
    void connectionAboutToChange();
    void errorChanged();
    void errorLogChanged();
    // Declared for subclasses to emit or relay; never emitted here.
    void interfaceDefinitionReceived();

protected:
    // Notes a move to another thread (QEvent::ThreadChange) for the thread check.
    bool event(QEvent *event) override;

    // Sets the current error; a non-zero code is appended to the log.
    // errorChanged() is always emitted.
    void setError(const QZError &error);

    // The download buffer, created empty on first use.
    QByteArray *interfaceDefinitionBuffer();
    bool hasInterfaceDefinitionBuffer() const;
    // Asks the connection for the definition into the device's buffer, with
    // the device as the requester; false without a connection.
    bool requestInterfaceDefinition();

private:
    void onConnectionErrorChanged();

    const std::unique_ptr<QZDevicePrivate> d_ptr;
    Q_DECLARE_PRIVATE(QZDevice)
};

#endif // QZDEVICE_H
