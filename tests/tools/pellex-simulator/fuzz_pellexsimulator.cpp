// Feeds arbitrary bytes to the simulator as a client would send them, or as a
// definition XML. The first byte chooses: even, client bytes; odd, XML.

#include "pellexsimulator.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        // "zarvel.pellexsim*" covers the category itself and any below it.
        QLoggingCategory::setFilterRules(QStringLiteral("zarvel.pellexsim*=false"));
        return true;
    }();
    Q_UNUSED(quiet);
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));

    PellexSimulator simulator;
    if (data[0] & 1) {
        simulator.loadDefinitionXml(input);
        return 0;
    }
    simulator.addVariable(QStringLiteral("A"), 1, 0x03);
    simulator.addVariable(QStringLiteral("B"), 2, 0x50, QByteArray("text"));
    simulator.addVariable(QStringLiteral("C"), 3, 0x01);
    simulator.setVariableSecurity(3, 2, 2);
    simulator.setLevelPassword(2, QStringLiteral("pw"));
    simulator.addAccount(QStringLiteral("u"), QStringLiteral("p"), 4);
    simulator.addEventList(QStringLiteral("E"), 10, 11, 2);
    simulator.setActiveEvents(10, {{7, QByteArray("\x01", 1)}});
    simulator.setInterfaceDefinition(QByteArray(3000, 'x'));
    simulator.setSidChunkSize(700);
    // Frames are reassembled across calls: feed the input in two pieces.
    const int half = input.size() / 2;
    simulator.feedMemoryClient(input.left(half));
    simulator.feedMemoryClient(input.mid(half));
    return 0;
}
