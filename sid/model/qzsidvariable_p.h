#ifndef QZSIDVARIABLE_P_H
#define QZSIDVARIABLE_P_H

#include "qzsidvariable.h"
#include "qzsidvariableconstdata.h"

#include <QtCore/private/qobject_p.h>

#include <QPointer>

/*
 * The live state of a variable object. It extends QObject's own private, so
 * an object and its state take one allocation each, as a plain QObject does;
 * each kind's private derives from this one and adds the value.
 */
class QZSidVariablePrivate : public QObjectPrivate
{
    Q_DECLARE_PUBLIC(QZSidVariable)

public:
    // A null record is replaced by an empty one of the base kind.
    explicit QZSidVariablePrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record);

    // Follows the device's current connection (state and security level).
    void connectConnection();
    void disconnectConnection();

    QExplicitlySharedDataPointer<QZSidVariableConstData> data;
    bool active : 1;
    bool readSecurityLock : 1;
    bool writeSecurityLock : 1;
    quint16 writeInProgress = 0;
    QZSidError error;
    QPointer<QZDevice> device;
};

#endif // QZSIDVARIABLE_P_H
