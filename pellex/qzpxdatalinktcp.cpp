#include "qzpxdatalinktcp.h"
#include "qzpxdatalinktcp_p.h"

#include "qzipaddress.h"
#include "qzpellexlogging_p.h"
#include "qzpellexproxy.h"

#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

using namespace QZPellexInternal;

QZPXDataLinkTCPPrivate::QZPXDataLinkTCPPrivate(QZPXDataLinkTCP *q, const QString &host, quint16 port,
                                               quint16 receiveBufferSize, quint16 sendBufferSize,
                                               int connectionTimeout)
    : q_ptr(q)
    , m_hostIP(host)
    , m_port(port)
    , m_receiveBufferSize(receiveBufferSize)
    , m_sendBufferSize(sendBufferSize)
    , m_connectionTimeout(connectionTimeout)
{
    m_connectionTimer.setSingleShot(true);
    // The connection time-out is given in milliseconds and kept to them: a
    // coarse timer may fire up to 5% early, while the peer is still in time.
    m_connectionTimer.setTimerType(Qt::PreciseTimer);
    m_frameStream.setVersion(QDataStream::Qt_6_0);
    m_stream = &m_frameStream;
}

QZPXDataLinkTCP::QZPXDataLinkTCP(const QString &host, quint16 port, quint16 receiveBufferSize,
                                 quint16 sendBufferSize, int connectionTimeout)
    : QZPXDataLink(*new QZPXDataLinkTCPPrivate(this, host, port, receiveBufferSize, sendBufferSize,
                                               connectionTimeout),
                   nullptr)
{
}

QZPXDataLinkTCP::~QZPXDataLinkTCP()
{
    Q_D(QZPXDataLinkTCP);
    d->m_connectionTimer.stop();
    d->watchConnectionTimer(false);
    d->disconnectSocketSignals();
    if (d->m_socket.isOpen())
        d->m_socket.close();
    d->m_frameStream.setDevice(nullptr);
    d->m_stream = nullptr;
}

QString QZPXDataLinkTCP::getHostIP() const
{
    Q_D(const QZPXDataLinkTCP);
    return d->m_hostIP;
}

quint16 QZPXDataLinkTCP::getPort() const
{
    Q_D(const QZPXDataLinkTCP);
    return d->m_port;
}

int QZPXDataLinkTCP::getConnectionTimeout() const
{
    Q_D(const QZPXDataLinkTCP);
    return d->m_connectionTimeout;
}

QByteArray QZPXDataLinkTCP::connectionMessage(quint16 receiveBufferSize, quint16 sendBufferSize)
{
    QByteArray payload;
    payload.append(char(receiveBufferSize >> 8));
    payload.append(char(receiveBufferSize & 0xFF));
    payload.append(char(sendBufferSize >> 8));
    payload.append(char(sendBufferSize & 0xFF));
    QByteArray frame;
    QZPXFrameBuffer::encode(ConnectChannelID, payload, &frame);
    return frame;
}

quint64 QZPXDataLinkTCP::ipToInt(const QString &ip)
{
    quint64 value = 0;
    const QStringList parts = ip.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 partValue = part.toLongLong(&ok);
        value = value * 256 + quint64(ok ? partValue : 0);
    }
    return value;
}

void QZPXDataLinkTCPPrivate::watchConnectionTimer(bool watch)
{
    Q_Q(QZPXDataLinkTCP);
    if (watch && !m_connectionTimerWatch) {
        m_connectionTimerWatch = QObject::connect(&m_connectionTimer, &QTimer::timeout, q,
                                                  [this]() { onConnectionTimeout(); });
    } else if (!watch && m_connectionTimerWatch) {
        QObject::disconnect(m_connectionTimerWatch);
        m_connectionTimerWatch = QMetaObject::Connection();
    }
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLConnect()
{
    Q_D(QZPXDataLinkTCP);
    if (!d->m_hostOverridden) {
        // The table may hold a padded address; the link keeps the plain one.
        const QString newHost = QZIpAddress::dialForm(QZPellexProxy::getNewIP(d->m_hostIP));
        if (!newHost.isEmpty()) {
            d->m_hostOverridden = true;
            if (newHost != d->m_hostIP) {
                d->m_hostIP = newHost;
                Q_EMIT hostIpChanged();
            }
        }
    }

    // Simulated controls on other loopback addresses are refused; 127.0.0.1
    // and host names pass.
    const quint64 host = ipToInt(d->m_hostIP);
    if (host > ipToInt(QStringLiteral("127.0.0.1")) && host < ipToInt(QStringLiteral("128.0.0.0")))
        return NotAvailable;

    d->m_input.clear();
    d->m_staleFrames = 0;
    d->m_frameLength = 0;
    d->m_announced = false;
    connect(&d->m_socket, &QTcpSocket::readyRead, this, &QZPXDataLinkTCP::tcpDataCheckAndSignal,
            Qt::UniqueConnection);

    if (d->m_socket.state() != QAbstractSocket::ConnectedState
        && d->m_socket.state() != QAbstractSocket::ConnectingState
        && d->m_socket.state() != QAbstractSocket::HostLookupState) {
        connect(&d->m_socket, &QTcpSocket::errorOccurred, this, &QZPXDataLinkTCP::onTcpError,
                Qt::UniqueConnection);
        connect(&d->m_socket, &QTcpSocket::disconnected, this, &QZPXDataLinkTCP::onTcpSocketDisconnected,
                Qt::UniqueConnection);
        d->m_socket.connectToHost(QZIpAddress::dialForm(d->m_hostIP), d->m_port, QIODevice::ReadWrite);
    }
    d->m_frameStream.setDevice(&d->m_socket);

    if (!d->m_socket.isWritable())
        return Failed;

    connect(&d->m_socket, &QTcpSocket::connected, this, &QZPXDataLinkTCP::sendConnectionMessage,
            Qt::UniqueConnection);
    d->watchConnectionTimer(true);
    d->m_connectionTimer.start(d->m_connectionTimeout);
    d->m_pendingMessages = 0;
    // A socket that was already connected gets its connection message now.
    if (d->m_socket.state() == QAbstractSocket::ConnectedState && d->m_linkState == LinkDown)
        sendConnectionMessage();
    return Connecting;
}

void QZPXDataLinkTCP::sendConnectionMessage()
{
    Q_D(QZPXDataLinkTCP);
    disconnect(&d->m_socket, &QTcpSocket::connected, this, &QZPXDataLinkTCP::sendConnectionMessage);
    d->watchConnectionTimer(false);
    if (!d->m_socket.isWritable())
        return;
    // One small request waits for one small reply: send each at once.
    d->m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray message = connectionMessage(d->m_receiveBufferSize, d->m_sendBufferSize);
    d->m_frameStream.writeRawData(message.constData(), message.size());
    d->m_linkState = HandshakeSent;
    d->watchConnectionTimer(true);
    d->m_connectionTimer.start(d->m_connectionTimeout);
}

void QZPXDataLinkTCP::tcpDataCheckAndSignal()
{
    Q_D(QZPXDataLinkTCP);
    if (!d->m_socket.isReadable())
        return;
    d->m_input.appendFrom(&d->m_socket, d->m_socket.bytesAvailable());

    // Handle the handshake reply first; any frames behind it are replies.
    while (d->m_linkState == HandshakeSent && d->m_input.hasFrame())
        d->checkConnectReply();
    d->skipStaleFrames();

    if (!d->m_input.hasFrame()) {
        d->m_frameLength = 0;
        return;
    }
    d->m_frameLength = d->m_input.headLength();
    if (d->m_linkState == LinkUp && !d->m_announced) {
        d->m_announced = true;
        Q_EMIT DLResponseReady();
    }
}

void QZPXDataLinkTCPPrivate::checkConnectReply()
{
    Q_Q(QZPXDataLinkTCP);
    quint8 type = 0xFF;
    m_input.takeFrame(&type);
    m_frameLength = 0;
    if (type != QZPXDataLinkTCP::ConnectChannelID)
        return; // dropped; the link waits for a proper reply until the timer expires
    m_linkState = QZPXDataLink::LinkUp;
    m_connectionTimer.stop();
    Q_EMIT q->tcpErrorCleared(QZDeviceConnectionError::TcpSessionTerminated);
    Q_EMIT q->connected();
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLWrite(QByteArray *payload)
{
    Q_D(QZPXDataLinkTCP);
    if (d->m_linkState != LinkUp)
        return NotAvailable;
    if (d->m_pendingMessages >= RequestCountLimit)
        return Busy;
    if (!d->m_socket.isWritable() || !payload)
        return Failed;
    d->dropStaleInput();
    QByteArray frame;
    if (!QZPXFrameBuffer::encode(ServiceChannelID, *payload, &frame)) {
        qCWarning(lcPellex) << "Refusing a request payload of" << payload->size()
                            << "bytes: more than a frame can carry";
        return Failed;
    }
    if (!d->writeFrame(frame))
        return Failed;
    ++d->m_pendingMessages;
    return Written;
}

bool QZPXDataLinkTCPPrivate::writeFrame(const QByteArray &frame)
{
    qsizetype sent = 0;
#ifdef Q_OS_UNIX
    // Straight to the socket while Qt's write buffer is empty: a buffered
    // write waits for the write notifier, one more turn of the event loop
    // (and two notifier changes) for every request. Whatever the socket does
    // not take, or an error, is left to Qt's socket, which writes the rest
    // and reports the error.
    const qintptr descriptor = m_socket.socketDescriptor();
    if (descriptor >= 0 && m_socket.bytesToWrite() == 0) {
        const ssize_t n = ::send(int(descriptor), frame.constData(), size_t(frame.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = n;
    }
#endif
    if (sent == frame.size())
        return true;
    const int rest = int(frame.size() - sent);
    return m_frameStream.writeRawData(frame.constData() + sent, rest) == rest;
}

void QZPXDataLinkTCPPrivate::dropStaleInput()
{
    // Everything received so far came before the request about to be written,
    // so none of it can be that request's reply: a repeated frame, or the
    // late reply to a request given up on.
    m_input.appendFrom(&m_socket, m_socket.bytesAvailable());
    int dropped = 0;
    while (m_input.hasFrame()) {
        m_input.takeFrame();
        ++dropped;
    }
    // A frame begun but not complete is stale too; it goes when it completes.
    m_staleFrames = m_input.size() > 0 ? 1 : 0;
    if (dropped > 0)
        qCWarning(lcPellex) << "Dropped" << dropped << "reply frame(s) received before the request was sent";
    m_frameLength = 0;
    m_announced = false;
}

void QZPXDataLinkTCPPrivate::skipStaleFrames()
{
    while (m_staleFrames > 0 && m_input.hasFrame()) {
        m_input.takeFrame();
        --m_staleFrames;
        qCWarning(lcPellex) << "Dropped a reply frame received before the request was sent";
    }
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLRead(QByteArray *out)
{
    Q_D(QZPXDataLinkTCP);
    d->skipStaleFrames();
    if (!out || !d->m_input.hasFrame())
        return Failed;
    *out = d->m_input.takeFrame();
    d->m_announced = false;
    if (d->m_pendingMessages > 0)
        --d->m_pendingMessages;
    d->m_frameLength = d->m_input.hasFrame() ? d->m_input.headLength() : 0;
    // A further frame that arrived in the same segment gets its own
    // announcement; it is made from the event loop so that the reader
    // finishes with this frame first.
    if (d->m_input.hasFrame())
        QMetaObject::invokeMethod(this, &QZPXDataLinkTCP::tcpDataCheckAndSignal, Qt::QueuedConnection);
    return FrameRead;
}

bool QZPXDataLinkTCP::hasRoomForMore()
{
    Q_D(QZPXDataLinkTCP);
    return d->m_pendingMessages < RequestCountLimit;
}

void QZPXDataLinkTCP::prepare()
{
    DLDisconnect();
}

void QZPXDataLinkTCPPrivate::disconnectSocketSignals()
{
    Q_Q(QZPXDataLinkTCP);
    QObject::disconnect(&m_socket, nullptr, q, nullptr);
}

void QZPXDataLinkTCP::DLDisconnect()
{
    Q_D(QZPXDataLinkTCP);
    d->disconnectSocketSignals();
    // A stale connection timer must not abort a later connection attempt.
    d->m_connectionTimer.stop();
    d->watchConnectionTimer(false);
    if (d->m_socket.isOpen() || d->m_socket.state() != QAbstractSocket::UnconnectedState)
        d->m_socket.abort();
    d->m_input.clear();
    d->m_staleFrames = 0;
    d->m_frameLength = 0;
    d->m_announced = false;
    d->m_pendingMessages = 0;
    d->m_linkState = LinkDown;
}

void QZPXDataLinkTCP::onTcpError(QAbstractSocket::SocketError tcpErr)
{
    // The socket error texts translate in the common "QObject" context; only
    // the "TCP error: " prefix is translated as this class's own.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("QObject", "Connection Refused"),
        QT_TRANSLATE_NOOP("QObject", "Remote Host Closed Connection"),
        QT_TRANSLATE_NOOP("QObject", "Host Not Found"),
        QT_TRANSLATE_NOOP("QObject", "Socket Access Error"),
        QT_TRANSLATE_NOOP("QObject", "Socket Resource Error"),
        QT_TRANSLATE_NOOP("QObject", "Socket Timeout Error"),
        QT_TRANSLATE_NOOP("QObject", "Datagram Too Large"),
        QT_TRANSLATE_NOOP("QObject", "Network Error"),
        QT_TRANSLATE_NOOP("QObject", "Address In Use"),
        QT_TRANSLATE_NOOP("QObject", "Socket Address Not Available"),
        QT_TRANSLATE_NOOP("QObject", "Unsupported Socket Operation"),
        QT_TRANSLATE_NOOP("QObject", "Unfinished Socket Operation"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Authentication Required"),
        QT_TRANSLATE_NOOP("QObject", "SSL Handshake Failed"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Connection Refused"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Connection Closed"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Connection Timeout"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Not Found"),
        QT_TRANSLATE_NOOP("QObject", "Proxy Protocol Error"),
    };
    const int index = int(tcpErr);
    const QString text = (index >= 0 && index < int(sizeof(texts) / sizeof(texts[0])))
            ? QObject::tr(texts[index])
            : QObject::tr("Unknown Socket Error");
    Q_EMIT tcpErrorOcurred(QZDeviceConnectionError(QZDeviceConnectionError::TcpError,
                                                   tr("TCP error: ") + text, QStringLiteral("")));
}

void QZPXDataLinkTCP::onTcpSocketDisconnected()
{
    Q_EMIT tcpErrorOcurred(QZDeviceConnectionError(QZDeviceConnectionError::TcpSessionTerminated,
                                                   QStringLiteral("")));
    Q_EMIT tcpDisconnected();
}

void QZPXDataLinkTCPPrivate::onConnectionTimeout()
{
    Q_Q(QZPXDataLinkTCP);
    disconnectSocketSignals();
    m_socket.abort();
    m_linkState = QZPXDataLink::LinkDown;
    Q_EMIT q->tcpErrorOcurred(QZDeviceConnectionError(QZDeviceConnectionError::ConnectionRequestTimedOut,
                                                      QStringLiteral("")));
    Q_EMIT q->tcpDisconnected();
}
