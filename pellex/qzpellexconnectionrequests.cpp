#include "qzpellexconnection_p.h"
#include "qzthreadaffinity_p.h"

#include "accountsecuritylogin.h"
#include "getidentifier.h"
#include "queryaccountsecuritylevel.h"
#include "qzpellexlogging_p.h"
#include "qzsidevent.h"
#include "readevents.h"
#include "readmultiple.h"
#include "readvalue.h"
#include "setsecuritylevel.h"
#include "writevalue.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <optional>
#include <utility>

using namespace QZPellexInternal;

namespace {

const int dispatchInterval = 200;
// Bounds the memory of requests answered with a reply that does not fit.
const int maxUnfitAnswers = 64;
const auto streamVersion = QDataStream::Qt_6_0;

QString hexOpcode(quint8 opcode)
{
    return QString::number(opcode, 16);
}

} // namespace

// ---------------------------------------------------------------------------
// Sending and answering

void QZPellexConnectionPrivate::adopt(Request *request)
{
    Q_Q(QZPellexConnection);
    request->setParent(q);
}

void QZPellexConnectionPrivate::discardRequest(Request *request)
{
    if (!request)
        return;
    request->cancel();
    // Nothing it emits from now on reaches anyone (cheaper than undoing
    // each connection, and the same to its receivers).
    request->blockSignals(true);
    // Never delete here: the request may be in the middle of emitting.
    request->deleteLater();
}

void QZPellexConnectionPrivate::releaseAnsweredRequest(Request *request)
{
    // Kept only when nothing on the stack still reads it: a reply read inside
    // a handler of this same request's reply leaves it to deleteLater.
    if (!m_spareRead && request->getIdentifier() == Request::ReadMultipleId && !request->isReadingReply()
        && !request->signalsBlocked()) {
        request->cancel();
        m_spareRead = static_cast<ReadMultiple *>(request);
        return;
    }
    discardRequest(request);
}

void QZPellexConnectionPrivate::retireAnswered(Request *request)
{
    if (Request *older = std::exchange(m_previousRequest, request))
        releaseAnsweredRequest(older);
}

QZPXDataLink::DLStatus QZPellexConnectionPrivate::flushRequest(Request *request)
{
    // Emptied, not released: the storage stays for the next request.
    m_requestBytes.resize(0);
    m_requestDevice.seek(0);
    m_requestStream.resetStatus();
    request->WriteRequestTo(m_requestStream);
    const QZPXDataLink::DLStatus status =
            m_transport ? m_transport->DLWrite(&m_requestBytes) : QZPXDataLink::Failed;
    if (status != QZPXDataLink::Written)
        request->cancel();
    return status;
}

Request::RequestSupport QZPellexConnectionPrivate::isSupported(quint8 opcode) const
{
    if (m_supportedFunctions.isEmpty())
        return Request::Undetermined;
    return m_supportedFunctions.contains(opcode) ? Request::Supported : Request::NotSupported;
}

bool QZPellexConnectionPrivate::processRequest(Request *request)
{
    Q_Q(QZPellexConnection);
    if (!request)
        return false;
    QObject::connect(request, &Request::requestTimedOut, q, [this](Request *r) { onRequestTimeout(r); });
    return sendRequest(request);
}

bool QZPellexConnectionPrivate::sendRequest(Request *request)
{
    Q_Q(QZPellexConnection);
    adopt(request);
    m_pendingRequests.append(request);
    if (flushRequest(request) == QZPXDataLink::Written) {
        m_requestInFlight = true;
        q->clearError(QZDeviceConnectionError::SendFailed);
        return true;
    }
    // Off the list before anything is reported: a handler may close.
    m_pendingRequests.removeOne(request);
    const quint8 opcode = request->getIdentifier();
    // Counted as in flight while it ends: a handler that queues work (a new
    // write) must not have it sent from inside this one.
    m_requestInFlight = true;
    endUnsent(request);
    m_requestInFlight = false;
    discardRequest(request);
    q->setError(QZDeviceConnectionError(QZDeviceConnectionError::SendFailed,
                                        QZPellexConnection::tr("Error sending request 0x%1.").arg(hexOpcode(opcode)),
                                        QStringLiteral("")));
    return false;
}

void QZPellexConnectionPrivate::endUnsent(Request *request)
{
    // An identifier check carries no arguments and is asked again with the
    // next check; its handler would take the unchanged text for an answer.
    const quint8 opcode = request->getIdentifier();
    if (opcode == Request::GetControlIdentifierId || opcode == Request::GetApplicationIdentifierId)
        return;
    // Anything else ends now with its error, as a failing reply would end
    // it: a write is over (not confirmed) and leaves the write queue, a
    // login fails, a read marks its variables, so the work behind it moves on.
    qCWarning(lcPellex).noquote() << q_ptr->getReadableName() << "could not send request" << hexOpcode(opcode);
    request->endWithError(QZPellexError(QZPellexError::SendRequestFailed,
                                        QZPellexConnection::tr("Request could not be sent"), QStringLiteral("")));
}

bool QZPellexConnectionPrivate::answersPreviousRequest(const QByteArray &payload) const
{
    // The same frame again, or a reply of exactly the length the previous
    // request's reply must have (a kind of open length never claims one).
    return m_previousRequest && (payload == m_previousReply || m_previousRequest->replyLengthMatches(payload));
}

bool QZPellexConnectionPrivate::repeatsPreviousReply(const Request *request, const QByteArray &payload) const
{
    // A reply of open length (an identifier, a function list, an event list)
    // fits any frame, so a repeat is known only by its bytes: the previous
    // reply again, where a request of another kind waits. Replies of two
    // kinds are not alike by chance; should they be, the awaited request runs
    // into its time-out, which costs the link and never a value.
    if (!m_previousRequest || payload != m_previousReply
        || m_previousRequest->getIdentifier() == request->getIdentifier() || m_download.isInProgress())
        return false;
    switch (request->getIdentifier()) {
    case Request::GetControlIdentifierId:
    case Request::QuerySupportedFunctionsId:
    case Request::ReadArrayId:
    case Request::ReadBytesId:
        return true;
    case Request::GetApplicationIdentifierId:
        break;
    default:
        return false; // a reply of a set length: a repeat of another kind shows by its length
    }
    // An empty repeat cannot be the expected application identifier.
    if (payload.isEmpty())
        return true;
    // The expected application identifier is taken whatever brought it.
    QByteArray text = payload.mid(1);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return payload.at(0) != 0 || QString::fromLatin1(text) != q_ptr->m_applicationIdentifier;
}

bool QZPellexConnectionPrivate::isKnownUnfitAnswer(const QByteArray &payload) const
{
    // The bytes last written are those of the awaited request: one request is
    // in flight at a time.
    const auto known = m_unfitAnswers.constFind(m_requestBytes);
    return known != m_unfitAnswers.cend() && known->length == payload.size();
}

void QZPellexConnectionPrivate::rememberUnfitAnswer(const QByteArray &payload)
{
    if (m_unfitAnswers.size() >= maxUnfitAnswers)
        m_unfitAnswers.clear();
    m_unfitAnswers.insert(m_requestBytes, UnfitAnswer{payload.size(), false});
}

bool QZPellexConnectionPrivate::readsOneHandle(quint32 *handle) const
{
    // The bytes last written are the awaited request's: its opcode, then
    // one handle for a read of one variable.
    if (m_requestBytes.size() != 5)
        return false;
    const quint8 opcode = quint8(m_requestBytes.at(0));
    if (opcode != Request::ReadMultipleId && opcode != Request::ReadValueId)
        return false;
    *handle = qFromBigEndian<quint32>(m_requestBytes.constData() + 1);
    return true;
}

QZSidVariable *QZPellexConnectionPrivate::readVariable(Request *request)
{
    switch (request->getIdentifier()) {
    case Request::ReadValueId:
        return static_cast<ReadValue *>(request)->getVariable();
    case Request::ReadMultipleId:
        return static_cast<ReadMultiple *>(request)->getCount() == 1
                ? static_cast<ReadMultiple *>(request)->variableAt(0)
                : nullptr;
    default:
        return nullptr;
    }
}

void QZPellexConnectionPrivate::startLinkCheck(quint8 unanswered)
{
    Q_Q(QZPellexConnection);
    // The control's identifier is known and its reply can only be that text:
    // the next frame tells whether the link is in step. Out of step, the
    // next frame is the late reply of the read given up on instead.
    m_linkCheckCause = unanswered;
    m_linkCheckAnswer = QString();
    auto *check = new GetControlIdentifier(&m_linkCheckAnswer, m_requestTimeout);
    adopt(check);
    m_linkCheck = check;
    QObject::connect(check, &Request::finished, q, [this](Request *r) { onLinkCheckAnswered(r); });
    m_requestInFlight = false;
    if (q->getState() != QZDeviceConnection::Connected || m_controlId.isEmpty() || !processRequest(check)) {
        if (m_linkCheck == check) {
            m_linkCheck = nullptr;
            if (!check->signalsBlocked())
                discardRequest(check);
        }
        dropOutOfStep(unanswered);
    }
}

void QZPellexConnectionPrivate::onLinkCheckAnswered(Request *request)
{
    Q_Q(QZPellexConnection);
    if (request != m_linkCheck)
        return;
    m_linkCheck = nullptr;
    if (request->getResultCode() == Request::SuccessfulResult && m_linkCheckAnswer == m_controlId) {
        qCInfo(lcPellex).noquote() << q->getReadableName() << "link in step: the reply that could not answer request"
                                   << hexOpcode(m_linkCheckCause) << "was the control's answer";
        return;
    }
    qCWarning(lcPellex).noquote() << q->getReadableName() << "dropped the link: a reply that cannot answer request"
                                  << hexOpcode(m_linkCheckCause) << "came, and the link check was answered with"
                                  << "another reply (link out of step)";
    dropOutOfStep(m_linkCheckCause);
}

void QZPellexConnectionPrivate::dropOutOfStep(quint8 unanswered)
{
    Q_Q(QZPellexConnection);
    q->setError(QZDeviceConnectionError(QZDeviceConnectionError::RequestTimedOut,
                                        QZPellexConnection::tr("Reply to request %1 out of step.")
                                                .arg(hexOpcode(unanswered)),
                                        QStringLiteral("")));
    m_requestInFlight = false;
    onDisconnectDetected();
}

void QZPellexConnectionPrivate::splitUnfitBatch()
{
    // Which of the batch's values does not fit cannot be told from a reply
    // that carries no lengths: each variable is asked alone, and its own
    // reply tells.
    const char *handles = m_requestBytes.constData() + 1;
    for (qsizetype at = 1; at + 4 <= m_requestBytes.size(); at += 4, handles += 4)
        m_readAlone.insert(qFromBigEndian<quint32>(handles));
}

void QZPellexConnectionPrivate::readPacket()
{
    Q_Q(QZPellexConnection);
    if (!m_transport)
        return;
    QByteArray payload;
    m_transport->DLRead(&payload);
    if (m_pendingRequests.isEmpty()) {
        // A repeated reply, or one to a request given up on: it answers
        // nothing now and must not be taken for the next request's reply.
        qCWarning(lcPellex).noquote() << q->getReadableName() << "dropped a reply frame of" << payload.size()
                                      << "bytes: no request is waiting for one";
        return;
    }
    Request *request = m_pendingRequests.first();
    const bool fits = request->replyFits(payload);
    // The control's usual answer to this request, unfit as it is, comes first:
    // it may well repeat the previous reply when the request repeats too.
    bool knownUnfit = !fits && request != m_linkCheck && isKnownUnfitAnswer(payload);
    // A read of one variable under suspicion: a read holding it was answered
    // with a reply that does not fit, and the link proved in step (or was
    // made anew). Its own reply is judged alone: one that fits clears the
    // suspicion, one that does not is the control's answer for this variable.
    quint32 loneHandle = 0;
    const bool readsOne = !m_readAlone.isEmpty() && readsOneHandle(&loneHandle) && m_readAlone.contains(loneHandle);
    const bool loneUnfit = readsOne && !fits;
    if (repeatsPreviousReply(request, payload)
        || (!fits && !knownUnfit && !loneUnfit && answersPreviousRequest(payload))) {
        // A repeat of the previous reply, or that reply come late, arriving
        // after this request was written: it answers nothing now (taken, it
        // would be read as something it is not), and this request's own
        // reply may still be on its way.
        qCWarning(lcPellex).noquote() << q->getReadableName() << "dropped a reply frame of" << payload.size()
                                      << "bytes that answers the previous request"
                                      << hexOpcode(m_previousRequest->getIdentifier()) << "instead of request"
                                      << hexOpcode(request->getIdentifier());
        return;
    }
    if (readsOne && fits && !m_unfitHandles.contains(loneHandle))
        m_readAlone.remove(loneHandle); // its own reply fits: back into the batches
    if (loneUnfit) {
        // Found out: this variable's reply does not fit, whatever the others'.
        m_unfitHandles.insert(loneHandle);
        if (!knownUnfit)
            rememberUnfitAnswer(payload);
        knownUnfit = true;
    }
    if (!fits && !knownUnfit) {
        // The frame cannot be this request's reply and is none the link has
        // seen: either the control answers this request so, or the link is
        // out of step and no reply on it can be trusted to match its request.
        // A read asks the control which (below); anything else drops the
        // link. Should the control answer this request so again, the reply is
        // its answer (see further below).
        qCWarning(lcPellex).noquote() << q->getReadableName() << "dropped a reply frame of" << payload.size()
                                      << "bytes that cannot answer request" << hexOpcode(request->getIdentifier())
                                      << "(link out of step, or the control's answer)";
        if (request == m_linkCheck) {
            // Not even the identifier check is answered in step.
            m_pendingRequests.removeOne(request);
            m_linkCheck = nullptr;
            discardRequest(request);
            dropOutOfStep(m_linkCheckCause);
            return;
        }
        rememberUnfitAnswer(payload);
        const quint8 opcode = request->getIdentifier();
        if (opcode == Request::ReadMultipleId || opcode == Request::ReadValueId) {
            // Should the frame be the control's answer, one of these variables
            // cannot take its value: from now on each of them is read alone,
            // so the one at fault is found by its own reply, whatever the
            // batches look like then.
            splitUnfitBatch();
            // Nothing timed out and nothing is known against these variables:
            // the read is given up without marking them, and nothing of the
            // frame is placed.
            m_pendingRequests.removeOne(request);
            discardRequest(request);
            // Whether the link is still in step is asked of the control
            // itself: if it is, the link and every other value go on.
            startLinkCheck(opcode);
        } else {
            // Anything else ends with what happened, not as a time-out (a
            // write not confirmed, a login failed), and the link is dropped.
            // An identifier check is asked again over the next link; its
            // handler would take the unchanged text for an answer.
            m_pendingRequests.removeOne(request);
            // Counted as in flight while it ends: a handler that queues work
            // (a new write) must not have it sent from inside this one.
            m_requestInFlight = true;
            if (opcode != Request::GetControlIdentifierId && opcode != Request::GetApplicationIdentifierId)
                request->endWithError(QZPellexError(
                        QZPellexError::ResultNotKnown,
                        QZPellexConnection::tr("Reply to request %1 out of step").arg(hexOpcode(opcode)),
                        QStringLiteral("")));
            discardRequest(request);
            const QZDeviceConnection::ConnectionState state = q->getState();
            if (state == QZDeviceConnection::Pending || state == QZDeviceConnection::Connected)
                dropOutOfStep(opcode);
            else
                m_requestInFlight = false; // closed from a handler of the ending
        }
        return;
    }
    // Every signal below may reach a handler that closes the connection,
    // which empties the pending list: the list is checked again after each
    // one, and the request is off it before its outcome is reported.
    q->clearError(QZDeviceConnectionError::RequestTimedOut);
    if (m_pendingRequests.isEmpty() || m_pendingRequests.first() != request)
        return; // closed from the handler: the reply answers nothing now

    bool ok = false;
    bool variableAtFault = false;
    if (!fits && request->getIdentifier() == Request::ReadMultipleId
        && static_cast<ReadMultiple *>(request)->getCount() > 1) {
        // A batch the control answers so every time: its variables are read
        // alone from now on, and the one whose reply does not fit carries the
        // error. Nothing of this reply is placed, and no variable is marked:
        // which one is at fault is not known yet.
        const int count = static_cast<ReadMultiple *>(request)->getCount();
        qCInfo(lcPellex).noquote() << q->getReadableName() << "reads the" << count
                                   << "variables of a batch answered with a reply that does not fit one by one";
        splitUnfitBatch();
        request->cancel();
    } else if (!fits) {
        // The control answers this request with the same unfit reply every
        // time: the request fails with it (nothing of it is placed) and the
        // link goes on, so the other requests' values stay live.
        const QString opcode = hexOpcode(request->getIdentifier());
        // A read of one variable found out: the error is that variable's,
        // named in its message, and the connection's own error is left as it
        // is. Set on the connection, it would come and go with every pass
        // (the next good reply clears it), and so would the device's.
        const QZSidVariable *variable = readsOne && m_unfitHandles.contains(loneHandle) ? readVariable(request)
                                                                                        : nullptr;
        const QString name = variable ? variable->getName() : QString();
        variableAtFault = variable != nullptr;
        UnfitAnswer &unfit = m_unfitAnswers[m_requestBytes];
        if (!unfit.announced) {
            unfit.announced = true;
            if (variableAtFault) {
                qCWarning(lcPellex).noquote() << q->getReadableName() << "control answers every read of" << name
                                              << "with a reply of" << payload.size() << "bytes that does not fit it";
                announce(q->getReadableName()
                         + QZPellexConnection::tr(": The control's value of %1 does not fit it (a reply of %2 "
                                                  "bytes); %1 is not updated.")
                                   .arg(name)
                                   .arg(payload.size()));
            } else {
                qCWarning(lcPellex).noquote() << q->getReadableName() << "control answers request" << opcode
                                              << "with a reply of" << payload.size() << "bytes that does not fit it";
                announce(q->getReadableName()
                         + QZPellexConnection::tr(": The control answers request %1 with a reply that does not fit it.")
                                   .arg(opcode));
            }
        }
        if (m_pendingRequests.isEmpty() || m_pendingRequests.first() != request)
            return; // closed from a handler of the message
        const QString message = variableAtFault
                ? QZPellexConnection::tr("Reply of %1 bytes does not fit %2").arg(payload.size()).arg(name)
                : QZPellexConnection::tr("Reply of %1 bytes does not fit request %2").arg(payload.size()).arg(opcode);
        request->endWithError(QZPellexError(QZPellexError::ResultNotKnown, message, QStringLiteral("")));
    } else {
        // Unbuffered: the reply is read in place, value by value, with no copy
        // into the device's own read buffer. The connection's reply device is
        // made once; a reply read while another is being read further up the
        // stack (a handler running the event loop) gets a device of its own.
        std::optional<QBuffer> nestedDevice;
        QBuffer *device = m_replyDevice.isOpen() ? &nestedDevice.emplace() : &m_replyDevice;
        device->setBuffer(&payload);
        device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QDataStream in(device);
        in.setVersion(streamVersion);
        // The request's finished() handlers run inside; they may close the
        // connection, which releases the request (later, never here).
        ok = request->ReadReplyFrom(in);
        device->close();
        device->setBuffer(nullptr);
    }
    const bool stillPending = !m_pendingRequests.isEmpty() && m_pendingRequests.first() == request;
    if (stillPending)
        m_pendingRequests.removeFirst();
    const QZPellexError error = request->getProtocolError();

    if (ok) {
        q->clearError(QZDeviceConnectionError::WrappedError);
        if (m_protocolError.getCode() != QZPellexError::NoError) {
            m_protocolError = QZPellexError();
            Q_EMIT q->protocolErrorChanged();
        }
    } else if (stillPending && !variableAtFault && error.getCode() != QZPellexError::NoError) {
        q->setProtocolError(error);
        q->setError(QZDeviceConnectionError(error, QStringLiteral("")));
    }
    if (stillPending) {
        m_previousReply = payload;
        retireAnswered(request);
    }
    m_requestInFlight = false;
    // The next request goes out at once. A further frame the link may already
    // hold arrived before that request was written, so the link drops it
    // rather than hand it up as the new request's reply.
    queueProcessDispatcher();
}

void QZPellexConnectionPrivate::onRequestTimeout(Request *request)
{
    Q_Q(QZPellexConnection);
    const bool wasQueued = m_serviceQueue.removeOne(request);
    m_pendingRequests.removeOne(request);
    if (!wasQueued && qobject_cast<WriteValue *>(request) && !m_writeQueue.isEmpty())
        m_writeQueue.removeFirst();
    q->setError(QZDeviceConnectionError(QZDeviceConnectionError::RequestTimedOut,
                                        QZPellexConnection::tr("Request %1 timed out.")
                                                .arg(hexOpcode(request->getIdentifier())),
                                        QStringLiteral("")));
    if (m_transport)
        m_transport->cancelMessage();
    m_requestInFlight = false;
    // The request is emitting the signal that brought us here.
    discardRequest(request);
    onDisconnectDetected();
}

void QZPellexConnectionPrivate::queueProcessDispatcher()
{
    Q_Q(QZPellexConnection);
    const QZDeviceConnection::ConnectionState state = q->getState();
    // Nothing is sent without a link being brought up or in use.
    if (state != QZDeviceConnection::Pending && state != QZDeviceConnection::Connected)
        return;
    const bool connected = state == QZDeviceConnection::Connected;
    if (!m_requestInFlight && !m_cyclePause) {
        if (m_controlIdRequested) {
            m_controlIdRequested = false;
            readIdentifiers(QZPellexConnection::ControlIdentifier);
        } else if (m_applicationIdRequested) {
            m_applicationIdRequested = false;
            readIdentifiers(QZPellexConnection::ApplicationIdentifier);
        } else if (!m_writeQueue.isEmpty()) {
            if (connected)
                processWriteQueue();
        } else if (!m_serviceQueue.isEmpty()) {
            if (connected)
                processServiceQueue();
        } else if (!m_readQueue.isEmpty() && connected && q->isActive()) {
            processReadQueue();
        }
    }
    // A request above may have closed the connection. A tick already due
    // keeps its time: it only has to come within the interval, and not
    // restarting it spares two timer changes per request while polling.
    if ((q->getState() == QZDeviceConnection::Pending || q->getState() == QZDeviceConnection::Connected)
        && !m_dispatchTimer.isActive())
        m_dispatchTimer.start(dispatchInterval);
}

// ---------------------------------------------------------------------------
// Writes and service requests

void QZPellexConnection::valueChanged(QZSidVariable *variable)
{
    Q_D(QZPellexConnection);
    if (!variable || !d->onOwnThread("valueChanged", variable) || getState() != Connected)
        return;
    // Queued before the variable says so: a handler that closes the
    // connection then finds the write and rolls it back.
    d->m_writeQueue.append(QPointer<QZSidVariable>(variable));
    variable->setWriteInProgress(true, true);
    d->m_dispatchTimer.stop();
    d->m_cyclePause = false;
    d->queueProcessDispatcher();
}

void QZPellexConnectionPrivate::processWriteQueue()
{
    Q_Q(QZPellexConnection);
    QZSidVariable *variable = m_writeQueue.first();
    if (!variable) {
        m_writeQueue.removeFirst();
        return;
    }
    auto *request = new WriteValue(variable, m_requestTimeout);
    adopt(request);
    QObject::connect(request, &Request::finished, q, [this]() { removeWriteRequest(); });
    processRequest(request);
}

void QZPellexConnectionPrivate::removeWriteRequest()
{
    // The reply ended the write; the request itself is released by readPacket.
    if (!m_writeQueue.isEmpty())
        m_writeQueue.removeFirst();
}

void QZPellexConnectionPrivate::endQueuedWrites()
{
    // Writes under way end first, while the variables still count them, so
    // each one is rolled back and says why.
    const QList<QPointer<QZSidVariable>> writes = m_writeQueue;
    m_writeQueue.clear();
    if (writes.isEmpty())
        return;
    const QZPellexError cause(QZPellexError::SendRequestFailed,
                              QZPellexConnection::tr("Connection closed before the write was answered"),
                              QStringLiteral(""));
    for (const QPointer<QZSidVariable> &variable : writes) {
        if (!variable)
            continue;
        variable->setError(QZSidError(QZSidError::WriteValueFailed, cause, QStringLiteral("")));
        variable->setWriteInProgress(false, false);
    }
}

void QZPellexConnectionPrivate::processServiceQueue()
{
    Request *request = m_serviceQueue.takeFirst();
    processRequest(request);
}

// ---------------------------------------------------------------------------
// Polling

void QZPellexConnection::activeChanged(QZSidVariable *variable)
{
    Q_D(QZPellexConnection);
    if (!variable || !d->onOwnThread("activeChanged", variable))
        return;
    if (variable->getActive())
        d->m_readQueue.append(variable);
    else
        d->m_readQueue.remove(variable);
}

void QZPellexConnectionPrivate::processReadQueue()
{
    const bool batch = isSupported(Request::ReadMultipleId) == Request::Supported && m_readMultiple;
    // The pause starts when the request that completes a pass is prepared,
    // so the update rate counts from the sending of a pass's last read.
    if (m_readQueue.takeNext(batch ? QZPellexConnection::maxBatchSize : 1, &m_readBatch, &m_readAlone)) {
        m_cyclePause = true;
        m_cycleTimer.start(m_updateRate);
    }
    if (m_readBatch.isEmpty())
        return; // never send an empty batch
    if (ReadMultiple *spare = batch ? std::exchange(m_spareRead, nullptr) : nullptr) {
        spare->reuse(&m_readBatch, m_requestTimeout);
        sendRequest(spare);
    } else if (batch)
        processRequest(new ReadMultiple(&m_readBatch, m_requestTimeout));
    else
        processRequest(new ReadValue(m_readBatch.first(), m_requestTimeout));
}

void QZPellexConnectionPrivate::handleCycleTimeout()
{
    m_dispatchTimer.stop();
    m_cyclePause = false;
    queueProcessDispatcher();
}

// ---------------------------------------------------------------------------
// Logins and event lists

void QZPellexConnection::login(quint8 level, const QString &password)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    if (getState() != Connected)
        return;
    auto *request = new SetSecurityLevel(level, password, d->m_authenticationMultiplier, d->m_requestTimeout);
    d->adopt(request);
    d->m_pendingSecurityLevel = level;
    connect(request, &SetSecurityLevel::loginFailed, this, [d]() { d->onLoginFailed(); }, Qt::QueuedConnection);
    connect(request, &Request::requestTimedOut, this, [d]() { d->onLoginFailed(); }, Qt::QueuedConnection);
    connect(request, &SetSecurityLevel::loginSuccessful, this, [d]() { d->onLoginSuccessful(); },
            Qt::QueuedConnection);
    d->m_serviceQueue.append(request);
    if (d->isSupported(Request::QueryAccountSecurityLevelId) == Request::Supported) {
        auto *query = new QueryAccountSecurityLevel(d->m_requestTimeout);
        d->adopt(query);
        connect(query, &Request::finished, this, [d](Request *r) { d->onQueryAccountSecurityLevelResponse(r); });
        d->m_serviceQueue.append(query);
    }
}

void QZPellexConnection::login(const QString &user, const QString &password)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    if (getState() != Connected)
        return;
    auto *request = new AccountSecurityLogin(user, password, d->m_requestTimeout);
    d->adopt(request);
    connect(request, &AccountSecurityLogin::loginFailed, this, &QZDeviceConnection::loginFailed, Qt::QueuedConnection);
    connect(request, &Request::requestTimedOut, this, &QZDeviceConnection::loginFailed, Qt::QueuedConnection);
    connect(request, &AccountSecurityLogin::loginSuccessful, this, &QZDeviceConnection::loginSuccess,
            Qt::QueuedConnection);
    d->m_serviceQueue.append(request);
    auto *query = new QueryAccountSecurityLevel(d->m_requestTimeout);
    d->adopt(query);
    connect(query, &Request::finished, this, [d](Request *r) { d->onQueryAccountSecurityLevelResponse(r); });
    d->m_serviceQueue.append(query);
}

void QZPellexConnectionPrivate::onLoginSuccessful()
{
    Q_Q(QZPellexConnection);
    q->setSecurityLevel(m_pendingSecurityLevel);
    Q_EMIT q->loginSuccess();
}

void QZPellexConnectionPrivate::onLoginFailed()
{
    Q_Q(QZPellexConnection);
    m_pendingSecurityLevel = q->getSecurityLevel();
    Q_EMIT q->loginFailed();
}

void QZPellexConnectionPrivate::onQueryAccountSecurityLevelResponse(Request *request)
{
    Q_Q(QZPellexConnection);
    auto *query = qobject_cast<QueryAccountSecurityLevel *>(request);
    if (query && query->getResultCode() == Request::SuccessfulResult
        && q->getState() == QZDeviceConnection::Connected)
        q->setSecurityLevel(query->getCurrentSecurityLevel());
}

void QZPellexConnection::requestEventsUpdate(QZSidEvent *event)
{
    Q_D(QZPellexConnection);
    if (!event || !d->onOwnThread("requestEventsUpdate", event))
        return;
    auto *request = new ReadEvents(event, d->m_requestTimeout);
    d->adopt(request);
    d->m_serviceQueue.append(request);
}
