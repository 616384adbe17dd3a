#ifndef CLIENTHEAP_H
#define CLIENTHEAP_H

// The heap a variable costs as a client pays it, step by step, measured the
// way the minimal client uses the libraries: looked up by name in a cached
// document, bound to a device that relays to a connected protocol
// connection, activated (its read list entry), then heard through the
// client's signal connections. Header only: bench_binding prints the
// figures, tst_pellexvariableheap holds them to bounds.

#include <qzdevice.h>
#include <qzpellexconnection.h>
#include <qzsidfile.h>
#include <qzsidinteger.h>
#include <qzsidvariable.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CLIENTHEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLIENTHEAP_ASAN 1
#endif
#endif

#ifdef CLIENTHEAP_ASAN
// The sanitizer runtime's count (sanitizer/allocator_interface.h, which only
// clang ships).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace ClientHeap {

// Heap in use now, in bytes. Under AddressSanitizer the sanitizer's count
// (the blocks with their red zones), else what malloc has handed out and not
// got back, with its own per-block overhead.
inline long long heapInUse()
{
#ifdef CLIENTHEAP_ASAN
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    return (long long)mallinfo2().uordblks;
#endif
}

// The protocol connection, brought to Connected without a link so that its
// read list takes the activations; it sends nothing.
class UpPellexConnection : public QZPellexConnection
{
public:
    UpPellexConnection() { setState(Connected); }
    QString getReadableName() const override { return QStringLiteral("clientheap/Pellex"); }
};

// A definition of count integer items, Machine.Value0 to Machine.Value<count-1>.
inline QByteArray makeDefinition(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"BENCH\">\n"
                     "<Namespace Name=\"Machine\">\n";
    for (int i = 0; i < count; ++i) {
        xml += "<DataItem Name=\"Value" + QByteArray::number(i) + "\" Access=\"ReadWrite\"><Integer Size=\"32\"/>"
               "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(0x1000 + i) +
               "\"/></CommunicationProperties></DataItem>\n";
    }
    xml += "</Namespace>\n</ServiceInterfaceDefinition>\n";
    return xml;
}

// Bytes per variable after each step; failure is empty when all went well.
struct Figures
{
    QString failure;
    double lookup = 0;      // the object, its state, everything made for it
    double bound = 0;       // binding to the device
    double active = 0;      // activation: the read list's entry
    double connections = 0; // the client's signal connections
    double library() const { return lookup + bound + active; }
    double total() const { return library() + connections; }
};

// n variables; the client connects valueChanged, and with two connections
// valueUpdated too (as the minimal client hears new values and reads).
inline Figures measure(int n, int signalConnections)
{
    Figures figures;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientheap.xml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(makeDefinition(n)) < 0) {
        figures.failure = QStringLiteral("cannot write ") + path;
        return figures;
    }
    file.close();
    QZSidFile definition;
    definition.setCached(true);
    definition.setFileName(QUrl::fromLocalFile(path));
    if (definition.open() != 0) {
        figures.failure = QStringLiteral("cannot read ") + path;
        return figures;
    }
    // The names are made before, as a client has them.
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

    const long long before = ClientHeap::heapInUse();
    for (const QString &name : std::as_const(names))
        variables.emplace_back(definition.getInteger(name));
    const long long looked = ClientHeap::heapInUse();
    for (const auto &variable : variables)
        variable->setDevice(&device);
    const long long bound = ClientHeap::heapInUse();
    for (const auto &variable : variables)
        variable->setActive(true);
    const long long active = ClientHeap::heapInUse();
    if (connection.getReadQueueSize() != n || !variables.back()->getValid())
        figures.failure = QStringLiteral("%1 of %2 variables polled").arg(connection.getReadQueueSize()).arg(n);
    // Qt's bookkeeping of a sender's connections comes with the first.
    int heard = 0;
    for (const auto &variable : variables) {
        if (signalConnections > 0)
            QObject::connect(variable.get(), &QZSidVariable::valueChanged, &device, [&heard] { ++heard; });
        if (signalConnections > 1)
            QObject::connect(variable.get(), &QZSidVariable::valueUpdated, &device, [&heard] { ++heard; });
    }
    const long long heardAll = ClientHeap::heapInUse();
    figures.lookup = double(looked - before) / n;
    figures.bound = double(bound - looked) / n;
    figures.active = double(active - bound) / n;
    figures.connections = double(heardAll - active) / n;
    return figures;
}

} // namespace ClientHeap

#endif // CLIENTHEAP_H
