/*
 * Gives the Pellex tests a connection that owns its TCP link, a recorder of application messages,
 * a scripted server and factories for variables. FakeControl keeps one client at a time: it splits
 * the incoming stream into frames, echoes the handshake, records each later payload and sends back
 * what the test's handler returns. MessageRecorder needs the application object to exist when it
 * is made.
 */
#include "pellextestsupport.h"

#include "qzmessageevent.h"
#include "qzsidfloatconstdata.h"
#include "qzsidintegerconstdata.h"
#include "qzsidstringconstdata.h"
#include "qzsiduintegerconstdata.h"

#include <QCoreApplication>
#include <QHostAddress>

// Spaces only aid reading: "01 2B" becomes the two bytes 0x01 and 0x2B.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

TestPellexConnection::TestPellexConnection(QObject *parent)
    : QZPellexConnection(parent)
{
}

TestPellexConnection::~TestPellexConnection()
{
    // The base class holds a plain pointer to the link, and m_link is freed before the base
    // destructor runs, so the transport is closed and detached here.
    close();
    setTransport(nullptr);
}

void TestPellexConnection::setHost(const QString &ip, quint16 port, int connectionTimeout)
{
    close();
    m_ip = ip;
    auto link = std::make_unique<QZPXDataLinkTCP>(ip, port, 128, 128, connectionTimeout);
    // The signal may arrive before m_link is set on the first call, hence the test inside.
    connect(link.get(), &QZPXDataLinkTCP::hostIpChanged, this, [this]() {
        if (m_link)
            m_ip = m_link->getHostIP();
    });
    // The new link becomes the transport before the move frees the old one, so the base class does
    // not keep a pointer to a deleted link.
    setTransport(link.get());
    m_link = std::move(link);
}

MessageRecorder::MessageRecorder()
{
    QCoreApplication::instance()->installEventFilter(this);
}

MessageRecorder::~MessageRecorder()
{
    // The recorder may outlive the application.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool MessageRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees events for other objects too, so the receiver is checked as
    // well. The cast relies on the type test before it.
    if (watched == QCoreApplication::instance() && event->type() == QZMessageEvent::type())
        messages.append(static_cast<QZMessageEvent *>(event)->getMessage());
    // False lets the event go on to its receiver.
    return false;
}

FakeControl::FakeControl()
{
    // Port 0 lets the system pick a free one, so tests do not collide.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeControl::onNewConnection);
}

// Type byte, big-endian length, payload: a payload of 300 bytes has the length bytes 01 2C.
QByteArray FakeControl::frame(const QByteArray &payload, quint8 type)
{
    QByteArray out;
    out.append(char(type));
    out.append(char((payload.size() >> 8) & 0xFF));
    out.append(char(payload.size() & 0xFF));
    out.append(payload);
    return out;
}

// Adds no framing, so a test can send partial, joined or malformed frames. Without a client the
// bytes are dropped.
void FakeControl::raw(const QByteArray &bytes)
{
    if (m_client)
        m_client->write(bytes);
}

void FakeControl::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        // The new connection starts with an empty buffer and must shake hands again; requests
        // already recorded are kept.
        m_input.clear();
        m_linkUp = false;
        connect(socket, &QTcpSocket::readyRead, this, &FakeControl::onReadyRead);
    }
}

void FakeControl::onReadyRead()
{
    if (!m_client)
        return;
    m_input.append(m_client->readAll());
    while (m_input.size() >= 3) {
        const int length = (quint8(m_input.at(1)) << 8) | quint8(m_input.at(2));
        // The rest of the frame is still on its way; the bytes stay buffered for the next
        // readyRead.
        if (m_input.size() < 3 + length)
            return;
        const quint8 type = quint8(m_input.at(0));
        const QByteArray payload = m_input.mid(3, length);
        m_input.remove(0, 3 + length);
        // Only the first frame of type 0 on a connection is echoed as the handshake. Any other
        // frame, whatever its type, is recorded as a request.
        if (!m_linkUp && type == 0) {
            handshake = payload;
            m_linkUp = true;
            m_client->write(frame(payload, 0));
            continue;
        }
        requests.append(payload);
        if (!m_handler)
            continue;
        const QByteArray reply = m_handler(payload);
        // A null array means no answer, which lets a test provoke a time-out; an empty but
        // non-null one still sends a frame with no payload.
        if (!reply.isNull())
            m_client->write(frame(reply));
    }
}

// The limits do not follow the size: a two-byte variable still allows values up to 2147483647, so
// a test can go beyond what its bytes hold.
QZSidVariable *makeInteger(const QString &name, quint32 handle, int size, bool isSigned, int readLevel,
                           int writeLevel)
{
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
            name, QString(), QString(), handle, readLevel, writeLevel, QZSidVariable::ReadWrite, true, 0,
            isSigned ? -2147483647 : 0, 2147483647, size, true, true, isSigned, 0, false, false));
    return record->createObject();
}

// Allows the full 32-bit range whatever the size, with both access levels at 0.
QZSidVariable *makeUnsigned(const QString &name, quint32 handle, int size)
{
    QExplicitlySharedDataPointer<QZSidUIntegerConstData> record(new QZSidUIntegerConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0, 0, 0xFFFFFFFFu, size,
            true, true, false, 0, false, false));
    return record->createObject();
}

QZSidVariable *makeString(const QString &name, quint32 handle, int maxSize)
{
    QExplicitlySharedDataPointer<QZSidStringConstData> record(new QZSidStringConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, QString(), maxSize,
            QZSidString::ASCII));
    return record->createObject();
}

// The limits of 1.0e300 lie far beyond single precision, about 3.4e38, so they do not restrict
// such a variable.
QZSidVariable *makeFloat(const QString &name, quint32 handle, bool doublePrecision)
{
    QExplicitlySharedDataPointer<QZSidFloatConstData> record(new QZSidFloatConstData(
            name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0.0,
            -1.0e300, 1.0e300, true, true,
            doublePrecision ? QZSidFloat::DoublePrecision : QZSidFloat::SinglePrecision, 0, false, false));
    return record->createObject();
}
