#ifndef TESTDEVICE_H
#define TESTDEVICE_H

#include "qzdevice.h"

#include <QByteArray>

// A QZDevice whose protected parts are reachable from tests.
class TestDevice : public QZDevice
{
    Q_OBJECT

public:
    explicit TestDevice(QObject *parent = nullptr);
    ~TestDevice() override;

    using QZDevice::setError;

    // The download buffer, created empty on first use (as a subclass does
    // before asking its connection for the definition).
    QByteArray *interfaceDefinitionBuffer();
    bool hasInterfaceDefinitionBuffer() const;
    // Asks the connection for the definition into the device's buffer;
    // false without a connection.
    bool requestInterfaceDefinition();
    // Relays to interfaceDefinitionReceived() for tests of listeners.
    void emitInterfaceDefinitionReceived();

    QPointer<QZDeviceConnection> &connectionField();
    QZError &errorField();
    QList<QZError> &errorLogField();
};

#endif // TESTDEVICE_H
