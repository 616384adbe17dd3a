// Polling benchmark of the Pellex connection against the simulator.
//
// For 1,000 and 10,000 active variables it measures one polling pass
//  - with the usual update pause, against batches x the round trip of one
//    full batch + the pause;
//  - with no pause, against the network floor: batches x the round trip of a
//    minimal request (a batch of one), measured in the same run, and against
//    batches x the round trip of a full batch; the pause no longer hides batch
//    work that is slower than it should be;
// the client's CPU time per polled value (the measuring loop has no timer of
// its own: the simulator's thread ends it), and the cost of activating and
// deactivating every variable against the same without a listener. The
// simulator runs on a thread of its own so that the client thread's CPU time
// is the client's alone. Every round measures the figures and their floors
// in turn (BENCH_ROUNDS rounds, 3 by default); the figures are medians over
// the rounds with their spread, the ratios medians of the per-round ratios.

#include "pellexsimulator.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidintegerconstdata.h"
#include "qzsidvariable.h"

#include "roundstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <map>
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
                                 if (first == 1 && waiter && ++passesSeen > passesWanted)
                                     QMetaObject::invokeMethod(waiter, &QEventLoop::quit, Qt::QueuedConnection);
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
    // Ends the loop (from the simulator's thread) once `passes` whole passes
    // have been asked for after this call.
    void quitAfterPasses(QEventLoop *loop, int passes)
    {
        QMutexLocker locker(&mutex);
        waiter = loop;
        passesSeen = 0;
        passesWanted = passes;
    }
    void disarm()
    {
        QMutexLocker locker(&mutex);
        waiter = nullptr;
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
    QEventLoop *waiter = nullptr;
    int passesSeen = 0;
    int passesWanted = 0;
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
    // Only the client's own work runs on this thread while it is measured:
    // no polling timer, the simulator's thread ends the loop.
    QEventLoop loop;
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    sim.quitAfterPasses(&loop, passes);
    const double cpuStart = threadCpuMs();
    loop.exec();
    const double cpuEnd = threadCpuMs();
    sim.disarm();
    std::vector<qint64> passStarts;
    for (const auto &stamp : sim.takeStamps()) {
        if (stamp.second == 1)
            passStarts.push_back(stamp.first);
    }
    PassFigures figures;
    figures.clientCpuMs = cpuEnd - cpuStart;
    figures.passes = int(passStarts.size()) - 1;
    if (figures.passes > 0)
        figures.passMs = (passStarts.back() - passStarts.front()) / 1e6 / figures.passes;
    conn.close();
    conn.setTransport(nullptr);
    return figures;
}

// Activating and then deactivating `count` variables, in ms of thread CPU
// time: with the connection's read list (`listed`) or, as the floor, with
// nobody listening.
double measureActivation(int count, bool listed)
{
    BenchConnection conn;
    std::vector<std::unique_ptr<QZSidVariable>> vars;
    for (int i = 1; i <= count; ++i) {
        vars.emplace_back(makeVariable(quint32(i)));
        if (listed)
            QObject::connect(vars.back().get(), &QZSidVariable::activeChanged, &conn,
                             &QZPellexConnection::activeChanged);
    }
    const double start = threadCpuMs();
    for (auto &v : vars)
        v->setActive(true);
    // Leave in an order unlike the list's, so no position is at hand.
    for (int i = 0; i < count; i += 2)
        vars[size_t(i)]->setActive(false);
    for (int i = count - 1; i >= 1; i -= 2)
        vars[size_t(i)]->setActive(false);
    const double ms = threadCpuMs() - start;
    if (conn.getReadQueueSize() != 0)
        std::printf("read list not empty: %d\n", conn.getReadQueueSize());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int updateRate = 200;
    const int roundCount = BenchRounds::rounds(3);

    // Every round measures the round trips (the floors: a minimal request, a
    // batch of one variable, and one full batch of 30, each as a pass
    // without pause) and the passes they are the floor of, the floors first
    // in even rounds and last in odd ones; the ratios are taken per round.
    struct Polling
    {
        BenchRounds::Series pass, passFloor, cpu, zeroPass, network, batchFloor, zeroCpu;
    };
    BenchRounds::Series minimalRtt, batchRtt;
    std::map<int, Polling> polling;
    for (int round = 0; round < roundCount; ++round) {
        PassFigures minimal, rtt;
        auto floors = [&] {
            minimal = measurePasses(1, 0, 400);
            rtt = measurePasses(30, 0, 200);
            minimalRtt.add(minimal.passMs);
            batchRtt.add(rtt.passMs);
        };
        if (round % 2 == 0)
            floors();
        std::vector<std::pair<int, PassFigures>> paused, unpaused;
        for (int count : {1000, 10000}) {
            const int passes = count == 1000 ? 20 : 5;
            paused.emplace_back(count, measurePasses(count, updateRate, passes));
            unpaused.emplace_back(count, measurePasses(count, 0, passes * 4));
        }
        if (round % 2 != 0)
            floors();
        for (size_t k = 0; k < paused.size(); ++k) {
            const int count = paused[k].first;
            const int batches = (count + 29) / 30;
            const PassFigures &f = paused[k].second;
            const PassFigures &z = unpaused[k].second;
            Polling &p = polling[count];
            p.pass.add(f.passMs);
            p.passFloor.add(batches * rtt.passMs + updateRate);
            p.cpu.add(f.clientCpuMs * 1000.0 / (double(count) * f.passes));
            p.zeroPass.add(z.passMs);
            p.network.add(batches * minimal.passMs);
            p.batchFloor.add(batches * rtt.passMs);
            p.zeroCpu.add(z.clientCpuMs * 1000.0 / (double(count) * z.passes));
        }
    }
    std::printf("%d rounds; median (min-max)\n", roundCount);
    std::printf("round trip of a minimal request (batch of 1): %s ms\n", minimalRtt.text(3).constData());
    std::printf("round trip of a batch of 30: %s ms\n", batchRtt.text(3).constData());
    for (const auto &[count, p] : polling) {
        const int batches = (count + 29) / 30;
        std::printf("%5d variables, pause %d ms: pass %s ms, floor %s ms (%d batches x a batch's round trip + %d ms), "
                    "ratio %s; client CPU %s us per polled value\n",
                    count, updateRate, p.pass.text(1).constData(), p.passFloor.text(1).constData(), batches,
                    updateRate, p.pass.over(p.passFloor).text(3).constData(), p.cpu.text(2).constData());
        std::printf("%5d variables, no pause: pass %s ms, network floor %s ms (%d batches x a minimal round trip), "
                    "ratio %s; full-batch floor %s ms, ratio %s; client CPU %s us per polled value\n",
                    count, p.zeroPass.text(2).constData(), p.network.text(2).constData(), batches,
                    p.zeroPass.over(p.network).text(3).constData(), p.batchFloor.text(2).constData(),
                    p.zeroPass.over(p.batchFloor).text(3).constData(), p.zeroCpu.text(2).constData());
    }

    // Activation: each round takes every size in a rotated order, the figure
    // (with the read list) and its floor (nobody listening) one after the
    // other; the growth per decade is the median of the per-round ratios.
    const int sizes[] = {1000, 10000, 100000};
    std::map<int, std::pair<BenchRounds::Series, BenchRounds::Series>> activation;
    for (int round = 0; round < std::max(5, roundCount); ++round) {
        for (int k = 0; k < 3; ++k) {
            const int n = sizes[(k + round) % 3];
            activation[n].first.add(measureActivation(n, true));
            activation[n].second.add(measureActivation(n, false));
        }
    }
    for (int n : sizes) {
        std::printf("activate+deactivate %6d: %s ms (floor, nobody listening: %s ms)\n", n,
                    activation[n].first.text(2).constData(), activation[n].second.text(2).constData());
    }
    for (int k = 1; k < 3; ++k) {
        const auto &lo = activation[sizes[k - 1]];
        const auto &hi = activation[sizes[k]];
        std::printf("activate+deactivate growth %d -> %d: x%s (floor x%s)\n", sizes[k - 1], sizes[k],
                    hi.first.over(lo.first).text(1).constData(), hi.second.over(lo.second).text(1).constData());
    }
    return 0;
}
