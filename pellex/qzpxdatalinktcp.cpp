#include "qzpxdatalinktcp.h"

#include "qzpellexlogging_p.h"
#include "qzpellexproxy.h"

#include <QDataStream>
#include <QStringList>

QZPXDataLinkTCP::QZPXDataLinkTCP(const QString &host, quint16 port, quint16 receiveBufferSize,
                                 quint16 sendBufferSize, int connectionTimeout)
    : QZPXDataLink(nullptr)
    , m_hostIP(host)
    , m_port(port)
    , m_receiveBufferSize(receiveBufferSize)
    , m_sendBufferSize(sendBufferSize)
    , m_connectionTimeout(connectionTimeout)
    , m_ownedStream(new QDataStream)
{
    m_connectionTimer.setSingleShot(true);
    m_stream = m_ownedStream.get();
    m_stream->setVersion(QDataStream::Qt_6_0);
}

QZPXDataLinkTCP::~QZPXDataLinkTCP()
{
    m_connectionTimer.stop();
    disconnectSocketSignals();
    if (m_socket.isOpen())
        m_socket.close();
    m_stream = nullptr;
}

QString QZPXDataLinkTCP::getHostIP() const
{
    return m_hostIP;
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

QString QZPXDataLinkTCP::plainHost(const QString &host)
{
    const QStringList parts = host.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return host;
    QStringList plain;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return host;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return host;
        }
        const uint value = part.toUInt();
        if (value > 255)
            return host;
        plain.append(QString::number(value));
    }
    return plain.join(QLatin1Char('.'));
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLConnect()
{
    if (!m_hostOverridden) {
        // The table may hold a padded address; the link keeps the plain one.
        const QString newHost = plainHost(QZPellexProxy::getNewIP(m_hostIP));
        if (!newHost.isEmpty()) {
            m_hostOverridden = true;
            if (newHost != m_hostIP) {
                m_hostIP = newHost;
                Q_EMIT hostIpChanged();
            }
        }
    }

    // Simulated controls on other loopback addresses are refused; 127.0.0.1
    // and host names pass.
    const quint64 host = ipToInt(m_hostIP);
    if (host > ipToInt(QStringLiteral("127.0.0.1")) && host < ipToInt(QStringLiteral("128.0.0.0")))
        return NotAvailable;

    m_input.clear();
    m_staleFrames = 0;
    m_frameLength = 0;
    m_announced = false;
    connect(&m_socket, &QTcpSocket::readyRead, this, &QZPXDataLinkTCP::tcpDataCheckAndSignal,
            Qt::UniqueConnection);

    if (m_socket.state() != QAbstractSocket::ConnectedState
        && m_socket.state() != QAbstractSocket::ConnectingState
        && m_socket.state() != QAbstractSocket::HostLookupState) {
        connect(&m_socket, &QTcpSocket::errorOccurred, this, &QZPXDataLinkTCP::onTcpError,
                Qt::UniqueConnection);
        connect(&m_socket, &QTcpSocket::disconnected, this,
                &QZPXDataLinkTCP::onTcpSocketDisconnected, Qt::UniqueConnection);
        m_socket.connectToHost(plainHost(m_hostIP), m_port, QIODevice::ReadWrite);
    }
    m_stream->setDevice(&m_socket);

    if (!m_socket.isWritable())
        return Failed;

    connect(&m_socket, &QTcpSocket::connected, this, &QZPXDataLinkTCP::sendConnectionMessage,
            Qt::UniqueConnection);
    connect(&m_connectionTimer, &QTimer::timeout, this, &QZPXDataLinkTCP::onConnectionTimeout,
            Qt::UniqueConnection);
    m_connectionTimer.start(m_connectionTimeout);
    m_pendingMessages = 0;
    // A socket that was already connected gets its connection message now.
    if (m_socket.state() == QAbstractSocket::ConnectedState && m_linkState == 0)
        sendConnectionMessage();
    return Connecting;
}

void QZPXDataLinkTCP::sendConnectionMessage()
{
    disconnect(&m_socket, &QTcpSocket::connected, this, &QZPXDataLinkTCP::sendConnectionMessage);
    disconnect(&m_connectionTimer, &QTimer::timeout, this, &QZPXDataLinkTCP::onConnectionTimeout);
    if (!m_socket.isWritable())
        return;
    // One small request waits for one small reply: send each at once.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray message = connectionMessage(m_receiveBufferSize, m_sendBufferSize);
    m_stream->writeRawData(message.constData(), message.size());
    m_linkState = 1;
    connect(&m_connectionTimer, &QTimer::timeout, this, &QZPXDataLinkTCP::onConnectionTimeout,
            Qt::UniqueConnection);
    m_connectionTimer.start(m_connectionTimeout);
}

void QZPXDataLinkTCP::tcpDataCheckAndSignal()
{
    if (!m_socket.isReadable())
        return;
    if (m_socket.bytesAvailable() > 0)
        m_input.append(m_socket.readAll());

    // Handle the handshake reply first; any frames behind it are replies.
    while (m_linkState == 1 && m_input.hasFrame())
        checkConnectReply();
    skipStaleFrames();

    if (!m_input.hasFrame()) {
        m_frameLength = 0;
        return;
    }
    m_frameLength = m_input.headLength();
    if (m_linkState == 2 && !m_announced) {
        m_announced = true;
        Q_EMIT DLResponseReady();
    }
}

void QZPXDataLinkTCP::checkConnectReply()
{
    quint8 type = 0xFF;
    m_input.takeFrame(&type);
    m_frameLength = 0;
    if (type != ConnectChannelID)
        return; // dropped; the link waits for a proper reply until the timer expires
    m_linkState = 2;
    m_connectionTimer.stop();
    Q_EMIT tcpErrorCleared(QZDeviceConnectionError::TcpSessionTerminated);
    Q_EMIT connected();
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLWrite(QByteArray *payload)
{
    if (m_linkState != 2)
        return NotAvailable;
    if (m_pendingMessages >= RequestCountLimit)
        return Busy;
    if (!m_socket.isWritable() || !payload)
        return Failed;
    dropStaleInput();
    QByteArray frame;
    if (!QZPXFrameBuffer::encode(ServiceChannelID, *payload, &frame)) {
        qCWarning(lcPellex) << "Refusing a request payload of" << payload->size()
                            << "bytes: more than a frame can carry";
        return Failed;
    }
    const int written = m_stream->writeRawData(frame.constData(), frame.size());
    if (written != frame.size())
        return Failed;
    ++m_pendingMessages;
    return Written;
}

void QZPXDataLinkTCP::dropStaleInput()
{
    // Everything received so far came before the request about to be written,
    // so none of it can be that request's reply: a repeated frame, or the
    // late reply to a request given up on.
    if (m_socket.bytesAvailable() > 0)
        m_input.append(m_socket.readAll());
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

void QZPXDataLinkTCP::skipStaleFrames()
{
    while (m_staleFrames > 0 && m_input.hasFrame()) {
        m_input.takeFrame();
        --m_staleFrames;
        qCWarning(lcPellex) << "Dropped a reply frame received before the request was sent";
    }
}

QZPXDataLink::DLStatus QZPXDataLinkTCP::DLRead(QByteArray *out)
{
    skipStaleFrames();
    if (!out || !m_input.hasFrame())
        return Failed;
    *out = m_input.takeFrame();
    m_announced = false;
    if (m_pendingMessages > 0)
        --m_pendingMessages;
    m_frameLength = m_input.hasFrame() ? m_input.headLength() : 0;
    // A further frame that arrived in the same segment gets its own
    // announcement; it is made from the event loop so that the reader
    // finishes with this frame first.
    if (m_input.hasFrame())
        QMetaObject::invokeMethod(this, &QZPXDataLinkTCP::tcpDataCheckAndSignal, Qt::QueuedConnection);
    return FrameRead;
}

bool QZPXDataLinkTCP::hasRoomForMore()
{
    return m_pendingMessages < RequestCountLimit;
}

void QZPXDataLinkTCP::prepare()
{
    DLDisconnect();
}

void QZPXDataLinkTCP::disconnectSocketSignals()
{
    disconnect(&m_socket, nullptr, this, nullptr);
}

void QZPXDataLinkTCP::DLDisconnect()
{
    disconnectSocketSignals();
    // A stale connection timer must not abort a later connection attempt.
    m_connectionTimer.stop();
    disconnect(&m_connectionTimer, &QTimer::timeout, this, &QZPXDataLinkTCP::onConnectionTimeout);
    if (m_socket.isOpen() || m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_input.clear();
    m_staleFrames = 0;
    m_frameLength = 0;
    m_announced = false;
    m_pendingMessages = 0;
    m_linkState = 0;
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

void QZPXDataLinkTCP::onConnectionTimeout()
{
    disconnectSocketSignals();
    m_socket.abort();
    m_linkState = 0;
    Q_EMIT tcpErrorOcurred(QZDeviceConnectionError(QZDeviceConnectionError::ConnectionRequestTimedOut,
                                                   QStringLiteral("")));
    Q_EMIT tcpDisconnected();
}
