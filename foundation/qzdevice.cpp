#include "qzdevice.h"
#include "qzdeviceconnection.h"

namespace {

// Owns a download buffer left behind by a destroyed device; its lifetime also
// ends the connections that will free it.
class BufferKeeper : public QObject
{
public:
    explicit BufferKeeper(std::unique_ptr<QByteArray> buffer)
        : m_buffer(std::move(buffer))
    {
    }

private:
    std::unique_ptr<QByteArray> m_buffer;
};

} // namespace

QZDevice::QZDevice(QObject *parent)
    : QObject(parent)
{
}

QZDevice::~QZDevice()
{
    QZDeviceConnection *connection = m_connection.data();
    m_connection.clear();
    if (!m_interfaceDefinition || !connection)
        return; // the unique_ptr frees the buffer

    // The connection may still be downloading into the buffer: let the buffer
    // outlive the device until the connection reports the end of a download
    // or is destroyed, whichever comes first.
    auto keeper = new BufferKeeper(std::move(m_interfaceDefinition));
    const auto release = [keeper]() { delete keeper; };
    QObject::connect(connection, &QZDeviceConnection::interfaceDefinitionReceived, keeper, release);
    QObject::connect(connection, &QZDeviceConnection::interfaceDefinitionReceiveFailed, keeper,
                     release);
    QObject::connect(connection, &QObject::destroyed, keeper, release);
}

QString QZDevice::getName() const
{
    return m_name;
}

void QZDevice::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

QZDeviceConnection *QZDevice::getConnection() const
{
    return m_connection.data();
}

void QZDevice::setConnection(QZDeviceConnection *connection)
{
    if (connection == m_connection.data())
        return;
    if (m_connection)
        QObject::disconnect(m_connection.data(), nullptr, this, nullptr);
    Q_EMIT connectionAboutToChange();
    m_connection = connection;
    if (connection)
        connect(connection, &QZDeviceConnection::errorChanged, this,
                &QZDevice::onConnectionErrorChanged);
    Q_EMIT connectionChanged();
}

QZError QZDevice::getError() const
{
    return m_error;
}

QList<QZError> QZDevice::getErrorLog() const
{
    return m_errorLog;
}

void QZDevice::clearErrorLog()
{
    m_errorLog.clear();
    Q_EMIT errorLogChanged();
}

void QZDevice::setError(const QZError &error)
{
    m_error = error;
    if (error.getCode() != QZError::NoError) {
        m_errorLog.append(error);
        while (m_errorLog.size() > MaxErrorLogSize)
            m_errorLog.removeFirst();
        Q_EMIT errorLogChanged();
    }
    Q_EMIT errorChanged();
}

void QZDevice::onConnectionErrorChanged()
{
    if (!m_connection)
        return;
    const QZDeviceConnectionError connectionError = m_connection->getError();
    if (connectionError.getCode() != QZDeviceConnectionError::NoError)
        setError(QZError(connectionError, QStringLiteral("")));
    else
        setError(QZError());
}
