#include "testdevice.h"
#include "qzdeviceconnection.h"

TestDevice::TestDevice(QObject *parent)
    : QZDevice(parent)
{
}

TestDevice::~TestDevice() = default;

QByteArray *TestDevice::interfaceDefinitionBuffer()
{
    if (!m_interfaceDefinition)
        m_interfaceDefinition = std::make_unique<QByteArray>();
    return m_interfaceDefinition.get();
}

bool TestDevice::hasInterfaceDefinitionBuffer() const
{
    return bool(m_interfaceDefinition);
}

bool TestDevice::requestInterfaceDefinition()
{
    if (!m_connection)
        return false;
    m_connection->requestInterfaceDefinition(interfaceDefinitionBuffer());
    return true;
}

void TestDevice::emitInterfaceDefinitionReceived()
{
    Q_EMIT interfaceDefinitionReceived();
}

QPointer<QZDeviceConnection> &TestDevice::connectionField()
{
    return m_connection;
}

QZError &TestDevice::errorField()
{
    return m_error;
}

QList<QZError> &TestDevice::errorLogField()
{
    return m_errorLog;
}
