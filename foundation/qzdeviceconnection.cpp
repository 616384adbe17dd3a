/*
 * Keeps the state a subclass reports about its connection and announces changes to it. Setters and
 * the two-argument download request first ask QZThreadRule about the calling thread and return
 * without a change when refused; getters ask too, but return the value either way. A download for
 * a requester runs in two halves: the request notes where the bytes go and starts the subclass's
 * own download, and the receivers connected in the constructor deliver or drop the result when an
 * end-of-download signal comes.
 */
#include "qzdeviceconnection.h"
#include "qzthreadaffinity_p.h"
#include "qzfollowerlist_p.h"

#include <QByteArray>
#include <QPointer>

// The download of a two-argument request that the subclass runs as a
// one-argument request into the connection's own buffer.
struct QZDeviceConnection::DownloadRelay
{
    // Handed to the subclass as its buffer, so it must stay at this address until the download
    // ends.
    QByteArray bytes;
    // Null also means that no relayed request is pending.
    QByteArray *target = nullptr;
    QPointer<QObject> requester;
};

QZDeviceConnection::QZDeviceConnection(QObject *parent)
    : QObject(parent)
{
    // Connected first, so the requester's buffer is filled before any other
    // receiver hears of the end of the download.
    connect(this, &QZDeviceConnection::interfaceDefinitionReceived, this,
            [this] { relayInterfaceDefinition(true); });
    connect(this, &QZDeviceConnection::interfaceDefinitionReceiveFailed, this,
            [this] { relayInterfaceDefinition(false); });
}

// Defaulted here and not in the header, because the unique_ptr members need the complete types of
// DownloadRelay and QZFollowerList to delete them.
QZDeviceConnection::~QZDeviceConnection() = default;

void QZDeviceConnection::requestInterfaceDefinition(QByteArray *buffer, QObject *requester)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    if (!m_downloadRelay)
        m_downloadRelay = std::make_unique<DownloadRelay>();
    m_downloadRelay->bytes.clear();
    // Target and requester are set before the download starts: a subclass that emits the end
    // signal from within the request would otherwise find nothing to relay to.
    m_downloadRelay->target = buffer;
    m_downloadRelay->requester = requester;
    requestInterfaceDefinition(&m_downloadRelay->bytes);
}

void QZDeviceConnection::relayInterfaceDefinition(bool received)
{
    // A download requested directly through the one-argument overload ends with the same signals
    // and has no target here, so it passes untouched.
    if (!m_downloadRelay || !m_downloadRelay->target)
        return;
    // The requester owns the target, so the target may be used only while the QPointer is still
    // set. Appending keeps earlier contents: "ab" in the buffer and "cd" downloaded give "abcd".
    if (received && m_downloadRelay->requester)
        m_downloadRelay->target->append(m_downloadRelay->bytes);
    // Disarmed after success and failure alike, so that a later end-of-download signal cannot
    // write to the old target again.
    m_downloadRelay->target = nullptr;
    m_downloadRelay->requester.clear();
    m_downloadRelay->bytes.clear();
}

QZDeviceConnection::ConnectionState QZDeviceConnection::getState() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    return m_state;
}

int QZDeviceConnection::getSecurityLevel() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    return m_securityLevel;
}

QZDeviceConnectionError QZDeviceConnection::getError() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    return m_error;
}

bool QZDeviceConnection::isActive() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    return m_active;
}

bool QZDeviceConnection::isApplicationIdValid() const
{
    QZThreadRule::checkRead(this, Q_FUNC_INFO, &m_readFromAnotherThreadWarned);
    return m_applicationIdValid;
}

void QZDeviceConnection::setApplicationIdentifier(const QString &applicationIdentifier)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    m_applicationIdentifier = applicationIdentifier;
}

void QZDeviceConnection::setActive(bool active)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    m_active = active;
}

void QZDeviceConnection::setError(const QZDeviceConnectionError &error)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void QZDeviceConnection::clearError(QZDeviceConnectionError::ErrorCode code)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    const QZDeviceConnectionError::ErrorCode current = m_error.getCode();
    if (current == QZDeviceConnectionError::NoError)
        return;
    // With code 4 current, passing 0 or 4 clears the error, while passing 8 leaves it and emits
    // nothing.
    if (code != QZDeviceConnectionError::NoError && code != current)
        return;
    m_error = QZDeviceConnectionError();
    Q_EMIT errorChanged();
}

void QZDeviceConnection::setState(ConnectionState state)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    if (state == m_state)
        return;
    // Stored before the signal, so receivers read the new state but still the old level. Going
    // from Connected at level 3 to Disconnected emits stateChanged() while the level reads 3, then
    // sets -1 and emits securityLevelChanged(3). Going from Disconnected to Pending emits
    // stateChanged() alone, as the level is -1 already.
    m_state = state;
    Q_EMIT stateChanged();

    // Entering Connected always starts without a login; any other state has
    // no level at all.
    const int level = (state == Connected) ? 0 : -1;
    if (m_securityLevel != level) {
        const int previous = m_securityLevel;
        m_securityLevel = level;
        Q_EMIT securityLevelChanged(previous);
    }
}

void QZDeviceConnection::setSecurityLevel(int level)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    if (level == m_securityLevel)
        return;
    const int previous = m_securityLevel;
    m_securityLevel = level;
    Q_EMIT securityLevelChanged(previous);
}

void QZDeviceConnection::setApplicationIdValid(bool valid)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    m_applicationIdValid = valid;
}
