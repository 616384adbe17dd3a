// pellex-simulator: a Pellex control on a TCP port, for pointing a client at by hand.

#include "pellexsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

namespace {

// Decides whether a definition is plain XML by its first 64 bytes, ignoring leading white space. A
// UTF-8 byte order mark is accepted only directly before the first angle bracket. Empty input
// gives false and is then treated as a compressed stream.
bool looksLikeXml(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(64).trimmed();
    return head.startsWith('<') || head.startsWith("\xEF\xBB\xBF<");
}

// The next value of a varied variable: a triangle wave from 0 to 100 and back,
// one step per tick, in the variable's own wire layout.
QByteArray variedValue(const PellexSimulator &simulator, quint32 handle, int tick)
{
    // The period is 200 ticks: tick 99 gives 99, tick 100 gives 100, tick 150 gives 50 and tick
    // 200 is back at 0.
    const int phase = tick % 200;
    const int level = phase < 100 ? phase : 200 - phase;
    const quint8 code = simulator.typeCodeOf(handle);
    switch (code) {
    case 0x20:
        return PellexSimulator::encodeFloat(float(level));
    case 0x21:
        return PellexSimulator::encodeDouble(double(level));
    case 0x01: {
        // The width is taken from the value currently stored, with 4 bytes when there is none. The
        // value flips every 4 ticks: ticks 0 to 3 give 0, ticks 4 to 7 give 1.
        const int size = int(simulator.value(handle).size());
        return PellexSimulator::encodeInteger((tick / 4) % 2, size > 0 ? size : 4);
    }
    default: {
        const int size = PellexSimulator::valueSizeOf(code);
        // An empty result means the type cannot be varied; main relies on this to refuse such a
        // variable at start-up.
        if (size <= 0)
            return QByteArray();
        // The level never exceeds 100, so it fits even a signed one-byte integer.
        return PellexSimulator::encodeInteger(level, size);
    }
    }
}

// Parses "LIST:ID[,ID...]" of --event into the list's name and its event
// identifiers (16-bit, as on the wire). False on a malformed entry.
bool parseEventEntry(const QString &entry, QString *list, QList<qint16> *ids)
{
    // The last colon separates the two parts, so a list name may itself contain colons: A:B:7
    // gives list A:B and identifier 7. A missing colon (-1) and an empty name (0) are both
    // refused.
    const int colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    *list = entry.left(colon);
    // The outputs are written while parsing, so after a false return they may be partly filled and
    // must not be used.
    ids->clear();
    const QString idText = entry.mid(colon + 1);
    if (idText.isEmpty())
        return true; // no active events
    const QStringList parts = idText.split(QLatin1Char(','));
    // An empty part fails the conversion, so a trailing comma as in 7, makes the entry malformed.
    // Spaces around a number are accepted, and duplicates are kept in the given order.
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // Checked before narrowing: 40000 would otherwise wrap to -25536 and name a different
        // event.
        if (!ok || id < -32768 || id > 32767)
            return false;
        ids->append(qint16(id));
    }
    return true;
}

} // namespace

// Sets the simulator up completely from the command line and then listens, so a client never meets
// a half-configured one. The definition is loaded first because --vary and --event look up handles
// by name in it. Unusable options return 1 before the port is opened, while a definition that
// cannot be parsed only gives a warning. The lambdas below capture locals of this function by
// reference, which works because exec() runs inside it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellex-simulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates a control's Pellex service. The interface definition given with --sid is served as "
        "\"__SID\": a .sid file loses its 10-byte header, a plain XML file is served zlib-compressed "
        "unless --serve-plain is given. Variables are learnt from the definition's XML."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Address to listen on."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption sidOption(QStringLiteral("sid"), QStringLiteral("Interface definition to serve."),
                                       QStringLiteral("file"));
    const QCommandLineOption xmlOption(QStringLiteral("xml"),
                                       QStringLiteral("Plain definition XML to learn variables from "
                                                      "(when --sid is a gzip stream)."),
                                       QStringLiteral("file"));
    const QCommandLineOption plainOption(QStringLiteral("serve-plain"),
                                         QStringLiteral("Serve a plain XML definition uncompressed."));
    const QCommandLineOption controlOption(QStringLiteral("control-id"), QStringLiteral("Control identifier."),
                                           QStringLiteral("id"));
    const QCommandLineOption applicationOption(QStringLiteral("application-id"),
                                               QStringLiteral("Application identifier (default: the definition's)."),
                                               QStringLiteral("id"));
    const QCommandLineOption levelOption(QStringLiteral("level-password"),
                                         QStringLiteral("Password of a security level; repeatable."),
                                         QStringLiteral("level:password"));
    const QCommandLineOption accountOption(QStringLiteral("account"),
                                           QStringLiteral("An account and its level; repeatable."),
                                           QStringLiteral("user:password:level"));
    const QCommandLineOption multiplierOption(QStringLiteral("auth-multiplier"),
                                              QStringLiteral("Multiplier of the level password code."),
                                              QStringLiteral("n"),
                                              QString::number(PellexSimulator::DefaultAuthenticationMultiplier));
    const QCommandLineOption chunkOption(QStringLiteral("chunk-size"),
                                         QStringLiteral("Bytes of the definition per reply."),
                                         QStringLiteral("bytes"),
                                         QString::number(PellexSimulator::DefaultSidChunkSize));
    const QCommandLineOption noMultipleOption(QStringLiteral("no-read-multiple"),
                                              QStringLiteral("Do not offer ReadMultiple."));
    const QCommandLineOption varyOption(QStringLiteral("vary"),
                                        QStringLiteral("Vary a numeric or boolean variable over time (0 to 100 "
                                                       "and back, booleans toggle); repeatable."),
                                        QStringLiteral("name"));
    const QCommandLineOption varyIntervalOption(QStringLiteral("vary-interval"),
                                                QStringLiteral("Milliseconds between two steps of the varied "
                                                               "variables."),
                                                QStringLiteral("ms"), QStringLiteral("250"));
    const QCommandLineOption eventOption(QStringLiteral("event"),
                                         QStringLiteral("Active events of an event list at start (an empty ID "
                                                        "list: none); repeatable."),
                                         QStringLiteral("list:id[,id...]"));
    const QCommandLineOption eventTimeOption(QStringLiteral("event-time"),
                                             QStringLiteral("Each active event of --event carries the start "
                                                            "time as its one non-constant attribute (a time)."));
    const QCommandLineOption varyEventsOption(QStringLiteral("vary-events"),
                                              QStringLiteral("Cycle the events of --event: every 10 steps of "
                                                             "--vary-interval one of them goes, then all are "
                                                             "back."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print a line for every request and every write "
                                                          "(and the events --event sets)."));
    parser.addOptions({hostOption, portOption, sidOption, xmlOption, plainOption, controlOption,
                       applicationOption, levelOption, accountOption, multiplierOption, chunkOption,
                       noMultipleOption, varyOption, varyIntervalOption, eventOption, eventTimeOption,
                       varyEventsOption, verboseOption});
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // known options.
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    PellexSimulator simulator;

    // What is served and what the variables are learnt from are separate: bytes goes to clients,
    // xml feeds the loader. Without --sid the simulator runs with no definition set here.
    if (parser.isSet(sidOption)) {
        QFile file(parser.value(sidOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        QByteArray bytes = file.readAll();
        QByteArray xml;
        // The suffix is tested before the content, so a file named .sid always loses its first 10
        // bytes, whatever it holds.
        if (QFileInfo(file.fileName()).suffix() == QLatin1String("sid")) {
            bytes = bytes.mid(10); // the container header; a control serves the stream alone
            xml = PellexSimulator::zlibUncompress(bytes);
            simulator.setInterfaceDefinition(bytes);
        } else if (looksLikeXml(bytes)) {
            xml = bytes;
            simulator.setInterfaceDefinition(parser.isSet(plainOption) ? bytes
                                                                       : PellexSimulator::zlibCompress(bytes));
        } else {
            // Neither a .sid name nor XML: the bytes are served as they are, and inflating them is
            // only an attempt to learn the variables.
            xml = PellexSimulator::zlibUncompress(bytes);
            simulator.setInterfaceDefinition(bytes);
        }
        if (!xml.isEmpty()) {
            QString message;
            // A load failure is reported but does not stop the program; the definition bytes set
            // above are still served.
            if (!simulator.loadDefinitionXml(xml, &message))
                err << "definition XML: " << message << Qt::endl;
        } else if (!parser.isSet(xmlOption)) {
            // The stream is served even so. The warning is left out when --xml is given, because
            // the variables then come from that file.
            err << "cannot inflate the definition (gzip?): give its XML with --xml to learn variables"
                << Qt::endl;
        }
    }
    // Comes after --sid and changes only what is learnt, not the bytes that are served.
    if (parser.isSet(xmlOption)) {
        QFile file(parser.value(xmlOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        QString message;
        if (!simulator.loadDefinitionXml(file.readAll(), &message))
            err << "definition XML: " << message << Qt::endl;
    }
    if (parser.isSet(controlOption))
        simulator.setControlIdentifier(parser.value(controlOption));
    // Set after the definition is loaded, so that an identifier given here has the last word.
    if (parser.isSet(applicationOption))
        simulator.setApplicationIdentifier(parser.value(applicationOption));
    const QStringList levels = parser.values(levelOption);
    for (const QString &entry : levels) {
        // The first colon ends the level, so a password may contain colons: 3:a:b is level 3 with
        // password a:b.
        const int colon = entry.indexOf(QLatin1Char(':'));
        bool ok = false;
        // Without a colon, or with nothing before it, ok stays false and the entry is refused
        // below.
        const int level = colon > 0 ? entry.left(colon).toInt(&ok) : -1;
        if (!ok || level < 0 || level > 255) {
            err << "--level-password wants LEVEL:PASSWORD with a level of 0 to 255" << Qt::endl;
            return 1;
        }
        simulator.setLevelPassword(level, entry.mid(colon + 1));
    }
    const QStringList accounts = parser.values(accountOption);
    for (const QString &entry : accounts) {
        // The outer colons delimit user and level, and everything between them is the password:
        // user:x:y:2 gives password x:y and level 2. So a password may contain colons but a user
        // name may not.
        const int first = entry.indexOf(QLatin1Char(':'));
        const int last = entry.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        // With a single colon, first and last are equal, no conversion is tried and the entry is
        // refused.
        const int level = last > first ? entry.mid(last + 1).toInt(&ok) : -1;
        if (first <= 0 || !ok || level < 0 || level > 255) {
            err << "--account wants USER:PASSWORD:LEVEL" << Qt::endl;
            return 1;
        }
        simulator.addAccount(entry.left(first), entry.mid(first + 1, last - first - 1), level);
    }
    bool ok = false;
    // A text that is not a number leaves the simulator's own multiplier in place, without a
    // message; the chunk size below is treated the same way.
    const qint32 multiplier = parser.value(multiplierOption).toInt(&ok);
    if (ok)
        simulator.setAuthenticationMultiplier(multiplier);
    const int chunk = parser.value(chunkOption).toInt(&ok);
    if (ok)
        simulator.setSidChunkSize(chunk);
    if (parser.isSet(noMultipleOption))
        simulator.setReadMultipleSupported(false);

    QList<quint32> varied;
    const QStringList varyNames = parser.values(varyOption);
    for (const QString &name : varyNames) {
        const quint32 handle = simulator.handleOf(name);
        // Handle 0 stands for an unknown name. Encoding tick 0 as a trial finds unsupported types
        // now rather than in the timer.
        if (handle == 0 || variedValue(simulator, handle, 0).isEmpty()) {
            err << "--vary: no numeric or boolean variable " << name << Qt::endl;
            return 1;
        }
        varied.append(handle);
    }
    // The active events of one list: all of the given ones but the one left
    // out (-1: none left out), each stamped with the time it became active.
    const bool stampTime = parser.isSet(eventTimeOption);
    const bool verbose = parser.isSet(verboseOption);
    // Shared by start-up and the event timer, so both send and print events the same way. ids and
    // since run in parallel, and since must have an entry for each identifier. The simulator and
    // the output stream are captured by reference and must outlive every call.
    const auto setEvents = [&simulator, &out, stampTime, verbose](const QString &listName, quint32 listHandle,
                                                                  const QList<qint16> &ids, int leftOut,
                                                                  const QList<QDateTime> &since) {
        QList<PellexSimulator::ActiveEvent> events;
        QStringList shown;
        for (int i = 0; i < ids.size(); ++i) {
            // Indexes start at 0, so -1 matches none and all events stay active.
            if (i == leftOut)
                continue;
            PellexSimulator::ActiveEvent event;
            event.identifier = ids.at(i);
            // Seconds since the epoch, narrowed to 32 bits. Without --event-time the attribute
            // bytes stay empty.
            if (stampTime)
                event.attributeValues = PellexSimulator::encodeTime(quint32(since.at(i).toSecsSinceEpoch()), 0);
            events.append(event);
            shown.append(QString::number(ids.at(i)));
        }
        simulator.setActiveEvents(listHandle, events);
        // An empty list is printed too, with nothing after the colon. The endl flushes, so a
        // program reading through a pipe sees each state at once.
        if (verbose)
            out << "active events " << listName << ": " << shown.join(QLatin1Char(',')) << Qt::endl;
    };
    // What the event timer needs to rebuild a list's state at each step. ids stays as given on the
    // command line; since has the same length and holds, at the same index, when that event last
    // became active.
    struct EventEntry
    {
        QString listName;
        quint32 listHandle = 0;
        QList<qint16> ids;
        QList<QDateTime> since;
    };
    QList<EventEntry> eventLists;
    const QStringList eventEntries = parser.values(eventOption);
    // Read once, so the events of all lists share one start time.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    for (const QString &entry : eventEntries) {
        QString listName;
        QList<qint16> ids;
        if (!parseEventEntry(entry, &listName, &ids)) {
            err << "--event wants LIST:ID[,ID...] with 16-bit identifiers" << Qt::endl;
            return 1;
        }
        // The name is looked up in the loaded definition; 0 means there is no such list.
        const quint32 listHandle = simulator.eventListHandleOf(listName);
        if (listHandle == 0) {
            err << "--event: no event list " << listName << Qt::endl;
            return 1;
        }
        const QList<QDateTime> since(ids.size(), started);
        // Applied before listen(), so the first client already finds these events active.
        setEvents(listName, listHandle, ids, -1, since);
        eventLists.append(EventEntry{listName, listHandle, ids, since});
    }
    const int varyInterval = parser.value(varyIntervalOption).toInt(&ok);
    // Checked even when nothing is varied, because the value is always parsed.
    if (!ok || varyInterval < 10) {
        err << "--vary-interval wants at least 10 ms" << Qt::endl;
        return 1;
    }
    // Declared after the simulator and so destroyed before it. Timers fire only inside exec(), so
    // no step can happen during the rest of the set-up.
    QTimer varyTimer;
    int tick = 0;
    QObject::connect(&varyTimer, &QTimer::timeout, &simulator, [&simulator, &varied, &tick] {
        // Counted up first, so the first timeout uses tick 1. All varied variables share this
        // counter and move in step.
        ++tick;
        for (quint32 handle : std::as_const(varied))
            simulator.setValue(handle, variedValue(simulator, handle, tick));
    });
    // Every 10 steps the next event of each list goes for a while; after the
    // last one all are back, so a client sees events come and go.
    QTimer eventTimer;
    int eventStep = 0;
    // Each list cycles through one state per event plus one with all active, so lists of different
    // lengths have different periods. With identifiers 7,8 there are 3 states: step 1 leaves out
    // 7, step 2 leaves out 8, step 3 has both, step 4 leaves out 7 again.
    QObject::connect(&eventTimer, &QTimer::timeout, &simulator, [&eventLists, &eventStep, &setEvents] {
        ++eventStep;
        for (EventEntry &entry : eventLists) {
            // At least 1 even for a list without identifiers, so the remainders below never divide
            // by zero; such a list simply stays empty.
            const int states = int(entry.ids.size()) + 1;
            // The event left out by the previous step is active again from now.
            const int comesBack = (eventStep - 1) % states - 1;
            if (comesBack >= 0)
                entry.since[comesBack] = QDateTime::currentDateTimeUtc();
            // Must follow the restamping, or the returning event would be sent with its old start
            // time.
            setEvents(entry.listName, entry.listHandle, entry.ids, eventStep % states - 1, entry.since);
        }
    });
    if (parser.isSet(varyEventsOption)) {
        // Decided here because the lists are complete only after all --event entries have been
        // parsed.
        if (eventLists.isEmpty()) {
            err << "--vary-events wants at least one --event" << Qt::endl;
            return 1;
        }
        // Ten times slower than the variables: the default of 250 ms makes an event step every 2.5
        // seconds.
        eventTimer.start(varyInterval * 10);
    }
    if (!varied.isEmpty())
        varyTimer.start(varyInterval);
    if (parser.isSet(verboseOption)) {
        // Connected only for verbose runs. The opcode is padded to two hex digits, so 5 prints as
        // 0x05.
        QObject::connect(&simulator, &PellexSimulator::requestReceived, &simulator,
                         [&out](quint8 opcode, const QByteArray &) {
                             out << "request 0x" << QString::number(opcode, 16).rightJustified(2, QLatin1Char('0'))
                                 << Qt::endl;
                         });
        QObject::connect(&simulator, &PellexSimulator::valueWritten, &simulator,
                         [&out, &simulator](quint32 handle, const QByteArray &value) {
                             // The raw bytes are printed in hex, as the signal carries no type for
                             // the value.
                             out << "written " << simulator.nameOf(handle) << " " << value.toHex() << Qt::endl;
                         });
    }

    const quint16 port = quint16(parser.value(portOption).toUInt());
    const QHostAddress host(parser.value(hostOption));
    // Only a numeric address is accepted: QHostAddress does not look up host names, so one of
    // those ends up null here.
    if (host.isNull()) {
        err << "not an address: " << parser.value(hostOption) << Qt::endl;
        return 1;
    }
    if (!simulator.listen(host, port)) {
        err << "cannot listen on " << host.toString() << ":" << port << ": " << simulator.errorString()
            << Qt::endl;
        return 1;
    }
    // Prints the port actually bound, which is the only way to learn it when --port is 0. The
    // program's test waits for the words "listening on", so they must appear only after listen()
    // has succeeded.
    out << "Pellex simulator listening on " << host.toString() << ":" << simulator.serverPort()
        << " (control " << simulator.controlIdentifier() << ", application "
        << simulator.applicationIdentifier() << ", " << simulator.handles().size() << " variables)"
        << Qt::endl;
    return app.exec();
}
