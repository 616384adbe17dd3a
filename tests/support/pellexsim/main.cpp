// pellex-simulator: a Pellex control on a TCP port, for pointing a client at by hand.

#include "pellexsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Tells plain XML from compressed data by its start alone: once leading white space is trimmed,
// the first character must be '<', or a UTF-8 byte order mark directly followed by '<'. An empty
// file gives false, and so does one whose first 64 bytes are all white space.
bool looksLikeXml(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(64).trimmed();
    return head.startsWith('<') || head.startsWith("\xEF\xBB\xBF<");
}

} // namespace

// Sets the simulator up completely before it listens, so the first client already meets the chosen
// definition, passwords and limits. An unreadable file, a malformed level or account entry, or an
// unusable address ends the program with 1.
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
    parser.addOptions({hostOption, portOption, sidOption, xmlOption, plainOption, controlOption,
                       applicationOption, levelOption, accountOption, multiplierOption, chunkOption,
                       noMultipleOption});
    // Handles --help and unknown options by itself and exits the process, so the code below can
    // rely on the options declared above.
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    PellexSimulator simulator;

    if (parser.isSet(sidOption)) {
        QFile file(parser.value(sidOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        QByteArray bytes = file.readAll();
        QByteArray xml;
        // The suffix decides before the content does, and the comparison is case-sensitive:
        // "panel.v2.sid" has the suffix "sid" and takes this branch, while "panel.SID" goes on to
        // the content check.
        if (QFileInfo(file.fileName()).suffix() == QLatin1String("sid")) {
            bytes = bytes.mid(10); // the container header; a control serves the stream alone
            xml = PellexSimulator::zlibUncompress(bytes);
            // The bytes are served still compressed; the inflated copy in xml is for learning the
            // variables.
            simulator.setInterfaceDefinition(bytes);
        } else if (looksLikeXml(bytes)) {
            xml = bytes;
            simulator.setInterfaceDefinition(parser.isSet(plainOption) ? bytes
                                                                       : PellexSimulator::zlibCompress(bytes));
        } else {
            // Neither a .sid file nor XML: the bytes are served unchanged, and inflating them is
            // an attempt whose empty result is dealt with below.
            xml = PellexSimulator::zlibUncompress(bytes);
            simulator.setInterfaceDefinition(bytes);
        }
        if (!xml.isEmpty()) {
            QString message;
            // A parse error is reported but does not end the program, since the definition to
            // serve is already set.
            if (!simulator.loadDefinitionXml(xml, &message))
                err << "definition XML: " << message << Qt::endl;
        } else if (!parser.isSet(xmlOption)) {
            // Not fatal either: the definition is still served. With --xml given there is no
            // message, because the variables come from that file.
            err << "cannot inflate the definition (gzip?): give its XML with --xml to learn variables"
                << Qt::endl;
        }
    }
    // Runs after the --sid block, and also without --sid; in that case variables are learnt but no
    // interface definition is set here.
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
    // Both identifiers are set after the definition is loaded, so one given on the command line
    // has the last word.
    if (parser.isSet(controlOption))
        simulator.setControlIdentifier(parser.value(controlOption));
    if (parser.isSet(applicationOption))
        simulator.setApplicationIdentifier(parser.value(applicationOption));
    const QStringList levels = parser.values(levelOption);
    for (const QString &entry : levels) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        bool ok = false;
        // Splits at the first colon, so a password may contain colons itself: "3:ab:cd" gives
        // level 3 and the password "ab:cd", and "3:" gives an empty password. Without a colon, or
        // with nothing before it, toInt() is not called and ok stays false, which the check below
        // refuses.
        const int level = colon > 0 ? entry.left(colon).toInt(&ok) : -1;
        if (!ok || level < 0 || level > 255) {
            err << "--level-password wants LEVEL:PASSWORD with a level of 0 to 255" << Qt::endl;
            return 1;
        }
        simulator.setLevelPassword(level, entry.mid(colon + 1));
    }
    const QStringList accounts = parser.values(accountOption);
    for (const QString &entry : accounts) {
        const int first = entry.indexOf(QLatin1Char(':'));
        const int last = entry.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        // The first colon ends the user and the last one starts the level, so the password between
        // them may hold colons: "op:a:b:2" has first 2 and last 6, which gives user "op", a
        // password of 6 - 2 - 1 = 3 characters, "a:b", and level 2. With a single colon, as in
        // "op:2", first equals last and the entry is refused.
        const int level = last > first ? entry.mid(last + 1).toInt(&ok) : -1;
        if (first <= 0 || !ok || level < 0 || level > 255) {
            err << "--account wants USER:PASSWORD:LEVEL" << Qt::endl;
            return 1;
        }
        simulator.addAccount(entry.left(first), entry.mid(first + 1, last - first - 1), level);
    }
    bool ok = false;
    // toInt() rewrites ok on each call, so one flag serves both numbers. Without the options the
    // parser yields the simulator's own default constants; text that is not an int leaves the
    // setting as it was.
    const qint32 multiplier = parser.value(multiplierOption).toInt(&ok);
    if (ok)
        simulator.setAuthenticationMultiplier(multiplier);
    const int chunk = parser.value(chunkOption).toInt(&ok);
    if (ok)
        simulator.setSidChunkSize(chunk);
    if (parser.isSet(noMultipleOption))
        simulator.setReadMultipleSupported(false);

    const quint16 port = quint16(parser.value(portOption).toUInt());
    const QHostAddress host(parser.value(hostOption));
    if (host.isNull()) {
        err << "not an address: " << parser.value(hostOption) << Qt::endl;
        return 1;
    }
    if (!simulator.listen(host, port)) {
        err << "cannot listen on " << host.toString() << ":" << port << ": " << simulator.errorString()
            << Qt::endl;
        return 1;
    }
    // Printed after listen() has succeeded, because with port 0 the system picks the port and
    // serverPort() knows it only then. Messages about problems go to stderr, which leaves this
    // line alone on stdout.
    out << "Pellex simulator listening on " << host.toString() << ":" << simulator.serverPort()
        << " (control " << simulator.controlIdentifier() << ", application "
        << simulator.applicationIdentifier() << ", " << simulator.handles().size() << " variables)"
        << Qt::endl;
    return app.exec();
}
