#ifndef TESTDEVICE_H
#define TESTDEVICE_H

#include "qzdevice.h"

#include <QByteArray>
#include <QPointer>

// A QZDevice whose protected parts are reachable from tests.
class TestDevice : public QZDevice
{
    Q_OBJECT

public:
    explicit TestDevice(QObject *parent = nullptr);
    ~TestDevice() override;

    using QZDevice::setError;
    // The download buffer, created empty on first use.
    using QZDevice::interfaceDefinitionBuffer;
    using QZDevice::hasInterfaceDefinitionBuffer;
    // Asks the connection for the definition into the device's buffer;
    // false without a connection.
    using QZDevice::requestInterfaceDefinition;
    // Relays to interfaceDefinitionReceived() for tests of listeners.
    void emitInterfaceDefinitionReceived();

    QPointer<QZDeviceConnection> &connectionField();
    QZError &errorField();
    QList<QZError> &errorLogField();
};

#endif // TESTDEVICE_H
