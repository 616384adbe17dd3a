// Polling benchmark of the Pellex connection against the simulator.
//
// For 1,000 and 10,000 active variables it measures one polling pass against
// its floor (batches x measured round trip of one full batch + the update
// pause), the client's CPU time per polled value, and the cost of activating
// and deactivating every variable. The simulator runs on a thread of its own
// so that the client thread's CPU time is the client's alone.

#include "pellexsimulator.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidintegerconstdata.h"
#include "qzsidvariable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class BenchConnection : public QZPellexConnection
{
public:
    QString getReadableName() const override { return QStringLiteral("bench/Pellex"); }
};

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QZSidVariable *makeVariable(quint32 handle)
{
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
            QStringLiteral("v%1").arg(handle), QString(), QString(), handle, 0, 0, QZSidVariable::ReadOnly, true,
            0, -2147483647, 2147483647, 4, true, true, true, 0, false, false));
    return record->createObject();
}

// Runs the event loop until the condition holds (checked every 5 ms),
// without the sleeps of the test library's waits.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    bool met = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&]() {
        if (condition()) {
            met = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return met;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// The simulator, owned by and running on its own thread. Each ReadMultiple
// request is stamped there with the handle it starts with.
struct SimThread {
    explicit SimThread(int variables)
    {
        thread.start();
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(&context, [this, variables]() {
            sim = new PellexSimulator;
            sim->setControlIdentifier(QStringLiteral("BENCH"));
            sim->setApplicationIdentifier(QStringLiteral("APP"));
            for (int i = 1; i <= variables; ++i)
                sim->addVariable(QStringLiteral("v%1").arg(i), quint32(i), 0x04, be32(quint32(i)));
            QObject::connect(sim, &PellexSimulator::requestReceived, sim,
                             [this](quint8 opcode, const QByteArray &arguments) {
                                 if (opcode != 0x28 || arguments.size() < 4)
                                     return;
                                 const quint32 first = (quint8(arguments[0]) << 24) | (quint8(arguments[1]) << 16)
                                         | (quint8(arguments[2]) << 8) | quint8(arguments[3]);
                                 QMutexLocker locker(&mutex);
                                 stamps.push_back({clock.nsecsElapsed(), first});
                             }, Qt::DirectConnection);
            sim->listen();
            port = sim->serverPort();
        }, Qt::BlockingQueuedConnection);
    }
    ~SimThread()
    {
        QMetaObject::invokeMethod(&context, [this]() { delete sim; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    std::vector<std::pair<qint64, quint32>> takeStamps()
    {
        QMutexLocker locker(&mutex);
        std::vector<std::pair<qint64, quint32>> out;
        out.swap(stamps);
        return out;
    }

    QThread thread;
    QObject context;
    PellexSimulator *sim = nullptr;
    quint16 port = 0;
    QElapsedTimer clock;
    QMutex mutex;
    std::vector<std::pair<qint64, quint32>> stamps;
};

struct PassFigures {
    double passMs = 0;    // mean time from the start of one pass to the next
    double clientCpuMs = 0;
    int passes = 0;
};

// Polls `count` variables for `passes` full passes with the given pause.
PassFigures measurePasses(int count, int updateRate, int passes)
{
    SimThread sim(count);
    sim.clock.start();
    BenchConnection conn;
    QZPXDataLinkTCP link(QStringLiteral("127.0.0.1"), sim.port, 128, 128, 3000);
    conn.setTransport(&link);
    conn.setApplicationIdentifier(QStringLiteral("APP"));
    conn.setUpdateRate(updateRate);
    std::vector<std::unique_ptr<QZSidVariable>> vars;
    for (int i = 1; i <= count; ++i) {
        vars.emplace_back(makeVariable(quint32(i)));
        QObject::connect(vars.back().get(), &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
        vars.back()->setActive(true);
    }
    conn.open();
    waitUntil([&]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000);
    // Wait for the first pass that uses batches, then measure.
    waitUntil([&]() { return vars.back()->getValueAsQVariant().toInt() == count; }, 60000);
    sim.takeStamps();
    const double cpuStart = threadCpuMs();
    std::vector<qint64> passStarts;
    waitUntil([&]() {
        for (const auto &stamp : sim.takeStamps()) {
            if (stamp.second == 1)
                passStarts.push_back(stamp.first);
        }
        return int(passStarts.size()) > passes;
    }, 600000);
    PassFigures figures;
    figures.clientCpuMs = threadCpuMs() - cpuStart;
    figures.passes = int(passStarts.size()) - 1;
    if (figures.passes > 0)
        figures.passMs = (passStarts.back() - passStarts.front()) / 1e6 / figures.passes;
    conn.close();
    conn.setTransport(nullptr);
    return figures;
}

// Activating and then deactivating `count` variables, in ms.
double measureActivation(int count)
{
    BenchConnection conn;
    std::vector<std::unique_ptr<QZSidVariable>> vars;
    for (int i = 1; i <= count; ++i) {
        vars.emplace_back(makeVariable(quint32(i)));
        QObject::connect(vars.back().get(), &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
    }
    QElapsedTimer timer;
    timer.start();
    for (auto &v : vars)
        v->setActive(true);
    // Leave in an order unlike the list's, so no position is at hand.
    for (int i = 0; i < count; i += 2)
        vars[size_t(i)]->setActive(false);
    for (int i = count - 1; i >= 1; i -= 2)
        vars[size_t(i)]->setActive(false);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (conn.getReadQueueSize() != 0)
        std::printf("read list not empty: %d\n", conn.getReadQueueSize());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int updateRate = 200;

    // Round trip of one full batch of 30, as one pass of 30 variables without pause.
    const PassFigures rtt = measurePasses(30, 0, 200);
    std::printf("round trip of a batch of 30: %.3f ms (%d passes)\n", rtt.passMs, rtt.passes);

    for (int count : {1000, 10000}) {
        const int passes = count == 1000 ? 20 : 5;
        const PassFigures f = measurePasses(count, updateRate, passes);
        const int batches = (count + 29) / 30;
        const double floor = batches * rtt.passMs + updateRate;
        const double perValueUs = f.clientCpuMs * 1000.0 / (double(count) * f.passes);
        std::printf("%5d variables: pass %.1f ms, floor %.1f ms (%d batches x %.3f ms + %d ms), ratio %.3f; "
                    "client CPU %.2f us per polled value\n",
                    count, f.passMs, floor, batches, rtt.passMs, updateRate, f.passMs / floor, perValueUs);
    }

    // Best of five, to keep scheduling noise out of the ratio.
    double a1 = 1e9;
    double a10 = 1e9;
    double a100 = 1e9;
    for (int run = 0; run < 5; ++run) {
        a1 = std::min(a1, measureActivation(1000));
        a10 = std::min(a10, measureActivation(10000));
        a100 = std::min(a100, measureActivation(100000));
    }
    std::printf("activate+deactivate: 1000 -> %.2f ms, 10000 -> %.2f ms (x%.1f), 100000 -> %.2f ms (x%.1f)\n",
                a1, a10, a10 / a1, a100, a100 / a10);
    return 0;
}
