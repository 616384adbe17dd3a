/*
 * Runs ViewProperties against a small QML tree in one temporary directory and a real settings file
 * in another. initTestCase() builds the tree and redirects QSettings; init() then empties the
 * settings and turns the sound off before every test, because the tests share one SoundManager. A
 * test builds its view with make(), so whatever the settings hold at that moment is what the view
 * starts from. Results are checked from two sides: the signals collected by recordSignals() and
 * the keys read back through a separate QSettings object.
 */
#include "fakealarmsound.h"
#include "messagelog.h"
#include "soundmanager.h"
#include "usersettings.h"
#include "viewproperties.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cmath>
#include <limits>

namespace {

// Collects the names of the view's signals in the order they arrive, so a test can compare order
// and count in one step. The connections end when context is destroyed; the tests declare it after
// the view, so it goes first.
std::shared_ptr<QStringList> recordSignals(ViewProperties *view, QObject *context)
{
    // Each lambda holds its own copy of the shared pointer, so the list outlives both this
    // function and the caller's copy for as long as a connection remains.
    auto names = std::make_shared<QStringList>();
    QObject::connect(view, &ViewProperties::platformChanged, context, [names] { names->append(QStringLiteral("platform")); });
    QObject::connect(view, &ViewProperties::panelsChanged, context, [names] { names->append(QStringLiteral("panels")); });
    QObject::connect(view, &ViewProperties::panelChanged, context, [names] { names->append(QStringLiteral("panel")); });
    QObject::connect(view, &ViewProperties::panelRootChanged, context, [names] { names->append(QStringLiteral("panelRoot")); });
    QObject::connect(view, &ViewProperties::panelSourceChanged, context, [names] { names->append(QStringLiteral("panelSource")); });
    QObject::connect(view, &ViewProperties::panelPreviewChanged, context, [names] { names->append(QStringLiteral("panelPreview")); });
    QObject::connect(view, &ViewProperties::scaleChanged, context, [names] { names->append(QStringLiteral("scale")); });
    QObject::connect(view, &ViewProperties::maxScaleChanged, context, [names] { names->append(QStringLiteral("maxScale")); });
    QObject::connect(view, &ViewProperties::gridChanged, context, [names] { names->append(QStringLiteral("grid")); });
    QObject::connect(view, &ViewProperties::applyPanelChanges, context, [names] { names->append(QStringLiteral("apply")); });
    return names;
}

// The categories of the messages logged while it exists.
QStringList *s_loggedCategories = nullptr;
// The handler that recordCategory() replaced. It is called without a null check, so it has to be
// set while recordCategory() is installed.
QtMessageHandler s_previousHandler = nullptr;

// Notes the category and then passes the message on, so the test framework's own handler still
// sees everything that is logged.
void recordCategory(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message without a category name counts as "default", which is the name Qt gives its
    // uncategorised category. The null check on the list lets the handler run when nobody is
    // recording.
    if (s_loggedCategories)
        s_loggedCategories->append(QString::fromLatin1(context.category ? context.category : "default"));
    s_previousHandler(type, context, message);
}

} // namespace

// Holds the directories and the SoundManager for the whole run, while the views are locals of the
// tests. A view therefore goes away before the SoundManager it was given a pointer to.
class tst_ViewProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once before the first test, and init() before every test
    // function and again for every data row.
    void initTestCase();
    void init();

    void platformsFound();
    void firstRun();
    void setPlatformChoosesPanel();
    void setPlatformSignalOrder();
    void startOutputIsCategorised();
    void panelOnlyChange();
    void setPanel();
    void scaleRaisesMaximum();
    void maximumDoesNotLowerScale();
    void badScalesRefused_data();
    void badScalesRefused();
    void gridStored();
    void migrateEarlierLayout();
    void badStoredValues_data();
    void badStoredValues();
    void savedConfigurationBecomesCurrent();
    void serializeRoundTrip();
    void applyChanges();
    void noPlatformsInstalled();
    void ownMessageLog();

private:
    // The root handed to the views; platforms are the directories below its "platforms" directory,
    // and panels are the directories below those.
    QTemporaryDir m_qml;
    // Keeps the settings file of this test away from the settings of the user who runs it.
    QTemporaryDir m_config;
    QUrl qmlRoot() const { return QUrl::fromLocalFile(m_qml.path()); }
    // One object for all tests, so a test that turns the sound on would affect the next one if
    // init() did not turn it off.
    SoundManager m_sound;
    // Each call builds a new view on the same root and settings. Calling it twice in a test shows
    // what the first view stored.
    std::unique_ptr<ViewProperties> make() { return std::make_unique<ViewProperties>(qmlRoot(), &m_sound); }
    // Replaces the whole settings content with the given keys. The local QSettings is destroyed on
    // return, which writes its values out before the test creates a view.
    void writeUserFile(const QMap<QString, QVariant> &values)
    {
        QSettings settings;
        // Without this, keys from earlier writes would mix with the given ones and a test could
        // not tell an absent key from a stored one.
        settings.clear();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
};

void tst_ViewProperties::initTestCase()
{
    QVERIFY(m_qml.isValid());
    QVERIFY(m_config.isValid());
    // Both platforms have a Default panel, while Wide exists only in Tamber and Compact only in
    // Quillon. setPlatformChoosesPanel() depends on this mix of shared and unshared names. No QML
    // file or preview image is created.
    for (const char *dir : {"platforms/Tamber/Default/images", "platforms/Tamber/Wide", "platforms/Quillon/Default",
                            "platforms/Quillon/Compact"})
        QVERIFY(QDir(m_qml.path()).mkpath(QLatin1String(dir)));
    // A plain file next to the platform directories. platformsFound() expects exactly two names,
    // so listing this entry would fail there.
    QFile file(m_qml.filePath(QStringLiteral("platforms/not-a-platform.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Has to come before the first QSettings object, since setPath() does not affect objects that
    // already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    UserSettings::applyApplicationNames();
    // Set before any test turns the sound on, so that the sound objects the manager asks for are
    // fakes.
    m_sound.setSoundFactory([](QObject *parent) { return new FakeAlarmSound(nullptr, parent); });
}

void tst_ViewProperties::init()
{
    // savedConfigurationBecomesCurrent() leaves the sound on, and firstRun() and badStoredValues()
    // expect it off.
    m_sound.setSoundEnable(false);
    // QSettings keeps values in memory and shares them between objects in the process, so they are
    // cleared through its own interface and not just by deleting the file.
    QSettings().clear();
    QSettings().sync();
    // Clearing can leave an empty file behind, and firstRun() needs a state where there is none.
    QFile::remove(UserSettings::filePath());
}

void tst_ViewProperties::platformsFound()
{
    auto view = make();
    // The list is sorted by name, whatever order the directories were made in.
    QCOMPARE(view->platforms(), (QStringList{QStringLiteral("Quillon"), QStringLiteral("Tamber")}));
    QVERIFY(view->hasPlatform(QStringLiteral("Tamber")));
    // Platform names are compared with case, even on a file system that ignores it.
    QVERIFY(!view->hasPlatform(QStringLiteral("tamber")));
    QCOMPARE(view->soundManager(), &m_sound);
}

// Fixes the defaults used when nothing is stored, and that constructing the view is enough to
// store them.
void tst_ViewProperties::firstRun()
{
    QVERIFY(!QFile::exists(UserSettings::filePath()));
    auto view = make();
    // Tamber is a chosen default and not just the first entry, because Quillon sorts before it.
    QCOMPARE(view->platform(), QStringLiteral("Tamber"));
    QCOMPARE(view->panel(), QStringLiteral("Default"));
    QCOMPARE(view->panels(), (QStringList{QStringLiteral("Default"), QStringLiteral("Wide")}));
    QCOMPARE(view->scale(), 1.0);
    QCOMPARE(view->maxScale(), 2.0);
    QCOMPARE(view->grid(), false);
    QCOMPARE(m_sound.soundEnable(), false);
    // The description is built from platform, panel and scale, with the scale at two decimals, so
    // 1.0 reads "1.00".
    QCOMPARE(view->description(), QStringLiteral("Tamber (Default at 1.00)"));
    const QString root = m_qml.path() + QStringLiteral("/platforms/Tamber/Default");
    QCOMPARE(view->panelRoot(), QUrl::fromLocalFile(root));
    // The address is formed from the panel directory and a fixed file name. The tree has no
    // main.qml, so the view must not require the file to exist; the same goes for the preview
    // image.
    QCOMPARE(view->panelSource(), QUrl::fromLocalFile(root + QStringLiteral("/main.qml")));
    QCOMPARE(view->panelPreview(), QUrl::fromLocalFile(root + QStringLiteral("/images/preview.png")));

    // The Display group is written at once.
    QSettings settings;
    // Looks at the disk and not at QSettings, whose shared memory would also show values that were
    // never written out.
    QVERIFY(QFile::exists(UserSettings::filePath()));
    QCOMPARE(settings.value(QStringLiteral("Display/Platform")).toString(), QStringLiteral("Tamber"));
    QCOMPARE(settings.value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Default"));
    QCOMPARE(settings.value(QStringLiteral("Display/Scale")).toDouble(), 1.0);
    QCOMPARE(settings.value(QStringLiteral("Display/MaxScale")).toDouble(), 2.0);
    QCOMPARE(settings.value(QStringLiteral("Display/Grid")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("Display/SoundEnable")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("Display/Description")).toString(), QStringLiteral("Tamber (Default at 1.00)"));
    QCOMPARE(UserSettings::translationLocale(), QStringLiteral("en"));
    QVERIFY(settings.childGroups().contains(QStringLiteral("Display")));
    // Starting a view must not create the other groups as a side effect.
    QVERIFY(!settings.childGroups().contains(QStringLiteral("Configurations")));
    QVERIFY(!settings.childGroups().contains(QStringLiteral("ControlList")));
}

// Walks through the rules for the panel: a requested panel wins if the new platform has it, an
// empty request keeps the current name if possible, and an unknown request falls back to the
// platform's first panel by name.
void tst_ViewProperties::setPlatformChoosesPanel()
{
    auto view = make();
    view->setPlatform(QStringLiteral("Quillon"), QString());
    QCOMPARE(view->platform(), QStringLiteral("Quillon"));
    // The current panel name exists there too.
    QCOMPARE(view->panel(), QStringLiteral("Default"));
    view->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Wide"));
    QCOMPARE(view->panel(), QStringLiteral("Wide"));
    view->setPlatform(QStringLiteral("Quillon"), QStringLiteral("Large"));
    // The fallback is not simply "Default", which Quillon also has: of Compact and Default,
    // Compact sorts first. On Tamber the same request gives Default, which sorts before Wide.
    QCOMPARE(view->panel(), QStringLiteral("Compact"));
    view->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Large"));
    QCOMPARE(view->panel(), QStringLiteral("Default"));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Display/Platform")).toString(), QStringLiteral("Tamber"));
    QCOMPARE(settings.value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Default"));

    // Recording starts only here, so the changes made above are not in the list.
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    // Naming the current platform without a panel changes nothing, and an unknown platform is
    // ignored. Neither may emit a signal.
    view->setPlatform(QStringLiteral("Tamber"), QString());
    view->setPlatform(QStringLiteral("Nowhere"), QString());
    QVERIFY(names->isEmpty());
}

void tst_ViewProperties::startOutputIsCategorised()
{
    // What a start logs (the platform chosen, the sound manager and the view
    // going away) goes through the host's categories, so QT_LOGGING_RULES
    // silences it; nothing lands in the uncategorised "default".
    QStringList categories;
    // The list is set before the handler is installed, so the first message is already recorded.
    s_loggedCategories = &categories;
    s_previousHandler = qInstallMessageHandler(recordCategory);
    // Turns on debug output for all categories; otherwise a message hidden by a filter would
    // escape the check.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    {
        // The inner scope destroys the view and the second SoundManager while the handler is still
        // installed, so what their destructors log is recorded too.
        auto view = make();
        view->setPlatform(QStringLiteral("Quillon"), QString());
        SoundManager sounds;
    }
    // Everything is put back before the checks, because a failed check returns from the function
    // at once and would leave the handler appending to a list that no longer exists.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(s_previousHandler);
    s_loggedCategories = nullptr;
    // Guards the next check, which would also pass if nothing had been logged at all.
    QVERIFY(!categories.isEmpty());
    QVERIFY2(!categories.contains(QStringLiteral("default")), qPrintable(categories.join(QLatin1Char(' '))));
}

// Listeners hear of the platform first, then its list of panels, then the chosen panel and the
// three addresses that depend on it.
void tst_ViewProperties::setPlatformSignalOrder()
{
    auto view = make();
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    view->setPlatform(QStringLiteral("Quillon"), QStringLiteral("Compact"));
    // Comparing the whole list also proves that the scale, maximum and grid signals stay quiet on
    // a platform change.
    QCOMPARE(*names, (QStringList{QStringLiteral("platform"), QStringLiteral("panels"), QStringLiteral("panel"),
                                  QStringLiteral("panelRoot"), QStringLiteral("panelSource"),
                                  QStringLiteral("panelPreview")}));
    QCOMPARE(QSettings().value(QStringLiteral("Display/Description")).toString(),
             QStringLiteral("Quillon (Compact at 1.00)"));
}

// Calls setPlatform() with the current platform and another panel, which takes a different course
// from a real platform change.
void tst_ViewProperties::panelOnlyChange()
{
    auto view = make();
    // A marker that shows whether the description is written again. It is planted after make(),
    // because the constructor writes the description itself.
    QSettings().setValue(QStringLiteral("Display/Description"), QStringLiteral("untouched"));
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    view->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Wide"));
    QCOMPARE(view->panel(), QStringLiteral("Wide"));
    // Six signals, as many as for a platform change, although the platform stays the same.
    // setPanel() gets by with four.
    QCOMPARE(names->size(), 6);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Wide"));
    // The panel is stored but the marker survives, so this course does not refresh the stored
    // description.
    QCOMPARE(settings.value(QStringLiteral("Display/Description")).toString(), QStringLiteral("untouched"));
}

void tst_ViewProperties::setPanel()
{
    auto view = make();
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    // An unknown panel is refused and the current one is a repeat; both leave the view silent.
    view->setPanel(QStringLiteral("Large"));
    view->setPanel(QStringLiteral("Default"));
    QVERIFY(names->isEmpty());
    view->setPanel(QStringLiteral("Wide"));
    QCOMPARE(view->panel(), QStringLiteral("Wide"));
    QCOMPARE(*names, (QStringList{QStringLiteral("panel"), QStringLiteral("panelRoot"), QStringLiteral("panelSource"),
                                  QStringLiteral("panelPreview")}));
    QCOMPARE(QSettings().value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Wide"));
    // Goes through the property system as QML does. setProperty() returns true only for a declared
    // property, so this also checks the declaration.
    QVERIFY(view->setProperty("panel", QStringLiteral("Default")));
    QCOMPARE(view->panel(), QStringLiteral("Default"));
}

// A scale above the maximum is not clamped but pulls the maximum up: 2.5 against the default
// maximum of 2.0 makes both 2.5.
void tst_ViewProperties::scaleRaisesMaximum()
{
    auto view = make();
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    view->setScale(2.5);
    // The maximum is announced first, so a control bound to both can widen its range before it
    // receives the new value.
    QCOMPARE(*names, (QStringList{QStringLiteral("maxScale"), QStringLiteral("scale")}));
    QCOMPARE(view->maxScale(), 2.5);
    QCOMPARE(view->scale(), 2.5);
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Display/Scale")).toDouble(), 2.5);
    QCOMPARE(settings.value(QStringLiteral("Display/MaxScale")).toDouble(), 2.5);
    QCOMPARE(settings.value(QStringLiteral("Display/Description")).toString(), QStringLiteral("Tamber (Default at 2.50)"));
    view->setScale(2.5);
    // Setting the same scale again emits nothing, so the count stays at two.
    QCOMPARE(names->size(), 2);
}

// The rule works in one direction only. Setting the scale can raise the maximum, but lowering the
// maximum to 1.5 leaves a scale of 2.0 as it is, so code that uses both must cope with a scale
// above the maximum.
void tst_ViewProperties::maximumDoesNotLowerScale()
{
    auto view = make();
    view->setScale(2.0);
    view->setMaxScale(1.5);
    QCOMPARE(view->maxScale(), 1.5);
    QCOMPARE(view->scale(), 2.0);
}

// Values that are not positive finite numbers. Infinity passes a plain "greater than zero" test,
// and NaN makes every ordering comparison false, so both need a check of their own.
void tst_ViewProperties::badScalesRefused_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.5;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void tst_ViewProperties::badScalesRefused()
{
    QFETCH(double, value);
    auto view = make();
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    // Both setters get the same bad value; neither may change its number, touch the other's or
    // emit a signal.
    view->setScale(value);
    view->setMaxScale(value);
    QCOMPARE(view->scale(), 1.0);
    QCOMPARE(view->maxScale(), 2.0);
    QVERIFY(names->isEmpty());
}

void tst_ViewProperties::gridStored()
{
    auto view = make();
    QSignalSpy grid(view.get(), &ViewProperties::gridChanged);
    view->setGrid(true);
    // The repeated call must not emit, which is why the count below is one.
    view->setGrid(true);
    QCOMPARE(grid.count(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("Display/Grid")).toBool(), true);
    // The first view is still alive, so this one can only have learned the value from the
    // settings.
    auto again = make();
    QCOMPARE(again->grid(), true);
}

// Starts from settings that keep the four values at the top level, without the Display group, and
// expects the view to move them into it while keeping their values.
void tst_ViewProperties::migrateEarlierLayout()
{
    writeUserFile({{QStringLiteral("Platform"), QStringLiteral("Quillon")},
                   {QStringLiteral("PanelType"), QStringLiteral("Compact")},
                   {QStringLiteral("Scale"), 1.5},
                   {QStringLiteral("MaxScale"), 3.0}});
    auto view = make();
    QCOMPARE(view->platform(), QStringLiteral("Quillon"));
    QCOMPARE(view->panel(), QStringLiteral("Compact"));
    QCOMPARE(view->scale(), 1.5);
    QCOMPARE(view->maxScale(), 3.0);

    QSettings settings;
    // The old keys must be gone after the move, so that each value has just one place. The key is
    // passed as the message to show which one remained.
    for (const char *key : {"Platform", "PanelType", "Scale", "MaxScale"})
        QVERIFY2(!settings.contains(QLatin1String(key)), key);
    QCOMPARE(settings.value(QStringLiteral("Display/Platform")).toString(), QStringLiteral("Quillon"));
    QCOMPARE(settings.value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Compact"));
    QCOMPARE(settings.value(QStringLiteral("Display/Scale")).toDouble(), 1.5);
    QCOMPARE(settings.value(QStringLiteral("Display/MaxScale")).toDouble(), 3.0);
    // The description was not among the old keys, so it has to be worked out from the migrated
    // values.
    QCOMPARE(settings.value(QStringLiteral("Display/Description")).toString(), QStringLiteral("Quillon (Compact at 1.50)"));

    // Read back in the current layout.
    auto again = make();
    QCOMPARE(again->platform(), QStringLiteral("Quillon"));
    QCOMPARE(again->scale(), 1.5);
}

// One damaged value per row. Numbers and flags are given as text, the form in which an INI file
// holds them.
void tst_ViewProperties::badStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("scale zero") << "Display/Scale" << QVariant(QStringLiteral("0"));
    QTest::newRow("scale negative") << "Display/Scale" << QVariant(QStringLiteral("-2"));
    // Qt converts "inf" and "nan" to double successfully, so a check for conversion errors alone
    // would let them through. "big" does fail to convert.
    QTest::newRow("scale inf") << "Display/Scale" << QVariant(QStringLiteral("inf"));
    QTest::newRow("scale nan") << "Display/Scale" << QVariant(QStringLiteral("nan"));
    QTest::newRow("scale text") << "Display/Scale" << QVariant(QStringLiteral("big"));
    QTest::newRow("max scale zero") << "Display/MaxScale" << QVariant(QStringLiteral("0"));
    QTest::newRow("max scale nan") << "Display/MaxScale" << QVariant(QStringLiteral("nan"));
    QTest::newRow("unknown platform") << "Display/Platform" << QVariant(QStringLiteral("Nowhere"));
    // A list of two strings has no single string form, so it cannot name a platform.
    QTest::newRow("platform list") << "Display/Platform" << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("empty platform") << "Display/Platform" << QVariant(QString());
    QTest::newRow("unknown panel") << "Display/PanelType" << QVariant(QStringLiteral("Huge"));
    // QVariant turns text other than an empty string, "0" or "false" into true. A plain toBool()
    // would therefore switch the grid on for "maybe" and the sound on for "loud", while the test
    // expects both off.
    QTest::newRow("grid garbage") << "Display/Grid" << QVariant(QStringLiteral("maybe"));
    QTest::newRow("sound garbage") << "Display/SoundEnable" << QVariant(QStringLiteral("loud"));
    // Keys without the group go through the migration, which has to reject bad values as well.
    QTest::newRow("old scale zero") << "Scale" << QVariant(QStringLiteral("0"));
    QTest::newRow("old unknown platform") << "Platform" << QVariant(QStringLiteral("Nowhere"));
}

// One bad value must fall back to its own default without disturbing the others, so every row ends
// with the same expected state.
void tst_ViewProperties::badStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QMap<QString, QVariant> values;
    // For a key in the Display group the rest of the group is filled with good values. For an old
    // key the group stays absent, so that the view finds only the earlier layout.
    if (key.startsWith(QStringLiteral("Display/"))) {
        values = {{QStringLiteral("Display/Platform"), QStringLiteral("Tamber")},
                  {QStringLiteral("Display/PanelType"), QStringLiteral("Default")},
                  {QStringLiteral("Display/Scale"), 1.0},
                  {QStringLiteral("Display/MaxScale"), 2.0}};
    }
    // Replaces the good value when the key is already in the map.
    values.insert(key, value);
    writeUserFile(values);
    auto view = make();
    QCOMPARE(view->platform(), QStringLiteral("Tamber"));
    QCOMPARE(view->panel(), QStringLiteral("Default"));
    QCOMPARE(view->scale(), 1.0);
    QCOMPARE(view->maxScale(), 2.0);
    QCOMPARE(view->grid(), false);
    QCOMPARE(m_sound.soundEnable(), false);
    QVERIFY(view->panelSource().isValid());
    QVERIFY(std::isfinite(view->scale()));
}

// Loading a saved configuration must change the view, the shared SoundManager and the user's
// current settings together.
void tst_ViewProperties::savedConfigurationBecomesCurrent()
{
    auto view = make();
    QSettings settings;
    // The view reads keys relative to the group open on the object it is given, so the same
    // Display keys work at the top level and below a configuration. The group must stay open until
    // deserialize() returns.
    settings.beginGroup(QStringLiteral("Configurations/7"));
    settings.setValue(QStringLiteral("Display/Platform"), QStringLiteral("Quillon"));
    settings.setValue(QStringLiteral("Display/PanelType"), QStringLiteral("Compact"));
    settings.setValue(QStringLiteral("Display/Scale"), 1.25);
    settings.setValue(QStringLiteral("Display/MaxScale"), 1.75);
    settings.setValue(QStringLiteral("Display/Grid"), true);
    settings.setValue(QStringLiteral("Display/SoundEnable"), true);
    view->deserialize(&settings);
    settings.endGroup();
    QCOMPARE(view->platform(), QStringLiteral("Quillon"));
    QCOMPARE(view->panel(), QStringLiteral("Compact"));
    QCOMPARE(view->scale(), 1.25);
    // The saved maximum is taken as it is, even though 1.75 is below the 2.0 the view had before.
    QCOMPARE(view->maxScale(), 1.75);
    QCOMPARE(view->grid(), true);
    QCOMPARE(m_sound.soundEnable(), true);
    // A new object has no open group, so it reads the top-level Display keys and shows that the
    // loaded values were stored there as well.
    QSettings root;
    QCOMPARE(root.value(QStringLiteral("Display/Platform")).toString(), QStringLiteral("Quillon"));
    QCOMPARE(root.value(QStringLiteral("Display/Scale")).toDouble(), 1.25);
    QCOMPARE(root.value(QStringLiteral("Display/SoundEnable")).toBool(), true);
}

// Saves one state, changes the view to another and loads the first again.
void tst_ViewProperties::serializeRoundTrip()
{
    auto view = make();
    view->setPlatform(QStringLiteral("Quillon"), QStringLiteral("Compact"));
    view->setScale(1.5);
    view->setGrid(true);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Configurations/rt"));
    view->serialize(&settings);
    settings.endGroup();
    QCOMPARE(settings.value(QStringLiteral("Configurations/rt/Display/Description")).toString(),
             QStringLiteral("Quillon (Compact at 1.50)"));

    // The values checked at the end are all changed first; otherwise a deserialize() that did
    // nothing would pass.
    view->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Wide"));
    view->setScale(1.0);
    view->setGrid(false);
    settings.beginGroup(QStringLiteral("Configurations/rt"));
    // Compact does not exist in Tamber, so the platform has to be settled before the panel name
    // can be accepted.
    view->deserialize(&settings);
    settings.endGroup();
    QCOMPARE(view->platform(), QStringLiteral("Quillon"));
    QCOMPARE(view->panel(), QStringLiteral("Compact"));
    QCOMPARE(view->scale(), 1.5);
    QCOMPARE(view->grid(), true);
}

void tst_ViewProperties::applyChanges()
{
    auto view = make();
    // With the stored group removed, the platform found below can only come from applyChanges().
    QSettings().remove(QStringLiteral("Display"));
    QObject context;
    const auto names = recordSignals(view.get(), &context);
    // Calling by name works only for a method known to the meta-object system, which is also how
    // QML reaches it.
    QVERIFY(QMetaObject::invokeMethod(view.get(), "applyChanges"));
    QCOMPARE(*names, QStringList{QStringLiteral("apply")});
    QCOMPARE(QSettings().value(QStringLiteral("Display/Platform")).toString(), QStringLiteral("Tamber"));
}

// With an empty root and no SoundManager the view must still construct, and its names and
// addresses stay empty.
void tst_ViewProperties::noPlatformsInstalled()
{
    QTemporaryDir empty;
    ViewProperties view(QUrl::fromLocalFile(empty.path()), nullptr);
    QVERIFY(view.platforms().isEmpty());
    QVERIFY(view.platform().isEmpty());
    QVERIFY(!view.panelRoot().isValid() || view.panelRoot().isEmpty());
    QVERIFY(view.panelSource().isEmpty());
    QVERIFY(view.panelPreview().isEmpty());
    // Tamber is the usual default, but it is refused here because it is not installed.
    view.setPlatform(QStringLiteral("Tamber"), QString());
    QVERIFY(view.platform().isEmpty());
    QCOMPARE(view.soundManager(), nullptr);
}

// The view's log is separate from the global instance, so their rows do not mix, and the view owns
// it as its parent.
void tst_ViewProperties::ownMessageLog()
{
    auto view = make();
    QVERIFY(view->messageLog());
    QVERIFY(view->messageLog() != MessageLog::instance());
    QCOMPARE(view->messageLog()->parent(), view.get());
}

QTEST_MAIN(tst_ViewProperties)
#include "tst_viewproperties.moc"
