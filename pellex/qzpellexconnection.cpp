/*
 * Runs a connection to a control over an exchangeable data link: it opens and closes the link,
 * checks who is at the other end and reconnects after a loss. A connected link raises two flags
 * for the identifier exchange; the control's reply is judged first, the application's second, and
 * after both the state becomes Connected. A timer then repeats the exchange. A dropped link or a
 * wrong identifier leads through one path that closes everything and starts the reconnect timer,
 * unless the state is Closed. The object belongs to one thread, and its public calls check that.
 */
#include "qzpellexconnection_p.h"

#include "getidentifier.h"
#include "querysupportedfunctions.h"
#include "qzmessageevent.h"
#include "qzpellexlogging_p.h"
#include "qzpxdatalinktcp.h"
#include "qzthreadaffinity_p.h"
#include "setsecuritylevel.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

using namespace QZPellexInternal;

namespace {

const int dispatchInterval = 200;
// Pause after a failed open before the loss handling runs again; the normal reconnect interval is
// added after it.
const int reconnectRetryDelay = 200;

// Warns of an identifier the control should not have sent, once per identifier
// received, so a control that keeps answering the same one does not flood the log.
void warnIdentifierOnce(QString *lastWarned, const char *headline, const QString &expected, const QString &received)
{
    // Compares with the last warning alone: A, A, B, A logs three warnings. The control and
    // application checks share this memory.
    if (*lastWarned == received)
        return;
    *lastWarned = received;
    qCWarning(lcPellex) << headline;
    qCWarning(lcPellex).noquote() << QStringLiteral("\t expected: ") + expected;
    qCWarning(lcPellex).noquote() << QStringLiteral("\t received: ") + received;
}

} // namespace

// ---------------------------------------------------------------------------
// The public class

QZPellexConnectionPrivate::QZPellexConnectionPrivate(QZPellexConnection *q)
    : q_ptr(q)
    , m_authenticationMultiplier(SetSecurityLevel::defaultAuthenticationMultiplier)
{
    m_requestDevice.setBuffer(&m_requestBytes);
    // Unbuffered, so what the stream writes is in m_requestBytes at once.
    m_requestDevice.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_requestStream.setDevice(&m_requestDevice);
    // The pinned version keeps the encoding of streamed Qt types the same whichever Qt 6 the
    // program runs with.
    m_requestStream.setVersion(QDataStream::Qt_6_0);
    // The read list watches the variables it polls; a read under way refers
    // to some of them and forgets one that goes.
    m_readQueue.setGoneHandler(
            [](void *context, QZSidVariable *variable) {
                auto *d = static_cast<QZPellexConnectionPrivate *>(context);
                for (Request *request : std::as_const(d->m_pendingRequests))
                    request->forgetVariable(variable);
                // The spare read and the previous request are held by pointers of their own, so
                // the loop over the pending list does not account for them.
                if (d->m_spareRead)
                    d->m_spareRead->forgetVariable(variable);
                if (d->m_previousRequest)
                    d->m_previousRequest->forgetVariable(variable);
            },
            this);
}

bool QZPellexConnectionPrivate::onOwnThread(const char *operation, const QObject *subject) const
{
    const QThread *own = q_ptr->thread();
    // Two conditions: the call comes from the connection's thread, and the subject, if there is
    // one, lives there too. The refusal names the subject when the calling thread was right,
    // otherwise the connection.
    if (Q_LIKELY(QThread::currentThread() == own && (!subject || subject->thread() == own)))
        return true;
    // The refusal names the object, never reads the connection's state from
    // the wrong thread (a debug build stops here).
    return QZThreadRule::refuse(QThread::currentThread() == own ? subject : q_ptr, operation);
}

QZPellexConnection::QZPellexConnection(QObject *parent)
    : QZDeviceConnection(parent)
    , d_ptr(std::make_unique<QZPellexConnectionPrivate>(this))
{
    Q_D(QZPellexConnection);
    // Lets the error type travel through queued signal connections, which copy their arguments.
    qRegisterMetaType<QZDeviceConnectionError>("QZDeviceConnectionError");
    d->m_cycleTimer.setSingleShot(true);
    // The pause paces every pass: keep it exact rather than coalesced.
    d->m_cycleTimer.setTimerType(Qt::PreciseTimer);
    d->m_dispatchTimer.setSingleShot(true);
    // Zero fires on the next turn of the event loop, not inside the call that starts the timer.
    // onConnected() starts it with dispatchInterval, and that value then stays as the timer's
    // interval.
    d->m_dispatchTimer.setInterval(0);
    d->m_reconnectTimer.setSingleShot(true);
    // The reconnect delay is stated in milliseconds; a coarse timer may run
    // it up to 5% short.
    d->m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    d->m_identifierTimer.setSingleShot(true);
    // All four timers are single-shot, so a handler has to start its timer again for another
    // round. The connection is the context object, which ties the lambdas to its lifetime.
    connect(&d->m_cycleTimer, &QTimer::timeout, this, [d]() { d->handleCycleTimeout(); });
    connect(&d->m_identifierTimer, &QTimer::timeout, this, [d]() { d->requestIdentifiers(); });
    connect(&d->m_dispatchTimer, &QTimer::timeout, this, [d]() { d->queueProcessDispatcher(); });
    connect(&d->m_reconnectTimer, &QTimer::timeout, this, [d]() { d->onReconnectTimer(); });
}

QZPellexConnection::~QZPellexConnection()
{
    Q_D(QZPellexConnection);
    // Timers and link signals go first, so nothing new arrives while the requests are being
    // stopped.
    d->m_cycleTimer.stop();
    d->m_dispatchTimer.stop();
    d->m_reconnectTimer.stop();
    d->m_identifierTimer.stop();
    d->disconnectTransport();
    // Requests are children of this object; stop them before they go.
    for (Request *request : std::as_const(d->m_pendingRequests)) {
        // The base class deletes child objects after d_ptr is gone. A request that still emitted
        // then would run a lambda on a destroyed private object, so its signals are cut here.
        request->cancel();
        disconnect(request, nullptr, this, nullptr);
    }
    for (Request *request : std::as_const(d->m_serviceQueue)) {
        request->cancel();
        disconnect(request, nullptr, this, nullptr);
    }
    if (d->m_previousRequest)
        disconnect(d->m_previousRequest, nullptr, this, nullptr);
    d->m_pendingRequests.clear();
    d->m_serviceQueue.clear();
    d->m_writeQueue.clear();
    d->m_readQueue.clear();
}

int QZPellexConnection::getUpdateRate() const
{
    // A getter carries on after this check and returns the value; the setters return without a
    // change when theirs fails.
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_updateRate;
}

void QZPellexConnection::setUpdateRate(int ms)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->m_updateRate = ms;
}

int QZPellexConnection::getRequestTimeout() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_requestTimeout;
}

void QZPellexConnection::setRequestTimeout(int ms)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // Zero selects the default; other numbers are stored as given. The identifier requests take
    // the value when they are created, so one under way keeps its old timeout.
    d->m_requestTimeout = ms == 0 ? defaultRequestTimeout : ms;
}

bool QZPellexConnection::getReadMultiple() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_readMultiple;
}

void QZPellexConnection::setReadMultiple(bool readMultiple)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->m_readMultiple = readMultiple;
}

int QZPellexConnection::getReconnectInterval() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_reconnectInterval;
}

void QZPellexConnection::setReconnectInterval(int ms)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // Zero and negative numbers select the default. A reconnect timer already running keeps its
    // delay; the new one counts from the next loss.
    d->m_reconnectInterval = ms <= 0 ? tcpRetryTimeout : ms;
}

int QZPellexConnection::getIdentifierPeriod() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_identifierPeriod;
}

void QZPellexConnection::setIdentifierPeriod(int ms)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // Used when the timer is next started, after an accepted application identifier; a running
    // wait is not shortened.
    d->m_identifierPeriod = ms <= 0 ? idRequestPeriod : ms;
}

qint32 QZPellexConnection::getAuthenticationMultiplier() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_authenticationMultiplier;
}

void QZPellexConnection::setAuthenticationMultiplier(qint32 multiplier)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->m_authenticationMultiplier = multiplier;
}

int QZPellexConnection::getMaxInterfaceDefinitionSize() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_maxSidSize;
}

void QZPellexConnection::setMaxInterfaceDefinitionSize(int bytes)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->m_maxSidSize = bytes <= 0 ? defaultMaxInterfaceDefinitionSize : bytes;
}

int QZPellexConnection::getReadQueueSize() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_readQueue.size();
}

QList<quint8> QZPellexConnection::getSupportedFunctions() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    // Filled by the query that follows a newly accepted control identifier. close() does not clear
    // it, so after a reconnect it can still hold the previous answer until the new one arrives.
    return d->m_supportedFunctions;
}

QZPXDataLink *QZPellexConnection::getTransport() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_transport;
}

void QZPellexConnection::setTransport(QZPXDataLink *link)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // Setting the present link again must not close a running connection.
    if (link == d->m_transport)
        return;
    // Closes while m_transport still points to the old link, so that link is the one disconnected.
    // Neither link is deleted here, and a null link leaves the connection without one.
    close();
    d->m_transport = link;
    if (d->m_transport)
        d->m_transport->prepare();
}

QString QZPellexConnection::getControlId() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_controlId;
}

QZPellexError QZPellexConnection::getProtocolError() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    Q_D(const QZPellexConnection);
    return d->m_protocolError;
}

void QZPellexConnection::clearProtocolError(QZPellexError::ErrorCode code)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // With no error set there is no signal, so handlers do not see a change that did not happen.
    if (d->m_protocolError.getCode() == QZPellexError::NoError)
        return;
    // Passing NoError clears whatever error is set; another code clears just that error and leaves
    // a different one standing.
    if (code != QZPellexError::NoError && code != d->m_protocolError.getCode())
        return;
    d->m_protocolError = QZPellexError();
    Q_EMIT protocolErrorChanged();
}

void QZPellexConnection::setProtocolError(const QZPellexError &error)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->m_protocolError = error;
    Q_EMIT protocolErrorChanged();
}

void QZPellexConnection::pxDisconnect()
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    // Closed has to be set before close(), which turns other states into Disconnected but keeps
    // this one. The reconnect code reads it as the wish to stay offline and starts no timer.
    setState(Closed);
    close();
}

// ---------------------------------------------------------------------------
// Opening and closing

void QZPellexConnectionPrivate::connectTransport()
{
    Q_Q(QZPellexConnection);
    QZPXDataLink *link = m_transport;
    // Any connections of an earlier open went with close() or a failed open.
    if (auto *tcp = qobject_cast<QZPXDataLinkTCP *>(link)) {
        // A TCP link has signals of its own for errors and a dropped connection, beyond those of
        // the base link type.
        QObject::connect(tcp, &QZPXDataLinkTCP::tcpErrorOcurred, q,
                         [this](const QZDeviceConnectionError &err) { onErrorOcurred(err); });
        QObject::connect(tcp, &QZPXDataLinkTCP::tcpDisconnected, q, [this]() { onDisconnectDetected(); });
    }
    QObject::connect(link, &QZPXDataLink::errorOcurred, q,
                     [this](const QZDeviceConnectionError &err) { onErrorOcurred(err); });
    QObject::connect(link, &QZPXDataLink::errorCleared, q, [this](quint16 code) { onErrorCleared(code); });
    // Incoming replies enter here. One connection per open matters: a second would run
    // readPacket() twice for each response.
    QObject::connect(link, &QZPXDataLink::DLResponseReady, q, [this]() { readPacket(); });
}

void QZPellexConnectionPrivate::disconnectTransport()
{
    Q_Q(QZPellexConnection);
    // Removes every connection from the link to this object, including the watch on connected that
    // open() makes separately.
    if (m_transport)
        QObject::disconnect(m_transport, nullptr, q, nullptr);
}

bool QZPellexConnection::open()
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return false;
    Q_D(QZPellexConnection);
    // Refuses without a link, and while an attempt is pending or the connection is up; the state
    // is left alone then.
    if (!d->m_transport || getState() == Pending || getState() == Connected)
        return false;
    setState(Pending);
    if (auto *tcp = qobject_cast<QZPXDataLinkTCP *>(d->m_transport.data())) {
        // The watch of an earlier attempt goes first, or onConnected() would run once for each
        // open. The new one is made before DLConnect(), so a connected signal sent during that
        // call is not missed.
        disconnect(d->m_connectedWatch);
        d->m_connectedWatch = connect(tcp, &QZPXDataLinkTCP::connected, this, [d]() { d->onConnected(); });
    }
    // Any answer but Connecting is a failure: the watch just made is removed, the state ends as
    // Disconnected and no retry is started here. Retrying is up to reconnect().
    if (d->m_transport->DLConnect() != QZPXDataLink::Connecting) {
        d->disconnectTransport();
        setState(Disconnected);
        Q_EMIT stateChanged();
        return false;
    }
    d->connectTransport();
    d->m_dispatchTimer.start();
    Q_EMIT stateChanged();
    return true;
}

void QZPellexConnection::close()
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    d->endQueuedWrites();

    if (d->m_transport) {
        // Signals are cut before the link is told to disconnect, so its own report of the drop
        // cannot come back through onDisconnectDetected() and start a reconnect.
        d->disconnectTransport();
        d->m_transport->DLDisconnect();
    }
    // Removed before the state changes, so the restore watch does not react to this close.
    d->watchRestore(false);
    if (getState() != Closed)
        setState(Disconnected);

    d->m_cyclePause = false;
    // The handshake flags go back to the start, so the first reply on a later link is again judged
    // as the control's identifier.
    d->m_controlIdRequested = false;
    d->m_applicationIdRequested = false;
    d->m_controlIdAccepted = false;
    d->m_requestInFlight = false;
    d->m_linkCheck = nullptr; // released with the pending requests below
    d->m_controlId = QStringLiteral("");
    d->m_receivedApplicationId = QStringLiteral("");
    d->m_receivedControlId = QStringLiteral("");

    d->m_cycleTimer.stop();
    d->m_identifierTimer.stop();
    d->m_reconnectTimer.stop();
    d->m_dispatchTimer.stop();

    // Both lists are copied and emptied before a request is discarded, so code that runs during
    // the discard finds no request about to go.
    const QList<Request *> requests = d->m_serviceQueue + d->m_pendingRequests;
    d->m_serviceQueue.clear();
    d->m_pendingRequests.clear();
    for (Request *request : requests)
        d->discardRequest(request);
    // No reply of this link can come over the next one.
    d->discardRequest(std::exchange(d->m_previousRequest, nullptr));
    d->m_previousReply = QByteArray();

    // A protocol error does not outlast its link. The signal comes last, when everything above is
    // reset, so a handler can open the connection again.
    if (d->m_protocolError.getCode() != QZPellexError::NoError) {
        d->m_protocolError = QZPellexError();
        Q_EMIT protocolErrorChanged();
    }
}

void QZPellexConnectionPrivate::onConnected()
{
    Q_Q(QZPellexConnection);
    // Set up before the errors clear: a handler of errorChanged may close,
    // which must find (and undo) the identifier exchange already asked for.
    m_dispatchTimer.start(dispatchInterval);
    // These flags are requests to ask, not the requests themselves; readIdentifiers() builds
    // those.
    m_controlIdRequested = true;
    m_applicationIdRequested = true;
    q->clearError(QZDeviceConnectionError::ConnectionRequestTimedOut);
    q->clearError(QZDeviceConnectionError::TcpError);
    q->clearError(QZDeviceConnectionError::TcpSessionTerminated);
}

void QZPellexConnectionPrivate::requestIdentifiers()
{
    // Reached from the identifier timer, which is started again after the application identifier
    // is accepted, so two rounds of checks do not overlap.
    m_controlIdRequested = true;
    m_applicationIdRequested = true;
}

void QZPellexConnectionPrivate::announce(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // sendEvent() delivers before it returns, which is why the event can live on the stack.
    QZMessageEvent event(text);
    QCoreApplication::sendEvent(app, &event);
}

void QZPellexConnectionPrivate::onDisconnectDetected()
{
    Q_Q(QZPellexConnection);
    m_reconnectTimer.stop();
    qCInfo(lcPellex).noquote() << q->getReadableName() << "link dropped:" << q->getError().getMessage();
    // Tested before close() changes the state. An attempt that never got as far as Connected is
    // not announced as lost.
    if (q->getState() == QZDeviceConnection::Connected)
        announce(q->getReadableName() + QObject::tr(": Connection lost."));
    q->close();
    // A definition download cannot go on over another link, so it is ended and reported as failed.
    if (m_download.isInProgress()) {
        m_download.stop();
        Q_EMIT q->interfaceDefinitionReceiveFailed();
    }
    // Looked at after the close and the signal above, so a handler that chose to disconnect for
    // good is respected and no timer starts.
    if (q->getState() != QZDeviceConnection::Closed) {
        m_reconnectRetry = false;
        m_reconnectTimer.start(m_reconnectInterval);
    }
}

void QZPellexConnectionPrivate::onReconnectTimer()
{
    // One timer serves two waits. The flag set means the last open failed and the loss handling is
    // due again; clear means it is time to try opening.
    if (m_reconnectRetry)
        onDisconnectDetected();
    else
        reconnect();
}

void QZPellexConnectionPrivate::watchRestore(bool watch)
{
    Q_Q(QZPellexConnection);
    // The stored connection doubles as the "watching" flag, so repeated calls neither add a second
    // watch nor disconnect twice.
    if (watch && !m_restoreWatch) {
        m_restoreWatch = QObject::connect(q, &QZDeviceConnection::stateChanged, q,
                                          [this]() { onReconnectStatusChanged(); });
    } else if (!watch && m_restoreWatch) {
        QObject::disconnect(m_restoreWatch);
        m_restoreWatch = QMetaObject::Connection();
    }
}

void QZPellexConnectionPrivate::reconnect()
{
    Q_Q(QZPellexConnection);
    // Noted before open(), which changes the state even when it fails.
    const QZDeviceConnection::ConnectionState noted = q->getState();
    if (noted == QZDeviceConnection::Closed)
        return;
    // In place before open(), so the whole way from Pending to Connected is observed.
    watchRestore(true);
    // open() also returns false when the connection is already up or pending; that needs no retry.
    if (q->open() || noted == QZDeviceConnection::Connected || noted == QZDeviceConnection::Pending)
        return;
    watchRestore(false);
    // After this short wait onDisconnectDetected() closes again and starts the full interval: with
    // an interval of 1000 ms the next attempt comes about 1200 ms after the failed one.
    m_reconnectRetry = true;
    m_reconnectTimer.start(reconnectRetryDelay);
}

void QZPellexConnectionPrivate::onReconnectStatusChanged()
{
    Q_Q(QZPellexConnection);
    if (q->getState() == QZDeviceConnection::Connected)
        announce(q->getReadableName() + QObject::tr(": Connection restored."));
    // Pending is a step on the way, so the watch stays; any other state ends it, which limits the
    // message to one per reconnect.
    if (q->getState() != QZDeviceConnection::Pending)
        watchRestore(false);
}

void QZPellexConnectionPrivate::onErrorOcurred(const QZDeviceConnectionError &err)
{
    Q_Q(QZPellexConnection);
    q->setError(err);
}

void QZPellexConnectionPrivate::onErrorCleared(quint16 errCode)
{
    Q_Q(QZPellexConnection);
    // The link's number is taken as an ErrorCode unchanged, so both sides have to use the same
    // numbering.
    q->clearError(QZDeviceConnectionError::ErrorCode(errCode));
}

// ---------------------------------------------------------------------------
// Identifiers

void QZPellexConnectionPrivate::readIdentifiers(QZPellexConnection::Identifiers which)
{
    Q_Q(QZPellexConnection);
    Request *request = nullptr;
    // The request writes the reply straight into the member string, which therefore has to live as
    // long as the request. Any value other than ControlIdentifier asks for the application's.
    if (which == QZPellexConnection::ControlIdentifier)
        request = new GetControlIdentifier(&m_receivedControlId, m_requestTimeout);
    else
        request = new GetApplicationIdentifier(&m_receivedApplicationId, m_requestTimeout);
    adopt(request);
    // Both kinds end in the same handler, which is not told which one finished; it goes by
    // m_controlIdAccepted, so the control's request has to finish first.
    QObject::connect(request, &Request::finished, q, [this]() { onGetXIdentifierResponse(); });
    processRequest(request);
}

void QZPellexConnectionPrivate::onGetXIdentifierResponse()
{
    Q_Q(QZPellexConnection);
    if (!m_controlIdAccepted) {
        // The usual case in a periodic check: the same control answers as before.
        if (m_controlId == m_receivedControlId) {
            // Noted before the error clears: a handler that closes resets it.
            m_controlIdAccepted = true;
            q->clearError(QZDeviceConnectionError::WrongControlId);
        } else if (q->getState() == QZDeviceConnection::Pending) {
            // While the link is still Pending, the first identifier received is adopted as the
            // expected one for the later checks.
            m_controlId = m_receivedControlId;
            m_controlIdAccepted = true;
            auto *query = new QuerySupportedFunctions(&m_supportedFunctions, m_requestTimeout);
            adopt(query);
            // Queued and not sent at once, so the list of functions arrives some time after
            // controlIdReceived.
            m_serviceQueue.append(query);
            Q_EMIT q->controlIdReceived();
        } else {
            m_controlIdAccepted = false;
            warnIdentifierOnce(&m_lastWarnedIdentifier, "Control Identifier changed!", m_controlId,
                               m_receivedControlId);
            // The error is set before the loss handling, which logs its message. After the
            // reconnect the state is Pending, so the new identifier is then adopted.
            q->setError(QZDeviceConnectionError(QZDeviceConnectionError::WrongControlId,
                                                QZPellexConnection::tr(
                                                        "Control Identifier changed. Expected: %1, Received: %2")
                                                        .arg(m_controlId, m_receivedControlId),
                                                QStringLiteral("")));
            onDisconnectDetected();
        }
        return;
    }

    // Reset now so that the next reply is judged as the control's identifier again.
    m_controlIdAccepted = false;
    const QString &expected = q->m_applicationIdentifier;
    // While a definition is being downloaded, any application identifier is accepted.
    if (expected == m_receivedApplicationId || m_download.isInProgress()) {
        q->setApplicationIdValid(true);
        q->clearError(QZDeviceConnectionError::WrongApplicationId);
        if (q->getState() == QZDeviceConnection::Pending) {
            // A remote definition is read over a link of its own, closed
            // again once it is in; the link for the values follows.
            if (m_download.isInProgress())
                qCInfo(lcPellex).noquote() << q->getReadableName() << "connected to control" << m_controlId
                                           << "for the interface definition";
            else
                qCInfo(lcPellex).noquote() << q->getReadableName() << "connected to control" << m_controlId;
            // The one step to Connected here, taken after both identifiers have passed.
            q->setState(QZDeviceConnection::Connected);
        }
        // Asked again because a handler of the calls above may have closed the connection; a
        // closed one must not start the next check.
        if (q->getState() == QZDeviceConnection::Connected)
            m_identifierTimer.start(m_identifierPeriod);
        return;
    }
    warnIdentifierOnce(&m_lastWarnedIdentifier, "Wrong Application Identifier:", expected, m_receivedApplicationId);
    q->setError(QZDeviceConnectionError(QZDeviceConnectionError::WrongApplicationId,
                                        QZPellexConnection::tr(
                                                "Wrong Application Identifier. Expected: %1, Received: %2")
                                                .arg(expected, m_receivedApplicationId),
                                        QStringLiteral("")));
    q->setApplicationIdValid(false);
    // Closes and schedules a reconnect, so a wrong application is checked again after each
    // interval until it matches or the connection is closed.
    onDisconnectDetected();
}
