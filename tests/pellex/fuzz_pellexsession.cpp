// libFuzzer target: a hostile control on the other end of a whole client.
//
// A Pellex connection drives a real TCP data link to a peer in this process
// (a plain socket on loopback). The input is the peer's script: what it
// sends, when, and what the application does meanwhile. The client's bytes
// pass through everything a control can reach: the link handshake and frame
// reassembly, frames of any type after the handshake, replies matched to
// requests and frames nobody asked for, identifier checks, the definition
// download loop (announced sizes, chunks), logins, event lists, writes, and
// batched and single reads of variables of every kind. Timers run on a
// virtual clock (FuzzEventDispatcher), so time-outs and reconnects are
// reached without waiting.
//
// Script: a sequence of commands, each one byte, most followed by a length
// byte and that many bytes:
//   0 raw     bytes as they are (any frame type, cut anywhere)
//   1 reply   one service frame with the bytes as payload, after the oldest
//             request not yet answered (at once when there is none)
//   2 answer  a plausible reply to the oldest open request (no length)
//   3 time    the clock moves on by the next byte x 25 ms
//   4 act     the application does the next byte's action (a write of
//             the byte 16 k + 3 writes a value of kind k: 32-bit signed,
//             unsigned, any double bit pattern, special floats, bit-vector
//             bytes, a time, text beyond Latin-1, a boolean)
//   5 hangup  the peer closes its end (no length)
//   6 hello   the link handshake reply (no length)
//   7 large   like raw, with a two-byte length
//
// A definition the download brought in is then opened as the application
// opens it: as a downloaded document, with its name lists and lookups.

#include "fuzzdefinition.h"
#include "fuzzeventdispatcher.h"
#include "fuzzpeer.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsiddocument.h"
#include "qzsidremote.h"
#include "qzsidevent.h"
#include "qzsidfloat.h"
#include "qzsidinteger.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
#include "qzsidzgtime.h"

#include <QBuffer>
#include <QDateTime>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace {

using FuzzDefinition::applicationId;
using FuzzPeer::Peer;
using FuzzPeer::Script;

FuzzEventDispatcher *g_dispatcher = nullptr;
QZSidDocument *g_document = nullptr;
int g_listener = -1;
// FUZZ_SESSION_TRACE=1 prints each step's command, the client's state and
// the requests the peer saw: a help for writing seeds.
bool g_trace = false;
quint16 g_port = 0;

class SessionConnection : public QZPellexConnection
{
public:
    QString getReadableName() const override { return QStringLiteral("fuzz/Pellex"); }
};

// The downloaded definition handed to a document, as the application does.
void openDownloaded(const QByteArray &bytes)
{
    QZSidRemote document;
    QObject::connect(&document, &QZSidDocument::requestInterfaceDefinition, &document, [&document, bytes]() {
        QTimer::singleShot(0, &document, [&document, bytes]() { document.setCompressedInterfaceDefinition(bytes); });
    });
    (void)document.open();
    QStringList names;
    for (int a = QZSidVariable::ReadOnly; a <= QZSidVariable::Unknown; ++a) {
        const auto access = QZSidVariable::AccessType(a);
        names += document.getIntegers(access);
        names += document.getFloats(access);
        names += document.getStrings(access);
    }
    names += document.getEvents();
    for (const QString &name : names.mid(0, 8)) {
        std::unique_ptr<QZSidInteger> integer(document.getInteger(name));
        std::unique_ptr<QZSidFloat> real(document.getFloat(name));
        std::unique_ptr<QZSidString> text(document.getString(name));
        std::unique_ptr<QZSidEvent> event(document.getEvent(name));
        (void)integer->toFormattedString();
        (void)real->toFormattedString();
        (void)text->toFormattedString();
    }
}

// The application's side: variables bound as the QML layer binds them.
struct Client {
    Client()
    {
        link = FuzzPeer::makeLink(QStringLiteral("127.0.0.1"), g_port);
        FuzzPeer::configureConnection(connection);
        connection.setApplicationIdentifier(QString::fromLatin1(applicationId));
        connection.setTransport(link.get());
        device.setConnection(&connection);

        const auto bind = [this](QZSidVariable *variable) {
            variable->setParent(&device);
            variable->setDevice(&device);
            QObject::connect(variable, &QZSidVariable::valueStored, &connection, &QZPellexConnection::valueChanged);
            QObject::connect(variable, &QZSidVariable::activeChanged, &connection,
                             &QZPellexConnection::activeChanged);
            variables.append(variable);
            // An application may close the connection from inside a value
            // signal, while the reply that brought the value is being read.
            QObject::connect(variable, &QZSidVariable::valueChanged, &device, [this]() {
                if (closeOnValue) {
                    closeOnValue = false;
                    connection.close();
                }
            });
        };
        bind(g_document->getInteger(QStringLiteral("S16")));
        bind(g_document->getUInteger(QStringLiteral("U8")));
        bind(g_document->getInteger(QStringLiteral("S32")));
        bind(g_document->getBool(QStringLiteral("Flag")));
        bind(g_document->getFloat(QStringLiteral("Single")));
        bind(g_document->getFloat(QStringLiteral("Double")));
        bind(g_document->getString(QStringLiteral("Text")));
        bind(g_document->getString(QStringLiteral("Wide")));
        bind(g_document->getZgTime(QStringLiteral("Stamp")));
        bind(g_document->getZgTime(QStringLiteral("Span")));
        bind(g_document->getBitVector(QStringLiteral("Bits")));
        bind(g_document->getInteger(QStringLiteral("Locked")));

        event = g_document->getEvent(QStringLiteral("Alarms"));
        event->setParent(&device);
        event->setDevice(&device);
        QObject::connect(event.data(), &QZSidEvent::activeChanged, &connection, &QZPellexConnection::activeChanged);
        QObject::connect(event.data(), &QZSidEvent::stateValueChanged, &connection,
                         &QZPellexConnection::requestEventsUpdate);
        QObject::connect(&connection, &QZDeviceConnection::interfaceDefinitionReceived, &device,
                         [this]() { downloaded = true; });
        QObject::connect(&connection, &QZDeviceConnection::errorChanged, &device, [this]() {
            if (closeOnError) {
                closeOnError = false;
                connection.pxDisconnect();
            }
        });
        const auto closeOnce = [this]() {
            if (closeOnError) {
                closeOnError = false;
                connection.close();
            }
        };
        QObject::connect(&connection, &QZDeviceConnection::securityLevelChanged, &device, closeOnce);
        QObject::connect(&connection, &QZDeviceConnection::stateChanged, &device, closeOnce);
        QObject::connect(&connection, &QZPellexConnection::controlIdReceived, &device, closeOnce);
    }

    ~Client()
    {
        connection.pxDisconnect();
        device.setConnection(nullptr);
    }

    // A value of one kind for a write, whatever the variable's own kind: the
    // variable converts it, limits it or refuses it before it goes out.
    static QVariant typedValue(int kind, Script &script)
    {
        const auto wide = [&script](int count) {
            quint64 value = 0;
            for (int i = 0; i < count; ++i)
                value = value << 8 | script.byte();
            return value;
        };
        switch (kind % 8) {
        case 1:
            return QVariant(qint32(wide(4)));
        case 2:
            return QVariant(quint32(wide(4)));
        case 3: {
            // Any bit pattern: NaN, infinities, values out of every range.
            const quint64 bits = wide(8);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return QVariant(value);
        }
        case 4: {
            static const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity(),
                                             -std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::max(),
                                             -std::numeric_limits<double>::max(),
                                             std::numeric_limits<double>::denorm_min(),
                                             3.5e38,
                                             -0.0};
            return QVariant(special[script.byte() % std::size(special)]);
        }
        case 5:
            // A bit vector's bytes, low byte first, of any length.
            return QVariant(script.bytes(script.byte() % 8));
        case 6:
            // A time anywhere, the far past and future and invalid included.
            return QVariant(script.byte() % 4 == 0
                                    ? QDateTime()
                                    : QDateTime::fromMSecsSinceEpoch(qint64(wide(8)), Qt::UTC));
        case 7: {
            // Text beyond Latin-1: the script's bytes as UTF-8, with a few
            // characters of every width around them.
            const QByteArray bytes = script.bytes(script.byte() % 24);
            return QVariant(QString::fromUtf8(bytes) + QStringLiteral("\u00e9\u20ac\U0001F600"));
        }
        default:
            return QVariant(script.byte() % 2 == 0);
        }
    }

    void act(quint8 what, Script &script)
    {
        const int target = script.byte();
        QZSidVariable *variable = variables.isEmpty() ? nullptr : variables.at(target % variables.size()).data();
        switch (what % 16) {
        case 0:
        case 1:
            if (variable)
                variable->setActive(!variable->getActive());
            break;
        case 2:
            for (const QPointer<QZSidVariable> &v : std::as_const(variables)) {
                if (v)
                    v->setActive(true);
            }
            break;
        case 3:
            if (variable)
                variable->setValueFromQVariant(what < 16 ? QVariant(int(qint8(script.byte())))
                                                         : typedValue(what / 16, script));
            break;
        case 4:
            if (variable) {
                // A length of 255 asks for a text longer than a frame carries.
                const quint8 length = script.byte();
                variable->setValueFromQVariant(QVariant(length == 255 ? QString(70000, QLatin1Char('x'))
                                                                      : QString::fromLatin1(script.bytes(length % 16))));
            }
            break;
        case 5:
            connection.login(quint8(target % 8), QStringLiteral("secret"));
            break;
        case 6:
            connection.login(QStringLiteral("user"), QStringLiteral("secret"));
            break;
        case 7:
            if (event)
                event->setActive(!event->getActive());
            break;
        case 8:
            if (event)
                connection.requestEventsUpdate(event);
            break;
        case 9:
            connection.requestInterfaceDefinition(&download);
            break;
        case 10:
            connection.open();
            break;
        case 11:
            connection.close();
            break;
        case 12:
            connection.setUpdateRate(target % 2 ? 0 : 100);
            connection.setReadMultiple(target % 3 != 0);
            break;
        case 13:
            // The application drops a variable while it may be in a batch.
            if (variable)
                variable->deleteLater();
            break;
        case 14:
            closeOnValue = true;
            break;
        case 15:
            closeOnError = true;
            break;
        }
    }

    std::unique_ptr<QZPXDataLinkTCP> link;
    SessionConnection connection;
    QZDevice device;
    QList<QPointer<QZSidVariable>> variables;
    QPointer<QZSidEvent> event;
    QByteArray download;
    bool downloaded = false;
    bool closeOnValue = false;
    bool closeOnError = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    g_dispatcher = FuzzPeer::startApplication(argc, argv);
    g_trace = qEnvironmentVariableIntValue("FUZZ_SESSION_TRACE") != 0;
    g_listener = FuzzPeer::openListener(&g_port);

    g_document = FuzzDefinition::document();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Script script{data, size};
    Peer peer(g_listener);
    {
        Client client;
        client.connection.open();
        FuzzPeer::settle(g_dispatcher, {&peer});

        FuzzPeer::Steps steps;
        steps.peer = [&peer](quint8) -> Peer & { return peer; };
        steps.act = [&client](quint8 what, Script &s) { client.act(what, s); };
        steps.own = [&peer](quint8, Script &s) {
            const int high = s.byte();
            peer.send(s.bytes(size_t(high << 8 | s.byte())));
        };
        steps.after = [&peer, &client](quint8 command) {
            if (g_trace)
                std::fprintf(stderr, "t=%lld cmd %d state %d error %d next request %s\n",
                             qint64(g_dispatcher->now()), command % 8, int(client.connection.getState()),
                             int(client.connection.getError().getCode()),
                             peer.peekRequest().left(8).toHex(' ').constData());
            if (g_trace && !peer.peekRequest().isEmpty())
                std::fprintf(stderr, "  request of %lld bytes\n", qint64(peer.peekRequest().size()));
            // A download never holds more than the bound the client set.
            if (client.download.size() > client.connection.getMaxInterfaceDefinitionSize() + 0xFFFF)
                __builtin_trap();
        };
        FuzzPeer::runScript(script, g_dispatcher, {&peer}, steps);
        FuzzPeer::finish(g_dispatcher, {&peer});
        if (g_trace)
            std::fprintf(stderr, "download %s, %lld bytes\n", client.downloaded ? "received" : "not received",
                         qint64(client.download.size()));
        if (client.downloaded)
            openDownloaded(client.download);
    }
    // Everything the client made is gone with it.
    FuzzPeer::checkNothingLeft(g_dispatcher);
    return 0;
}
