#ifndef QZPELLEXCONNECTION_P_H
#define QZPELLEXCONNECTION_P_H

#include "qzpellexconnection.h"
#include "qzpellexdownload_p.h"
#include "qzpellexreadlist_p.h"
#include "qzpxdatalink.h"
#include "readmultiple.h"
#include "request.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include "qzsidvariable.h"

/*
 * The engine behind QZPellexConnection. Its work is spread over three files:
 * link life (opening, identifiers, losing and restoring the link, closing)
 * in qzpellexconnection.cpp, requests (dispatching, replies, time-outs,
 * writes, logins, event lists, the read passes) in
 * qzpellexconnectionrequests.cpp, and the interface-definition download in
 * qzpellexdownload.cpp.
 */
class QZPellexConnectionPrivate
{
    Q_DECLARE_PUBLIC(QZPellexConnection)

public:
    using Request = QZPellexInternal::Request;

    explicit QZPellexConnectionPrivate(QZPellexConnection *q);

    // Link life
    void connectTransport();
    void disconnectTransport();
    void onConnected();
    void onDisconnectDetected();
    void onReconnectTimer();
    void reconnect();
    void onReconnectStatusChanged();
    void watchRestore(bool watch);
    void requestIdentifiers();
    void readIdentifiers(QZPellexConnection::Identifiers which);
    void onGetXIdentifierResponse();
    void announce(const QString &text);
    void onErrorOcurred(const QZDeviceConnectionError &err);
    void onErrorCleared(quint16 errCode);

    // Whether the caller and the subject (a variable or an event, if any) are
    // on the connection's thread; a warning says so when not.
    bool onOwnThread(const char *operation, const QObject *subject) const;

    // Requests
    void adopt(Request *request);
    // Stops and releases a request; safe while it is emitting a signal.
    void discardRequest(Request *request);
    // Releases a request whose reply was read: an idle batch read is kept
    // for the next batch, anything else is discarded.
    void releaseAnsweredRequest(Request *request);
    // Keeps an answered request as the previous one of the link, releasing
    // the one before it.
    void retireAnswered(Request *request);
    // Ends a request that the link would not take, with its error.
    void endUnsent(Request *request);
    // A reply frame that cannot answer the awaited request: whether it is a
    // repeat or a late copy of the previous reply (dropped, the link goes on).
    bool answersPreviousRequest(const QByteArray &payload) const;
    // A repeat of the previous reply where a reply of another kind and open
    // length is awaited.
    bool repeatsPreviousReply(const Request *request, const QByteArray &payload) const;
    // Whether the control answered the awaited request with an unfit reply of
    // this length before: then it answers that way, and this is its answer.
    bool isKnownUnfitAnswer(const QByteArray &payload) const;
    void rememberUnfitAnswer(const QByteArray &payload);
    // The handle of the one variable the awaited request reads, when it
    // reads one (a single read, or a batch of one).
    bool readsOneHandle(quint32 *handle) const;
    // A read the control answers with a reply that does not fit: its
    // variables are read alone from now on, until each one's own reply
    // shows whether it fits.
    void splitUnfitBatch();
    // A frame that cannot answer the read awaited came: the read is given up
    // and the control identifier asked, whose reply shows whether the link is
    // still in step. If not, the link is dropped.
    void startLinkCheck(quint8 unanswered);
    void onLinkCheckAnswered(Request *request);
    void dropOutOfStep(quint8 unanswered);
    // The variable a read of one variable reads (null once it is gone, or for
    // any other request).
    static QZSidVariable *readVariable(Request *request);
    QZPXDataLink::DLStatus flushRequest(Request *request);
    Request::RequestSupport isSupported(quint8 opcode) const;
    bool processRequest(Request *request);
    // processRequest() for a request whose time-out is already watched.
    bool sendRequest(Request *request);
    void readPacket();
    void queueProcessDispatcher();
    void onRequestTimeout(Request *request);
    void processWriteQueue();
    void removeWriteRequest();
    void processServiceQueue();
    void processReadQueue();
    void handleCycleTimeout();
    void onLoginFailed();
    void onLoginSuccessful();
    void onQueryAccountSecurityLevelResponse(Request *request);
    void endQueuedWrites();

    // Interface-definition download
    void onSidHandleReceived(Request *request);
    void onSidSizeReceived(Request *request);
    void finishDownload(bool received, const char *failure = nullptr);

    QZPellexConnection *q_ptr;

    QZPellexInternal::ReadList m_readQueue;
    QList<QZSidVariable *> m_readBatch;
    // An answered batch read kept for the next batch (a child of the
    // connection, its time-out still watched); none while one is in use.
    QZPellexInternal::ReadMultiple *m_spareRead = nullptr;
    // Every request is serialised into the same bytes, so their storage and
    // the stream over them are made once.
    QByteArray m_requestBytes;
    QBuffer m_requestDevice;
    QDataStream m_requestStream;
    // Reads the reply at hand in place (see readPacket()).
    QBuffer m_replyDevice;

    // The request answered last on this link and its reply, kept until the
    // next reply is placed: a repeat of that reply arriving after the next
    // request was written is recognised by them.
    Request *m_previousRequest = nullptr;
    QByteArray m_previousReply;
    // Requests (their bytes as written) that the control answered with a
    // reply that does not fit, by the length of that reply. Kept over
    // reconnections: a control that answers one request that way every time
    // is told from a stale reply by this.
    struct UnfitAnswer {
        qsizetype length = 0;
        bool announced = false;
    };
    QHash<QByteArray, UnfitAnswer> m_unfitAnswers;
    // Variables (by handle) read in a batch of their own: those of a batch
    // the control answered with a reply that does not fit, until their own
    // reply fits, and those whose own reply did not fit, for good. Their
    // replies are the control's answer, not a sign of a link out of step:
    // one such variable carries the error, and the link and the other
    // variables go on. Kept over reconnections, as m_unfitAnswers.
    QSet<quint32> m_readAlone;
    QSet<quint32> m_unfitHandles;

    QList<QPointer<QZSidVariable>> m_writeQueue;
    QList<Request *> m_pendingRequests;
    QList<Request *> m_serviceQueue;
    QPointer<QZPXDataLink> m_transport;
    // The TCP link's connected() while the link is being brought up.
    QMetaObject::Connection m_connectedWatch;

    QTimer m_cycleTimer;
    QTimer m_dispatchTimer;
    QTimer m_reconnectTimer;
    QTimer m_identifierTimer;
    // What m_reconnectTimer does when it fires: reconnect, or retry the
    // lost-link handling after a failed attempt.
    bool m_reconnectRetry = false;

    int m_updateRate = 200;
    int m_requestTimeout = QZPellexConnection::defaultRequestTimeout;
    int m_reconnectInterval = QZPellexConnection::tcpRetryTimeout;
    int m_identifierPeriod = QZPellexConnection::idRequestPeriod;
    qint32 m_authenticationMultiplier;
    int m_maxSidSize = QZPellexConnection::defaultMaxInterfaceDefinitionSize;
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
    // The control-identifier request of a link check under way (pending), the
    // opcode of the read that could not be answered, and the answer.
    Request *m_linkCheck = nullptr;
    quint8 m_linkCheckCause = 0;
    QString m_linkCheckAnswer;
    // stateChanged() watched for the end of an automatic reconnection.
    QMetaObject::Connection m_restoreWatch;

    QList<quint8> m_supportedFunctions;
    QZPellexError m_protocolError;

    QZPellexInternal::InterfaceDefinitionDownload m_download;

    QString m_lastWarnedIdentifier;
};

#endif // QZPELLEXCONNECTION_P_H
