// The heap a variable costs as a client pays it: looked up in a cached
// document, bound to a device that relays to a connected protocol
// connection, activated (its read list entry), and one signal connection of
// the client's. Heap counts are exact, unlike times: the bounds stand a
// little above what this costs now, so that a change that grows it shows
// here (bench_binding prints the figure step by step).

#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzsidfile.h"
#include "qzsidinteger.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZARVEL_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_HEAP_ASAN 1
#endif
#endif

#ifdef ZARVEL_HEAP_ASAN
// The sanitizer runtime's count (sanitizer/allocator_interface.h, which only
// clang ships).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Heap in use now, in bytes. Under AddressSanitizer the sanitizer's count
// (the blocks with their red zones), else what malloc has handed out and not
// got back, with its own per-block overhead.
long long heapInUse()
{
#ifdef ZARVEL_HEAP_ASAN
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    return (long long)mallinfo2().uordblks;
#endif
}

#ifdef ZARVEL_HEAP_ASAN
// The same objects counted by the sanitizer: 298 B and 610 B now.
constexpr double libraryBound = 310;
constexpr double clientBound = 625;
#else
// Now 322 B for the library's part, 674 B with the client's first signal
// connection (Qt's bookkeeping of a sender's connections comes with it).
constexpr double libraryBound = 335;
constexpr double clientBound = 690;
#endif

// The protocol connection, brought to Connected without a link so that its
// read list takes the activations; it sends nothing.
class UpPellexConnection : public QZPellexConnection
{
public:
    UpPellexConnection() { setState(Connected); }
    QString getReadableName() const override { return QStringLiteral("heap/Pellex"); }
};

QByteArray makeDefinition(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"HEAP\">\n"
                     "<Namespace Name=\"Machine\">\n";
    for (int i = 0; i < count; ++i) {
        xml += "<DataItem Name=\"Value" + QByteArray::number(i) + "\" Access=\"ReadWrite\"><Integer Size=\"32\"/>"
               "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(0x1000 + i) +
               "\"/></CommunicationProperties></DataItem>\n";
    }
    xml += "</Namespace>\n</ServiceInterfaceDefinition>\n";
    return xml;
}

} // namespace

class tst_PellexVariableHeap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundActiveVariable();
};

void tst_PellexVariableHeap::boundActiveVariable()
{
    const int n = 10000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("heap.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(makeDefinition(n)) > 0);
    file.close();
    QZSidFile definition;
    definition.setCached(true);
    definition.setFileName(QUrl::fromLocalFile(path));
    QCOMPARE(definition.open(), 0);
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.append(QStringLiteral("Machine.Value%1").arg(i));

    UpPellexConnection connection;
    QZDevice device;
    device.setRelaysVariables(true);
    device.setConnection(&connection);
    std::vector<std::unique_ptr<QZSidVariable>> variables;
    variables.reserve(size_t(n));
    // The first lookup may build what the document keeps for all of them.
    variables.emplace_back(definition.getInteger(names.at(0)));
    variables.clear();

    const long long before = heapInUse();
    for (const QString &name : std::as_const(names))
        variables.emplace_back(definition.getInteger(name));
    for (const auto &variable : variables) {
        variable->setDevice(&device);
        variable->setActive(true);
    }
    const long long active = heapInUse();
    QCOMPARE(connection.getReadQueueSize(), n);
    int heard = 0;
    for (const auto &variable : variables)
        connect(variable.get(), &QZSidVariable::valueChanged, &device, [&heard] { ++heard; });
    const long long connected = heapInUse();

    const double library = double(active - before) / n;
    const double client = double(connected - before) / n;
    qInfo("heap per variable: %.0f B bound and active, %.0f B with one signal connection", library, client);
    QVERIFY2(library <= libraryBound, qPrintable(QStringLiteral("%1 B").arg(library)));
    QVERIFY2(client <= clientBound, qPrintable(QStringLiteral("%1 B").arg(client)));
}

QTEST_GUILESS_MAIN(tst_PellexVariableHeap)
#include "tst_pellexvariableheap.moc"
