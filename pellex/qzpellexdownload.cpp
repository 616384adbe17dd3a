/*
 * Fetches the interface definition in a chain of queued requests, each one created in the finished
 * handler of the one before. The handle of "__SID" is looked up first, then a zero-length read
 * asks for its type and size, then chunk reads append to the download's own buffer until the
 * announced size is reached. The shared state is m_download, whose in-progress flag makes handlers
 * ignore replies once the download has ended. After the final reply or a failed one, the
 * connection is closed and one signal reports the outcome.
 */
#include "qzpellexconnection_p.h"
#include "qzthreadaffinity_p.h"

#include "getvaluehandle.h"
#include "qzpellexlogging_p.h"
#include "readbytes.h"

using namespace QZPellexInternal;

namespace QZPellexInternal {

void InterfaceDefinitionDownload::start(QByteArray *target, QObject *requester)
{
    m_target = target;
    m_requester = requester;
    // A QPointer that was never set and one whose object died both read as null, so this flag
    // keeps the two cases apart for targetAlive().
    m_guarded = requester != nullptr;
    if (targetAlive())
        m_target->clear(); // bytes of an earlier download do not count
    m_buffer.clear();
    handle = 0;
    size = 0;
    m_inProgress = true;
}

void InterfaceDefinitionDownload::stop()
{
    m_inProgress = false;
}

void InterfaceDefinitionDownload::deliver()
{
    m_inProgress = false;
    if (targetAlive())
        *m_target = m_buffer;
    // QByteArray shares its data on assignment, so dropping this reference leaves the target as
    // sole owner and its first write need not copy. If the target is gone, the bytes are discarded
    // here.
    m_buffer = QByteArray();
}

bool InterfaceDefinitionDownload::targetAlive() const
{
    return m_target && (!m_guarded || m_requester);
}

} // namespace QZPellexInternal

void QZPellexConnection::requestInterfaceDefinition(QByteArray *buffer)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    requestInterfaceDefinition(buffer, nullptr);
}

void QZPellexConnection::requestInterfaceDefinition(QByteArray *buffer, QObject *requester)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZPellexConnection);
    // A null buffer is reported before start(), so a download already running keeps its state.
    if (!buffer) {
        Q_EMIT interfaceDefinitionReceiveFailed();
        return;
    }
    d->m_download.start(buffer, requester);
    auto *request = new GetValueHandle(QStringLiteral("__SID"), d->m_requestTimeout);
    d->adopt(request);
    connect(request, &Request::finished, this, [d](Request *r) { d->onSidHandleReceived(r); });
    d->m_serviceQueue.append(request);
    open();
    if (getState() == Closed || getState() == Disconnected) {
        d->m_download.stop();
        Q_EMIT interfaceDefinitionReceiveFailed();
    }
}

void QZPellexConnectionPrivate::onSidHandleReceived(Request *request)
{
    Q_Q(QZPellexConnection);
    auto *lookup = qobject_cast<GetValueHandle *>(request);
    if (!lookup || !m_download.isInProgress())
        return;
    // The handle is kept because every later read of this download addresses the value through it.
    m_download.handle = lookup->getHandle();
    auto *sizeQuery = new ReadBytes(m_download.buffer(), qint32(m_download.handle), 0, 0, m_requestTimeout);
    adopt(sizeQuery);
    QObject::connect(sizeQuery, &Request::finished, q, [this](Request *r) { onSidSizeReceived(r); });
    m_serviceQueue.append(sizeQuery);
}

void QZPellexConnectionPrivate::onSidSizeReceived(Request *request)
{
    Q_Q(QZPellexConnection);
    auto *reply = qobject_cast<ReadBytes *>(request);
    if (!reply || !m_download.isInProgress())
        return;
    const qint64 count = m_download.received();

    // Length 0 marks the size query; chunk reads are created with -1 and take the other branch.
    if (reply->getLength() == 0) {
        if (!reply->getDidSucceed() || reply->getDataType() != InterfaceDefinitionDownload::DefinitionDataType) {
            finishDownload(false, "Unable to receive Interface definition: not supported data type.");
            return;
        }
        if (reply->getSize() < 0 || reply->getSize() > m_maxSidSize) {
            finishDownload(false, "Unable to receive Interface definition: announced size out of bounds.");
            return;
        }
        m_download.size = reply->getSize();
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
        // The buffer's total doubles as the next offset. With 2500 bytes announced and replies of
        // 1000, reads start at 0, 1000 and 2000, and the third reply ends the loop.
        if (count >= m_download.size) {
            finishDownload(true);
            return;
        }
    }
    auto *chunk = new ReadBytes(m_download.buffer(), qint32(m_download.handle), qint32(count), -1,
                                m_requestTimeout);
    adopt(chunk);
    QObject::connect(chunk, &Request::finished, q, [this](Request *r) { onSidSizeReceived(r); });
    m_serviceQueue.append(chunk);
}

void QZPellexConnectionPrivate::finishDownload(bool received, const char *failure)
{
    Q_Q(QZPellexConnection);
    if (failure)
        qCCritical(lcPellex, "%s", failure);
    if (received)
        m_download.deliver();
    else
        m_download.stop();
    // The flag is already down here, so a reply finishing during close() is ignored. The signal
    // comes last, so its slots find the buffer filled and may request again without this close()
    // hitting the new download.
    q->close();
    if (received)
        Q_EMIT q->interfaceDefinitionReceived();
    else
        Q_EMIT q->interfaceDefinitionReceiveFailed();
}
