#ifndef PELLEXSOAK_H
#define PELLEXSOAK_H

#include "pellexsimulator.h"
#include "pellextestsupport.h"

#include "qzdevice.h"

#include <QList>
#include <QPointer>
#include <QString>

class QZSidInteger;

// How the writes of a soak ended.
struct WriteTally {
    int started = 0;
    int confirmed = 0;
    int rolledBack = 0; // ended with the control's refusal or a lost link
    int silent = 0;     // ended with no confirmation and no error: a fault
    int mismatched = 0; // confirmed, but the control holds another value
};

/*
 * What the soaks of the Pellex client share: a simulated control on loopback
 * that the test fills with variables and then misbehaves, one connection with
 * short time-outs on it and a device, integer variables bound as the QML layer
 * binds them, the tally of how their writes end, and the calm-down after the
 * faults in which every write must end and the link come back.
 */
class PellexSoakRig
{
public:
    // The control listens on a free loopback port and answers to
    // `controlId` and application "APP", as the connection expects.
    PellexSoakRig(const QString &controlId, int reconnectInterval, int updateRate);
    ~PellexSoakRig();

    bool isListening() const { return sim.isListening(); }

    // Binds the variable to the device and the connection and counts how each
    // of its writes ends; with `checkStored`, a confirmed write must have left
    // the variable's value on the control.
    void bind(QZSidInteger *variable, bool checkStored = false);
    // Writes the value and counts the write when one started.
    void write(QZSidInteger *variable, int value);

    // Turns every fault off, then waits (bounded) for the link to come back
    // and every write of `variables` to end; false when one did not.
    bool calmDown(const QList<QPointer<QZSidInteger>> &variables);

    PellexSimulator sim;
    WriteTally writes;
    TestPellexConnection conn;
    QZDevice device;
};

#endif // PELLEXSOAK_H
