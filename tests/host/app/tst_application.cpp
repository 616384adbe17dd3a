/*
 * Checks an application record end to end: the paths it derives from its file, its form in a
 * settings group, the factory that turns such a group back into a record, and loading, unloading
 * and tags text. Most tests build a record, act on it and compare its getters, the settings keys
 * or the newest row of the process-wide message log. Files go to one temporary folder shared by
 * the tests. The record class registry is process-wide too, and two tests replace creators in it,
 * so the order in which the test slots are declared matters.
 */
#include "application.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolkmservice.h"
#include "simulatorapplication.h"
#include "zguifixtures.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The names of the change signals a record emits, in order.
std::shared_ptr<QStringList> recordSignals(Application *app, QObject *context)
{
    // The list is shared between the caller and the connected lambdas, so it stays alive while
    // either needs it. The connections end with the context object, which callers declare after
    // the record so that nothing is recorded while the record is being destroyed.
    auto names = std::make_shared<QStringList>();
    // Makes one slot for each signal. The slot takes no arguments, so it fits a change signal
    // whatever that signal carries.
    auto add = [names](const char *name) { return [names, name] { names->append(QLatin1String(name)); }; };
    QObject::connect(app, &Application::nameChanged, context, add("name"));
    QObject::connect(app, &Application::filePathChanged, context, add("filePath"));
    QObject::connect(app, &Application::mainFilePathChanged, context, add("mainFilePath"));
    QObject::connect(app, &Application::settingsFilePathChanged, context, add("settingsFilePath"));
    QObject::connect(app, &Application::tagsFilePathChanged, context, add("tagsFilePath"));
    QObject::connect(app, &Application::logFilePathChanged, context, add("logFilePath"));
    QObject::connect(app, &Application::translationsChanged, context, add("translations"));
    return names;
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a missing
// fixture shows up only in the checks that follow.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the newest log row without its first nine characters, which stand before the
// message; an empty log gives an empty string. Only the last row is seen, so a test has to ask
// right after the call that logs.
QString lastRow()
{
    MessageLog *log = MessageLog::instance();
    return log->rowCount() ? log->data(log->index(log->rowCount() - 1)).toString().mid(9) : QString();
}

// A record class the registry knows only by its place in registration.
class ExtraRecord : public Application
{
    Q_OBJECT
public:
    using Application::Application;
};

} // namespace

// Qt Test runs the private slots in the order they are declared here, and each name ending in
// _data fills the rows for the slot of the same name. A new test that needs the original creators
// of the record classes has to stand before createApplicationFactory.
class tst_Application : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void derivedPaths();
    void guiDefinitionSuffix_data();
    void guiDefinitionSuffix();
    void pathsFromApplicationSettings();
    void setFilePathSignals();
    void copyConstructor();
    void serializeRoundTrip();
    void mainFilePathLosesQrc();
    void migrateEarlierLayout();
    void validRecordIgnoresDeserialize();
    // Before the tests below, which replace creators of known classes.
    void storedRecordsOfEarlierRuns_data();
    void storedRecordsOfEarlierRuns();
    void createApplicationFactory();
    void typeNumbersStable();
    void startAndStop();
    void loadGuiDefinition();
    void loadMissingFileFails_data();
    void loadMissingFileFails();
    void loadCorruptGuiDefinition();
    void destructionUnloads();
    void tagsContent();

private:
    // Lives as long as the test object and is not emptied between tests, so each test uses file
    // names of its own. A reused name would bring in settings left by an earlier test.
    QTemporaryDir m_dir;
    QString writeZgui(const QString &name, const QByteArray &bytes)
    {
        return ZguiFixtures::writeFile(m_dir.path(), name, bytes);
    }
};

void tst_Application::initTestCase()
{
    // Without a usable folder the later file tests would fail for misleading reasons, so this is
    // checked first.
    QVERIFY(m_dir.isValid());
    // Silences only the info output of this logging category; lastRow() reads the log's rows, not
    // that output.
    QLoggingCategory::setFilterRules(QStringLiteral("ostrand.messages.info=false"));
    // The factory tests and the fixed class numbers depend on this registration, so it has to come
    // before every test.
    SimulatorApplication::registerTypes();
}

void tst_Application::derivedPaths()
{
    // These paths are worked out from the text of the file path, so no such file has to exist. The
    // settings and log files append to the full file name, giving demo.zgui.ini rather than
    // demo.ini, while the tags file has a fixed name in the same folder.
    Application app(QStringLiteral("demo.zgui"), QStringLiteral("C:/apps/demo.zgui"));
    QVERIFY(app.isValid());
    QVERIFY(app.isGuiDefinition());
    QCOMPARE(app.path(), QStringLiteral("C:/apps"));
    QCOMPARE(app.settingsFilePath(), QStringLiteral("C:/apps/demo.zgui.ini"));
    QCOMPARE(app.logFilePath(), QStringLiteral("C:/apps/demo.zgui.log"));
    QCOMPARE(app.tagsFilePath(), QStringLiteral("C:/apps/custom_tags.ini"));
    // A resource root starts with a slash, so one is put before a drive letter. The path
    // /srv/apps/panel.qml below already has its slash and stays as it is.
    QCOMPARE(app.resourceRoot(), QStringLiteral("/C:/apps/demo.zgui"));
    QCOMPARE(app.mainFilePath(), QStringLiteral("qrc:/C:/apps/demo.zgui/main.qml"));
    QCOMPARE(app.mainPath(), QStringLiteral("qrc:/C:/apps/demo.zgui"));
    QCOMPARE(app.translationsPath(), QStringLiteral("qrc:/C:/apps/demo.zgui/translations"));
    QCOMPARE(app.description(), QStringLiteral("C:/apps/demo.zgui"));

    Application qml(QStringLiteral("panel.qml"), QStringLiteral("/srv/apps/panel.qml"));
    QVERIFY(!qml.isGuiDefinition());
    // A plain QML file is its own main file and its translations lie beside it on disk; for a GUI
    // definition both lie inside the resource, under the qrc scheme.
    QCOMPARE(qml.mainFilePath(), QStringLiteral("/srv/apps/panel.qml"));
    QCOMPARE(qml.translationsPath(), QStringLiteral("/srv/apps/translations"));
    QCOMPARE(qml.resourceRoot(), QStringLiteral("/srv/apps/panel.qml"));

    // A record is valid only with both a name and a file path; either one alone is not enough.
    Application empty;
    QVERIFY(!empty.isValid());
    QVERIFY(!Application(QStringLiteral("x"), QString()).isValid());
    QVERIFY(!Application(QString(), QStringLiteral("/x")).isValid());
}

void tst_Application::guiDefinitionSuffix_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("gui");
    QTest::newRow("lower") << "/a/demo.zgui" << true;
    QTest::newRow("upper") << "/a/Demo.ZGUI" << true;
    QTest::newRow("mixed") << "/a/Demo.zGui" << true;
    QTest::newRow("qml") << "/a/demo.qml" << false;
    // Only the last suffix counts: demo.zgui.qml is a QML file although zgui occurs in its name.
    QTest::newRow("zgui inside") << "/a/demo.zgui.qml" << false;
}

void tst_Application::guiDefinitionSuffix()
{
    QFETCH(QString, file);
    QFETCH(bool, gui);
    QCOMPARE(Application(QStringLiteral("n"), file).isGuiDefinition(), gui);
}

void tst_Application::pathsFromApplicationSettings()
{
    const QString dir = m_dir.filePath(QStringLiteral("paths"));
    QVERIFY(QDir().mkpath(dir));
    // The record exists before the settings file holds any value, so the paths expected below must
    // come from a read made after construction.
    Application app(QStringLiteral("panel.qml"), dir + QStringLiteral("/panel.qml"));
    {
        // The settings object goes out of scope before the paths are asked for, which writes its
        // values to the file.
        QSettings ini(app.settingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Tags/Path"), QStringLiteral("./tags"));
        ini.setValue(QStringLiteral("Tags/Current"), QStringLiteral("de_tags.ini"));
        ini.setValue(QStringLiteral("Translations/Path"), QStringLiteral("./lang"));
    }
    // Relative folders are taken from the application's own folder and lose their leading dot:
    // ./tags with de_tags.ini becomes <dir>/tags/de_tags.ini, in place of the default
    // custom_tags.ini.
    QCOMPARE(app.tagsFilePath(), dir + QStringLiteral("/tags/de_tags.ini"));
    QCOMPARE(app.translationsPath(), dir + QStringLiteral("/lang"));
}

void tst_Application::setFilePathSignals()
{
    Application app(QStringLiteral("a.qml"), QStringLiteral("/x/a.qml"));
    QObject context;
    const auto names = recordSignals(&app, &context);
    // Setting the path it already has must emit nothing, or listeners would reload for no change.
    app.setFilePath(QStringLiteral("/x/a.qml"));
    QVERIFY(names->isEmpty());
    app.setFilePath(QStringLiteral("/y/a.qml"));
    // Compares the order as well as the set. The name and the tags file path are not announced by
    // this setter, so an added, dropped or moved signal fails here.
    QCOMPARE(*names, (QStringList{QStringLiteral("filePath"), QStringLiteral("settingsFilePath"),
                                  QStringLiteral("logFilePath"), QStringLiteral("mainFilePath"),
                                  QStringLiteral("translations")}));
    QCOMPARE(app.path(), QStringLiteral("/y"));
}

void tst_Application::copyConstructor()
{
    // Declared before the record so that it is destroyed after it. The other way round, the parent
    // would delete a child that lives on the stack.
    QObject parent;
    Application app(QStringLiteral("a.qml"), QStringLiteral("/x/a.qml"), &parent);
    app.setTagsContent(QStringLiteral("tags"));
    Application copy(app);
    // The copy takes the data, the unsaved tags text included, but not the parent, so whoever
    // makes a copy owns it.
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.name(), app.name());
    QCOMPARE(copy.filePath(), app.filePath());
    QCOMPARE(copy.path(), app.path());
    QCOMPARE(copy.getTagsContent(), QStringLiteral("tags"));
    // The registry's creator takes an existing record as its pattern and gives back a new object
    // that the caller must delete.
    std::unique_ptr<QObject> made(RecordTypes::create(Application::RecordType, &app));
    auto *madeApp = qobject_cast<Application *>(made.get());
    QVERIFY(madeApp);
    QCOMPARE(madeApp->filePath(), app.filePath());
}

void tst_Application::serializeRoundTrip()
{
    const QString file = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    Application app(QStringLiteral("demo.zgui"), QStringLiteral("/apps/demo.zgui"));
    {
        QSettings settings(file, QSettings::IniFormat);
        // The record writes its keys relative to the group that is open, so the caller chooses
        // where it is stored and has to open the same group again to read it.
        settings.beginGroup(QStringLiteral("Configurations/one"));
        app.serialize(&settings);
        settings.endGroup();
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Configurations/one"));
    QCOMPARE(settings.value(QStringLiteral("Application/Type")).toInt(), int(Application::RecordType));
    QCOMPARE(settings.value(QStringLiteral("Application/Description")).toString(), QStringLiteral("/apps/demo.zgui"));
    QCOMPARE(settings.value(QStringLiteral("Application/Name")).toString(), QStringLiteral("demo.zgui"));
    QCOMPARE(settings.value(QStringLiteral("Application/FilePath")).toString(), QStringLiteral("/apps/demo.zgui"));
    // The key is written even when its value is empty. Since value() gives an empty string for a
    // missing key too, contains() is needed to tell the two apart.
    QVERIFY(settings.contains(QStringLiteral("Application/MainFilePath")));
    QCOMPARE(settings.value(QStringLiteral("Application/MainFilePath")).toString(), QString());

    // Starts empty because a record that is already valid ignores deserialize().
    Application back;
    QObject context;
    const auto names = recordSignals(&back, &context);
    back.deserialize(&settings);
    QCOMPARE(back.name(), app.name());
    QCOMPARE(back.filePath(), app.filePath());
    QCOMPARE(back.path(), app.path());
    QCOMPARE(back.mainFile(), QString());
    QVERIFY(names->contains(QStringLiteral("name")));
    QVERIFY(names->contains(QStringLiteral("filePath")));
    // Reading must close every group it opens; otherwise the caller's next key would be looked up
    // one level too deep.
    QCOMPARE(settings.group(), QStringLiteral("Configurations/one"));
}

void tst_Application::mainFilePathLosesQrc()
{
    QSettings settings(m_dir.filePath(QStringLiteral("qrc.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Application/Name"), QStringLiteral("demo.zgui"));
    settings.setValue(QStringLiteral("Application/FilePath"), QStringLiteral("/apps/demo.zgui"));
    settings.setValue(QStringLiteral("Application/MainFilePath"), QStringLiteral("qrc:/pages/start.qml"));
    Application app;
    app.deserialize(&settings);
    // The stored scheme is cut off and only the path inside the resource is kept. The full address
    // then puts the resource root in between: qrc: with /apps/demo.zgui and /pages/start.qml.
    QCOMPARE(app.mainFile(), QStringLiteral("/pages/start.qml"));
    QCOMPARE(app.mainFilePath(), QStringLiteral("qrc:/apps/demo.zgui/pages/start.qml"));
}

void tst_Application::migrateEarlierLayout()
{
    const QString file = m_dir.filePath(QStringLiteral("old.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        // The earlier layout has App and LocalPath directly in the group and no class number.
        // LocalPath is what makes the factory choose a local application here; a group with
        // neither a type nor a local path becomes a remote one.
        settings.setValue(QStringLiteral("Configurations/old/App"), QStringLiteral("demo"));
        settings.setValue(QStringLiteral("Configurations/old/LocalPath"), QStringLiteral("C:/x/demo.qml"));
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Configurations/old"));
        std::unique_ptr<Application> app(createApplication(&settings));
        QVERIFY(app);
        QCOMPARE(app->metaObject()->className(), "Application");
        QCOMPARE(app->name(), QStringLiteral("demo"));
        QCOMPARE(app->filePath(), QStringLiteral("C:/x/demo.qml"));
        settings.endGroup();
    }
    // Written back at once in the current layout.
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Configurations/old"));
    // Both old keys have to be gone, so that the group is not taken for the earlier layout again
    // on the next read.
    QVERIFY(!settings.contains(QStringLiteral("App")));
    QVERIFY(!settings.contains(QStringLiteral("LocalPath")));
    QCOMPARE(settings.value(QStringLiteral("Application/Type")).toInt(), int(Application::RecordType));
    QCOMPARE(settings.value(QStringLiteral("Application/Description")).toString(), QStringLiteral("C:/x/demo.qml"));
    QCOMPARE(settings.value(QStringLiteral("Application/Name")).toString(), QStringLiteral("demo"));
    QCOMPARE(settings.value(QStringLiteral("Application/FilePath")).toString(), QStringLiteral("C:/x/demo.qml"));
    QVERIFY(settings.contains(QStringLiteral("Application/MainFilePath")));
}

void tst_Application::validRecordIgnoresDeserialize()
{
    QSettings settings(m_dir.filePath(QStringLiteral("ignored.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Application/Name"), QStringLiteral("other"));
    settings.setValue(QStringLiteral("Application/FilePath"), QStringLiteral("/other.qml"));
    // Name and path are both set, so the record is valid and the stored values must not replace
    // them.
    Application app(QStringLiteral("mine"), QStringLiteral("/mine.qml"));
    app.deserialize(&settings);
    QCOMPARE(app.name(), QStringLiteral("mine"));

    // A group with none of the keys leaves the record empty and writes nothing.
    QSettings empty(m_dir.filePath(QStringLiteral("nothing.ini")), QSettings::IniFormat);
    Application blank;
    blank.deserialize(&empty);
    QVERIFY(!blank.isValid());
    QVERIFY(empty.allKeys().isEmpty());
    QVERIFY(!blank.start());

    // A list where a name belongs is refused, not turned into text.
    QSettings broken(m_dir.filePath(QStringLiteral("broken.ini")), QSettings::IniFormat);
    // An empty name leaves the record invalid even though the file path beside it is good.
    broken.setValue(QStringLiteral("Application/Name"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    broken.setValue(QStringLiteral("Application/FilePath"), QStringLiteral("/b.qml"));
    Application fromBroken;
    fromBroken.deserialize(&broken);
    QCOMPARE(fromBroken.name(), QString());
    QVERIFY(!fromBroken.isValid());
}

void tst_Application::createApplicationFactory()
{
    QSettings settings(m_dir.filePath(QStringLiteral("factory.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("a/Application/Type"), int(Application::RecordType));
    settings.setValue(QStringLiteral("a/Application/Name"), QStringLiteral("a.qml"));
    settings.setValue(QStringLiteral("a/Application/FilePath"), QStringLiteral("/a.qml"));
    // The three refused groups differ in kind: a number no class has, a type that is not a number,
    // and the number of a class that exists but is not an application.
    settings.setValue(QStringLiteral("unknown/Application/Type"), 4242);
    settings.setValue(QStringLiteral("unknown/Application/Name"), QStringLiteral("u"));
    settings.setValue(QStringLiteral("text/Application/Type"), QStringLiteral("abc"));
    settings.setValue(QStringLiteral("notapp/Application/Type"), int(RemoteControl::RecordType));
    settings.setValue(QStringLiteral("remote/IP"), QStringLiteral("10.0.0.2"));

    settings.beginGroup(QStringLiteral("a"));
    std::unique_ptr<Application> a(createApplication(&settings));
    settings.endGroup();
    QVERIFY(a);
    QCOMPARE(a->name(), QStringLiteral("a.qml"));
    QCOMPARE(a->parent(), nullptr);

    for (const char *group : {"unknown", "text", "notapp"}) {
        settings.beginGroup(QLatin1String(group));
        std::unique_ptr<Application> none(createApplication(&settings));
        // Closed before the check and in every round; a group left open would turn the next name
        // into unknown/text.
        settings.endGroup();
        QVERIFY2(!none, group);
    }
    // A group with neither a type nor a local path is a remote application.
    settings.beginGroup(QStringLiteral("remote"));
    std::unique_ptr<Application> remote(createApplication(&settings));
    settings.endGroup();
    QVERIFY(remote);
    QCOMPARE(remote->metaObject()->className(), "RemoteApplication");

    // A registered class that is no application is refused as well.
    RecordTypes::registerType(QByteArrayLiteral("RemoteControl"), [](const QObject *) { return new QObject; });
    settings.beginGroup(QStringLiteral("notapp"));
    std::unique_ptr<Application> notApp(createApplication(&settings));
    settings.endGroup();
    QVERIFY(!notApp);
}

void tst_Application::typeNumbersStable()
{
    // Fixed numbers for the known classes, whatever registered first.
    const int extra = RecordTypes::registerType<ExtraRecord>();
    // A class without a fixed number gets one from the free range, which begins at 65541, just
    // above the five fixed numbers 65536 to 65540.
    QVERIFY(extra >= RecordTypes::FirstFreeNumber);
    QCOMPARE(RecordTypes::typeId("Application"), 65536);
    QCOMPARE(int(RemoteControl::RecordType), 65537);
    QCOMPARE(int(RemoteApplication::RecordType), 65538);
    QCOMPARE(int(RemoteControlKMServiceNonCyberSecure::RecordType), 65539);
    QCOMPARE(int(RemoteControlKMService::RecordType), 65540);
    // Registering a known name again keeps its number but replaces its creator. The null creator
    // given here is why create(65540) returns null a few lines below.
    QCOMPARE(RecordTypes::registerType(QByteArrayLiteral("RemoteControlKMService"), nullptr), 65540);
    QCOMPARE(RecordTypes::typeName(65536), QByteArrayLiteral("Application"));
    // Registering the same class twice must not use up a second number.
    QCOMPARE(RecordTypes::registerType<ExtraRecord>(), extra);
    QCOMPARE(RecordTypes::create(65540), nullptr);
    // A fixed number that another class has, or one outside the kept range,
    // is refused.
    QTest::ignoreMessage(QtWarningMsg, "Record class Intruder cannot have the number 65537");
    // Zero means refused. The expected warning has to be announced before the call, and the test
    // also fails if that warning does not come.
    QCOMPARE(RecordTypes::registerType(QByteArrayLiteral("Intruder"), nullptr, RemoteControl::RecordType), 0);
    QTest::ignoreMessage(QtWarningMsg, "Record class Intruder cannot have the number 65541");
    QCOMPARE(RecordTypes::registerType(QByteArrayLiteral("Intruder"), nullptr, RecordTypes::FirstFreeNumber), 0);
    // A refused registration leaves no entry behind, so the name is still unknown.
    QCOMPARE(RecordTypes::typeId("Intruder"), 0);

    ExtraRecord record(QStringLiteral("x"), QStringLiteral("/x.qml"));
    QSettings settings(m_dir.filePath(QStringLiteral("extra.ini")), QSettings::IniFormat);
    // The subclass stores its own number, not that of Application, and so comes back as the
    // subclass. That number is only sure to mean the same class within this run.
    record.serialize(&settings);
    QCOMPARE(settings.value(QStringLiteral("Application/Type")).toInt(), extra);
    std::unique_ptr<Application> back(createApplication(&settings));
    QVERIFY(back);
    QCOMPARE(back->metaObject()->className(), "ExtraRecord");
}

// A settings file as earlier runs wrote it: every stored class number still
// makes a record of the class that wrote it.
void tst_Application::storedRecordsOfEarlierRuns_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QByteArray>("recordClass");
    QTest::newRow("local application") << QStringLiteral("Configurations/local") << QByteArray("Application");
    // The station group appears in two rows because one configuration holds both an application
    // and a control, and each is read by its own factory.
    QTest::newRow("remote application") << QStringLiteral("Configurations/station")
                                        << QByteArray("RemoteApplication");
    QTest::newRow("configuration's control") << QStringLiteral("Configurations/station")
                                             << QByteArray("RemoteControlKMServiceNonCyberSecure");
    QTest::newRow("configuration's secure control") << QStringLiteral("Configurations/secure")
                                                    << QByteArray("RemoteControlKMService");
    QTest::newRow("plain control") << QStringLiteral("ControlList/control/1") << QByteArray("RemoteControl");
    QTest::newRow("listed control") << QStringLiteral("ControlList/control/2")
                                    << QByteArray("RemoteControlKMServiceNonCyberSecure");
    QTest::newRow("listed secure control") << QStringLiteral("ControlList/control/3")
                                           << QByteArray("RemoteControlKMService");
}

void tst_Application::storedRecordsOfEarlierRuns()
{
    QFETCH(QString, group);
    QFETCH(QByteArray, recordClass);
    QSettings settings(QStringLiteral(ZGUI_DATA_DIR "/stored-records/Ostrand.ini"), QSettings::IniFormat);
    settings.beginGroup(group);
    std::unique_ptr<QObject> record;
    // The expected class name also picks the factory: names that end in Application go to
    // createApplication, the others to the remote control factory. A new row has to follow that
    // pattern.
    if (recordClass.endsWith("Application"))
        record.reset(createApplication(&settings));
    else
        record.reset(RemoteControl::createRemoteControl(&settings));
    settings.endGroup();
    QVERIFY(record);
    QCOMPARE(QByteArray(record->metaObject()->className()), recordClass);
}

void tst_Application::startAndStop()
{
    const QString path = m_dir.filePath(QStringLiteral("start.qml"));
    QFile file(path);
    // An empty file is enough, since starting asks that the file exists and does not run its QML.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Application app(QStringLiteral("start.qml"), path);
    QVERIFY(app.start());
    QCOMPARE(lastRow(), QStringLiteral("\"start.qml\" application started"));
    QVERIFY(app.stop());
    QCOMPARE(lastRow(), QStringLiteral("\"start.qml\" application stopped"));

    Application gone(QStringLiteral("gone.qml"), m_dir.filePath(QStringLiteral("gone.qml")));
    QVERIFY(!gone.start());
    QCOMPARE(lastRow(), QStringLiteral("\"gone.qml\" application could not start"));
    // Stopping succeeds for a valid record that never started; only the record without name and
    // path below is refused.
    QVERIFY(gone.stop());

    Application invalid;
    QVERIFY(!invalid.stop());
    QCOMPARE(lastRow(), QStringLiteral("\"\" application could not stop"));
}

void tst_Application::loadGuiDefinition()
{
    // The upper-case suffix on disk also checks that loading, not just isGuiDefinition(), ignores
    // case.
    const QString path = writeZgui(QStringLiteral("Demo.ZGUI"),
                                   ZguiFixtures::toGuiDefinition(readFile(QStringLiteral(ZGUI_FIXTURE_DIR "/app-v3-zlib.rcc"))));
    Application app(QStringLiteral("Demo.ZGUI"), path);
    QVERIFY(app.isAvailable());
    QVERIFY(app.loadResource());
    QVERIFY(app.isResourceLoaded());
    // Loading what is loaded already succeeds without harm, as does the second unload at the end.
    QVERIFY(app.loadResource());
    QVERIFY(QFile::exists(QLatin1Char(':') + app.resourceRoot() + QStringLiteral("/main.qml")));
    QCOMPARE(app.mainFilePath(), QStringLiteral("qrc:") + path + QStringLiteral("/main.qml"));

    {
        // The inner block destroys the root object and then the engine before the resource is
        // unloaded, so no QML object still depends on it. Creating the component proves that the
        // registered data can be used, not merely found.
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(app.mainFilePath()));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("greeting").toString(), QStringLiteral("hello from the resource"));
    }

    QVERIFY(app.unloadResource());
    QVERIFY(!app.isResourceLoaded());
    // A leading colon makes QFile look in the resource system, so this asks whether the
    // registration is gone; the file on disk remains.
    QVERIFY(!QFile::exists(QLatin1Char(':') + app.resourceRoot() + QStringLiteral("/main.qml")));
    QVERIFY(app.unloadResource());
}

void tst_Application::loadMissingFileFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("gui definition") << "missing.zgui";
    QTest::newRow("qml file") << "missing.qml";
}

void tst_Application::loadMissingFileFails()
{
    QFETCH(QString, name);
    // The log is shared by all tests, so the count is compared with its value before the call: a
    // failed load adds exactly one row.
    const int before = MessageLog::instance()->rowCount();
    Application app(name, m_dir.filePath(name));
    QVERIFY(!app.loadResource());
    QVERIFY(!app.isResourceLoaded());
    QCOMPARE(MessageLog::instance()->rowCount(), before + 1);
    QCOMPARE(lastRow(), QStringLiteral("\"%1\" application file not found").arg(name));
}

void tst_Application::loadCorruptGuiDefinition()
{
    QByteArray bytes =
        ZguiFixtures::toGuiDefinition(readFile(QStringLiteral(ZGUI_FIXTURE_DIR "/app-v2-zlib.rcc")));
    // The cut is made after the conversion, so the file exists and starts correctly but ends three
    // bytes early. That separates corrupt data from a missing file, which logs another message.
    bytes.chop(3);
    const QString path = writeZgui(QStringLiteral("cut.zgui"), bytes);
    Application app(QStringLiteral("cut.zgui"), path);
    QVERIFY(!app.loadResource());
    QVERIFY(!app.isResourceLoaded());
    // A failed load keeps no partly converted image.
    QVERIFY(app.resourceImage().isEmpty());
    QCOMPARE(lastRow(), QStringLiteral("\"cut.zgui\" application data corrupted"));
}

void tst_Application::destructionUnloads()
{
    const QString path = writeZgui(QStringLiteral("scoped.zgui"),
                                   ZguiFixtures::toGuiDefinition(readFile(QStringLiteral(ZGUI_FIXTURE_DIR "/app-v1-zlib.rcc"))));
    // Held outside the block because the record is gone by the time the root is looked up again.
    QString root;
    {
        Application app(QStringLiteral("scoped.zgui"), path);
        QVERIFY(app.loadResource());
        root = app.resourceRoot();
        QVERIFY(QFile::exists(QLatin1Char(':') + root + QStringLiteral("/main.qml")));
    }
    QVERIFY(!QFile::exists(QLatin1Char(':') + root + QStringLiteral("/main.qml")));
}

void tst_Application::tagsContent()
{
    const QString dir = m_dir.filePath(QStringLiteral("tags"));
    QVERIFY(QDir().mkpath(dir));
    Application app(QStringLiteral("tags.qml"), dir + QStringLiteral("/tags.qml"));

    // The folder exists but has no tags file yet, so reading fails and the text stays empty.
    QVERIFY(!app.loadTagsContent());
    QVERIFY(app.getTagsContent().isEmpty());
    QCOMPARE(lastRow(), QStringLiteral("\"tags.qml\" application tags read failed"));

    // The letters outside ASCII take two or three bytes each in UTF-8, so a save in another
    // encoding would fail the byte comparison below.
    const QString text = QStringLiteral("[General]\nPump=Pumpe \u00C4\u00DF \u20AC\n");
    app.setTagsContent(text);
    QCOMPARE(app.getTagsContent(), text);
    QVERIFY(app.saveTagsContent());
    QCOMPARE(lastRow(), QStringLiteral("\"tags.qml\" application tags saved"));
    // A successful save empties the text in memory, so the load that follows can only have got it
    // from the file.
    QVERIFY(app.getTagsContent().isEmpty());
    QCOMPARE(readFile(dir + QStringLiteral("/custom_tags.ini")), text.toUtf8());

    QVERIFY(app.loadTagsContent());
    QCOMPARE(app.getTagsContent(), text);

    // A tags folder that does not exist cannot be written; the text stays.
    {
        QSettings ini(app.settingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Tags/Path"), QStringLiteral("./no/such/folder"));
    }
    app.setTagsContent(QStringLiteral("kept"));
    // Saving does not create missing folders. The text is kept on failure, so the user's edit is
    // not lost and can be saved again.
    QVERIFY(!app.saveTagsContent());
    QCOMPARE(app.getTagsContent(), QStringLiteral("kept"));
    QCOMPARE(lastRow(), QStringLiteral("\"tags.qml\" application tags save failed"));
}

// Both classes with Q_OBJECT are defined in this source file, so moc's output has to be included
// at its end.
QTEST_MAIN(tst_Application)
#include "tst_application.moc"
