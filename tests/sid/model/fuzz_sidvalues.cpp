// Feeds arbitrary bytes to the value decoders of every variable kind (as a
// batch reply would: one value after another) and to the event-list decoder.
//
// Input: byte 0 chooses the record layout, the rest is the reply; for byte 0
// from 190 to 199 the rest is a display format given to every numeric kind.

#include "modelfixtures.h"
#include "qzsidevent.h"
#include "qzsideventconstdata.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

using namespace Fixtures;

namespace {

// Decoders warn about unsupported sizes; over many inputs that output would slow the run and bury
// a real report.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The last decimal digit picks the kind, the digits before it the size or precision. Selector 31:
// 31 % 10 = 1 is unsigned, 31 / 10 % 4 = 3 gives 1 << 3 = 8 bytes, a size the decoders refuse.
// Digits 6 to 9 all give bit vectors.
std::unique_ptr<QZSidVariable> variableFor(quint8 selector)
{
    switch (selector % 10) {
    case 0:
        return make<QZSidInteger>(integerRecord(1 << (selector / 10 % 4)));
    case 1:
        return make<QZSidUInteger>(uintegerRecord(1 << (selector / 10 % 4)));
    case 2:
        return make<QZSidBool>(boolRecord(selector / 10 % 2 ? 1 : 4));
    case 3:
        return make<QZSidFloat>(floatRecord(QZSidFloat::Precision(selector / 10 % 3)));
    case 4:
        // Selectors up to 184 get here, so maximum sizes run from -2 to 16, zero and negative ones
        // included.
        return make<QZSidString>(stringRecord(int(selector / 10) - 2));
    case 5:
        return make<QZSidZgTime>(timeRecord());
    default:
        return make<QZSidBitVector>(bitVectorRecord(int(selector / 10) * 3));
    }
}

// Each attribute reads the selector shifted by two more bits, so one byte mixes flags, types and
// sizes. Selector 200, first attribute: flag off, 200 % 6 = 2 is "ZGTime", 1 << (200 % 3) = 4.
QExplicitlySharedDataPointer<QZSidEventConstData> eventRecordFor(quint8 selector)
{
    static const char *const types[] = {"Integer", "Boolean", "ZGTime", "String", "BitVector", "Other"};
    QList<QZSidEventConstData::AttributeConstData *> attributes;
    for (int i = 0; i < 3; ++i) {
        const quint8 bits = quint8(selector >> (2 * i));
        attributes.append(new QZSidEventConstData::AttributeConstData(
            QStringLiteral("a"), (bits & 1) != 0, QString(), QString::fromLatin1(types[(bits + i) % 6]),
            quint32(1 << (bits % 3))));
    }
    QList<QZSidEventConstData::EventConstData *> events;
    for (quint32 id : {0u, 1u, 2u, 0xffffffffu})
        events.append(new QZSidEventConstData::EventConstData(id, QString(), QString(), {QVariant(1)}));
    return QExplicitlySharedDataPointer<QZSidEventConstData>(new QZSidEventConstData(
        QStringLiteral("e"), QString(), QString(), 1, 2, 3, 4, 0, 0, attributes, events, {}, {}, true));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A static initialiser runs once per process, while the fuzzer calls this function over and
    // over.
    static const bool installed = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    Q_UNUSED(installed);
    if (size < 2)
        return 0;
    const quint8 selector = data[0];
    const QByteArray reply(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    if (selector >= 190 && selector < 200) {
        const QString format = QString::fromUtf8(reply);
        QZSidInteger integer;
        integer.setValue(-123456);
        QZSidUInteger uinteger;
        uinteger.setValue(4000000000u);
        QZSidFloat real;
        // Odd selectors format the most negative double, which needs over 300 digits in plain
        // notation; even ones an ordinary number.
        real.setValue(selector & 1 ? -1.7976931348623157e308 : 1234.5678);
        QZSidBitVector bits;
        QZSidZgTime time;
        (void)integer.toFormattedString(format);
        (void)uinteger.toFormattedString(format);
        (void)real.toFormattedString(format);
        (void)bits.toFormattedString(format);
        (void)time.toFormattedString(format);
        return 0;
    }

    if (selector >= 200) {
        const std::unique_ptr<QZSidEvent> event(eventRecordFor(selector).data()->createObject());
        ReadStream in(reply);
        event->setValueFromDataStream(in.stream);
        // Walking the result touches every entry, so a memory checker sees one that is not valid.
        for (QZSidEvent::Event *entry : event->getActiveEventList())
            (void)entry->getAttributesList()->size();
        return 0;
    }

    // A batch: values of one kind until the reply is used up or a value fails.
    const std::unique_ptr<QZSidVariable> variable = variableFor(selector);
    ReadStream in(reply);
    for (int i = 0; i < 64 && !in.stream.atEnd(); ++i) {
        const qint64 before = in.consumed();
        const QZSidWireLayout layout = variable->getWireLayout();
        const bool ok = variable->setValueFromDataStream(in.stream);
        if (ok && layout.getKind() == QZSidWireLayout::Fixed && in.consumed() - before != layout.getSize())
            __builtin_trap(); // a value took another byte count than its layout says
        // A failed value ends the batch if its layout is unsupported or the stream ran out. After
        // another failure the reply is still in step, so the next value is tried; the cap of 64
        // passes bounds that.
        if (!ok && (!layout.isSupported() || in.stream.status() != QDataStream::Ok))
            break;
        (void)variable->toFormattedString(QStringLiteral("%x"));
    }
    (void)encode(*variable);
    return 0;
}
