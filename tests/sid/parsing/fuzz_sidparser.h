/*
 * Runs a reader, given as the template argument, over one fuzzer input and discards the results,
 * so only a crash, a hang or a sanitizer report counts. The bytes go into a read-only buffer,
 * parse() comes before any query, and then the names the reader lists join a few fixed ones. Each
 * name is looked up as every kind, whatever kind it was listed under, so mismatched lookups are
 * exercised too.
 */
#ifndef FUZZ_SIDPARSER_H
#define FUZZ_SIDPARSER_H

// The body shared by the two reader fuzz targets: arbitrary bytes as a
// definition, read with every operation a document uses.

#include "qzsidbitvectorconstdata.h"
#include "qzsideventconstdata.h"
#include "qzsidenumerationconstdata.h"
#include "qzsidfunctiontypeconstdata.h"
#include "qzsidparser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace SidFuzz {

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

inline void initialize()
{
    qInstallMessageHandler(&quiet);
}

template<typename Parser>
void run(const uint8_t *data, size_t size)
{
    // Declared before the parser, which holds its address, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    Parser parser(&buffer);
    parser.parse();
    parser.readAppId();

    static const char *const kinds[] = {"Integer", "UInteger", "Boolean", "Float", "String", "ZGTime",
                                        "BitVector", "Function", "MomentaryFunction", "EventStatus", "Enumeration"};
    // Six fixed names leave room for 18 listed ones below; the cap bounds the lookups for one
    // input.
    QStringList names = {"A", "N.A", "Start", "E_Enum", "N.E", "Engine.Pump.Speed"};
    for (const char *kind : kinds) {
        const QStringList listed = parser.getNames(QLatin1String(kind), QStringLiteral("ReadOnly"));
        for (const QString &name : listed) {
            if (names.size() < 24)
                names.append(name);
        }
    }
    for (const QString &name : std::as_const(names)) {
        parser.getInteger(name);
        parser.getUInteger(name);
        parser.getBool(name);
        parser.getFloat(name);
        parser.getString(name);
        parser.getZgTime(name);
        parser.getBitVector(name);
        parser.getFunction(name);
        parser.getMomentaryFunction(name);
        parser.getEnumeration(name + QStringLiteral("_Enum"));
        // Read every part of the records the readers built.
        const auto event = parser.getEvent(name);
        // The record is followed without a null test, so getEvent() has to return one even for an
        // unknown name.
        for (const auto *attribute : event->m_attributes)
            (void)attribute->byteSize();
        for (const auto *e : event->m_events)
            (void)e->m_constantAttributeValues.size();
        (void)event->byteSize();
        const auto bits = parser.getBitVector(name);
        (void)bits->byteSize();
    }
}

} // namespace SidFuzz

#endif // FUZZ_SIDPARSER_H
