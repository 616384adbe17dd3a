// Client user-space CPU per polled value, Pellex connection against its floor.
//
// N variables (default 10,000; first argument; then rounds and passes) are polled without pause by a
// QZPellexConnection over its TCP link from a simulator on a thread of its
// own, so the client thread's CPU time is the client's alone. The floor is a
// bare client in the same thread and event loop: a plain socket watched by a
// QSocketNotifier, one read per readable event, the same batched requests of
// 30 handles, the values decoded into an array and nothing else. Figure and
// floor alternate in every round (the order flips each round) over the same
// simulator, each measured over whole passes; the report gives per-round
// figures, the medians, their spread (lowest to highest) and the median of
// the per-round ratios. User time comes from getrusage(RUSAGE_THREAD).

#include "pellexsimulator.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidintegerconstdata.h"
#include "qzsidvariable.h"
#include "roundstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int BatchSize = 30;

class BenchConnection : public QZPellexConnection
{
public:
    QString getReadableName() const override { return QStringLiteral("bench/Pellex"); }
};

double threadUserUs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// The simulator with n signed 32-bit variables, on its own thread.
struct Simulator {
    explicit Simulator(int count)
    {
        thread.start();
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(&context, [this, count]() {
            sim = new PellexSimulator;
            sim->setControlIdentifier(QStringLiteral("BENCH"));
            sim->setApplicationIdentifier(QStringLiteral("APP"));
            for (int i = 1; i <= count; ++i)
                sim->addVariable(QStringLiteral("v%1").arg(i), quint32(i), 0x04, be32(quint32(i)));
            sim->listen();
            port = sim->serverPort();
        }, Qt::BlockingQueuedConnection);
    }
    ~Simulator()
    {
        QMetaObject::invokeMethod(&context, [this]() { delete sim; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    QObject context;
    PellexSimulator *sim = nullptr;
    quint16 port = 0;
};

// Runs the event loop until done() holds, checked when check fires.
template<typename Done>
bool runUntil(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

// The figure: the library's client.
struct LibraryClient {
    LibraryClient(int count, quint16 port)
        : link(QStringLiteral("127.0.0.1"), port, 128, 128, 3000)
    {
        conn.setTransport(&link);
        conn.setApplicationIdentifier(QStringLiteral("APP"));
        conn.setUpdateRate(0);
        conn.setRequestTimeout(20000);
        for (int i = 1; i <= count; ++i) {
            QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
                    QStringLiteral("v%1").arg(i), QString(), QString(), quint32(i), 0, 0, QZSidVariable::ReadOnly,
                    true, 0, -2147483647, 2147483647, 4, true, true, true, 0, false, false));
            vars.emplace_back(record->createObject());
            QObject::connect(vars.back().get(), &QZSidVariable::activeChanged, &conn,
                             &QZPellexConnection::activeChanged);
            vars.back()->setActive(true);
        }
        // A pass ends when the last variable is read.
        QObject::connect(vars.back().get(), &QZSidVariable::valueUpdated, &conn, [this]() {
            if (loop && ++passes >= wanted)
                loop->quit();
        });
        conn.setActive(false);
        conn.open();
        runUntil([this]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000);
    }
    ~LibraryClient()
    {
        conn.close();
        conn.setTransport(nullptr);
    }
    // Polls `count` whole passes; returns the user time they took, in us.
    double run(int count)
    {
        QEventLoop events;
        loop = &events;
        // Finish the pass under way first, then measure whole passes.
        passes = 0;
        wanted = 1;
        conn.setActive(true);
        events.exec();
        passes = 0;
        wanted = count;
        const double start = threadUserUs();
        events.exec();
        const double used = threadUserUs() - start;
        conn.setActive(false);
        loop = nullptr;
        // Let the request in flight come back, so the next run starts clean.
        runUntil([]() { return false; }, 20);
        return used;
    }

    QZPXDataLinkTCP link;
    BenchConnection conn;
    std::vector<std::unique_ptr<QZSidVariable>> vars;
    QEventLoop *loop = nullptr;
    int passes = 0;
    int wanted = 0;
};

// The floor: a bare client, one read per readable event.
struct BareClient {
    BareClient(int count, quint16 port)
        : values(size_t(count))
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            std::perror("bare client connect");
            std::exit(1);
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const char hello[] = {0, 0, 4, 0, char(0x80), 0, char(0x80)};
        (void)::write(fd, hello, sizeof hello);
        char reply[7];
        (void)::read(fd, reply, sizeof reply); // blocking: the handshake reply
        // One request frame per batch, made once.
        for (int first = 1; first <= count; first += BatchSize) {
            const int n = std::min(BatchSize, count - first + 1);
            QByteArray frame;
            frame.append(char(1));
            frame.append(char(((1 + 4 * n) >> 8) & 0xFF));
            frame.append(char((1 + 4 * n) & 0xFF));
            frame.append(char(0x28));
            for (int i = 0; i < n; ++i)
                frame.append(be32(quint32(first + i)));
            requests.push_back(frame);
            batchSizes.push_back(n);
        }
        buffer.resize(1 << 16);
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        notifier->setEnabled(false);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this]() { onReadable(); });
    }
    ~BareClient()
    {
        notifier.reset();
        ::close(fd);
    }

    void send()
    {
        const QByteArray &frame = requests[size_t(next)];
        (void)::write(fd, frame.constData(), size_t(frame.size()));
    }

    void onReadable()
    {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n <= 0)
            return;
        filled += size_t(n);
        if (filled < 3)
            return;
        const size_t length = (quint8(buffer[1]) << 8) | quint8(buffer[2]);
        if (filled < 3 + length)
            return;
        // Result byte, then per value a status byte and 4 value bytes.
        const unsigned char *p = reinterpret_cast<const unsigned char *>(buffer.data()) + 4;
        const int base = next * BatchSize;
        for (int i = 0; i < batchSizes[size_t(next)]; ++i, p += 5) {
            if (p[0] == 0)
                values[size_t(base + i)] = qint32(quint32(p[1]) << 24 | quint32(p[2]) << 16 | quint32(p[3]) << 8 | p[4]);
        }
        filled = 0;
        if (++next == int(requests.size())) {
            next = 0;
            if (++passes >= wanted) {
                loop->quit();
                return;
            }
        }
        send();
    }

    double run(int count)
    {
        QEventLoop events;
        loop = &events;
        passes = 0;
        wanted = count;
        next = 0;
        notifier->setEnabled(true);
        const double start = threadUserUs();
        send();
        events.exec();
        const double used = threadUserUs() - start;
        notifier->setEnabled(false);
        loop = nullptr;
        return used;
    }

    int fd = -1;
    std::vector<QByteArray> requests;
    std::vector<int> batchSizes;
    std::vector<qint32> values;
    std::vector<char> buffer;
    size_t filled = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    QEventLoop *loop = nullptr;
    int next = 0;
    int passes = 0;
    int wanted = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(30, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    // Long enough that the scheduler's split of user and system time settles.
    const int passes = argc > 3 ? std::max(1, std::atoi(argv[3])) : std::max(2, 300000 / count);

    Simulator sim(count);
    LibraryClient library(count, sim.port);
    if (library.conn.getState() != QZDeviceConnection::Connected) {
        std::fprintf(stderr, "the client did not connect\n");
        return 1;
    }
    BareClient bare(count, sim.port);

    std::printf("%d variables, %d passes per measurement, %d rounds; user CPU per polled value (us)\n", count,
                passes, rounds);
    std::vector<double> figures;
    std::vector<double> floors;
    std::vector<double> ratios;
    const double values = double(count) * passes;
    for (int round = 0; round < rounds; ++round) {
        double figure = 0;
        double floor = 0;
        if (round % 2 == 0) {
            figure = library.run(passes) / values;
            floor = bare.run(passes) / values;
        } else {
            floor = bare.run(passes) / values;
            figure = library.run(passes) / values;
        }
        figures.push_back(figure);
        floors.push_back(floor);
        ratios.push_back(floor > 0 ? figure / floor : 0);
        std::printf("round %d: client %.3f, floor %.3f, ratio %.2f\n", round + 1, figure, floor, ratios.back());
    }
    std::printf("client: median %.3f us per value (spread %.3f to %.3f); floor: median %.3f (spread %.3f to %.3f); "
                "ratio: median %.2f (spread %.2f to %.2f)\n",
                BenchRounds::medianOf(figures), *std::min_element(figures.begin(), figures.end()),
                *std::max_element(figures.begin(), figures.end()), BenchRounds::medianOf(floors),
                *std::min_element(floors.begin(), floors.end()), *std::max_element(floors.begin(), floors.end()),
                BenchRounds::medianOf(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
