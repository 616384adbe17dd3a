// Variables bound to a device at scale, as a panel with many widgets has
// them: N variables bound to one device whose connection is up, at N = 1,000,
// 10,000 and 100,000.
//
// - binding: setDevice on every variable, against the floor of making the
//   variables (one allocation pattern per variable, as linear as this machine
//   gets); the figure to watch is the growth per decade of N, next to the
//   floor's own growth;
// - heap per variable: the bare object, then bound (with its links to the
//   device and the connection), then active; and the whole figure a client
//   pays, as the minimal client uses the libraries: looked up by name in a
//   cached document, bound to a device that relays to a connected protocol
//   connection, activated (its read list entry);
// - activate and deactivate all N bound variables, with a connection that
//   only counts the calls (the variable's side) and with a protocol
//   connection (its read list too), against the floor of the same on
//   unbound variables, which reach no connection, and the floor under that:
//   reaching every variable once to read one field. At 100,000 the variables
//   no longer fit the processor's last cache, and each pass pays for their
//   memory whatever it does with them.
//
// Every round measures each figure and its floor one right after the other
// for every N, in an order that rotates from round to round; the medians and
// spreads are over the rounds, and the growth per decade is the median of
// the per-round ratios. BENCH_ROUNDS sets the rounds, BENCH_MIN_N and
// BENCH_MAX_N the smallest and largest N (one N alone, under callgrind
// --toggle-collect='*activateAll*' for instance, counts the instructions per
// variable at that N; the measured steps are never inlined, so that their
// names stay in a profile).

#include "clientheap.h"
#include "roundstats.h"
#include "upconnection.h"

#include "qzdevice.h"
#include "qzdeviceconnection.h"
#include "qzpellexconnection.h"
#include "qzsidinteger.h"
#include "qzsidintegerconstdata.h"
#include "qzsidvariable.h"

#include <QCoreApplication>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace BenchRounds;

namespace {

using CountingConnection = UpConnection;

// The protocol connection, brought to Connected without a link so that its
// read list takes the activations; it sends nothing.
using UpPellexConnection = ClientHeap::UpPellexConnection;

using Record = QExplicitlySharedDataPointer<QZSidIntegerConstData>;

std::vector<Record> makeRecords(int count)
{
    std::vector<Record> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        records.emplace_back(new QZSidIntegerConstData(QStringLiteral("Machine.Axis%1.Value%2").arg(i / 100).arg(i),
                                                       QString(), QString(), quint32(0x1000 + i), 0, 0,
                                                       QZSidVariable::ReadWrite, true, 0, -1000, 1000, 4, true, true,
                                                       true, 0, true, true));
    }
    return records;
}

using Variables = std::vector<std::unique_ptr<QZSidVariable>>;

Q_NEVER_INLINE Variables makeVariables(const std::vector<Record> &records, int count)
{
    Variables variables;
    variables.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        variables.emplace_back(records[size_t(i)]->createObject());
    return variables;
}

Q_NEVER_INLINE void bindAll(const Variables &variables, QZDevice *device)
{
    for (const auto &variable : variables)
        variable->setDevice(device);
}

Q_NEVER_INLINE void activateAll(const Variables &variables)
{
    for (const auto &variable : variables)
        variable->setActive(true);
    // Leave in an order unlike the one of entering, as widgets hidden page by
    // page do.
    const size_t n = variables.size();
    for (size_t i = 0; i < n; i += 2)
        variables[i]->setActive(false);
    for (size_t i = n - 1 - (n % 2 == 0 ? 0 : 1); i < n; i -= 2)
        variables[i]->setActive(false);
}

// What any pass over the variables pays before it does anything: reaching
// each one, its object and the one field read here. Once the variables no
// longer fit the processor's last cache this alone grows far faster than N.
Q_NEVER_INLINE long long reachAll(const Variables &variables)
{
    long long sum = 0;
    for (const auto &variable : variables)
        sum += variable->getReadSecurityLevel();
    return sum;
}

using ClientHeap::heapInUse;

struct Figures
{
    Series create;          // floor of binding: making the N variables, ms
    Series bind;            // setDevice on all N, ms
    Series unboundToggle;   // floor of activation: activate+deactivate unbound, ms
    Series reach;           // reading one field of every variable once, ms
    Series countingToggle;  // activate+deactivate, bound, counting connection, ms
    Series pellexToggle;    // activate+deactivate, bound, protocol connection, ms
    // The protocol connection's own part: its toggle less the counting
    // connection's in the same round, which leaves the read list's work
    // without the variables' side.
    Series readListToggle;
    long long reachSink = 0;
};

void measureRound(int n, const std::vector<Record> &records, Figures &f)
{
    {
        double start = threadCpuMs();
        Variables variables = makeVariables(records, n);
        f.create.add(threadCpuMs() - start);

        CountingConnection connection;
        QZDevice device;
        device.setRelaysVariables(true);
        device.setConnection(&connection);
        start = threadCpuMs();
        bindAll(variables, &device);
        f.bind.add(threadCpuMs() - start);

        start = threadCpuMs();
        activateAll(variables);
        f.countingToggle.add(threadCpuMs() - start);
        if (connection.activityChanges != 2LL * n)
            std::printf("!! counting connection heard %lld activity changes, not %d\n", connection.activityChanges,
                        2 * n);
    }
    {
        Variables variables = makeVariables(records, n);
        double start = threadCpuMs();
        f.reachSink += reachAll(variables);
        f.reach.add(threadCpuMs() - start);
        variables = makeVariables(records, n);
        start = threadCpuMs();
        activateAll(variables);
        f.unboundToggle.add(threadCpuMs() - start);
    }
    {
        Variables variables = makeVariables(records, n);
        UpPellexConnection connection;
        QZDevice device;
        device.setRelaysVariables(true);
        device.setConnection(&connection);
        bindAll(variables, &device);
        const double start = threadCpuMs();
        activateAll(variables);
        f.pellexToggle.add(threadCpuMs() - start);
        if (connection.getReadQueueSize() != 0)
            std::printf("!! read list not empty: %d\n", connection.getReadQueueSize());
    }
    f.readListToggle.add(f.pellexToggle.values().back() - f.countingToggle.values().back());
}

void reportHeap(const std::vector<Record> &records, int n)
{
    CountingConnection connection;
    QZDevice device;
    device.setRelaysVariables(true);
    device.setConnection(&connection);
    const long long before = heapInUse();
    Variables variables = makeVariables(records, n);
    const long long made = heapInUse();
    bindAll(variables, &device);
    const long long bound = heapInUse();
    for (const auto &variable : variables)
        variable->setActive(true);
    const long long active = heapInUse();
    std::printf("heap per variable (%d variables): object %.0f B, bound +%.0f B, active +%.0f B: "
                "bound and active %.0f B\n",
                n, double(made - before) / n, double(bound - made) / n, double(active - bound) / n,
                double(active - before) / n);

    UpPellexConnection pellex;
    QZDevice pellexDevice;
    pellexDevice.setRelaysVariables(true);
    pellexDevice.setConnection(&pellex);
    Variables polled = makeVariables(records, n);
    const long long polledMade = heapInUse();
    bindAll(polled, &pellexDevice);
    for (const auto &variable : polled)
        variable->setActive(true);
    const long long polledActive = heapInUse();
    std::printf("  with a protocol connection's read list entry: bound and active %.0f B (%.0f B beyond the object)\n",
                double(polledActive - polledMade) / n + double(made - before) / n,
                double(polledActive - polledMade) / n);
}

// The whole heap a client pays per variable, step by step: the lookup in a
// cached document (the object, its state, everything made for it), binding
// to a device that relays to a connected protocol connection, activation
// (the read list's entry), and the client's two signal connections, as the
// minimal client has them (one for new values, one for every read).
void reportClientHeap(int n)
{
    const ClientHeap::Figures f = ClientHeap::measure(n, 2);
    if (!f.failure.isEmpty())
        std::printf("!! %s\n", qPrintable(f.failure));
    std::printf("heap per variable as a client pays it (%d variables looked up in a cached document, bound to a "
                "device relaying to a protocol connection, active): %.0f B (lookup %.0f B, bound +%.0f B, "
                "active +%.0f B); with the client's two signal connections to it %.0f B (+%.0f B)\n",
                n, f.library(), f.lookup, f.bound, f.active, f.total(), f.connections);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Freed memory stays in the process between rounds, so rounds after the
    // first measure the objects and not the kernel handing out pages.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024 * 1024);

    int maxN = 100000;
    if (const char *text = std::getenv("BENCH_MAX_N"))
        maxN = std::max(1000, std::atoi(text));
    int minN = 1000;
    if (const char *text = std::getenv("BENCH_MIN_N"))
        minN = std::max(1000, std::atoi(text));
    std::vector<int> sizes;
    for (int n = minN; n <= maxN; n *= 10)
        sizes.push_back(n);
    const std::vector<Record> records = makeRecords(sizes.back());
    const int roundCount = rounds(21);

    reportHeap(records, std::min(10000, sizes.back()));
    reportClientHeap(std::min(10000, sizes.back()));

    // A first untimed pass warms the allocator and the code.
    {
        Figures warm;
        for (int n : sizes)
            measureRound(n, records, warm);
    }
    std::map<int, Figures> figures;
    for (int round = 0; round < roundCount; ++round) {
        for (size_t k = 0; k < sizes.size(); ++k) {
            const int n = sizes[(k + size_t(round)) % sizes.size()];
            measureRound(n, records, figures[n]);
        }
    }

    std::printf("%d rounds; medians (min-max) in ns per variable\n", roundCount);
    auto perVariable = [](const Series &s, int n) {
        Series out;
        for (double ms : s.values())
            out.add(ms * 1e6 / n);
        return out;
    };
    for (int n : sizes) {
        const Figures &f = figures[n];
        std::printf("%6d: bind %s (floor: make %s), activate+deactivate: counting %s, protocol %s "
                    "(floor: unbound %s, reaching each variable once %s); the protocol connection's own part %s\n",
                    n, perVariable(f.bind, n).text(1).constData(), perVariable(f.create, n).text(1).constData(),
                    perVariable(f.countingToggle, n).text(1).constData(),
                    perVariable(f.pellexToggle, n).text(1).constData(),
                    perVariable(f.unboundToggle, n).text(1).constData(),
                    perVariable(f.reach, n).text(1).constData(),
                    perVariable(f.readListToggle, n).text(1).constData());
    }
    // Round by round: a figure's growth per decade, and that growth over its
    // floor's growth in the same round, which takes out what the machine
    // itself adds at larger N (caches, a busy memory bus).
    auto growth = [](const Series &lo, const Series &hi) {
        Series out;
        for (size_t i = 0; i < lo.values().size() && i < hi.values().size(); ++i)
            out.add(lo.values()[i] > 0 ? hi.values()[i] / lo.values()[i] : 0);
        return out;
    };
    for (size_t k = 1; k < sizes.size(); ++k) {
        const Figures &lo = figures[sizes[k - 1]];
        const Figures &hi = figures[sizes[k]];
        const Series bindGrowth = growth(lo.bind, hi.bind);
        const Series makeGrowth = growth(lo.create, hi.create);
        const Series countingGrowth = growth(lo.countingToggle, hi.countingToggle);
        const Series pellexGrowth = growth(lo.pellexToggle, hi.pellexToggle);
        const Series unboundGrowth = growth(lo.unboundToggle, hi.unboundToggle);
        std::printf("growth %d -> %d over the floor's growth (1 is as linear as the machine): bind %s; "
                    "activate+deactivate counting %s, protocol %s\n",
                    sizes[k - 1], sizes[k], bindGrowth.over(makeGrowth).text(2).constData(),
                    countingGrowth.over(unboundGrowth).text(2).constData(),
                    pellexGrowth.over(unboundGrowth).text(2).constData());
        std::printf("growth %d -> %d (x10 is linear): bind x%s (floor x%s); activate+deactivate counting x%s, "
                    "protocol x%s (floor x%s)\n",
                    sizes[k - 1], sizes[k], hi.bind.over(lo.bind).text(1).constData(),
                    hi.create.over(lo.create).text(1).constData(),
                    hi.countingToggle.over(lo.countingToggle).text(1).constData(),
                    hi.pellexToggle.over(lo.pellexToggle).text(1).constData(),
                    hi.unboundToggle.over(lo.unboundToggle).text(1).constData());
        std::printf("growth %d -> %d of the protocol connection's own part of activate+deactivate: x%s; "
                    "of reaching each variable once: x%s\n",
                    sizes[k - 1], sizes[k], hi.readListToggle.over(lo.readListToggle).text(1).constData(),
                    hi.reach.over(lo.reach).text(1).constData());
    }
    return 0;
}
