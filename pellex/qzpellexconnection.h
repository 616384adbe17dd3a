#ifndef QZPELLEXCONNECTION_H
#define QZPELLEXCONNECTION_H

#include "qtzarvelpellex_export.h"
#include "qzdeviceconnection.h"
#include "qzpellexerror.h"

#include <QList>

#include <memory>

class QByteArray;
class QZPXDataLink;
class QZPellexConnectionPrivate;
class QZSidEvent;
class QZSidVariable;

/*
 * The Pellex protocol connection: drives one control through a data link.
 *
 * A fresh link becomes Pending; the control identifier and then the
 * application identifier are read, and an accepted application identifier
 * makes the connection Connected. Both are read again every idRequestPeriod
 * ms, and a change drops the link. Work waits in three queues, sent one
 * request at a time in this order of precedence: identifier checks, writes,
 * service requests (logins, event lists, download steps), then the next read
 * batch of the active variables. After each full pass over the read list the
 * connection pauses for the update rate. Any request time-out drops the link;
 * the connection reconnects every reconnect interval until it is closed with
 * pxDisconnect(). Lost and restored links are announced to the application
 * with a QZMessageEvent.
 *
 * The readable name is left to subclasses, which also own the data link.
 *
 * Threads: a connection, the devices on it and their variables live on one
 * thread, the connection's, and are used and destroyed only there; nothing
 * of them locks. Two connections may live on two threads, each with its own
 * devices and variables. Each operation checks its caller before anything
 * changes, as Qt checks a QObject's thread: a call from another thread, or a
 * variable or event of another thread handed to the connection, asserts in a
 * debug build and is refused with a warning otherwise; a read from another
 * thread is warned of once per connection.
 */
class QTZARVELPELLEX_EXPORT QZPellexConnection : public QZDeviceConnection
{
    Q_OBJECT

public:
    enum Identifiers { ControlIdentifier = 0, ApplicationIdentifier = 1 };
    Q_ENUM(Identifiers)

    static constexpr int defaultRequestTimeout = 5000;
    static constexpr int idRequestPeriod = 5000;
    static constexpr int tcpRetryTimeout = 5000;
    // At most this many variables are read in one batch.
    static constexpr int maxBatchSize = 30;
    // The largest interface definition a control may announce, in bytes.
    static constexpr int defaultMaxInterfaceDefinitionSize = 64 * 1024 * 1024;

    explicit QZPellexConnection(QObject *parent = nullptr);
    ~QZPellexConnection() override;

    int getUpdateRate() const;
    void setUpdateRate(int ms);
    int getRequestTimeout() const;
    // 0 stands for the default; used for requests created afterwards.
    void setRequestTimeout(int ms);
    bool getReadMultiple() const;
    void setReadMultiple(bool readMultiple);
    // Delay before reconnecting after a lost link (default tcpRetryTimeout);
    // 0 stands for the default.
    int getReconnectInterval() const;
    void setReconnectInterval(int ms);
    // Period of the identifier re-check (default idRequestPeriod); 0 stands
    // for the default.
    int getIdentifierPeriod() const;
    void setIdentifierPeriod(int ms);
    // Multiplier of the level-login password code; must match the control's.
    qint32 getAuthenticationMultiplier() const;
    void setAuthenticationMultiplier(qint32 multiplier);
    // Bound on the interface definition size a control may announce.
    int getMaxInterfaceDefinitionSize() const;
    void setMaxInterfaceDefinitionSize(int bytes);

    // Entries in the read list (the count of active variables).
    int getReadQueueSize() const;
    QList<quint8> getSupportedFunctions() const;

    QZPXDataLink *getTransport() const;
    // Closes the connection, then uses the link (not owned) and prepares it.
    void setTransport(QZPXDataLink *link);

    QString getControlId() const;
    QZPellexError getProtocolError() const;
    // 0 clears any protocol error, another code only that code.
    void clearProtocolError(QZPellexError::ErrorCode code);

    // Closes for good: nothing reconnects until open() is called.
    void pxDisconnect();

    bool open() override;
    void close() override;
    void login(quint8 level, const QString &password) override;
    void login(const QString &user, const QString &password) override;
    void requestEventsUpdate(QZSidEvent *event) override;
    // Empties the buffer and downloads the interface definition. The bytes
    // are collected by the connection and copied into the buffer once, when
    // the download is complete; the buffer must live until then.
    void requestInterfaceDefinition(QByteArray *buffer) override;
    // The same for a buffer that requester owns: the bytes are copied into it
    // only if requester still exists when the download completes.
    void requestInterfaceDefinition(QByteArray *buffer, QObject *requester) override;

public Q_SLOTS:
    void valueChanged(QZSidVariable *variable) override;
    void activeChanged(QZSidVariable *variable) override;

Q_SIGNALS:
    void protocolErrorChanged();
    void controlIdReceived();
    void requestTimedOut();

protected:
    void setProtocolError(const QZPellexError &error);

private:
    std::unique_ptr<QZPellexConnectionPrivate> const d_ptr;
    Q_DECLARE_PRIVATE(QZPellexConnection)
    Q_DISABLE_COPY(QZPellexConnection)
};

#endif // QZPELLEXCONNECTION_H
