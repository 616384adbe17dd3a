// Cost of the objects a GUI binds to: creating variables of mixed kinds from
// shared records (time and heap per variable) and decoding a 30-value batch
// reply.
//
// Heap figures come from counting in the global operator new of this program,
// so they cover the C++ allocations of the variable objects and of Qt's object
// machinery behind them.

#include "qzsidbitvector.h"
#include "qzsidbitvectorconstdata.h"
#include "qzsidbool.h"
#include "qzsidboolconstdata.h"
#include "qzsidfloat.h"
#include "qzsidfloatconstdata.h"
#include "qzsidinteger.h"
#include "qzsidintegerconstdata.h"
#include "qzsidstring.h"
#include "qzsidstringconstdata.h"
#include "qzsiduinteger.h"
#include "qzsiduintegerconstdata.h"
#include "qzsidzgtime.h"
#include "qzsidzgtimeconstdata.h"

#include <QBuffer>
#include <QDataStream>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Both counters only ever go up: the delete operators below do not subtract, so a difference of
// two readings gives what was requested in between, not what is still held. They are atomic
// because operator new may run on any thread.
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_bytes{0};

using Clock = std::chrono::steady_clock;

double elapsedNs(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

using Record = QExplicitlySharedDataPointer<QZSidVariableConstData>;

// The kind is i % 7 and must stay in step with appendValue(), which writes the value that a record
// of the same i has to decode. For i = 250 the name is Machine.Axis2.Value250, the handle 0x1000 +
// 250 = 4346, and 250 % 7 = 5 picks the ZgTime record. The returned pointer shares ownership, so
// the record lives as long as some holder does.
Record makeRecord(int i)
{
    const QString name = QStringLiteral("Machine.Axis%1.Value%2").arg(i / 100).arg(i);
    const quint32 handle = quint32(0x1000 + i);
    switch (i % 7) {
    case 0:
        return Record(new QZSidIntegerConstData(name, QStringLiteral("mm"), QString(), handle, 0, 1,
                                                QZSidVariable::ReadWrite, true, 0, -1000, 1000, 4, true, true,
                                                true, 0, true, true));
    case 1:
        return Record(new QZSidUIntegerConstData(name, QString(), QString(), handle, 0, 1, QZSidVariable::ReadWrite,
                                                 true, 0, 0, 65535, 2, true, true, false, 0, true, true));
    case 2:
        return Record(new QZSidBoolConstData(name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadOnly, true,
                                             0, -2147483647, 2147483647, 4, true, true, true, 0, false, false));
    case 3:
        return Record(new QZSidFloatConstData(name, QStringLiteral("bar"), QString(), handle, 0, 1,
                                              QZSidVariable::ReadWrite, true, 0.0, -100.0, 100.0, true, true,
                                              QZSidFloat::SinglePrecision, 0, true, true));
    case 4:
        return Record(new QZSidStringConstData(name, QString(), QString(), handle, 0, 1, QZSidVariable::ReadWrite,
                                               true, QString(), 16, QZSidString::ASCII));
    case 5:
        return Record(new QZSidZgTimeConstData(name, QString(), QString(), handle, 0, 0, QZSidVariable::ReadOnly,
                                               true, QZSidZgTime::DateTime));
    default:
        return Record(new QZSidBitVectorConstData(name, QString(), QString(), handle, 0, 1, QZSidVariable::ReadWrite,
                                                  true, 16, QByteArray(2, '\xff'), QStringList()));
    }
}

// One value in wire form for record kind i % 7, varying with seed.
void appendValue(QDataStream &out, int i, int seed)
{
    // Values follow each other without separators or lengths, so a width that disagrees with the
    // record's would shift every later value in the reply. The seven kinds take 4, 2, 4, 4, 8, 8
    // and 2 bytes.
    switch (i % 7) {
    case 0:
        out << qint32(seed + i);
        break;
    case 1:
        out << quint16(seed + i);
        break;
    case 2:
        out << qint32(seed & 1);
        break;
    case 3:
        // Without this, a stream of this version writes a float as an eight-byte double. The
        // setting stays on the stream, but no other kind writes floating-point values.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << float(seed) * 0.5f;
        break;
    case 4:
        // Raw bytes carry no length prefix: seven letters and the terminating zero make the eight.
        // Seed 1 gives RUNNING, seed 2 STOPPED.
        out.writeRawData(seed & 1 ? "RUNNING\0" : "STOPPED\0", 8);
        break;
    case 5:
        out << quint32(1700000000 + seed) << quint32(1000 * seed);
        break;
    default:
        // Only the first byte depends on the seed, which is enough to make the two replies differ.
        out << quint8(seed) << quint8(i);
        break;
    }
}

} // namespace

// Counts the requested size, not what malloc rounds it up to. The default array form ends up here
// too, while memory taken directly from malloc is not counted. A size of zero asks for one byte,
// because malloc(0) may return null and that would be taken for exhausted memory.
void *operator new(std::size_t size)
{
    ++g_allocations;
    g_bytes += (long long)size;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Has to be replaced together with operator new, since the memory comes from malloc and must go
// back through free.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

int main()
{
    constexpr int variableCount = 10000;
    constexpr int rounds = 5;

    // Keep freed memory in the process between rounds, so the later rounds
    // measure the objects and not the kernel handing out fresh pages; the
    // first round shows the cost with fresh pages.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);

    // The records are built once, ahead of all counter readings and timings, so their own cost
    // stays out of the figures per variable.
    std::vector<Record> records;
    records.reserve(variableCount);
    for (int i = 0; i < variableCount; ++i)
        records.push_back(makeRecord(i));

    double firstCreateNs = 0;
    double bestCreateNs = 1e300;
    double bestDestroyNs = 1e300;
    long long allocations = 0;
    long long bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QZSidVariable>> variables;
        // Reserving before the counters and the clock are read keeps the vector's own buffer, and
        // any regrowth, out of the result.
        variables.reserve(variableCount);
        const long long allocationsBefore = g_allocations;
        const long long bytesBefore = g_bytes;
        const auto start = Clock::now();
        for (const Record &record : records)
            variables.emplace_back(record->createObject());
        const double createNs = elapsedNs(start);
        if (round == 0)
            firstCreateNs = createNs;
        bestCreateNs = std::min(bestCreateNs, createNs);
        // Overwritten in each round, so the printed heap figures are those of the last one.
        allocations = g_allocations - allocationsBefore;
        bytes = g_bytes - bytesBefore;
        const auto destroyStart = Clock::now();
        // clear() destroys the variables but keeps the vector's capacity, so the time covers the
        // objects and not the release of the pointer array.
        variables.clear();
        bestDestroyNs = std::min(bestDestroyNs, elapsedNs(destroyStart));
    }
    std::printf("create %d variables of 7 kinds: %.1f ns per variable (best of %d; first round on fresh pages "
                "%.1f ns), destroy %.1f ns per variable\n",
                variableCount, bestCreateNs / variableCount, rounds, firstCreateNs / variableCount,
                bestDestroyNs / variableCount);
    std::printf("heap per variable: %.1f bytes in %.2f allocations\n", double(bytes) / variableCount,
                double(allocations) / variableCount);
    // The mean is weighted by how often a kind occurs: 10000 = 7 * 1428 + 4, so the first four
    // kinds have one record more than the others.
    std::printf("record estimate (byteSize) per record: %.1f bytes\n", [&] {
        double sum = 0;
        for (const Record &record : records)
            sum += record->byteSize();
        return sum / variableCount;
    }());

    // A read batch of 30 values, decoded the way a batch reply is: one value
    // after another from one stream; two replies alternate so every value
    // changes and emits its signals.
    constexpr int batch = 30;
    // Variable i comes from record i and is fed by appendValue() with the same i; the two loops
    // must cover the same range in the same order. With 30 = 4 * 7 + 2, the first two kinds occur
    // five times and the rest four times, which makes a reply of 4 * 32 + 6 = 134 bytes.
    std::vector<std::unique_ptr<QZSidVariable>> variables;
    for (int i = 0; i < batch; ++i)
        variables.emplace_back(records[size_t(i)]->createObject());
    QByteArray replies[2];
    for (int r = 0; r < 2; ++r) {
        QDataStream out(&replies[r], QIODevice::WriteOnly);
        // Writer and reader set the same version, so the encoding does not depend on the Qt
        // release the program is built with.
        out.setVersion(QDataStream::Qt_6_4);
        for (int i = 0; i < batch; ++i)
            appendValue(out, i, r + 1);
    }
    constexpr int iterations = 20000;
    long long failures = 0;
    const auto start = Clock::now();
    for (int n = 0; n < iterations; ++n) {
        // A new buffer starts reading at byte 0 in every iteration. It works on the existing
        // array, and setting up buffer and stream is part of the measured time.
        QBuffer buffer(&replies[n & 1]);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in.setVersion(QDataStream::Qt_6_4);
        // A failed decode is counted and the loop goes on, though values after it may then be read
        // from the wrong position.
        for (const auto &variable : variables)
            failures += variable->setValueFromDataStream(in) ? 0 : 1;
    }
    const double batchNs = elapsedNs(start) / iterations;
    std::printf("decode a %d-value batch: %.0f ns per batch, %.1f ns per value (%d batches, %lld failures)\n", batch,
                batchNs, batchNs / batch, iterations, failures);
    // Any failure makes the exit code 1, because timings of failed decodes would mean nothing.
    return failures == 0 ? 0 : 1;
}
