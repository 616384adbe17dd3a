#ifndef QZDEVICE_H
#define QZDEVICE_H

#include "qtzarvel_export.h"
#include "qzerror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QZDeviceConnection;

/*
 * A named device. Holds its connection by guarded pointer (not owned), turns
 * the connection's errors into its own (wrapped in a code-1 error) and keeps
 * the last ten non-zero errors in a log, oldest first.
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
    // Sets the current error; a non-zero code is appended to the log.
    // errorChanged() is always emitted.
    void setError(const QZError &error);

    QString m_name;
    QPointer<QZDeviceConnection> m_connection;
    // Interface-definition download buffer, created by a subclass when it first
    // asks its connection for the definition. If the device is destroyed while
    // its connection still exists, the buffer is kept alive until that
    // connection reports the end of a download or is destroyed, so a running
    // download never writes into freed memory.
    std::unique_ptr<QByteArray> m_interfaceDefinition;
    QZError m_error;
    QList<QZError> m_errorLog;

private Q_SLOTS:
    void onConnectionErrorChanged();
};

#endif // QZDEVICE_H
