#include "kmserviceconnection.h"

#include "kmlogging.h"

#include <qzipaddress.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QTimerEvent>


namespace {

// The wire has no length or end mark. A reply whose last field is closed by a
// NUL and that holds what its request needs is taken at once; otherwise the
// connection waits this long for more bytes before it reads what came.
constexpr int kSettleMs = 150;

// How long a closing connection may take to deliver its Terminate.
constexpr int kCloseGraceMs = 3000;

} // namespace

KMServiceConnection::KMServiceConnection(const QString &ip, QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_ip(ip)
{
    static const bool registered = [] {
        qRegisterMetaType<KMServiceRequest>("KMServiceRequest");
        qRegisterMetaType<KMServiceResponse>("KMServiceResponse");
        qRegisterMetaType<KMService::Request>("KMService::Request");
        qRegisterMetaType<KMServiceConnection *>("KMServiceConnection*");
        return true;
    }();
    Q_UNUSED(registered);
    connect(m_socket, &QTcpSocket::readyRead, this, &KMServiceConnection::onReadData);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &KMServiceConnection::onError);
    connect(m_socket, &QTcpSocket::connected, this, &KMServiceConnection::onConnected);
    connect(this, &KMServiceConnection::newRequest, this, &KMServiceConnection::onNewRequest);
    connect(this, &KMServiceConnection::sendFromQueue, this, &KMServiceConnection::onSendFromQueue,
            Qt::QueuedConnection);
}

KMServiceConnection::~KMServiceConnection()
{
    m_queue.clear();
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    if (m_state == Connected && QCoreApplication::instance()) {
        // Say goodbye without holding up the caller: the socket finishes on
        // its own and is gone once the peer has closed or the grace ends.
        QTcpSocket *socket = m_socket;
        socket->setParent(QCoreApplication::instance());
        socket->write(KMServiceRequest::terminate().payload);
        socket->flush();
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
        } else {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
            QTimer::singleShot(kCloseGraceMs, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
        return;
    }
    m_socket->abort();
}

void KMServiceConnection::sendRequest(const KMServiceRequest &request)
{
    Q_EMIT newRequest(request);
}

void KMServiceConnection::onNewRequest(const KMServiceRequest &request)
{
    m_queue.append(request);
    Q_EMIT sendFromQueue();
}

void KMServiceConnection::onSendFromQueue()
{
    if (!m_socket || m_current.command != KMService::REQ_None || m_queue.isEmpty())
        return;
    switch (m_state) {
    case NotConnected:
        // A Terminate with nothing before it would open a connection only to
        // close it.
        while (!m_queue.isEmpty() && m_queue.first().command == KMService::REQ_Terminate)
            m_queue.removeFirst();
        if (m_queue.isEmpty())
            return;
        qCDebug(lcKm) << "KMService connecting: " << m_ip;
        m_state = Connecting;
        m_reader.clear();
        m_socket->connectToHost(QZIpAddress::dialForm(m_ip), m_port, QIODevice::ReadWrite);
        break;
    case Connected:
        m_current = m_queue.takeFirst();
        m_reader.clear();
        stopTimer(m_timeoutTimerId);
        m_timeoutTimerId = startTimer(m_replyTimeout);
        m_socket->write(m_current.payload);
        break;
    default:
        break;
    }
}

void KMServiceConnection::onConnected()
{
    qCDebug(lcKm) << "KMService connected:" << m_ip;
    m_state = Connected;
    Q_EMIT sendFromQueue();
}

void KMServiceConnection::onReadData()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (m_current.command == KMService::REQ_None) {
        // Nothing asked: whatever the peer says is dropped.
        m_reader.clear();
        return;
    }
    stopTimer(m_settleTimerId);
    const QList<QByteArray> replies = m_reader.append(bytes);
    // A receiver of the answer may delete this connection.
    const QPointer<KMServiceConnection> alive(this);
    for (const QByteArray &reply : replies) {
        // Once the request in flight is answered, the rest of this read was
        // not asked for.
        if (m_current.command == KMService::REQ_None || !m_socket)
            break;
        deliver(reply);
        if (!alive)
            return;
    }
    if (m_current.command == KMService::REQ_None)
        m_reader.clear();
    else if (m_reader.hasPending())
        m_settleTimerId = startTimer(kSettleMs);
}

void KMServiceConnection::deliver(const QByteArray &message)
{
    const KMServiceResponse response = KMServiceResponse::parse(message, m_current.command);
    if (!response.errorString.isEmpty())
        qCInfo(lcKm) << response.errorString;
    const bool terminateReply = response.command == KMService::REQ_Terminate
        || (response.errorCode == KMServiceResponse::Malformed
            && m_current.command == KMService::REQ_Terminate);
    if (terminateReply && m_socket) {
        m_socket->abort();
        qCDebug(lcKm) << "KMService connection closed: " << m_ip;
        m_state = NotConnected;
    }
    // A malformed reply answers the request in flight: waiting for its
    // time-out would tell the caller nothing more.
    if (response.command == m_current.command
        || response.errorCode == KMServiceResponse::Malformed) {
        const KMServiceRequest request = m_current;
        finishRequest();
        Q_EMIT responseReady(this, request, response);
    }
}

void KMServiceConnection::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_settleTimerId) {
        stopTimer(m_settleTimerId);
        if (m_reader.hasPending() && m_current.command != KMService::REQ_None)
            deliver(m_reader.takePending());
        return;
    }
    if (event->timerId() == m_timeoutTimerId) {
        stopTimer(m_timeoutTimerId);
        if (m_current.command == KMService::REQ_None)
            return;
        qCDebug(lcKm) << "KMService request timed out for message: " << m_current.command;
        KMServiceResponse response;
        response.command = 0;
        response.errorCode = KMServiceResponse::Missing;
        response.errorString =
            QCoreApplication::translate("QObject", "No reply from the KM service to request %1").arg(m_current.command);
        const KMServiceRequest request = m_current;
        m_reader.clear();
        finishRequest();
        Q_EMIT responseReady(this, request, response);
        return;
    }
    QObject::timerEvent(event);
}

void KMServiceConnection::onError()
{
    // The peer closing after the exchange has ended is no error.
    if (m_socket && m_socket->error() == QAbstractSocket::RemoteHostClosedError
        && m_state == NotConnected && m_current.command == KMService::REQ_None) {
        m_socket->abort();
        return;
    }
    if (m_socket) {
        qCDebug(lcKm) << "KMRequest TCP error: " << m_socket->errorString();
        qCDebug(lcKm) << "KMRequest Connection aborted: " << m_ip;
        m_socket->abort();
        m_state = NotConnected;
        m_queue.clear();
        m_reader.clear();
        stopTimer(m_settleTimerId);
        finishRequest();
    }
    Q_EMIT error(this);
}

void KMServiceConnection::finishRequest()
{
    stopTimer(m_timeoutTimerId);
    m_current = KMServiceRequest();
    Q_EMIT sendFromQueue();
}

void KMServiceConnection::stopTimer(int &id)
{
    if (id) {
        killTimer(id);
        id = 0;
    }
}
