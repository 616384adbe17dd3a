// libFuzzer target: a redundant group of Pellex connections against three
// hostile controls, with the address override table in the way.
//
// Each member is a Pellex connection on a real TCP data link to its own peer
// in this process (plain sockets on loopback). The input is the peers' and
// the application's script. It reaches what the single-connection target
// cannot: the group's choice of the current member as members connect,
// fail, log in and drop; logins and downloads fanned out to every member and
// their answers gathered; variables kept in step over all members; members
// set aside or destroyed in the middle of it; and the override table that
// each link consults when it connects, with entries added, read and pulled
// under keys of any text. Timers run on a virtual clock (FuzzEventDispatcher).
//
// Script: a sequence of commands, each one byte. Its low three bits say what,
// the next bits which peer or member (modulo 3); most are followed by a length
// byte and that many bytes:
//   0 raw      bytes as they are, to the peer
//   1 reply    one service frame with the bytes as payload, after the peer's
//              oldest request not yet answered
//   2 answer   a plausible reply to the peer's oldest open request (no length)
//   3 time     the clock moves on by the next byte x 25 ms
//   4 act      the application does the next byte's action
//   5 hangup   the peer closes its end (no length)
//   6 hello    the link handshake reply from the peer (no length)
//   7 override the next byte's operation on the override table
//
// The members' links name their control by one of a few hosts, each of which
// ends on 127.0.0.1 or is refused: a test address always has an override to
// loopback in the table, and the table only ever maps to loopback forms.

#include "fuzzdefinition.h"
#include "fuzzeventdispatcher.h"
#include "fuzzpeer.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpellexproxy.h"
#include "qzpxdatalinktcp.h"
#include "qzredundantconnection.h"
#include "qzsiddocument.h"
#include "qzsidevent.h"
#include "qzsidinteger.h"
#include "qzsidstring.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using FuzzPeer::Peer;
using FuzzPeer::Script;

constexpr int MemberCount = 3;
// A test address no link may reach: it is always overridden to loopback.
const char testAddress[] = "192.0.2.10";

FuzzEventDispatcher *g_dispatcher = nullptr;
QZSidDocument *g_document = nullptr;
std::array<int, MemberCount> g_listeners;
std::array<quint16, MemberCount> g_ports;
// FUZZ_REDUNDANT_TRACE=1 prints the group's state after each step: a help
// for writing seeds.
bool g_trace = false;

// The hosts a member's link may be given, and the replacements the table may
// hold: all of them loopback, padded or not, or refused by the link.
QString memberHost(quint8 choice)
{
    static const char *const hosts[] = {"127.0.0.1", "127.000.000.001", testAddress, "127.0.0.9"};
    return QString::fromLatin1(hosts[choice % 4]);
}

QString replacement(quint8 choice)
{
    static const char *const hosts[] = {"127.0.0.1", "127.000.000.001", "0127.0.0.01", "127.0.0.9"};
    return QString::fromLatin1(hosts[choice % 4]);
}

class Member : public QZPellexConnection
{
public:
    Member(const QString &host, quint16 port)
        : m_link(FuzzPeer::makeLink(host, port))
    {
        FuzzPeer::configureConnection(*this);
        setTransport(m_link.get());
    }
    ~Member() override
    {
        pxDisconnect();
        setTransport(nullptr);
    }
    QString getReadableName() const override { return QStringLiteral("fuzz/Pellex"); }

private:
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

class Group : public QZRedundantConnection
{
public:
    using QZRedundantConnection::addConnection;
};

// The application's side: a device on the group, variables bound as the QML
// layer binds them, and the members as the group's children would be.
struct Client {
    explicit Client(Script &script)
    {
        for (int i = 0; i < MemberCount; ++i) {
            auto *member = new Member(memberHost(script.byte()), g_ports[size_t(i)]);
            member->setParent(&owner);
            members.append(member);
            group.addConnection(member);
        }
        group.setApplicationIdentifier(QString::fromLatin1(FuzzDefinition::applicationId));
        device.setConnection(&group);
        for (const char *name : {"S16", "S32", "Locked"}) {
            QZSidVariable *variable = g_document->getInteger(QString::fromLatin1(name));
            bind(variable);
        }
        bind(g_document->getString(QStringLiteral("Text")));
        event = g_document->getEvent(QStringLiteral("Alarms"));
        event->setParent(&device);
        event->setDevice(&device);
        QObject::connect(event.data(), &QZSidEvent::activeChanged, &group, &QZDeviceConnection::activeChanged);
        QObject::connect(event.data(), &QZSidEvent::stateValueChanged, &group,
                         &QZDeviceConnection::requestEventsUpdate);
        QObject::connect(&group, &QZDeviceConnection::interfaceDefinitionReceived, &device,
                         [this]() { downloaded = true; });
        // An application may close the group from inside any of its signals.
        const auto closeOnce = [this]() {
            if (closeOnSignal) {
                closeOnSignal = false;
                group.close();
            }
        };
        QObject::connect(&group, &QZDeviceConnection::stateChanged, &device, closeOnce);
        QObject::connect(&group, &QZDeviceConnection::securityLevelChanged, &device, closeOnce);
        QObject::connect(&group, &QZDeviceConnection::loginSuccess, &device, closeOnce);
        QObject::connect(&group, &QZDeviceConnection::loginFailed, &device, closeOnce);
        QObject::connect(&group, &QZRedundantConnection::currentConnectionChanged, &device, closeOnce);
    }

    ~Client()
    {
        group.close();
        device.setConnection(nullptr);
    }

    void bind(QZSidVariable *variable)
    {
        variable->setParent(&device);
        variable->setDevice(&device);
        QObject::connect(variable, &QZSidVariable::valueStored, &group, &QZDeviceConnection::valueChanged);
        QObject::connect(variable, &QZSidVariable::activeChanged, &group, &QZDeviceConnection::activeChanged);
        variables.append(variable);
    }

    void act(quint8 what, Script &script)
    {
        const int target = script.byte();
        QZSidVariable *variable = variables.isEmpty() ? nullptr : variables.at(target % variables.size()).data();
        Member *member = members.value(target % MemberCount).data();
        switch (what % 16) {
        case 0:
            group.open();
            break;
        case 1:
            group.close();
            break;
        case 2:
            group.login(quint8(target % 8), QStringLiteral("secret"));
            break;
        case 3:
            group.login(QStringLiteral("user"), QStringLiteral("secret"));
            break;
        case 4:
            // With the device named as the requester, or with the bare buffer.
            if (target % 2)
                group.requestInterfaceDefinition(&download, &device);
            else
                group.requestInterfaceDefinition(&download);
            break;
        case 5:
            group.switchTo(target % (MemberCount + 1) - 1);
            break;
        case 6:
            group.useAlwaysFirst(!group.isAlwaysFirst());
            break;
        case 7:
            group.setAutoSwitchover(!group.getAutoSwitchover());
            break;
        case 8:
            if (variable)
                variable->setActive(!variable->getActive());
            break;
        case 9:
            if (variable)
                variable->setValueFromQVariant(QVariant(int(qint8(script.byte()))));
            break;
        case 10:
            if (event && target % 2)
                event->setActive(!event->getActive());
            else if (event)
                group.requestEventsUpdate(event);
            break;
        case 11:
            // A member goes away in the middle of whatever it was doing.
            if (member)
                member->deleteLater();
            break;
        case 12:
            group.setActive(!group.isActive());
            break;
        case 13:
            // A member's own connection is closed or opened behind the group.
            if (member && target % 2)
                member->close();
            else if (member)
                member->open();
            break;
        case 14:
            closeOnSignal = true;
            break;
        case 15:
            group.setApplicationIdentifier(target % 2 ? QString::fromLatin1(FuzzDefinition::applicationId)
                                                      : QStringLiteral("OTHER"));
            break;
        }
    }

    QObject owner; // the members, destroyed after the group lets go of them
    Group group;
    QZDevice device;
    QList<QPointer<Member>> members;
    QList<QPointer<QZSidVariable>> variables;
    QPointer<QZSidEvent> event;
    QByteArray download;
    bool downloaded = false;
    bool closeOnSignal = false;
};

void overrideTable(quint8 what, Script &script)
{
    const QString key = QString::fromLatin1(script.bytes(script.byte() % 24));
    switch (what % 4) {
    case 0:
        QZPellexProxy::addProxyDefinition(key, replacement(script.byte()));
        break;
    case 1:
        // The members' own hosts, under any of their spellings.
        QZPellexProxy::addProxyDefinition(memberHost(script.byte()), replacement(script.byte()));
        break;
    case 2:
        (void)QZPellexProxy::getNewIP(key);
        break;
    case 3:
        (void)QZPellexProxy::pullNewIP(key);
        break;
    }
    // The test address never goes anywhere but loopback.
    if (QZPellexProxy::getNewIP(QString::fromLatin1(testAddress)).isEmpty())
        QZPellexProxy::addProxyDefinition(QString::fromLatin1(testAddress), QStringLiteral("127.0.0.1"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    g_dispatcher = FuzzPeer::startApplication(argc, argv);
    g_trace = qEnvironmentVariableIntValue("FUZZ_REDUNDANT_TRACE") != 0;
    for (int i = 0; i < MemberCount; ++i)
        g_listeners[size_t(i)] = FuzzPeer::openListener(&g_ports[size_t(i)]);

    g_document = FuzzDefinition::document();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Script script{data, size};
    QZPellexProxy::clearProxyDefinitions();
    QZPellexProxy::addProxyDefinition(QString::fromLatin1(testAddress), QStringLiteral("127.0.0.1"));
    std::array<std::unique_ptr<Peer>, MemberCount> peers;
    for (int i = 0; i < MemberCount; ++i)
        peers[size_t(i)] = std::make_unique<Peer>(g_listeners[size_t(i)]);
    {
        Client client(script);
        QList<Peer *> all;
        for (auto &peer : peers)
            all.append(peer.get());
        client.group.open();
        FuzzPeer::settle(g_dispatcher, all);

        FuzzPeer::Steps steps;
        steps.peer = [&peers](quint8 command) -> Peer & { return *peers[size_t((command >> 3) % MemberCount)]; };
        steps.act = [&client](quint8 what, Script &s) { client.act(what, s); };
        steps.own = [](quint8, Script &s) { overrideTable(s.byte(), s); };
        steps.after = [&client](quint8 command) {
            if (g_trace) {
                std::fprintf(stderr, "t=%lld cmd %d: group state %d level %d current %d, members", 
                             qint64(g_dispatcher->now()), command, int(client.group.getState()),
                             client.group.getSecurityLevel(), client.group.getCurrentConnectionIndex());
                for (const QPointer<Member> &member : std::as_const(client.members))
                    std::fprintf(stderr, " %d", member ? int(member->getState()) : -1);
                std::fprintf(stderr, "; download %lld bytes\n", qint64(client.download.size()));
            }
            if (client.download.size() > 4096 + 0xFFFF)
                __builtin_trap();
        };
        FuzzPeer::runScript(script, g_dispatcher, all, steps);
        FuzzPeer::finish(g_dispatcher, all);
    }
    for (auto &peer : peers)
        peer.reset();
    FuzzPeer::checkNothingLeft(g_dispatcher);
    QZPellexProxy::clearProxyDefinitions();
    return 0;
}
