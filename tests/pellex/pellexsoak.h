#ifndef PELLEXSOAK_H
#define PELLEXSOAK_H

#include "fuzzeventdispatcher.h"
#include "pellexsimulator.h"
#include "pellextestsupport.h"

#include "qzdevice.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>

#include <functional>

class QZSidInteger;

// How the writes of a soak ended.
struct WriteTally {
    int started = 0;
    int confirmed = 0;
    int rolledBack = 0; // ended with the control's refusal or a lost link
    int silent = 0;     // ended with an error that is no write's: a fault
    int mismatched = 0; // confirmed, but the control holds another value
};

/*
 * What the soaks of the Pellex client share: a simulated control on loopback
 * that the test fills with variables and then misbehaves, one connection with
 * short time-outs on it and a device, integer variables bound as the QML layer
 * binds them, the tally of how their writes end, and the calm-down after the
 * faults in which every write must end and the link come back.
 *
 * Everything runs on the virtual clock of FuzzEventDispatcher (see
 * PELLEX_SOAK_MAIN): sockets are real, time moves only when the test advances
 * it, so a seed replays its run step by step and a minute costs what its
 * exchanges cost.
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

    // Moves the virtual clock on, counting the time the link was up.
    void advance(int ms);
    // Advances in small steps until the condition holds, at most `ms`.
    bool advanceUntil(const std::function<bool()> &condition, int ms);
    qint64 elapsed() const { return m_elapsed; }
    // The share of the advanced time the connection was Connected.
    double upFraction() const { return m_elapsed > 0 ? double(m_up) / double(m_elapsed) : 0.0; }

    // Turns every fault off, then waits (bounded) for the link to come back
    // and every write of `variables` to end; false when one did not.
    bool calmDown(const QList<QPointer<QZSidInteger>> &variables);

    FuzzEventDispatcher *clock;
    PellexSimulator sim;
    WriteTally writes;
    TestPellexConnection conn;
    QZDevice device;

private:
    qint64 m_elapsed = 0;
    qint64 m_up = 0;
};

// The main function of a soak: the application's timers run on the virtual clock.
#define PELLEX_SOAK_MAIN(TestObject)                                                                                 \
    int main(int argc, char *argv[])                                                                                 \
    {                                                                                                                \
        QCoreApplication::setEventDispatcher(new FuzzEventDispatcher);                                               \
        QCoreApplication app(argc, argv);                                                                            \
        TestObject test;                                                                                             \
        return QTest::qExec(&test, argc, argv);                                                                      \
    }

#endif // PELLEXSOAK_H
