/*
 * Gives tests direct references to a device's private connection, error and error log, so that
 * assigning through one changes the field in place, without running a setter.
 */
#include "testdevice.h"
#include "qzdevice_p.h"
#include "qzdeviceconnection.h"

TestDevice::TestDevice(QObject *parent)
    : QZDevice(parent)
{
}

TestDevice::~TestDevice() = default;

void TestDevice::emitInterfaceDefinitionReceived()
{
    Q_EMIT interfaceDefinitionReceived();
}

QPointer<QZDeviceConnection> &TestDevice::connectionField()
{
    return QZDevicePrivate::get(this)->connection;
}

QZError &TestDevice::errorField()
{
    return QZDevicePrivate::get(this)->error;
}

QList<QZError> &TestDevice::errorLogField()
{
    return QZDevicePrivate::get(this)->errorLog;
}
