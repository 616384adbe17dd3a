/*
 * Turns property changes into a fresh TCP data link for the base class to use as its transport. A
 * setter that sees a new value stores it, has rebuildLink() replace the link, and only then emits
 * its change signal if it has one, so handlers find the new link in place. This class owns the
 * link; the base class must let go of it before it is destroyed.
 */
#include "qzdeclarativepellextcpconnection.h"

#include <qzipaddress.h>
#include <qzpxdatalinktcp.h>

QZDeclarativePellexTcpConnection::QZDeclarativePellexTcpConnection(QObject *parent)
    : QZPellexConnection(parent)
{
    connect(this, &QZDeviceConnection::stateChanged, this, &QZDeclarativePellexTcpConnection::pellexTcpStateChanged);
}

QZDeclarativePellexTcpConnection::~QZDeclarativePellexTcpConnection()
{
    // m_link is destroyed before the base class part, so the base must be closed and detached
    // while the link still exists.
    close();
    setTransport(nullptr);
    m_link.reset();
}

QString QZDeclarativePellexTcpConnection::getReadableName() const
{
    return QStringLiteral("%1/Pellex").arg(m_ip);
}

void QZDeclarativePellexTcpConnection::setIp(const QString &ip)
{
    if (ip == m_ip)
        return;
    m_ip = ip;
    rebuildLink();
    Q_EMIT ipChanged();
}

void QZDeclarativePellexTcpConnection::setPort(int port)
{
    if (port == m_port)
        return;
    m_port = port;
    rebuildLink();
    Q_EMIT portChanged();
}

void QZDeclarativePellexTcpConnection::setReceiveBufferSize(int size)
{
    if (size == m_receiveBufferSize)
        return;
    m_receiveBufferSize = size;
    rebuildLink();
}

void QZDeclarativePellexTcpConnection::setSendBufferSize(int size)
{
    if (size == m_sendBufferSize)
        return;
    m_sendBufferSize = size;
    rebuildLink();
}

void QZDeclarativePellexTcpConnection::setConnectionTimeout(int milliseconds)
{
    if (milliseconds == 0) {
        // The default, for the next link; the current one keeps its time-out.
        m_connectionTimeout = DefaultConnectionTimeout;
        return;
    }
    if (milliseconds == m_connectionTimeout)
        return;
    m_connectionTimeout = milliseconds;
    rebuildLink();
}

void QZDeclarativePellexTcpConnection::rebuildLink()
{
    close();
    setTransport(nullptr);
    // The casts keep the low 16 bits: a port of 70000 would become 4464. The assignment destroys
    // the previous link, which is already detached here.
    m_link = std::make_unique<QZPXDataLinkTCP>(QZIpAddress::dialForm(m_ip), quint16(m_port), quint16(m_receiveBufferSize),
                                               quint16(m_sendBufferSize), m_connectionTimeout);
    connect(m_link.get(), &QZPXDataLinkTCP::hostIpChanged, this,
            &QZDeclarativePellexTcpConnection::ipChangedHandler);
    setTransport(m_link.get());
}

void QZDeclarativePellexTcpConnection::ipChangedHandler()
{
    if (!m_link)
        return;
    const QString host = m_link->getHostIP();
    // A host that is just the plain form of m_ip is no change, so the zero-padded text survives.
    // Another host is stored without a rebuild, since the link already has it.
    if (host == m_ip || host == QZIpAddress::dialForm(m_ip))
        return;
    m_ip = host;
    Q_EMIT ipChanged();
}
