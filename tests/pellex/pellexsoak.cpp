/*
 * Runs a client connection against a simulated control on a virtual clock and tallies how integer
 * writes end. bind() hooks a variable's signals, write() starts and counts a write, and the
 * outcome is sorted when the variable reports that the write is over. Nothing progresses by
 * itself: time passes through advance(), which also samples the link state. calmDown() comes after
 * the faults and waits for the link and the open writes.
 */
#include "pellexsoak.h"

#include "qzsidinteger.h"

#include <QAbstractEventDispatcher>

#include <memory>

namespace {

// Also the resolution of the up-time count and of the waits in advanceUntil().
constexpr int StepMs = 5;

} // namespace

PellexSoakRig::PellexSoakRig(const QString &controlId, int reconnectInterval, int updateRate)
    : clock(qobject_cast<FuzzEventDispatcher *>(QCoreApplication::eventDispatcher()))
{
    Q_ASSERT_X(clock, "PellexSoakRig", "the soak runs on the virtual clock (PELLEX_SOAK_MAIN)");
    sim.listen();
    sim.setControlIdentifier(controlId);
    sim.setApplicationIdentifier(QStringLiteral("APP"));
    conn.setApplicationIdentifier(QStringLiteral("APP"));
    conn.setRequestTimeout(250);
    conn.setReconnectInterval(reconnectInterval);
    conn.setUpdateRate(updateRate);
    // The simulator must be listening by now, since its port is not known earlier.
    conn.setHost(QStringLiteral("127.0.0.1"), sim.serverPort(), 300);
    device.setConnection(&conn);
}

PellexSoakRig::~PellexSoakRig()
{
    // Disconnects and lets the resulting events run while the simulator, connection and device all
    // still exist.
    conn.pxDisconnect();
    clock->settle();
}

void PellexSoakRig::bind(QZSidInteger *variable, bool checkStored)
{
    // The device now owns the variable. It is declared after the connection in the rig, so it is
    // destroyed first, and the variable with it.
    variable->setParent(&device);
    variable->setDevice(&device);
    QObject::connect(variable, &QZSidVariable::valueStored, &conn, &QZPellexConnection::valueChanged);
    QObject::connect(variable, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
    // Whether the write under way was refused or given up: the variable shows
    // one error at a time, and a failed read may stand over a confirmed write.
    auto refused = std::make_shared<bool>(false);
    QObject::connect(variable, &QZSidVariable::errorChanged, &device, [variable, refused]() {
        const int code = int(variable->getError().getCode());
        // Noted only while the write is running, because another error may have replaced this one
        // by the time the write ends.
        if (variable->getWriteInProgress() && (code == QZSidError::WriteValueFailed
                                               || code == QZSidError::WriteValueTimedOut))
            *refused = true;
    });
    QObject::connect(variable, &QZSidVariable::writeInProgressChanged, &device,
                     [this, variable, checkStored, refused]() {
        if (variable->getWriteInProgress()) {
            *refused = false;
            return;
        }
        // The order of these tests and of the error codes matters: write errors count as rolled
        // back, lower codes as confirmed even if they report a failed read, and the remaining
        // codes as silent.
        const int code = int(variable->getError().getCode());
        if (*refused || code == QZSidError::WriteValueFailed || code == QZSidError::WriteValueTimedOut) {
            ++writes.rolledBack;
        } else if (code < QZSidError::WriteValueFailed) {
            ++writes.confirmed;
            const QByteArray stored = sim.value(variable->getPellexHandle());
            // Encoded at the width the control stores, so a two-byte value is compared as two
            // bytes.
            if (checkStored && stored != PellexSimulator::encodeInteger(variable->getValue(), int(stored.size())))
                ++writes.mismatched;
        } else {
            ++writes.silent;
        }
    });
}

void PellexSoakRig::write(QZSidInteger *variable, int value)
{
    variable->setValue(value);
    if (variable->getWriteInProgress())
        ++writes.started;
}

void PellexSoakRig::advance(int ms)
{
    for (int done = 0; done < ms; done += StepMs) {
        const int step = qMin(StepMs, ms - done);
        const bool upBefore = conn.getState() == QZDeviceConnection::Connected;
        clock->advance(step);
        m_elapsed += step;
        // A step counts as up only when the link was connected at both its ends. For 12 ms the
        // steps are 5, 5 and 2; a drop and return within one step goes unseen.
        if (upBefore && conn.getState() == QZDeviceConnection::Connected)
            m_up += step;
    }
}

// The condition is tested before the clock moves, so one that already holds costs no time, and
// once more after the last step.
bool PellexSoakRig::advanceUntil(const std::function<bool()> &condition, int ms)
{
    for (int waited = 0; waited <= ms; waited += StepMs) {
        if (condition())
            return true;
        advance(StepMs);
    }
    return condition();
}

bool PellexSoakRig::calmDown(const QList<QPointer<QZSidInteger>> &variables)
{
    sim.setStaleDuplicates(0);
    sim.setWithholdOpcode(PellexSimulator::WriteValueId, false);
    sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
    sim.setReplyDelay(0);
    sim.setSplitFrames(false);
    sim.setJoinFrames(false);
    // The link comes first, as the writes are waited for over a working connection.
    if (!advanceUntil([this]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000)) {
        qWarning("the link did not come back");
        return false;
    }
    for (const QPointer<QZSidInteger> &variable : variables) {
        if (variable
            && !advanceUntil([&variable]() { return !variable || !variable->getWriteInProgress(); }, 5000)) {
            qWarning("a write of %s did not end", qPrintable(variable->getName()));
            return false;
        }
    }
    return true;
}
