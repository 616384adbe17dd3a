#include "qzpellexconnection.h"

#include "accountsecuritylogin.h"
#include "getapplicationidentifier.h"
#include "getcontrolidentifier.h"
#include "getvaluehandle.h"
#include "querysupportedfunctions.h"
#include "queryaccountsecuritylevel.h"
#include "qzmessageevent.h"
#include "qzpellexlogging_p.h"
#include "qzsidvariable.h"
#include "readbytes.h"
#include "readevents.h"
#include "readmultiple.h"
#include "readvalue.h"
#include "setsecuritylevel.h"
#include "writevalue.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMutexLocker>

namespace {

const int dispatchInterval = 200;
const int reconnectRetryDelay = 200;
const auto streamVersion = QDataStream::Qt_6_0;

QString hexOpcode(quint8 opcode)
{
    return QString::number(opcode, 16);
}

// Warns of an identifier the control should not have sent, once per identifier
// received, so a control that keeps answering the same one does not flood the log.
void warnIdentifierOnce(QString *lastWarned, const char *headline, const QString &expected, const QString &received)
{
    if (*lastWarned == received)
        return;
    *lastWarned = received;
    qWarning() << headline;
    qWarning().noquote() << "\t expected: " + expected;
    qWarning().noquote() << "\t received: " + received;
}

} // namespace

QZPellexConnection::QZPellexConnection(QObject *parent)
    : QZDeviceConnection(parent)
    , m_authenticationMultiplier(SetSecurityLevel::defaultAuthenticationMultiplier)
{
    qRegisterMetaType<QZDeviceConnectionError>("QZDeviceConnectionError");
    m_readPosition = m_readQueue.end();
    m_cycleTimer.setSingleShot(true);
    // The pause paces every pass: keep it exact rather than coalesced.
    m_cycleTimer.setTimerType(Qt::PreciseTimer);
    m_dispatchTimer.setSingleShot(true);
    m_dispatchTimer.setInterval(0);
    m_reconnectTimer.setSingleShot(true);
    m_identifierTimer.setSingleShot(true);
    connect(&m_cycleTimer, &QTimer::timeout, this, &QZPellexConnection::handleCycleTimeout);
    connect(&m_identifierTimer, &QTimer::timeout, this, &QZPellexConnection::requestIdentifiers);
    connect(&m_dispatchTimer, &QTimer::timeout, this, &QZPellexConnection::queueProcessDispatcher);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &QZPellexConnection::onReconnectTimer);
}

QZPellexConnection::~QZPellexConnection()
{
    m_cycleTimer.stop();
    m_dispatchTimer.stop();
    m_reconnectTimer.stop();
    m_identifierTimer.stop();
    disconnectTransport();
    // Requests are children of this object; stop them before they go.
    for (Request *request : std::as_const(m_pendingRequests))
        request->cancel();
    for (Request *request : std::as_const(m_serviceQueue))
        request->cancel();
    m_pendingRequests.clear();
    m_serviceQueue.clear();
    m_writeQueue.clear();
    m_readIndex.clear();
    m_readQueue.clear();
}

void QZPellexConnection::setRequestTimeout(int ms)
{
    m_requestTimeout = ms == 0 ? defaultRequestTimeout : ms;
}

void QZPellexConnection::setReconnectInterval(int ms)
{
    m_reconnectInterval = ms <= 0 ? tcpRetryTimeout : ms;
}

void QZPellexConnection::setIdentifierPeriod(int ms)
{
    m_identifierPeriod = ms <= 0 ? idRequestPeriod : ms;
}

void QZPellexConnection::setMaxInterfaceDefinitionSize(int bytes)
{
    m_maxSidSize = bytes <= 0 ? defaultMaxInterfaceDefinitionSize : bytes;
}

int QZPellexConnection::getReadQueueSize() const
{
    return int(m_readQueue.size());
}

void QZPellexConnection::setTransport(QZPXDataLink *link)
{
    if (link == m_transport)
        return;
    close();
    m_transport = link;
    if (m_transport)
        m_transport->prepare();
}

void QZPellexConnection::clearProtocolError(QZPellexError::ErrorCode code)
{
    if (m_protocolError.getCode() == QZPellexError::NoError)
        return;
    if (code != QZPellexError::NoError && code != m_protocolError.getCode())
        return;
    m_protocolError = QZPellexError();
    Q_EMIT protocolErrorChanged();
}

void QZPellexConnection::setProtocolError(const QZPellexError &error)
{
    m_protocolError = error;
    Q_EMIT protocolErrorChanged();
}

void QZPellexConnection::pxDisconnect()
{
    setState(Closed);
    close();
}

// ---------------------------------------------------------------------------
// Opening and closing

void QZPellexConnection::connectTransport()
{
    QZPXDataLink *link = m_transport;
    // The TCP link's own signals are connected by name, so that any link that
    // declares them is served the same way.
    const QMetaObject *meta = link->metaObject();
    if (meta->indexOfSignal("tcpErrorOcurred(QZDeviceConnectionError)") >= 0)
        connect(link, SIGNAL(tcpErrorOcurred(QZDeviceConnectionError)), this,
                SLOT(onErrorOcurred(QZDeviceConnectionError)), Qt::UniqueConnection);
    if (meta->indexOfSignal("tcpDisconnected()") >= 0)
        connect(link, SIGNAL(tcpDisconnected()), this, SLOT(onDisconnectDetected()), Qt::UniqueConnection);
    connect(link, &QZPXDataLink::errorOcurred, this, &QZPellexConnection::onErrorOcurred, Qt::UniqueConnection);
    connect(link, &QZPXDataLink::errorCleared, this, &QZPellexConnection::onErrorCleared, Qt::UniqueConnection);
    connect(link, &QZPXDataLink::DLResponseReady, this, &QZPellexConnection::readPacket, Qt::UniqueConnection);
}

void QZPellexConnection::disconnectTransport()
{
    if (m_transport)
        disconnect(m_transport, nullptr, this, nullptr);
}

bool QZPellexConnection::open()
{
    if (!m_transport || m_state == Pending || m_state == Connected)
        return false;
    setState(Pending);
    if (m_transport->metaObject()->indexOfSignal("connected()") >= 0)
        connect(m_transport, SIGNAL(connected()), this, SLOT(onConnected()), Qt::UniqueConnection);
    if (m_transport->DLConnect() != QZPXDataLink::Connecting) {
        disconnectTransport();
        setState(Disconnected);
        Q_EMIT stateChanged();
        return false;
    }
    connectTransport();
    m_dispatchTimer.start();
    Q_EMIT stateChanged();
    return true;
}

void QZPellexConnection::close()
{
    // Writes under way end first, while the variables still count them, so
    // each one is rolled back and says why.
    const QList<QPointer<QZSidVariable>> writes = m_writeQueue;
    m_writeQueue.clear();
    if (!writes.isEmpty()) {
        const QZPellexError cause(QZPellexError::SendRequestFailed,
                                  tr("Connection closed before the write was answered"), QStringLiteral(""));
        for (const QPointer<QZSidVariable> &variable : writes) {
            if (!variable)
                continue;
            variable->setError(QZSidError(QZSidError::WriteValueFailed, cause, QStringLiteral("")));
            variable->setWriteInProgress(false, false);
        }
    }

    if (m_transport) {
        disconnectTransport();
        m_transport->DLDisconnect();
    }
    if (m_watchingRestore) {
        disconnect(this, &QZDeviceConnection::stateChanged, this, &QZPellexConnection::onReconnectStatusChanged);
        m_watchingRestore = false;
    }
    if (m_state != Closed)
        setState(Disconnected);

    m_cyclePause = false;
    m_controlIdRequested = false;
    m_applicationIdRequested = false;
    m_controlIdAccepted = false;
    m_requestInFlight = false;
    m_controlId = QStringLiteral("");
    m_receivedApplicationId = QStringLiteral("");
    m_receivedControlId = QStringLiteral("");

    m_cycleTimer.stop();
    m_identifierTimer.stop();
    m_reconnectTimer.stop();
    m_dispatchTimer.stop();

    const QList<Request *> requests = m_serviceQueue + m_pendingRequests;
    m_serviceQueue.clear();
    m_pendingRequests.clear();
    for (Request *request : requests)
        discardRequest(request);

    if (m_protocolError.getCode() != QZPellexError::NoError) {
        m_protocolError = QZPellexError();
        Q_EMIT protocolErrorChanged();
    }
}

void QZPellexConnection::onConnected()
{
    clearError(QZDeviceConnectionError::ConnectionRequestTimedOut);
    clearError(QZDeviceConnectionError::TcpError);
    clearError(QZDeviceConnectionError::TcpSessionTerminated);
    m_dispatchTimer.start(dispatchInterval);
    m_controlIdRequested = true;
    m_applicationIdRequested = true;
}

void QZPellexConnection::requestIdentifiers()
{
    m_controlIdRequested = true;
    m_applicationIdRequested = true;
}

void QZPellexConnection::announce(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QZMessageEvent event(text);
    QCoreApplication::sendEvent(app, &event);
}

void QZPellexConnection::onDisconnectDetected()
{
    m_reconnectTimer.stop();
    qCInfo(lcPellex).noquote() << getReadableName() << "link dropped:" << m_error.getMessage();
    if (m_state == Connected)
        announce(getReadableName() + QObject::tr(": Connection lost."));
    close();
    if (m_sidDownloadInProgress) {
        m_sidDownloadInProgress = false;
        Q_EMIT interfaceDefinitionReceiveFailed();
    }
    if (m_state != Closed) {
        m_reconnectRetry = false;
        m_reconnectTimer.start(m_reconnectInterval);
    }
}

void QZPellexConnection::onReconnectTimer()
{
    if (m_reconnectRetry)
        onDisconnectDetected();
    else
        reconnect();
}

void QZPellexConnection::reconnect()
{
    const ConnectionState noted = m_state;
    if (noted == Closed)
        return;
    if (!m_watchingRestore) {
        connect(this, &QZDeviceConnection::stateChanged, this, &QZPellexConnection::onReconnectStatusChanged);
        m_watchingRestore = true;
    }
    if (open() || noted == Connected || noted == Pending)
        return;
    if (m_watchingRestore) {
        disconnect(this, &QZDeviceConnection::stateChanged, this, &QZPellexConnection::onReconnectStatusChanged);
        m_watchingRestore = false;
    }
    m_reconnectRetry = true;
    m_reconnectTimer.start(reconnectRetryDelay);
}

void QZPellexConnection::onReconnectStatusChanged()
{
    if (m_state == Connected)
        announce(getReadableName() + QObject::tr(": Connection restored."));
    if (m_state != Pending && m_watchingRestore) {
        disconnect(this, &QZDeviceConnection::stateChanged, this, &QZPellexConnection::onReconnectStatusChanged);
        m_watchingRestore = false;
    }
}

void QZPellexConnection::onErrorOcurred(QZDeviceConnectionError err)
{
    setError(err);
}

void QZPellexConnection::onErrorCleared(quint16 errCode)
{
    clearError(QZDeviceConnectionError::ErrorCode(errCode));
}

// ---------------------------------------------------------------------------
// Requests

void QZPellexConnection::adopt(Request *request)
{
    request->setParent(this);
}

void QZPellexConnection::discardRequest(Request *request)
{
    if (!request)
        return;
    request->cancel();
    disconnect(request, nullptr, this, nullptr);
    // Never delete here: the request may be in the middle of emitting.
    request->deleteLater();
}

QZPXDataLink::DLStatus QZPellexConnection::flushRequest(Request *request)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        request->WriteRequestTo(out);
    }
    const QZPXDataLink::DLStatus status = m_transport ? m_transport->DLWrite(&payload) : QZPXDataLink::Failed;
    if (status != QZPXDataLink::Written)
        request->cancel();
    return status;
}

Request::RequestSupport QZPellexConnection::isSupported(quint8 opcode) const
{
    if (m_supportedFunctions.isEmpty())
        return Request::Undetermined;
    return m_supportedFunctions.contains(opcode) ? Request::Supported : Request::NotSupported;
}

bool QZPellexConnection::processRequest(Request *request)
{
    if (!request)
        return false;
    adopt(request);
    m_pendingRequests.append(request);
    connect(request, &Request::requestTimedOut, this, &QZPellexConnection::onRequestTimeout,
            Qt::UniqueConnection);
    if (flushRequest(request) == QZPXDataLink::Written) {
        m_requestInFlight = true;
        clearError(QZDeviceConnectionError::SendFailed);
        return true;
    }
    setError(QZDeviceConnectionError(QZDeviceConnectionError::SendFailed,
                                     tr("Error sending request 0x%1.").arg(hexOpcode(request->getIdentifier())),
                                     QStringLiteral("")));
    m_pendingRequests.removeOne(request);
    discardRequest(request);
    return false;
}

void QZPellexConnection::readPacket()
{
    if (!m_transport)
        return;
    QByteArray payload;
    m_transport->DLRead(&payload);
    if (m_pendingRequests.isEmpty()) {
        // A repeated reply, or one to a request given up on: it answers
        // nothing now and must not be taken for the next request's reply.
        qCWarning(lcPellex).noquote() << getReadableName() << "dropped a reply frame of" << payload.size()
                                      << "bytes: no request is waiting for one";
        return;
    }
    m_dispatchTimer.stop();
    clearError(QZDeviceConnectionError::RequestTimedOut);

    Request *request = m_pendingRequests.first();
    QDataStream in(payload);
    in.setVersion(streamVersion);
    // The request's finished() handlers run inside; they may close the
    // connection, which releases the request (later, never here).
    const bool ok = request->ReadReplyFrom(in);
    const bool stillPending = !m_pendingRequests.isEmpty() && m_pendingRequests.first() == request;

    if (ok) {
        clearError(QZDeviceConnectionError::WrappedError);
        if (m_protocolError.getCode() != QZPellexError::NoError) {
            m_protocolError = QZPellexError();
            Q_EMIT protocolErrorChanged();
        }
    } else if (stillPending) {
        const QZPellexError error = request->getProtocolError();
        if (error.getCode() != QZPellexError::NoError) {
            setProtocolError(error);
            setError(QZDeviceConnectionError(m_protocolError, QStringLiteral("")));
        }
    }
    if (stillPending) {
        m_pendingRequests.removeFirst();
        discardRequest(request);
    }
    m_requestInFlight = false;
    // The next request goes out from the event loop, not from here: a further
    // frame the link already holds (announced through the event loop) is then
    // seen, and dropped, before a new request could take it for its reply.
    if (!m_dispatchPosted) {
        m_dispatchPosted = true;
        QMetaObject::invokeMethod(this, &QZPellexConnection::dispatchAfterReply, Qt::QueuedConnection);
    }
}

void QZPellexConnection::dispatchAfterReply()
{
    m_dispatchPosted = false;
    if (m_requestInFlight)
        return;
    m_dispatchTimer.stop();
    queueProcessDispatcher();
}

void QZPellexConnection::onRequestTimeout(Request *request)
{
    const bool wasQueued = m_serviceQueue.removeOne(request);
    m_pendingRequests.removeOne(request);
    if (!wasQueued && qobject_cast<WriteValue *>(request) && !m_writeQueue.isEmpty())
        m_writeQueue.removeFirst();
    setError(QZDeviceConnectionError(QZDeviceConnectionError::RequestTimedOut,
                                     tr("Request %1 timed out.").arg(hexOpcode(request->getIdentifier())),
                                     QStringLiteral("")));
    if (m_transport)
        m_transport->cancelMessage();
    m_requestInFlight = false;
    // The request is emitting the signal that brought us here.
    discardRequest(request);
    onDisconnectDetected();
}

void QZPellexConnection::queueProcessDispatcher()
{
    // Nothing is sent without a link being brought up or in use.
    if (m_state != Pending && m_state != Connected)
        return;
    if (!m_requestInFlight && !m_cyclePause) {
        if (m_controlIdRequested) {
            m_controlIdRequested = false;
            readIdentifiers(ControlIdentifier);
        } else if (m_applicationIdRequested) {
            m_applicationIdRequested = false;
            readIdentifiers(ApplicationIdentifier);
        } else if (!m_writeQueue.isEmpty()) {
            if (m_state == Connected)
                processWriteQueue();
        } else if (!m_serviceQueue.isEmpty()) {
            if (m_state == Connected)
                processServiceQueue();
        } else if (!m_readQueue.empty() && m_state == Connected && isActive()) {
            processReadQueue();
        }
    }
    // A request above may have closed the connection.
    if (m_state == Pending || m_state == Connected)
        m_dispatchTimer.start(dispatchInterval);
}

void QZPellexConnection::readIdentifiers(Identifiers which)
{
    Request *request = nullptr;
    if (which == ControlIdentifier)
        request = new GetControlIdentifier(&m_receivedControlId, m_requestTimeout);
    else
        request = new GetApplicationIdentifier(&m_receivedApplicationId, m_requestTimeout);
    adopt(request);
    connect(request, &Request::finished, this, &QZPellexConnection::onGetXIdentifierResponse);
    processRequest(request);
}

void QZPellexConnection::onGetXIdentifierResponse(Request *)
{
    if (!m_controlIdAccepted) {
        if (m_controlId == m_receivedControlId) {
            clearError(QZDeviceConnectionError::WrongControlId);
            m_controlIdAccepted = true;
        } else if (m_state == Pending) {
            m_controlId = m_receivedControlId;
            m_controlIdAccepted = true;
            auto *query = new QuerySupportedFunctions(&m_supportedFunctions, m_requestTimeout);
            adopt(query);
            m_serviceQueue.append(query);
            Q_EMIT controlIdReceived();
        } else {
            m_controlIdAccepted = false;
            warnIdentifierOnce(&m_lastWarnedIdentifier, "Control Identifier changed!", m_controlId,
                               m_receivedControlId);
            setError(QZDeviceConnectionError(QZDeviceConnectionError::WrongControlId,
                                             tr("Control Identifier changed. Expected: %1, Received: %2")
                                                     .arg(m_controlId, m_receivedControlId),
                                             QStringLiteral("")));
            onDisconnectDetected();
        }
        return;
    }

    m_controlIdAccepted = false;
    if (m_applicationIdentifier == m_receivedApplicationId || m_sidDownloadInProgress) {
        setApplicationIdValid(true);
        clearError(QZDeviceConnectionError::WrongApplicationId);
        if (m_state == Pending) {
            qCInfo(lcPellex).noquote() << getReadableName() << "connected to control" << m_controlId;
            setState(Connected);
        }
        if (m_state == Connected)
            m_identifierTimer.start(m_identifierPeriod);
        return;
    }
    warnIdentifierOnce(&m_lastWarnedIdentifier, "Wrong Application Identifier:", m_applicationIdentifier,
                       m_receivedApplicationId);
    setError(QZDeviceConnectionError(QZDeviceConnectionError::WrongApplicationId,
                                     tr("Wrong Application Identifier. Expected: %1, Received: %2")
                                             .arg(m_applicationIdentifier, m_receivedApplicationId),
                                     QStringLiteral("")));
    setApplicationIdValid(false);
    onDisconnectDetected();
}

// ---------------------------------------------------------------------------
// Writes and service requests

void QZPellexConnection::valueChanged(QZSidVariable *variable)
{
    if (!variable || m_state != Connected)
        return;
    variable->setWriteInProgress(true, true);
    m_writeQueue.append(QPointer<QZSidVariable>(variable));
    m_dispatchTimer.stop();
    m_cyclePause = false;
    queueProcessDispatcher();
}

void QZPellexConnection::processWriteQueue()
{
    QZSidVariable *variable = m_writeQueue.first();
    if (!variable) {
        m_writeQueue.removeFirst();
        return;
    }
    auto *request = new WriteValue(variable, m_requestTimeout);
    adopt(request);
    connect(request, &Request::finished, this, &QZPellexConnection::removeWriteRequest);
    processRequest(request);
}

void QZPellexConnection::removeWriteRequest(Request *)
{
    // The reply ended the write; the request itself is released by readPacket.
    if (!m_writeQueue.isEmpty())
        m_writeQueue.removeFirst();
}

void QZPellexConnection::processServiceQueue()
{
    Request *request = m_serviceQueue.takeFirst();
    processRequest(request);
}

// ---------------------------------------------------------------------------
// Polling

void QZPellexConnection::activeChanged(QZSidVariable *variable)
{
    if (!variable)
        return;
    if (variable->getActive()) {
        m_readQueue.push_back(ReadEntry{variable, QPointer<QZSidVariable>(variable)});
        auto last = std::prev(m_readQueue.end());
        m_readIndex[variable].append(last);
        if (m_readQueue.size() == 1)
            m_readPosition = last;
        return;
    }
    // The read list may be locked by this very thread further up the stack
    // (a variable destroyed while a batch is picked): remove it afterwards.
    if (!m_readMutex.tryLock()) {
        m_deferredRemovals.append(variable);
        return;
    }
    removeFirstReadEntry(variable);
    m_readMutex.unlock();
}

void QZPellexConnection::removeFirstReadEntry(QZSidVariable *variable)
{
    auto found = m_readIndex.find(variable);
    if (found == m_readIndex.end())
        return;
    auto &positions = found.value();
    // Prefer the entry that still guards this object; an entry whose object
    // is gone under the same address is the next best.
    auto chosen = positions.end();
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        if ((*it)->variable.data() == variable) {
            chosen = it;
            break;
        }
        if (chosen == positions.end() && (*it)->variable.isNull())
            chosen = it;
    }
    if (chosen == positions.end())
        return;
    m_readQueue.erase(*chosen);
    positions.erase(chosen);
    if (positions.empty())
        m_readIndex.erase(found);
    m_readPosition = m_readQueue.begin();
}

QZPellexConnection::ReadList::iterator QZPellexConnection::eraseReadEntry(ReadList::iterator position)
{
    auto found = m_readIndex.find(position->key);
    if (found != m_readIndex.end()) {
        auto &positions = found.value();
        for (auto it = positions.begin(); it != positions.end(); ++it) {
            if (*it == position) {
                positions.erase(it);
                break;
            }
        }
        if (positions.empty())
            m_readIndex.erase(found);
    }
    return m_readQueue.erase(position);
}

void QZPellexConnection::startCyclePause()
{
    m_readPosition = m_readQueue.begin();
    m_cyclePause = true;
    m_cycleTimer.start(m_updateRate);
}

void QZPellexConnection::applyDeferredRemovals()
{
    while (!m_deferredRemovals.isEmpty()) {
        QMutexLocker locker(&m_readMutex);
        const QList<QZSidVariable *> removals = m_deferredRemovals;
        m_deferredRemovals.clear();
        for (QZSidVariable *variable : removals)
            removeFirstReadEntry(variable);
    }
}

void QZPellexConnection::processReadQueue()
{
    const bool batch = isSupported(Request::ReadMultipleId) == Request::Supported && m_readMultiple;
    m_readBatch.clear();
    {
        QMutexLocker locker(&m_readMutex);
        if (m_readPosition == m_readQueue.end())
            m_readPosition = m_readQueue.begin();
        const int limit = batch ? maxBatchSize : 1;
        while (m_readBatch.size() < limit && !m_readQueue.empty()) {
            if (m_readPosition->variable) {
                m_readBatch.append(m_readPosition->variable.data());
                ++m_readPosition;
            } else {
                m_readPosition = eraseReadEntry(m_readPosition);
            }
            if (m_readPosition == m_readQueue.end()) {
                startCyclePause();
                break;
            }
        }
        if (m_readQueue.empty())
            m_readPosition = m_readQueue.end();
    }
    applyDeferredRemovals();

    if (m_readBatch.isEmpty())
        return; // never send an empty batch
    if (batch)
        processRequest(new ReadMultiple(&m_readBatch, m_requestTimeout));
    else
        processRequest(new ReadValue(m_readBatch.first(), m_requestTimeout));
}

void QZPellexConnection::handleCycleTimeout()
{
    m_dispatchTimer.stop();
    m_cyclePause = false;
    queueProcessDispatcher();
}

// ---------------------------------------------------------------------------
// Logins and event lists

void QZPellexConnection::login(quint8 level, const QString &password)
{
    if (m_state != Connected)
        return;
    auto *request = new SetSecurityLevel(level, password, m_authenticationMultiplier, m_requestTimeout);
    adopt(request);
    m_pendingSecurityLevel = level;
    connect(request, &SetSecurityLevel::loginFailed, this, &QZPellexConnection::onLoginFailed, Qt::QueuedConnection);
    connect(request, &Request::requestTimedOut, this, &QZPellexConnection::onLoginFailed, Qt::QueuedConnection);
    connect(request, &SetSecurityLevel::loginSuccessful, this, &QZPellexConnection::onLoginSuccessful,
            Qt::QueuedConnection);
    m_serviceQueue.append(request);
    if (isSupported(Request::QueryAccountSecurityLevelId) == Request::Supported) {
        auto *query = new QueryAccountSecurityLevel(m_requestTimeout);
        adopt(query);
        connect(query, &Request::finished, this, &QZPellexConnection::onQueryAccountSecurityLevelResponse);
        m_serviceQueue.append(query);
    }
}

void QZPellexConnection::login(const QString &user, const QString &password)
{
    if (m_state != Connected)
        return;
    auto *request = new AccountSecurityLogin(user, password, m_requestTimeout);
    adopt(request);
    connect(request, &AccountSecurityLogin::loginFailed, this, &QZDeviceConnection::loginFailed, Qt::QueuedConnection);
    connect(request, &Request::requestTimedOut, this, &QZDeviceConnection::loginFailed, Qt::QueuedConnection);
    connect(request, &AccountSecurityLogin::loginSuccessful, this, &QZDeviceConnection::loginSuccess,
            Qt::QueuedConnection);
    m_serviceQueue.append(request);
    auto *query = new QueryAccountSecurityLevel(m_requestTimeout);
    adopt(query);
    connect(query, &Request::finished, this, &QZPellexConnection::onQueryAccountSecurityLevelResponse);
    m_serviceQueue.append(query);
}

void QZPellexConnection::onLoginSuccessful()
{
    setSecurityLevel(m_pendingSecurityLevel);
    Q_EMIT loginSuccess();
}

void QZPellexConnection::onLoginFailed()
{
    m_pendingSecurityLevel = m_securityLevel;
    Q_EMIT loginFailed();
}

void QZPellexConnection::onQueryAccountSecurityLevelResponse(Request *request)
{
    auto *query = qobject_cast<QueryAccountSecurityLevel *>(request);
    if (query && query->getResultCode() == Request::SuccessfulResult && m_state == Connected)
        setSecurityLevel(query->getCurrentSecurityLevel());
}

void QZPellexConnection::requestEventsUpdate(QZSidEvent *event)
{
    if (!event)
        return;
    auto *request = new ReadEvents(event, m_requestTimeout);
    adopt(request);
    m_serviceQueue.append(request);
}

// ---------------------------------------------------------------------------
// Interface-definition download

void QZPellexConnection::requestInterfaceDefinition(QByteArray *buffer)
{
    if (!buffer) {
        Q_EMIT interfaceDefinitionReceiveFailed();
        return;
    }
    // Bytes of an earlier download must not count as received.
    buffer->clear();
    m_sidBuffer = buffer;
    m_sidDownloadInProgress = true;
    m_sidSize = 0;
    m_sidHandle = 0;
    auto *request = new GetValueHandle(QStringLiteral("__SID"), m_requestTimeout);
    adopt(request);
    connect(request, &Request::finished, this, &QZPellexConnection::onSidHandleReceived);
    m_serviceQueue.append(request);
    open();
    if (m_state == Closed || m_state == Disconnected) {
        m_sidDownloadInProgress = false;
        Q_EMIT interfaceDefinitionReceiveFailed();
    }
}

void QZPellexConnection::onSidHandleReceived(Request *request)
{
    auto *lookup = qobject_cast<GetValueHandle *>(request);
    if (!lookup || !m_sidDownloadInProgress)
        return;
    m_sidHandle = lookup->getHandle();
    auto *sizeQuery = new ReadBytes(m_sidBuffer, qint32(m_sidHandle), 0, 0, m_requestTimeout);
    adopt(sizeQuery);
    connect(sizeQuery, &Request::finished, this, &QZPellexConnection::onSidSizeReceived);
    m_serviceQueue.append(sizeQuery);
}

void QZPellexConnection::onSidSizeReceived(Request *request)
{
    auto *reply = qobject_cast<ReadBytes *>(request);
    if (!reply || !m_sidDownloadInProgress || !m_sidBuffer)
        return;
    const qint64 count = m_sidBuffer->size();

    if (reply->getLength() == 0) {
        if (!reply->getDidSucceed() || reply->getDataType() != 1) {
            finishDownload(false, "Unable to receive Interface definition: not supported data type.");
            return;
        }
        if (reply->getSize() < 0 || reply->getSize() > m_maxSidSize) {
            finishDownload(false, "Unable to receive Interface definition: announced size out of bounds.");
            return;
        }
        m_sidSize = reply->getSize();
    } else {
        // A chunk that brings nothing would be asked for again forever. While
        // the buffer is still empty the control has nothing usable to offer,
        // which ends the download as an unusable data type does.
        if (!reply->getDidSucceed() || reply->getCount() <= 0) {
            finishDownload(false, count == 0
                                   ? "Unable to receive Interface definition: not supported data type."
                                   : "Unable to receive Interface definition: no data received.");
            return;
        }
        if (count > m_maxSidSize) {
            finishDownload(false, "Unable to receive Interface definition: more data than announced.");
            return;
        }
        if (count >= m_sidSize) {
            finishDownload(true);
            return;
        }
    }
    auto *chunk = new ReadBytes(m_sidBuffer, qint32(m_sidHandle), qint32(count), -1, m_requestTimeout);
    adopt(chunk);
    connect(chunk, &Request::finished, this, &QZPellexConnection::onSidSizeReceived);
    m_serviceQueue.append(chunk);
}

void QZPellexConnection::finishDownload(bool received, const char *failure)
{
    if (failure)
        qCritical("%s", failure);
    m_sidDownloadInProgress = false;
    close();
    if (received)
        Q_EMIT interfaceDefinitionReceived();
    else
        Q_EMIT interfaceDefinitionReceiveFailed();
}

void QZPellexConnection::onInterfaceDefinitionReceived()
{
    finishDownload(true);
}
