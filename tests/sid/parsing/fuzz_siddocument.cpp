// libFuzzer target: a definition as the application meets it, through a
// document. Every name list of every kind and access, every lookup of the
// names found (and of a few fixed ones), and every part of the objects made.
//
// Input: byte 0 chooses the document, the rest is the definition.
//   0  local document, uncached reader, plain XML
//   1  local document, cached reader, plain XML
//   2  downloaded document; the bytes arrive compressed by the driver
//   3  downloaded document; the bytes arrive as they are (a compressed stream)
//   4  local document given the bytes as a compressed stream
// Bit 3 of byte 0 reads the document a second time after closing it.

#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsiddocument.h"
#include "qzsidenumeration.h"
#include "qzsidevent.h"
#include "qzsidfloat.h"
#include "qzsidfunction.h"
#include "qzsidinteger.h"
#include "qzsidmomentaryfunction.h"
#include "qzsidremote.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
#include "qzsidzgtime.h"
#include "qzsidzip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QTimer>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray deflated(const QByteArray &plain)
{
    uLongf length = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(plain.constData()),
                  uLong(plain.size()), 1)
        != Z_OK)
        return QByteArray();
    out.resize(qsizetype(length));
    return out;
}

// Everything a caller can read of a variable, and its value written and read back.
void exercise(QZSidVariable *variable)
{
    (void)variable->getName();
    (void)variable->getUnit();
    (void)variable->getDescription();
    (void)variable->getPellexHandle();
    (void)variable->getAccessType();
    (void)variable->getValid();
    (void)variable->getTypeIdentifier();
    const QZSidWireLayout layout = variable->getWireLayout();
    (void)layout.getSize();
    (void)variable->toFormattedString();
    (void)variable->toFormattedString(QStringLiteral("%.3f"));
    const QVariant value = variable->getValueAsQVariant();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        variable->getValueToDataStream(out);
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    (void)variable->setValueFromDataStream(in);
    variable->setValueFromQVariant(value);
}

void exercise(QZSidEvent *event)
{
    (void)event->getName();
    (void)event->getValid();
    (void)event->getCommunicationProperties();
    (void)event->getStateCommunicationProperties();
    for (int i = -1; i < 6; ++i) {
        (void)event->getAttributeName(i);
        (void)event->getAttributeIsConst(i);
        (void)event->getAttributeType(i);
        (void)event->getAttributeSize(i);
    }
    for (QZSidEvent::Event *entry : event->getEventList()) {
        (void)entry->getId();
        (void)entry->getDescription();
        (void)entry->getConstantDescription();
        for (int i = -1; i < 4; ++i)
            (void)entry->getConstAttributeValue(i);
    }
    if (QZSidInteger *state = event->getStateVariable())
        exercise(state);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        event->getValueToDataStream(out);
    }
}

void exercise(QZSidFunctionType *function)
{
    (void)function->getName();
    (void)function->getInvokeValue();
    (void)function->getValid();
    (void)function->getPellexHandle();
    (void)function->toString();
    if (QZSidVariable *item = function->getInvokeDataItem())
        exercise(item);
}

void exercise(QZSidEnumeration *enumeration)
{
    (void)enumeration->getName();
    (void)enumeration->getElseName();
    (void)enumeration->toString();
    const int size = enumeration->getEnumerationSize();
    for (int i = -1; i <= qMin(size, 64); ++i) {
        (void)enumeration->getElementName(i);
        (void)enumeration->getElementValue(i);
    }
}

template<typename T>
void use(T *object)
{
    std::unique_ptr<T> owned(object);
    if (!owned)
        __builtin_trap(); // lookups never return null
    exercise(owned.get());
}

void readAll(QZSidDocument &document)
{
    (void)document.getApplicationId();
    // The uncached reader scans the whole input for every lookup: fewer names
    // keep a large definition within the per-input time limit.
    const qsizetype limit = document.getCached() ? 40 : 12;
    QStringList names = {QStringLiteral("A"), QStringLiteral("N.A"), QStringLiteral("Start"),
                         QStringLiteral("Engine.Pump.Speed"), QString()};
    const auto collect = [&names, limit](const QList<QString> &listed) {
        for (const QString &name : listed) {
            if (names.size() < limit && !names.contains(name))
                names.append(name);
        }
    };
    for (int a = QZSidVariable::ReadOnly; a <= QZSidVariable::Unknown; ++a) {
        const auto access = QZSidVariable::AccessType(a);
        collect(document.getIntegers(access));
        collect(document.getUIntegers(access));
        collect(document.getBools(access));
        collect(document.getFloats(access));
        collect(document.getStrings(access));
        collect(document.getZgTimes(access));
        collect(document.getBitVectors(access));
    }
    collect(document.getFunctions());
    collect(document.getMomentaryFunctions());
    collect(document.getEvents());
    // Enumerations are listed with the suffix their lookup adds.
    for (QString name : document.getEnumerations()) {
        if (name.endsWith(QLatin1String("_Enum")))
            name.chop(5);
        collect({name});
    }
    for (const QString &name : std::as_const(names)) {
        use(document.getInteger(name));
        use(document.getUInteger(name));
        use(document.getBool(name));
        use(document.getFloat(name));
        use(document.getString(name));
        use(document.getZgTime(name));
        use(document.getBitVector(name));
        use(document.getEnumeration(name));
        use(document.getEvent(name));
        use(document.getFunction(name));
        use(document.getMomentaryFunction(name));
    }
}

// A downloaded document: its owner answers from the event loop, as a
// connection does when the download has ended.
void readRemote(const QByteArray &compressed, bool twice)
{
    QZSidRemote document;
    document.setDownloadTimeout(1000);
    QObject::connect(&document, &QZSidDocument::requestInterfaceDefinition, &document, [&document, compressed]() {
        QTimer::singleShot(0, &document, [&document, compressed]() {
            if (compressed.isEmpty())
                document.setSidFailed(true);
            else
                document.setCompressedInterfaceDefinition(compressed);
        });
    });
    (void)document.open();
    readAll(document);
    if (twice) {
        document.close();
        readAll(document); // asked for once only: it stays without a definition
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("TZ", "UTC");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false;*.critical=false");
    qInstallMessageHandler(quiet);
    static QCoreApplication app(*argc, *argv);
    // Keeps each input cheap; bombs still hit the limit.
    QZSidZip::setOutputLimit(4 * 1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const bool twice = (mode & 8) != 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    switch (mode % 8 % 5) {
    case 0:
    case 1: {
        QZSidDocument document;
        document.setCached(mode % 8 % 5 == 1);
        auto *input = new QBuffer;
        input->setData(bytes);
        (void)document.setInterfaceDefinition(input);
        readAll(document);
        if (twice) {
            document.close();
            readAll(document); // opens again from the same input
        }
        break;
    }
    case 2:
        readRemote(deflated(bytes), twice);
        break;
    case 3:
        readRemote(bytes, twice);
        break;
    case 4: {
        QZSidDocument document;
        document.setCached(twice);
        (void)document.setCompressedInterfaceDefinition(bytes);
        readAll(document);
        break;
    }
    }
    return 0;
}
