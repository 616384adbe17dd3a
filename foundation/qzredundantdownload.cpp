// The group's interface-definition download fan-out: every member downloads,
// the first usable result is delivered.

#include "qzredundantconnection.h"
#include "qzredundantconnection_p.h"
#include "qzthreadaffinity_p.h"

void QZRedundantConnection::releaseSidBuffer(QZRedundantMember *record)
{
    // The member copies a finished download only into a buffer whose owner
    // still exists: dropping the buffer also ends its part in the download.
    record->sidBuffer.reset();
    record->sidPending = false;
}

void QZRedundantConnection::onInterfaceDefinitionReceived()
{
    onDownloadEnded();
}

void QZRedundantConnection::onInterfaceDefinitionDownloadFailed()
{
    onDownloadEnded();
}

void QZRedundantConnection::onDownloadEnded()
{
    Q_D(QZRedundantConnection);
    const int id = getSenderId();
    if (id < 0)
        return;
    QPointer<QZDeviceConnection> connection = d->connections.at(id)->connection;
    d->connections.at(id)->sidPending = false;

    // Handlers of the group's own signals may close, reconfigure or delete it.
    QPointer<QZRedundantConnection> self(this);
    handleInterfaceDefUpdate();
    if (!self || !d->opened || !connection)
        return;
    // A member closes itself after a download; bring it back to work.
    for (const QZRedundantMember *record : std::as_const(d->connections)) {
        if (record->connection.data() == connection.data()) {
            connection->open();
            break;
        }
    }
}

bool QZRedundantConnection::requesterListening() const
{
    // Each outcome signal has one receiver of the base class's own (the
    // download relay); anyone else means a requester still waits.
    return receivers(SIGNAL(interfaceDefinitionReceived())) > 1
        || receivers(SIGNAL(interfaceDefinitionReceiveFailed())) > 1;
}

void QZRedundantConnection::finishInterfaceDefinitionRequest(bool received)
{
    Q_D(QZRedundantConnection);
    // The request is answered: the caller's buffer is not touched again.
    d->interfaceDefinition = nullptr;
    d->requester.clear();
    d->requesterGiven = false;
    if (received)
        Q_EMIT interfaceDefinitionReceived();
    else
        Q_EMIT interfaceDefinitionReceiveFailed();
}

void QZRedundantConnection::handleInterfaceDefUpdate()
{
    Q_D(QZRedundantConnection);
    if (!d->interfaceDefinition || !requesterListening()) {
        // No open request, or its requester has gone: only free the results
        // that no member writes into any more.
        d->interfaceDefinition = nullptr;
        for (QZRedundantMember *record : std::as_const(d->connections)) {
            if (!record->sidPending || !record->connection) {
                record->sidBuffer.reset();
                record->sidPending = false;
            }
        }
        return;
    }

    const int current = getCurrentConnectionIndex();
    if (!d->autoSwitchover && current >= 0) {
        const QZRedundantMember *record = d->connections.at(current);
        if (record->sidPending && record->connection)
            return; // wait for the current member
    }

    if (d->connections.isEmpty()) {
        finishInterfaceDefinitionRequest(false);
        return;
    }

    // Ring order from the current member: the first non-empty result wins,
    // every finished result is freed.
    const int n = int(d->connections.size());
    const int start = current >= 0 ? current : 0;
    bool delivered = false;
    bool pending = false;
    for (int k = 0; k < n; ++k) {
        QZRedundantMember *record = d->connections.at((start + k) % n);
        if (!record->connection) {
            record->sidBuffer.reset();
            record->sidPending = false;
            continue;
        }
        if (record->sidPending) {
            pending = true;
            continue;
        }
        if (!record->sidBuffer)
            continue;
        if (!delivered && !record->sidBuffer->bytes.isEmpty()) {
            // A requester that has gone keeps its place in the protocol (the
            // request is answered) but its buffer is not touched.
            if (!d->requesterGiven || d->requester)
                d->interfaceDefinition->append(record->sidBuffer->bytes);
            delivered = true;
        }
        record->sidBuffer.reset();
    }

    if (delivered)
        finishInterfaceDefinitionRequest(true);
    else if (!pending)
        finishInterfaceDefinitionRequest(false);
}

void QZRedundantConnection::requestInterfaceDefinition(QByteArray *buffer, QObject *requester)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    startInterfaceDefinitionRequest(buffer, requester, true);
}

void QZRedundantConnection::requestInterfaceDefinition(QByteArray *buffer)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    startInterfaceDefinitionRequest(buffer, nullptr, false);
}

void QZRedundantConnection::startInterfaceDefinitionRequest(QByteArray *buffer, QObject *requester,
                                                            bool requesterGiven)
{
    Q_D(QZRedundantConnection);
    d->interfaceDefinition = buffer;
    d->requester = requester;
    d->requesterGiven = requesterGiven;
    if (!buffer)
        return;
    // Each request starts from an empty buffer, so a second download into a
    // reused buffer is delivered like the first.
    buffer->clear();

    bool pending = false;
    for (QZRedundantMember *record : std::as_const(d->connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection) {
            record->sidBuffer.reset();
            record->sidPending = false;
            continue;
        }
        if (record->sidPending) {
            // The member is still writing into its buffer: that running
            // download serves this request too.
            pending = true;
            continue;
        }
        record->sidBuffer = std::make_unique<QZRedundantMemberDownload>();
        record->sidPending = true;
        pending = true;
        connection->requestInterfaceDefinition(&record->sidBuffer->bytes, record->sidBuffer.get());
    }

    // With no member to ask, nothing would ever answer: answer now.
    if (!pending)
        handleInterfaceDefUpdate();
}
