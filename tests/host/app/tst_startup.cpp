/*
 * Tests how the program starts from its command line: parseStartup() is given argument lists, and
 * the tests compare its result, the StartupPlan it fills, the messages it shows and the view
 * properties it changes. A result of -1 ends the program, 0 lets it go on. initTestCase() builds
 * one temporary directory of good and bad files, which the table rows name through %DIR%, and
 * init() empties the message list before each row. Later tests watch exitWhenStartFails() act on a
 * loading view, and run the built program as a child process to read its output.
 */
#include "applicationview.h"
#include "badfiles.h"
#include "demorun.h"
#include "hosttestsupport.h"
#include "messagelog.h"
#include "startup.h"
#include "testfiles.h"
#include "viewproperties.h"

#include <QResource>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

// QtTest calls these slots in the order they are declared. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row. View properties and the user
// settings file are shared by the whole process, so a test that changes them either sets what it
// needs first or puts the old state back.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void refused_data();
    void refused();
    void unreadableSettingsFileRefused();
    void unreadableSettingsFileKept();
    void modes_data();
    void modes();
    void viewOptionsApplied();
    void viewOptionsKeptWhenAbsent();
    void scaleValues_data();
    void scaleValues();
    void failedStartEndsProgram_data();
    void failedStartEndsProgram();
    void startedApplicationShownRunning_data();
    void startedApplicationShownRunning();
    void rebuiltApplicationRunsItsOwnCode();

private:
    // Puts a program name in front, as argv has it, so the rows list just what a user would type
    // after it. args({}) is therefore a start without arguments, not an empty list.
    QStringList args(const QStringList &rest) const { return QStringList{QStringLiteral("ostrand")} + rest; }
    // The help text as the program itself printed it in initTestCase(). refused() puts it in place
    // of %HELP%, so a change to the help wording needs no change in the table.
    QString m_help;
    // Lives as long as the test object, so its files serve the tests one after another. Rows for
    // missing files rely on none.zgui and none.qml not being created in it.
    QTemporaryDir m_dir;
    QString m_qml;
    QString m_zgui;
    QString m_badZgui;
};

// Runs once, before any _data slot and before the first init(). A failed check here keeps the
// tests from running, so broken fixtures do not show up as start-up errors.
void tst_Startup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_qml = TestFiles::writeFile(m_dir, QStringLiteral("app.qml"), "import QtQuick 2.15\nItem {}\n");
    QVERIFY(!m_qml.isEmpty());
    // The name matters: the rows spell this file as %DIR%/pump.zgui instead of using the member.
    // Its content comes from the resource file whose path the build passes in as PANELAPP_RCC.
    m_zgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("pump.zgui"));
    QVERIFY(!m_zgui.isEmpty());
    m_badZgui = TestFiles::writeFile(m_dir, QStringLiteral("bad.zgui"), "this is not a GUI definition file");
    QVERIFY(!m_badZgui.isEmpty());
    // Files no reader may wait on or swallow.
    QCOMPARE(BadFiles::make(m_dir).size(), 5);
    // Written first because mkfifo() makes no directories: inififo/ has to exist before the FIFO
    // can go into it. The FIFO shares the base name app with the QML file, which is what makes it
    // that application's settings file.
    QVERIFY(!TestFiles::writeFile(m_dir, QStringLiteral("inififo/app.qml"), "import QtQuick 2.15\nItem {}\n").isEmpty());
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("inififo/app.ini"))).constData(), 0600), 0);

    StartupPlan plan;
    // Asking for help gives -1 like a refusal, with the help text as the single message. That
    // message is kept here because init() clears the list before the first test.
    QCOMPARE(parseStartup(args({QStringLiteral("--help")}), &plan), -1);
    QCOMPARE(HostTest::messages().size(), 1);
    m_help = HostTest::messages().first();
    QVERIFY(m_help.contains(QStringLiteral("Ostrand")));
    QVERIFY(m_help.contains(QStringLiteral("--zgui")));
    QVERIFY(m_help.contains(QStringLiteral("source")));
    // Several tests select Tamber, and the "platform case" row expects tamber to be refused.
    // Checking the exact spelling here shows that the row fails on its case and not on a missing
    // platform.
    QVERIFY(viewProperties()->hasPlatform(QStringLiteral("Tamber")));
}

// Runs before each row, not just before each method, so a test can compare the whole message list
// with what its own start produced.
void tst_Startup::init()
{
    HostTest::messages().clear();
}

// Each row pairs arguments with the one message they must produce. The placeholders are filled in
// by refused(), in the arguments as well as in the message.
void tst_Startup::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // %HELP% and %DIR% are filled in

    const QString scale = QStringLiteral("Incorrect scale format.\n%HELP%");
    const QString maxScale = QStringLiteral("Incorrect maximum scale format.\n%HELP%");
    QTest::newRow("help") << QStringList{QStringLiteral("-h")} << QStringLiteral("%HELP%");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("option without value") << QStringList{QStringLiteral("-s")} << QStringLiteral("Missing value after '-s'.");
    // Names are matched with their case: Tamber is a known platform, tamber is not.
    QTest::newRow("platform case") << QStringList{QStringLiteral("-p"), QStringLiteral("tamber")}
                                   << QStringLiteral("<platform>: tamber not supported. Check specified arguments.\n\n%HELP%");
    QTest::newRow("unknown panel") << QStringList{QStringLiteral("--paneltype"), QStringLiteral("Narrow")}
                                   << QStringLiteral("<panelType>: Narrow not supported. Check specified arguments.\n\n%HELP%");
    QTest::newRow("scale text") << QStringList{QStringLiteral("-s"), QStringLiteral("abc")} << scale;
    QTest::newRow("scale zero") << QStringList{QStringLiteral("-s"), QStringLiteral("0")} << scale;
    // The value begins with a dash, yet it has to be read as the value of -s and not as another
    // option, so the complaint is about the scale format.
    QTest::newRow("scale negative") << QStringList{QStringLiteral("-s"), QStringLiteral("-1.5")} << scale;
    QTest::newRow("scale infinite") << QStringList{QStringLiteral("-s"), QStringLiteral("inf")} << scale;
    QTest::newRow("scale nan") << QStringList{QStringLiteral("--scale"), QStringLiteral("nan")} << scale;
    // 1e999 is too large for a double and counts as a format error. 1e308 further down still fits
    // in a double, so it passes the format check and is refused by the range check with a
    // different message.
    QTest::newRow("scale huge") << QStringList{QStringLiteral("-s"), QStringLiteral("1e999")} << scale;
    QTest::newRow("max scale text") << QStringList{QStringLiteral("-m"), QStringLiteral("big")} << maxScale;
    QTest::newRow("max scale zero") << QStringList{QStringLiteral("-m"), QStringLiteral("0")} << maxScale;
    QTest::newRow("max scale nan") << QStringList{QStringLiteral("--maxscale"), QStringLiteral("NaN")} << maxScale;
    QTest::newRow("missing zgui") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/none.zgui")}
                                  << QStringLiteral("<zgui> file not found.\n%DIR%/none.zgui\n%HELP%");
    QTest::newRow("bad zgui") << QStringList{QStringLiteral("--zgui"), QStringLiteral("%DIR%/bad.zgui")}
                              << QStringLiteral("Error reading GUI definition file.\nThe file is not a GUI definition file.");
    // The two-argument arg() fills both markers in one pass. %DIR% survives it, since a marker for
    // arg() needs a digit after the percent sign, and refused() can still replace it later.
    const QString unreadableZgui = QStringLiteral("Error reading GUI definition file.\n%1: %2");
    // /dev/zero has no end and a FIFO without a writer blocks whoever opens it for reading, so
    // both have to be turned down by their file type before any read.
    QTest::newRow("zgui device") << QStringList{QStringLiteral("-z"), QStringLiteral("/dev/zero")}
                                 << unreadableZgui.arg(QStringLiteral("/dev/zero"), BadFiles::notRegular);
    QTest::newRow("zgui fifo") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/fifo")}
                               << unreadableZgui.arg(QStringLiteral("%DIR%/fifo"), BadFiles::notRegular);
    // The limit is 256 * 1024 * 1024 = 268435456 bytes for a GUI definition file and 16 * 1024 *
    // 1024 = 16777216 for a QML source. The same sparse file has to exceed the larger of the two
    // to serve both rows.
    QTest::newRow("zgui huge") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/sparse")}
                               << unreadableZgui.arg(QStringLiteral("%DIR%/sparse"),
                                                     QStringLiteral("larger than 268435456 bytes"));
    QTest::newRow("qml device") << QStringList{QStringLiteral("/dev/zero")}
                                << QStringLiteral("<source> cannot be read.\n/dev/zero: not a regular file");
    QTest::newRow("qml fifo") << QStringList{QStringLiteral("%DIR%/fifo")}
                              << QStringLiteral("<source> cannot be read.\n%DIR%/fifo: not a regular file");
    QTest::newRow("qml huge") << QStringList{QStringLiteral("%DIR%/sparse")}
                              << QStringLiteral("<source> cannot be read.\n%DIR%/sparse: larger than 16777216 bytes");
    // The QML file itself is fine here. The refusal comes from app.ini beside it, which shows that
    // the settings file is checked during parseStartup() and not first when the application loads.
    QTest::newRow("application ini fifo")
        << QStringList{QStringLiteral("%DIR%/inififo/app.qml")}
        << QStringLiteral("The application's settings file cannot be read.\n%DIR%/inififo/app.ini: not a regular file");
    QTest::newRow("scale out of range") << QStringList{QStringLiteral("-s"), QStringLiteral("1e308")}
                                        << QStringLiteral("Scale 1e308 is out of range: it must lie between 0.1 and 10.\n%HELP%");
    QTest::newRow("scale too small") << QStringList{QStringLiteral("--scale"), QStringLiteral("0.01")}
                                     << QStringLiteral("Scale 0.01 is out of range: it must lie between 0.1 and 10.\n%HELP%");
    QTest::newRow("max scale out of range")
        << QStringList{QStringLiteral("-m"), QStringLiteral("11")}
        << QStringLiteral("Maximum scale 11 is out of range: it must lie between 0.1 and 10.\n%HELP%");
    // Repeated options are refused with their values listed in the order given, one per line. The
    // next row shows that the short and the long name count as the same option: -s 1.5 and --scale
    // 2 make two.
    QTest::newRow("zgui twice")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("-z"), QStringLiteral("/etc/passwd")}
        << QStringLiteral("The option -z/--zgui can be given once only, got 2:\n%DIR%/pump.zgui\n/etc/passwd\n\n%HELP%");
    QTest::newRow("scale by both names")
        << QStringList{QStringLiteral("-s"), QStringLiteral("1.5"), QStringLiteral("--scale"), QStringLiteral("2")}
        << QStringLiteral("The option -s/--scale can be given once only, got 2:\n1.5\n2\n\n%HELP%");
    QTest::newRow("config three times")
        << QStringList{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-c"), QStringLiteral("3")}
        << QStringLiteral("The option -c/--config can be given once only, got 3:\n1\n2\n3\n\n%HELP%");
    // With -z a relative source is looked up in the resources of that file, so the message names
    // :/absent.qml and not a path in the working directory.
    QTest::newRow("zgui without main") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("absent.qml")}
                                       << QStringLiteral("<source> not found.\n:/absent.qml\n%HELP%");
    // With a GUI definition file the source names a file inside it: a local
    // file that exists must not pass the check and then fail to load.
    const QString notInside = QStringLiteral(
        "<source> %1 is not a file inside the GUI definition file: name it from the file's root, for example main.qml.\n\n%HELP%");
    QTest::newRow("zgui with a local absolute file")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("/etc/passwd")}
        << notInside.arg(QStringLiteral("/etc/passwd"));
    QTest::newRow("zgui with a local absolute qml file")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("%DIR%/app.qml")}
        << notInside.arg(QStringLiteral("%DIR%/app.qml"));
    // The path is judged after its dots are resolved: ../app.qml leaves the root and is refused,
    // while ./sub/../main.qml in modes_data() comes out as main.qml and is accepted.
    QTest::newRow("zgui with a file above its root")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("../app.qml")}
        << notInside.arg(QStringLiteral("../app.qml"));
    QTest::newRow("zgui with a url") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("file:///etc/passwd")}
                                     << notInside.arg(QStringLiteral("file:///etc/passwd"));
    // Only one source: a second is refused in words, not dropped.
    QTest::newRow("two sources") << QStringList{QStringLiteral("%DIR%/app.qml"), QStringLiteral("%DIR%/none.qml")}
                                 << QStringLiteral("Too many arguments: only one <source> can be given, got 2.\n%DIR%/app.qml\n%DIR%/none.qml\n\n%HELP%");
    QTest::newRow("zgui and two sources")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("main.qml"), QStringLiteral("x.qml")}
        << QStringLiteral("Too many arguments: only one <source> can be given, got 2.\nmain.qml\nx.qml\n\n%HELP%");
    // A scale above the maximum given with it is refused, not taken as a new
    // maximum (and nothing is stored).
    QTest::newRow("scale above the maximum given")
        << QStringList{QStringLiteral("-s"), QStringLiteral("5"), QStringLiteral("-m"), QStringLiteral("2")}
        << QStringLiteral("Scale 5 is larger than the maximum scale 2 given with it.\n%HELP%");
    QTest::newRow("scale above the maximum given, long names")
        << QStringList{QStringLiteral("--maxscale"), QStringLiteral("1.5"), QStringLiteral("--scale"), QStringLiteral("1.75")}
        << QStringLiteral("Scale 1.75 is larger than the maximum scale 1.5 given with it.\n%HELP%");
    QTest::newRow("empty configuration") << QStringList{QStringLiteral("-c"), QString()}
                                         << QStringLiteral("No configuration ID specified.");
    QTest::newRow("missing qml") << QStringList{QStringLiteral("%DIR%/none.qml")}
                                 << QStringLiteral("<source> not found.\n%DIR%/none.qml\n%HELP%");
}

// Checks three things per row: the result is -1, exactly one message appears with the expected
// text, and the shared scale and maximum are as before. The last one catches a start that stores
// one option before it finds the next one wrong.
void tst_Startup::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    for (QString &a : arguments)
        a.replace(QStringLiteral("%DIR%"), m_dir.path());
    message.replace(QStringLiteral("%DIR%"), m_dir.path());
    message.replace(QStringLiteral("%HELP%"), m_help);
    // Read from the live properties instead of written as constants, because the values depend on
    // which tests ran earlier and on the stored settings.
    const qreal scaleBefore = viewProperties()->scale();
    const qreal maxBefore = viewProperties()->maxScale();

    StartupPlan plan;
    {
        // A reader that waits on a FIFO is let go, and fails the row.
        BadFiles::FifoWatchdog fifo(m_dir.filePath(QStringLiteral("fifo")));
        // The second FIFO needs a watchdog of its own. Without it a reader stuck on app.ini would
        // hang the test program instead of failing one row.
        BadFiles::FifoWatchdog iniFifo(m_dir.filePath(QStringLiteral("inififo/app.ini")));
        QCOMPARE(parseStartup(args(arguments), &plan), -1);
        QVERIFY2(!fifo.stop() && !iniFifo.stop(), "start-up waited on a FIFO");
    }
    QCOMPARE(HostTest::messages(), QStringList{message});
    QCOMPARE(viewProperties()->scale(), scaleBefore);
    QCOMPARE(viewProperties()->maxScale(), maxBefore);
}

// A per-user settings file that is no regular file stops the program before
// anything reads it, and says why.
void tst_Startup::unreadableSettingsFileRefused()
{
    const QString path = UserSettings::defaultFilePath();
    // Writes pending values out first, so that the file set aside on the next lines is complete
    // and nothing is left to be written while the FIFO stands in its place.
    QSettings().sync();
    QVERIFY(QFile::exists(path));
    const QString kept = path + QStringLiteral(".kept");
    QVERIFY(QFile::rename(path, kept));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    StartupPlan plan;
    // The outcome is kept in locals and checked further down, after the real file is back. A
    // failing QCOMPARE returns from the method at once, and here that would leave the FIFO as the
    // settings file for the tests that follow.
    int result = 0;
    bool waited = false;
    {
        BadFiles::FifoWatchdog fifo(path);
        result = parseStartup(args({}), &plan);
        waited = fifo.stop();
    }
    // The FIFO has to go before the rename, since QFile::rename() does not replace an existing
    // file.
    QFile::remove(path);
    QVERIFY(QFile::rename(kept, path));
    QVERIFY2(!waited, "start-up waited on the settings file");
    QCOMPARE(result, -1);
    QCOMPARE(HostTest::messages(),
             QStringList{QStringLiteral("The settings file cannot be read.\n") + path
                         + QStringLiteral(": not a regular file")});
}

// A settings file Qt reads only in part is copied aside before anything can
// rewrite it, the message log says where, the same file is not copied twice
// and an older copy is never overwritten.
void tst_Startup::unreadableSettingsFileKept()
{
    const QString path = UserSettings::defaultFilePath();
    QSettings().sync();
    QVERIFY(QFile::exists(path));
    const QString saved = path + QStringLiteral(".saved");
    // QFile::copy() refuses to overwrite, so a copy left from an earlier run would make the next
    // line fail.
    QFile::remove(saved);
    QVERIFY(QFile::copy(path, saved));
    // Set up only after the copy is known to exist, because it deletes the settings file. From
    // here on it runs on each way out, including the return inside a failing check. It removes
    // before it renames, as rename does not overwrite, and the final sync() makes QSettings reread
    // the restored file.
    const auto restore = qScopeGuard([&] {
        for (const QString &copy : {QStringLiteral(".unreadable"), QStringLiteral(".unreadable.2")})
            QFile::remove(path + copy);
        QFile::remove(path);
        QFile::rename(saved, path);
        QSettings().sync();
    });
    const auto writeBytes = [](const QString &file, const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    // The length is given because the bytes contain zeros: without it QByteArray would stop at the
    // first one. 40 is the full length of the literal, so it has to change together with the text.
    // The last line opens a section header and does not close it.
    const QByteArray garbage("\x7f\x45\x4c\x46\x02\x01[\x01\x00\x00\x00\xff\xfe\nbinary\x00\x01\x02 garbage\n[Display", 40);
    QVERIFY(writeBytes(path, garbage));
    const auto fileBytes = [](const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    };

    // The log is shared by the whole process. Remembering its length lets mid() pick out the rows
    // this start added.
    const int logStart = MessageLog::instance()->rows().size();
    StartupPlan plan;
    // Unlike a FIFO, damaged content does not stop the program: the start gives 0 and shows no
    // message, and the user learns of it from the log alone.
    QCOMPARE(parseStartup(args({}), &plan), 0);
    QCOMPARE(HostTest::messages(), QStringList());
    QCOMPARE(fileBytes(path + QStringLiteral(".unreadable")), garbage);
    const QStringList logged = MessageLog::instance()->rows().mid(logStart);
    const QString said = QStringLiteral("The settings file %1 cannot be read whole; it is kept as %1.unreadable.").arg(path);
    // Looks for the sentence inside a row, not for an equal row, so text that the log puts around
    // it does not matter. On failure the new rows are printed.
    QVERIFY2(std::any_of(logged.cbegin(), logged.cend(), [&](const QString &row) { return row.contains(said); }),
             qPrintable(logged.join(QLatin1Char('\n'))));

    // A second start with the same file keeps no second copy.
    QCOMPARE(parseStartup(args({}), &plan), 0);
    QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable.2")));

    // Another unreadable file goes beside the first copy, which stays.
    const QByteArray other = garbage + QByteArray("\n[more");
    QVERIFY(writeBytes(path, other));
    QCOMPARE(parseStartup(args({}), &plan), 0);
    QCOMPARE(fileBytes(path + QStringLiteral(".unreadable")), garbage);
    QCOMPARE(fileBytes(path + QStringLiteral(".unreadable.2")), other);

    // A file that reads fine is left alone.
    QVERIFY(writeBytes(path, "[Display]\nScale=1.5\n"));
    // Both copies are removed before the start, so that a copy found afterwards can only come from
    // this start.
    QFile::remove(path + QStringLiteral(".unreadable"));
    QFile::remove(path + QStringLiteral(".unreadable.2"));
    QCOMPARE(parseStartup(args({}), &plan), 0);
    QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable")));
}

// Rows are accepted starts with the plan they must give. Where an application runs, mainUrl is
// what gets loaded and sourceFile is the file on disk it came from; for a GUI definition file
// these differ, qrc:/main.qml against pump.zgui.
void tst_Startup::modes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("mainUrl");
    QTest::addColumn<QString>("sourceFile");
    QTest::addColumn<QString>("configurationId");

    QTest::newRow("nothing") << QStringList{} << int(StartupPlan::None) << QString() << QString() << QString();
    QTest::newRow("local qml") << QStringList{QStringLiteral("%DIR%/app.qml")} << int(StartupPlan::RunApplication)
                               << QStringLiteral("file://%DIR%/app.qml") << QStringLiteral("%DIR%/app.qml") << QString();
    QTest::newRow("zgui with a main file") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("main.qml")}
                                           << int(StartupPlan::RunApplication) << QStringLiteral("qrc:/main.qml")
                                           << QStringLiteral("%DIR%/pump.zgui") << QString();
    QTest::newRow("zgui main file named from the root")
        << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui"), QStringLiteral("./sub/../main.qml")}
        << int(StartupPlan::RunApplication) << QStringLiteral("qrc:/main.qml") << QStringLiteral("%DIR%/pump.zgui")
        << QString();
    QTest::newRow("zgui") << QStringList{QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui")}
                          << int(StartupPlan::RunApplication) << QStringLiteral("qrc:/main.qml")
                          << QStringLiteral("%DIR%/pump.zgui") << QString();
    // The configuration ID is expected to be empty although -c 3 was given: the losing option must
    // not linger in the plan.
    QTest::newRow("zgui wins over config")
        << QStringList{QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-z"), QStringLiteral("%DIR%/pump.zgui")}
        << int(StartupPlan::RunApplication) << QStringLiteral("qrc:/main.qml") << QStringLiteral("%DIR%/pump.zgui") << QString();
    QTest::newRow("configuration") << QStringList{QStringLiteral("--config"), QStringLiteral("3")}
                                   << int(StartupPlan::LoadConfiguration) << QString() << QString() << QStringLiteral("3");
    // parseStartup() passes the ID on without looking it up, so an unknown one is no reason to
    // refuse the start.
    QTest::newRow("unknown configuration still starts")
        << QStringList{QStringLiteral("-c"), QStringLiteral("no such id")} << int(StartupPlan::LoadConfiguration)
        << QString() << QString() << QStringLiteral("no such id");
}

void tst_Startup::modes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QString, mainUrl);
    QFETCH(QString, sourceFile);
    QFETCH(QString, configurationId);
    for (QString &a : arguments)
        a.replace(QStringLiteral("%DIR%"), m_dir.path());
    mainUrl.replace(QStringLiteral("%DIR%"), m_dir.path());
    sourceFile.replace(QStringLiteral("%DIR%"), m_dir.path());

    StartupPlan plan;
    QCOMPARE(parseStartup(args(arguments), &plan), 0);
    QCOMPARE(HostTest::messages(), QStringList());
    QCOMPARE(int(plan.mode), mode);
    QCOMPARE(plan.configurationId, configurationId);
    // URLs are compared just for rows that run an application; the other modes are covered by the
    // mode and the configuration ID.
    if (mode == StartupPlan::RunApplication) {
        QCOMPARE(plan.mainUrl.toString(), mainUrl);
        QCOMPARE(plan.sourceUrl.toLocalFile(), sourceFile);
        QVERIFY(plan.mainFileInfo.exists());
    }
    // Set when a GUI definition file was opened. While the plan holds it, the file's content is
    // reachable under :/, so whoever takes the plan has to keep the resource for as long as the
    // application runs.
    if (plan.resource) {
        QCOMPARE(plan.translationsUrl, QUrl(QStringLiteral("qrc:/translations")));
        QVERIFY(QFile::exists(QStringLiteral(":/main.qml")));
        plan.resource.reset();
        // The plan's resources go with it.
        QVERIFY(!QFile::exists(QStringLiteral(":/main.qml")));
    }
}

void tst_Startup::viewOptionsApplied()
{
    StartupPlan plan;
    QCOMPARE(parseStartup(args({QStringLiteral("-p"), QStringLiteral("Tamber"), QStringLiteral("-t"), QStringLiteral("Wide"),
                                QStringLiteral("-m"), QStringLiteral("3"), QStringLiteral("-s"), QStringLiteral("2.5")}),
                          &plan),
             0);
    QCOMPARE(viewProperties()->platform(), QStringLiteral("Tamber"));
    QCOMPARE(viewProperties()->panel(), QStringLiteral("Wide"));
    // The maximum is set before the scale.
    QCOMPARE(viewProperties()->maxScale(), 3.0);
    QCOMPARE(viewProperties()->scale(), 2.5);
    // Giving a platform without a panel type selects that platform's Default panel; Wide from the
    // start before is not carried over.
    QCOMPARE(parseStartup(args({QStringLiteral("-p"), QStringLiteral("Quillon")}), &plan), 0);
    QCOMPARE(viewProperties()->platform(), QStringLiteral("Quillon"));
    QCOMPARE(viewProperties()->panel(), QStringLiteral("Default"));
}

void tst_Startup::viewOptionsKeptWhenAbsent()
{
    // Sets values by hand, then starts without options: the start must not fall back to defaults
    // for what was not given.
    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Wide"));
    viewProperties()->setMaxScale(2.0);
    viewProperties()->setScale(1.25);
    StartupPlan plan;
    QCOMPARE(parseStartup(args({}), &plan), 0);
    QCOMPARE(viewProperties()->panel(), QStringLiteral("Wide"));
    QCOMPARE(viewProperties()->scale(), 1.25);
}

// The limits belong to the range: 0.1 and 10 are accepted, 0.09 and 10.01 are not. Negative zero
// is a row of its own because it parses as a number but is not greater than zero.
void tst_Startup::scaleValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << QStringLiteral("1") << true;
    QTest::newRow("fraction") << QStringLiteral("0.5") << true;
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("negative zero") << QStringLiteral("-0") << false;
    QTest::newRow("negative") << QStringLiteral("-2") << false;
    QTest::newRow("inf") << QStringLiteral("inf") << false;
    QTest::newRow("-inf") << QStringLiteral("-inf") << false;
    QTest::newRow("nan") << QStringLiteral("nan") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("text") << QStringLiteral("1.5x") << false;
    QTest::newRow("huge") << QStringLiteral("1e308") << false;
    QTest::newRow("above the range") << QStringLiteral("10.01") << false;
    QTest::newRow("below the range") << QStringLiteral("0.09") << false;
    QTest::newRow("largest") << QStringLiteral("10") << true;
    QTest::newRow("smallest") << QStringLiteral("0.1") << true;
}

void tst_Startup::scaleValues()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // -7 is a value parseScale() cannot accept, so finding it afterwards proves that a refused
    // text leaves the caller's variable untouched.
    double scale = -7;
    QCOMPARE(parseScale(text, &scale), accepted);
    if (accepted)
        QVERIFY(std::isfinite(scale) && scale > 0);
    else
        QCOMPARE(scale, -7.0);
}

// The error column decides which half of the test runs. For the syntax error it is main.qml:2,
// since the faulty Item stands on the second line of the QML text. Both missing-module rows use
// the same text and differ just in whether a message is shown.
void tst_Startup::failedStartEndsProgram_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<bool>("automated");
    QTest::addColumn<QString>("error"); // empty: the application loads

    const QByteArray missingModule = "import QtQuick 2.15\nimport NoSuchModule 1.0\nItem {}\n";
    const QByteArray syntaxError = "import QtQuick 2.15\nItem { width: }\n";
    QTest::newRow("missing module, interactive") << missingModule << false << QStringLiteral("NoSuchModule");
    QTest::newRow("missing module, automated") << missingModule << true << QStringLiteral("NoSuchModule");
    QTest::newRow("syntax error, interactive") << syntaxError << false << QStringLiteral("main.qml:2");
    QTest::newRow("loads") << QByteArray("import QtQuick 2.15\nItem {}\n") << false << QString();
}

void tst_Startup::failedStartEndsProgram()
{
    QFETCH(QByteArray, qml);
    QFETCH(bool, automated);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString main = TestFiles::writeFile(dir, QStringLiteral("main.qml"), qml);
    QVERIFY(!main.isEmpty());

    // Earlier tests leave other platforms and panels selected, so the view gets a fixed one before
    // it is created.
    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    ApplicationView panel;
    QList<int> exits;
    // Connected before setupViewer(), because a load can report its status inside that call. The
    // exit function records codes instead of ending the program, which lets the test see when and
    // how often it is called.
    exitWhenStartFails(&panel, automated, [&exits](int code) { exits.append(code); });
    QSignalSpy statuses(&panel, &ApplicationView::contentStatusChanged);
    panel.setMainUrl(QUrl::fromLocalFile(main));
    panel.setTranslationsUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("translations"))));
    panel.setSourceUrl(QUrl::fromLocalFile(main));
    panel.applyPanelChanges();
    panel.setupViewer();
    // QTRY_COMPARE looks at the condition before it runs the event loop. A status reported inside
    // setupViewer() thus passes at once, and an exit queued by it has not been handled yet when
    // the check for an empty list below is made.
    QTRY_COMPARE(statuses.size(), 1);

    if (error.isEmpty()) {
        QCOMPARE(statuses.first().first().toInt(), 1);
        QTest::qWait(0); // a queued exit would have run by now
        QCOMPARE(exits, QList<int>());
        QCOMPARE(HostTest::messages(), QStringList());
        return;
    }
    QCOMPARE(statuses.first().first().toInt(), 3);
    // Ended from the event loop, so that a failure before exec() still ends it.
    QCOMPARE(exits, QList<int>());
    QTRY_COMPARE(exits, QList<int>{-1});
    // An automated run ends with the same code -1 but shows nothing, as nobody would be there to
    // close a message. An interactive one gets a single message that also carries the QML error.
    if (automated) {
        QCOMPARE(HostTest::messages(), QStringList());
    } else {
        QCOMPARE(HostTest::messages().size(), 1);
        QVERIFY2(HostTest::messages().first().startsWith(QStringLiteral("Application loading failed.\n")),
                 qPrintable(HostTest::messages().first()));
        QVERIFY2(HostTest::messages().first().contains(error), qPrintable(HostTest::messages().first()));
    }
    // A later reload of the same panel is no start: it ends nothing.
    panel.applyPanelChanges();
    panel.setupViewer();
    // Gives a wrongly queued second exit the chance to run; without it the last check would pass
    // too early.
    QTest::qWait(0);
    QCOMPARE(exits, QList<int>{-1});
}

// Can use m_zgui and m_dir directly, without placeholders, because initTestCase() has run by the
// time a table is filled. The two applications signal readiness through different properties, so
// the name is part of the row.
void tst_Startup::startedApplicationShownRunning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("readyProperty");
    QTest::newRow("GUI definition file") << QStringList{QStringLiteral("-z"), m_zgui} << m_zgui
                                         << QStringLiteral("hasSettings");
    const QString qml = TestFiles::writeFile(m_dir, QStringLiteral("ready.qml"),
                                             "import QtQuick 2.15\nItem { property bool ready: true }\n");
    QTest::newRow("QML file") << QStringList{qml} << qml << QStringLiteral("ready");
}

// The program started with an application on its command line: once the
// application shows, the configuration window counts it as running.
void tst_Startup::startedApplicationShownRunning()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, readyProperty);
    QVERIFY(!file.isEmpty());
    // The child process gets its own home, configuration and cache directories, so it neither
    // reads nor changes the settings of the user who runs the tests.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform and the software renderer let the child run on a machine without a
    // display or a graphics card.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), readyProperty);
    // The child inherits the environment of the test run, so variables that could change its
    // behaviour are taken out.
    env.remove(QStringLiteral("OSTRAND_GRAB_FILE"));
    env.remove(QStringLiteral("OSTRAND_GRAB_AFTER_MS"));
    QProcess ostrand;
    ostrand.setProcessEnvironment(env);
    QByteArray output;
    QVERIFY2(DemoRun::runToEnd(ostrand, QStringLiteral(OSTRAND_BIN), arguments, &output), output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("ready-ms "), output.constData());
    // A line of the host's logging category, whatever the message pattern
    // puts before it.
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    const QString running = QStringLiteral("running-application ") + file;
    // The line has to end with the file's full path, so a longer path that merely begins with it
    // does not count, and it has to carry the category name, so the same words from another source
    // do not count either.
    const bool named = std::any_of(lines.cbegin(), lines.cend(), [&running](const QString &line) {
        return line.endsWith(running) && line.contains(QLatin1String("ostrand.app"));
    });
    QVERIFY2(named, output.constData());
}

// Two GUI definition files whose main.qml files have the same time, as a
// reproducible build makes them, run one after the other by the same user:
// each run shows its own file's code, not the code the QML disk cache keeps
// from the run before.
void tst_Startup::rebuiltApplicationRunsItsOwnCode()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // One fixed time for both files. Each main.qml is also loaded under the same URL,
    // qrc:/main.qml, so neither name nor time tells the two apart for the cache.
    const QDateTime time(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList files;
    for (const char *name : {"a", "b"}) {
        // The two texts differ in one letter of what they log, APP-a or APP-b, which is how the
        // output shows whose code ran.
        const QByteArray qml = QByteArray("import QtQuick 2.15\nItem {\n    property bool ready: true\n"
                                          "    Component.onCompleted: console.log(\"APP-")
                               + name + "\")\n}\n";
        QString error;
        const QString zgui = HostTest::makeGuiDefinition(home.path(), QString::fromLatin1(name) + QStringLiteral(".zgui"),
                                                         {{QStringLiteral("main.qml"), qml}}, time, &error);
        QVERIFY2(!zgui.isEmpty(), qPrintable(error));
        files << zgui;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("ready"));
    // An inherited setting that turns the disk cache off would let this test pass without testing
    // anything. The environment is built once, outside the loop, so the second run finds the cache
    // directory of the first.
    env.remove(QStringLiteral("QML_DISABLE_DISK_CACHE"));
    env.remove(QStringLiteral("OSTRAND_GRAB_FILE"));
    env.remove(QStringLiteral("OSTRAND_GRAB_AFTER_MS"));
    for (int run = 0; run < 2; ++run) {
        QProcess ostrand;
        ostrand.setProcessEnvironment(env);
        QByteArray output;
        QVERIFY2(DemoRun::runToEnd(ostrand, QStringLiteral(OSTRAND_BIN), {QStringLiteral("-z"), files.at(run)}, &output),
                 output.constData());
        QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
        const QByteArray own = run == 0 ? "APP-a" : "APP-b";
        const QByteArray other = run == 0 ? "APP-b" : "APP-a";
        // Both halves are needed: the run has to print its own mark, and the other file's mark
        // must be absent.
        QVERIFY2(output.contains(own) && !output.contains(other), output.constData());
    }
    // The second run had compiled code of the first to take.
    QDirIterator cached(home.filePath(QStringLiteral("cache")), {QStringLiteral("*.qmlc")}, QDir::Files,
                        QDirIterator::Subdirectories);
    QVERIFY(cached.hasNext());
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; without that the meta-object code is missing at link time.
HOST_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
