#include "pellexsoak.h"

#include "qzsidinteger.h"

#include <QTest>

PellexSoakRig::PellexSoakRig(const QString &controlId, int reconnectInterval, int updateRate)
{
    sim.listen();
    sim.setControlIdentifier(controlId);
    sim.setApplicationIdentifier(QStringLiteral("APP"));
    conn.setApplicationIdentifier(QStringLiteral("APP"));
    conn.setRequestTimeout(250);
    conn.setReconnectInterval(reconnectInterval);
    conn.setUpdateRate(updateRate);
    conn.setHost(QStringLiteral("127.0.0.1"), sim.serverPort(), 300);
    device.setConnection(&conn);
}

PellexSoakRig::~PellexSoakRig()
{
    conn.pxDisconnect();
}

void PellexSoakRig::bind(QZSidInteger *variable, bool checkStored)
{
    variable->setParent(&device);
    variable->setDevice(&device);
    QObject::connect(variable, &QZSidVariable::valueStored, &conn, &QZPellexConnection::valueChanged);
    QObject::connect(variable, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
    QObject::connect(variable, &QZSidVariable::writeInProgressChanged, &device, [this, variable, checkStored]() {
        if (variable->getWriteInProgress())
            return;
        const int code = int(variable->getError().getCode());
        if (code == 7 || code == 9) {
            ++writes.rolledBack;
        } else if (code == 0) {
            ++writes.confirmed;
            const QByteArray stored = sim.value(variable->getPellexHandle());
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

bool PellexSoakRig::calmDown(const QList<QPointer<QZSidInteger>> &variables)
{
    sim.setStaleDuplicates(0);
    sim.setWithholdOpcode(PellexSimulator::WriteValueId, false);
    sim.setWithholdOpcode(PellexSimulator::ReadMultipleId, false);
    sim.setReplyDelay(0);
    sim.setSplitFrames(false);
    sim.setJoinFrames(false);
    if (!QTest::qWaitFor([this]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000)) {
        qWarning("the link did not come back");
        return false;
    }
    for (const QPointer<QZSidInteger> &variable : variables) {
        if (variable && !QTest::qWaitFor([&variable]() { return !variable || !variable->getWriteInProgress(); })) {
            qWarning("a write of %s did not end", qPrintable(variable->getName()));
            return false;
        }
    }
    return true;
}
