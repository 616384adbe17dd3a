#ifndef QZDEVICE_P_H
#define QZDEVICE_P_H

#include "qzdevice.h"
#include "qzfollowerlist_p.h"
#include "qzthreadaffinity_p.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class QZDevicePrivate
{
public:
    static QZDevicePrivate *get(QZDevice *device) { return device->d_func(); }

    // Passes the connection's state and level changes on to the followers,
    // once there are followers and a connection (the receivers go with a
    // change of connection, as every receiver of the device's does).
    void passConnectionChanges(QZDevice *device);

    QString name;
    QPointer<QZDeviceConnection> connection;
    // The interface-definition download buffer, created on first use. The
    // connection copies a finished download into it only while the device
    // exists, so the buffer simply goes with the device.
    std::unique_ptr<QByteArray> interfaceDefinition;
    QZError error;
    QList<QZError> errorLog;
    // The variables bound to the device (through their links), created
    // with the first one; they hear the connection's changes through it.
    std::unique_ptr<QZFollowerList> followers;
    // The thread the device lives on.
    QZThreadAffinity affinity;
    bool relaysVariables = false;
    // A read from another thread was warned of.
    mutable std::atomic<bool> readFromAnotherThreadWarned{false};
};

#endif // QZDEVICE_P_H
