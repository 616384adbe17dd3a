// Feeds arbitrary bytes to the link's frame reassembly and every complete
// frame's payload, as a reply, to the request decoders.
//
// Input: byte 0 picks how the bytes are cut into segments, byte 1 picks the
// first decoder (each further frame goes to the next one); the rest is the
// received byte stream. Besides hand-made variables, the batched and single
// reads get variables of every kind as a document hands them out.

#include "accountsecuritylogin.h"
#include "fuzzdefinition.h"
#include "getidentifier.h"
#include "getvaluehandle.h"
#include "queryaccountsecuritylevel.h"
#include "querysupportedfunctions.h"
#include "qzpxframebuffer.h"
#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsiddocument.h"
#include "qzsidevent.h"
#include "qzsideventconstdata.h"
#include "qzsidfloatconstdata.h"
#include "qzsidintegerconstdata.h"
#include "qzsidstring.h"
#include "qzsidstringconstdata.h"
#include "qzsiduinteger.h"
#include "qzsidzgtime.h"
#include "readbytes.h"
#include "readevents.h"
#include "readmultiple.h"
#include "readvalue.h"
#include "setsecuritylevel.h"
#include "writevalue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace QZPellexInternal;

namespace {

// The caller owns the returned variable; the cases below put it in a unique_ptr at once.
QZSidVariable *integer(quint32 handle, int size, bool isSigned)
{
    // Both limits stay the same whatever the size, so for a size of 1, 2 or 3 they are wider than
    // the value can be, and only size 4 comes near them.
    QExplicitlySharedDataPointer<QZSidIntegerConstData> record(new QZSidIntegerConstData(
            QStringLiteral("i"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0,
            -2147483647, 2147483647, size, true, true, isSigned, 0, false, false));
    return record->createObject();
}

// The callers pass 12, 4 and 0 as maxSize, so the decoders meet a roomy text, a tight one and one
// with a maximum of zero.
QZSidVariable *text(quint32 handle, int maxSize)
{
    QExplicitlySharedDataPointer<QZSidStringConstData> record(new QZSidStringConstData(
            QStringLiteral("s"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, QString(),
            maxSize, QZSidString::ASCII));
    return record->createObject();
}

// The limits of 1e300 either way lie far beyond the single-precision maximum of about 3.4e38, so
// they can only matter for a double.
QZSidVariable *real(quint32 handle, bool doublePrecision)
{
    QExplicitlySharedDataPointer<QZSidFloatConstData> record(new QZSidFloatConstData(
            QStringLiteral("f"), QString(), QString(), handle, 0, 0, QZSidVariable::ReadWrite, true, 0.0, -1e300,
            1e300, true, true, doublePrecision ? QZSidFloat::DoublePrecision : QZSidFloat::SinglePrecision, 0,
            false, false));
    return record->createObject();
}

// Builds the list by hand with handles 0x100 and 0x101, apart from the shared definition, so that
// case 12 needs no document.
QZSidEvent *eventList()
{
    QList<QZSidEventConstData::AttributeConstData *> attributes{
        new QZSidEventConstData::AttributeConstData(QStringLiteral("count"), false, QString(),
                                                    QStringLiteral("Integer"), 2),
        new QZSidEventConstData::AttributeConstData(QStringLiteral("when"), false, QString(),
                                                    QStringLiteral("ZGTime"), 8)};
    // Only identifiers 1 and 2 exist here; any other identifier in a reply names no event of this
    // list.
    QList<QZSidEventConstData::EventConstData *> events{
        new QZSidEventConstData::EventConstData(1, QStringLiteral("one"), QString(), {}),
        new QZSidEventConstData::EventConstData(2, QStringLiteral("two"), QString(), {})};
    QExplicitlySharedDataPointer<QZSidEventConstData> record(new QZSidEventConstData(
            QStringLiteral("alarms"), QString(), QString(), 0x100, 0x101, 0, 0, 0, 0, attributes, events, {}, {},
            true));
    return record->createObject();
}

// Set once in LLVMFuzzerInitialize and used without a null check, so that must run before the
// first input. The document belongs to FuzzDefinition and is shared by all inputs.
QZSidDocument *g_document = nullptr;

// One variable of every kind from the shared definition, in handle order.
std::vector<std::unique_ptr<QZSidVariable>> everyKind()
{
    // The variables are new for each call and owned by this vector, so values decoded from one
    // frame do not sit in the objects used for the next.
    std::vector<std::unique_ptr<QZSidVariable>> out;
    QZSidDocument &d = *g_document;
    out.emplace_back(d.getInteger(QStringLiteral("S16")));
    out.emplace_back(d.getUInteger(QStringLiteral("U8")));
    out.emplace_back(d.getInteger(QStringLiteral("S32")));
    out.emplace_back(d.getBool(QStringLiteral("Flag")));
    out.emplace_back(d.getFloat(QStringLiteral("Single")));
    out.emplace_back(d.getFloat(QStringLiteral("Double")));
    out.emplace_back(d.getString(QStringLiteral("Text")));
    out.emplace_back(d.getString(QStringLiteral("Wide")));
    out.emplace_back(d.getZgTime(QStringLiteral("Stamp")));
    out.emplace_back(d.getZgTime(QStringLiteral("Span")));
    out.emplace_back(d.getBitVector(QStringLiteral("Bits")));
    out.emplace_back(d.getInteger(QStringLiteral("Locked")));
    return out;
}

// Each call opens a new read-only stream at byte 0 of the payload, so several requests can decode
// the same bytes independently. When the payload is too short, QDataStream sets its status and
// yields zeros instead of reading past the end.
void decode(Request &request, const QByteArray &payload)
{
    QDataStream in(payload);
    // A pinned stream version keeps a saved input decoding the same way when the Qt library
    // changes.
    in.setVersion(QDataStream::Qt_6_0);
    request.ReadReplyFrom(in);
}

// Builds one request and feeds it the payload directly, with no link involved. The kind starts
// from a byte and only grows, so the remainder is never negative: 35 gives case 3. In each case
// the variables or targets are declared before the request that points to them, so they are
// destroyed after it.
void decodeAs(int kind, const QByteArray &payload)
{
    switch (kind % 16) {
    case 0: {
        std::unique_ptr<QZSidVariable> a(integer(1, 2, true)), b(text(2, 12)), c(real(3, true)),
                d(integer(4, 1, false)), e(integer(5, 3, true)), f(real(6, false));
        // The list deliberately departs from handle order: handle 6 comes before handle 5, which
        // puts the integer of size 3 last.
        QList<QZSidVariable *> list{a.get(), b.get(), c.get(), d.get(), f.get(), e.get()};
        ReadMultiple request(&list, 1000);
        decode(request, payload);
        break;
    }
    case 1: {
        std::unique_ptr<QZSidVariable> a(integer(1, 4, true)), b(text(2, 4));
        // The same variable appears twice, so one reply brings two values for one object.
        QList<QZSidVariable *> list{a.get(), b.get(), a.get()};
        ReadMultiple request(&list, 1000);
        // This has to come after the constructor, which still needs a live variable, and before
        // decode().
        b.reset(); // gone while the reply is under way
        decode(request, payload);
        break;
    }
    case 2: {
        std::unique_ptr<QZSidVariable> v(text(1, 0));
        ReadValue request(v.get(), 1000);
        decode(request, payload);
        break;
    }
    case 3: {
        std::unique_ptr<QZSidVariable> v(integer(1, 2, false));
        // No sending code runs here, so the write state is set by hand before the reply is
        // decoded.
        v->setWriteInProgress(true, true);
        WriteValue request(v.get(), 1000);
        decode(request, payload);
        break;
    }
    case 4: {
        GetValueHandle request(QStringLiteral("__SID"), 1000);
        decode(request, payload);
        break;
    }
    case 5: {
        QString target;
        GetControlIdentifier request(&target, 1000);
        decode(request, payload);
        break;
    }
    case 6: {
        QString target;
        GetApplicationIdentifier request(&target, 1000);
        decode(request, payload);
        break;
    }
    case 7: {
        QList<quint8> functions;
        QuerySupportedFunctions request(&functions, 1000);
        decode(request, payload);
        break;
    }
    case 8: {
        SetSecurityLevel request(3, QStringLiteral("pw"), 1000);
        decode(request, payload);
        break;
    }
    case 9: {
        AccountSecurityLogin request(QStringLiteral("u"), QStringLiteral("p"), 1000);
        decode(request, payload);
        break;
    }
    case 10: {
        QueryAccountSecurityLevel request(1000);
        decode(request, payload);
        break;
    }
    case 11: {
        QByteArray buffer;
        // Both requests share the buffer and receive the same payload, so the second starts from
        // whatever the first left there. They differ only in the fourth argument, 0 against -1.
        ReadBytes size(&buffer, 7, 0, 0, 1000);
        decode(size, payload);
        ReadBytes chunk(&buffer, 7, 0, -1, 1000);
        decode(chunk, payload);
        break;
    }
    case 12: {
        std::unique_ptr<QZSidEvent> event(eventList());
        ReadEvents request(event.get(), 1000);
        decode(request, payload);
        break;
    }
    case 13: { // a batch of every kind
        const auto variables = everyKind();
        QList<QZSidVariable *> list;
        for (const auto &v : variables)
            list.append(v.get());
        ReadMultiple request(&list, 1000);
        decode(request, payload);
        // Formatting after the decode takes whatever values the reply stored through the text
        // conversion as well; the text itself is dropped.
        for (QZSidVariable *v : std::as_const(list))
            (void)v->toFormattedString();
        break;
    }
    case 14: { // every kind read on its own from the same reply
        const auto variables = everyKind();
        for (const auto &v : variables) {
            // The request is new for each variable and decode() starts again at byte 0, so all
            // twelve kinds interpret the same leading bytes.
            ReadValue request(v.get(), 1000);
            decode(request, payload);
            (void)v->toFormattedString();
        }
        break;
    }
    case 15: { // the event list of the definition
        std::unique_ptr<QZSidEvent> event(g_document->getEvent(QStringLiteral("Alarms")));
        ReadEvents request(event.get(), 1000);
        decode(request, payload);
        // Walks the events left active by the reply and touches each attribute list, so that a
        // broken entry shows up here.
        for (QZSidEvent::Event *entry : event->getActiveEventList())
            (void)entry->getAttributesList()->size();
        break;
    }
    }
}

} // namespace

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Set before anything converts a time, so local-time results do not depend on the machine.
    qputenv("TZ", "UTC");
    // Static, because the application object must outlive this function and serve all inputs.
    static QCoreApplication app(*argc, *argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.critical=false");
    // Drops message text, which malformed input could otherwise produce in bulk. A fatal message
    // still aborts the process after the handler returns.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    g_document = FuzzDefinition::document();
    return 0;
}

// Cuts the stream into segments, appends them one by one and decodes each frame as soon as it is
// complete. The sizes depend only on the first byte, so an input replays identically.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both control bytes are required; an input of exactly two gives an empty stream and skips the
    // loop.
    if (size < 2)
        return 0;
    const int cut = data[0];
    int kind = data[1];
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), int(size - 2));

    QZPXFrameBuffer frames;
    int position = 0;
    // The first segment has 1 to 7 bytes, later ones 1 to 23. With cut 10 the sizes run 4, 8, 5,
    // 13. The added 1 keeps the position moving, so the loop ends.
    int segment = 1 + (cut % 7);
    while (position < stream.size()) {
        // mid() stops at the end of the stream, so the last segment may be shorter than asked for.
        frames.append(stream.mid(position, segment));
        position += segment;
        segment = 1 + ((segment * 5 + cut) % 23);
        // One segment can complete several frames, so all are taken before more bytes arrive; an
        // unfinished one waits in the buffer.
        while (frames.hasFrame()) {
            // Read before takeFrame(), which removes the frame this length belongs to.
            const quint16 announced = frames.headLength();
            quint8 type = 0;
            const QByteArray payload = frames.takeFrame(&type);
            // A payload that differs in size from its header is a reassembly error, and the trap
            // makes the fuzzer report it.
            if (payload.size() != announced)
                __builtin_trap();
            decodeAs(kind++, payload);
        }
    }
    // Bytes of an incomplete frame may remain here; only a negative count is impossible.
    if (frames.size() < 0)
        __builtin_trap();
    return 0;
}
