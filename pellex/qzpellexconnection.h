#ifndef QZPELLEXCONNECTION_H
#define QZPELLEXCONNECTION_H

#include "qtzarvelpellex_export.h"
#include "qzdeviceconnection.h"
#include "qzpellexerror.h"
#include "qzpxdatalink.h"
#include "request.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <QVarLengthArray>

#include <list>

#include "qzsidvariable.h"
#include "qzsidevent.h"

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

    int getUpdateRate() const { return m_updateRate; }
    void setUpdateRate(int ms) { m_updateRate = ms; }
    int getRequestTimeout() const { return m_requestTimeout; }
    // 0 stands for the default; used for requests created afterwards.
    void setRequestTimeout(int ms);
    bool getReadMultiple() const { return m_readMultiple; }
    void setReadMultiple(bool readMultiple) { m_readMultiple = readMultiple; }
    // Delay before reconnecting after a lost link (default tcpRetryTimeout);
    // 0 stands for the default.
    int getReconnectInterval() const { return m_reconnectInterval; }
    void setReconnectInterval(int ms);
    // Period of the identifier re-check (default idRequestPeriod); 0 stands
    // for the default.
    int getIdentifierPeriod() const { return m_identifierPeriod; }
    void setIdentifierPeriod(int ms);
    // Multiplier of the level-login password code; must match the control's.
    qint32 getAuthenticationMultiplier() const { return m_authenticationMultiplier; }
    void setAuthenticationMultiplier(qint32 multiplier) { m_authenticationMultiplier = multiplier; }
    // Bound on the interface definition size a control may announce.
    int getMaxInterfaceDefinitionSize() const { return m_maxSidSize; }
    void setMaxInterfaceDefinitionSize(int bytes);

    // Entries in the read list (the count of active variables).
    int getReadQueueSize() const;
    QList<quint8> getSupportedFunctions() const { return m_supportedFunctions; }

    QZPXDataLink *getTransport() const { return m_transport; }
    // Closes the connection, then uses the link (not owned) and prepares it.
    void setTransport(QZPXDataLink *link);

    QString getControlId() const { return m_controlId; }
    QZPellexError getProtocolError() const { return m_protocolError; }
    // 0 clears any protocol error, another code only that code.
    void clearProtocolError(QZPellexError::ErrorCode code);

    // Closes for good: nothing reconnects until open() is called.
    void pxDisconnect();

    bool open() override;
    void close() override;
    void login(quint8 level, const QString &password) override;
    void login(const QString &user, const QString &password) override;
    void requestEventsUpdate(QZSidEvent *event) override;
    // Empties the buffer and downloads the interface definition into it.
    void requestInterfaceDefinition(QByteArray *buffer) override;
    using QZDeviceConnection::requestInterfaceDefinition;

public Q_SLOTS:
    void valueChanged(QZSidVariable *variable) override;
    void activeChanged(QZSidVariable *variable) override;

Q_SIGNALS:
    void protocolErrorChanged();
    void controlIdReceived();
    void requestTimedOut();

protected:
    void setProtocolError(const QZPellexError &error);

private Q_SLOTS:
    void onRequestTimeout(Request *request);
    void readPacket();
    void queueProcessDispatcher();
    void removeWriteRequest(Request *req);
    void handleCycleTimeout();
    void reconnect();
    void requestIdentifiers();
    void onConnected();
    void onDisconnectDetected();
    void onQueryAccountSecurityLevelResponse(Request *request);
    void onGetXIdentifierResponse(Request *request);
    void onErrorCleared(quint16 errCode);
    void onErrorOcurred(QZDeviceConnectionError err);
    void onLoginFailed();
    void onLoginSuccessful();
    void onSidHandleReceived(Request *request);
    void onInterfaceDefinitionReceived();
    void onSidSizeReceived(Request *request);
    void onReconnectStatusChanged();
    void onReconnectTimer();
    void dispatchAfterReply();

private:
    struct ReadEntry {
        QZSidVariable *key;
        QPointer<QZSidVariable> variable;
    };
    using ReadList = std::list<ReadEntry>;

    QZPXDataLink::DLStatus flushRequest(Request *request);
    Request::RequestSupport isSupported(quint8 opcode) const;
    bool processRequest(Request *request);
    void processWriteQueue();
    void processServiceQueue();
    void processReadQueue();
    void readIdentifiers(Identifiers which);

    // Takes a request into the connection's care.
    void adopt(Request *request);
    // Stops and releases a request; safe while it is emitting a signal.
    void discardRequest(Request *request);
    void announce(const QString &text);
    void connectTransport();
    void disconnectTransport();

    // Read list helpers; the caller holds m_readMutex.
    void removeFirstReadEntry(QZSidVariable *variable);
    ReadList::iterator eraseReadEntry(ReadList::iterator position);
    void startCyclePause();
    void applyDeferredRemovals();

    void finishDownload(bool received, const char *failure = nullptr);

    ReadList m_readQueue;
    ReadList::iterator m_readPosition;
    // Each variable's entries in the read list, oldest first, so leaving
    // polling costs no search of the list.
    QHash<QZSidVariable *, QVarLengthArray<ReadList::iterator, 1>> m_readIndex;
    // Removals asked for while the read list was locked.
    QList<QZSidVariable *> m_deferredRemovals;
    QList<QZSidVariable *> m_readBatch;
    QMutex m_readMutex;

    QList<QPointer<QZSidVariable>> m_writeQueue;
    QList<Request *> m_pendingRequests;
    QList<Request *> m_serviceQueue;
    QPointer<QZPXDataLink> m_transport;

    QTimer m_cycleTimer;
    QTimer m_dispatchTimer;
    QTimer m_reconnectTimer;
    QTimer m_identifierTimer;
    // What m_reconnectTimer does when it fires: reconnect, or retry the
    // lost-link handling after a failed attempt.
    bool m_reconnectRetry = false;

    int m_updateRate = 200;
    int m_requestTimeout = defaultRequestTimeout;
    int m_reconnectInterval = tcpRetryTimeout;
    int m_identifierPeriod = idRequestPeriod;
    qint32 m_authenticationMultiplier;
    int m_maxSidSize = defaultMaxInterfaceDefinitionSize;
    int m_pendingSecurityLevel = 0;

    QString m_controlId = QStringLiteral("");
    QString m_receivedApplicationId = QStringLiteral("");
    QString m_receivedControlId = QStringLiteral("");

    bool m_cyclePause = false;
    bool m_applicationIdRequested = false;
    bool m_controlIdRequested = false;
    bool m_controlIdAccepted = false;
    bool m_requestInFlight = false;
    bool m_readMultiple = true;
    bool m_watchingRestore = false;
    // A dispatch after a reply is queued on the event loop.
    bool m_dispatchPosted = false;

    QList<quint8> m_supportedFunctions;
    QZPellexError m_protocolError;

    QByteArray *m_sidBuffer = nullptr;
    bool m_sidDownloadInProgress = false;
    quint32 m_sidHandle = 0;
    qint64 m_sidSize = 0;

    QString m_lastWarnedIdentifier;
};

#endif // QZPELLEXCONNECTION_H
