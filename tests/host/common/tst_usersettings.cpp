/*
 * Exercises how user settings are located, read with fallbacks and preserved, using real ini files
 * in a temporary folder instead of the user's own. main() points the configuration path there, and
 * initTestCase() then sets the names and format through which a plain QSettings() finds its file.
 * That file is shared by the tests, so init() empties it before each test function and data row.
 * The reading tests store a value through one short-lived QSettings and read it through another.
 * The tests for unreadable files work on raw bytes in a separate folder.
 */
#include "usersettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
// The configuration folder is chosen before the application object exists.
std::unique_ptr<QTemporaryDir> g_config;
} // namespace

class tst_UserSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void namesAndLocation();
    void readScale_data();
    void readScale();
    void readBool_data();
    void readBool();
    void readString();
    void translationLocale();
    void groupedKeysWarnWithTheirGroup();
    void unreadableFileKept_data();
    void unreadableFileKept();

private:
    // Put together from the temporary folder by hand, so namesAndLocation() compares UserSettings'
    // answers with a path it did not supply.
    QString m_iniPath;
};

void tst_UserSettings::initTestCase()
{
    // Has to come before any QSettings(): the default constructor takes its file from these names
    // and the default format.
    UserSettings::applyApplicationNames();
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Zarvel"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Ostrand"));
    QCOMPARE(QSettings::defaultFormat(), QSettings::IniFormat);
    m_iniPath = g_config->filePath(QStringLiteral("Zarvel/Ostrand.ini"));
}

void tst_UserSettings::init()
{
    // The "missing" rows and the first check in translationLocale() rely on no value being left
    // from an earlier test.
    QSettings().clear();
}

void tst_UserSettings::namesAndLocation()
{
    QCOMPARE(UserSettings::filePath(), m_iniPath);
    QCOMPARE(UserSettings::defaultFilePath(), m_iniPath);
    {
        // The inner scope destroys the object, which writes the file out before it is looked for
        // on disk.
        QSettings settings;
        settings.setValue(QStringLiteral("Display/Platform"), QStringLiteral("Tamber"));
    }
    QVERIFY(QFile::exists(m_iniPath));
    QFile file(m_iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // In an ini file the part of the key before the slash becomes the section, so Display/Platform
    // is stored as Platform under [Display].
    QVERIFY(text.contains("[Display]"));
    QVERIFY(text.contains("Platform=Tamber"));
}

void tst_UserSettings::readScale_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("expected");
    // An invalid QVariant stands for a key that is not stored at all. Rows with unusable values
    // expect 1.0, the fallback readScale() passes in.
    QTest::newRow("missing") << QVariant() << 1.0;
    QTest::newRow("plain") << QVariant(1.75) << 1.75;
    QTest::newRow("text") << QVariant(QStringLiteral("2.5")) << 2.5;
    QTest::newRow("zero") << QVariant(0.0) << 1.0;
    QTest::newRow("negative") << QVariant(-3.0) << 1.0;
    QTest::newRow("inf") << QVariant(QStringLiteral("inf")) << 1.0;
    QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << 1.0;
    QTest::newRow("words") << QVariant(QStringLiteral("large")) << 1.0;
    // 1e308 is a finite double, so a finiteness test would let it through; only an upper limit
    // turns it down.
    QTest::newRow("huge") << QVariant(QStringLiteral("1e308")) << 1.0;
    QTest::newRow("above the range") << QVariant(10.5) << 1.0;
    QTest::newRow("below the range") << QVariant(0.05) << 1.0;
    // Both ends of the range are allowed: 10.0 and 0.1 come back unchanged, while 10.5 and 0.05
    // give the fallback.
    QTest::newRow("largest") << QVariant(10.0) << 10.0;
    QTest::newRow("smallest") << QVariant(0.1) << 0.1;
    // QSettings returns an ini value with unquoted commas as a string list; its first item must
    // not be taken for the scale.
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}) << 1.0;
}

void tst_UserSettings::readScale()
{
    QFETCH(QVariant, stored);
    QFETCH(double, expected);
    {
        QSettings settings;
        // Storing an invalid QVariant would still create the key, so the "missing" row stores
        // nothing.
        if (stored.isValid())
            settings.setValue(QStringLiteral("Scale"), stored);
    }
    // Read back from the file, as text, the way a later run sees it.
    QSettings settings;
    const double value = UserSettings::readScale(settings, QStringLiteral("Scale"), 1.0);
    QCOMPARE(value, expected);
    QVERIFY(std::isfinite(value));
}

void tst_UserSettings::readBool_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("one") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("TRUE") << QVariant(QStringLiteral("TRUE")) << true;
    // QVariant::toBool() would call this true, as it does any text other than empty, "0" or
    // "false"; readBool() has to be stricter.
    QTest::newRow("garbage") << QVariant(QStringLiteral("maybe")) << false;
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("true"), QStringLiteral("x")}) << false;
}

void tst_UserSettings::readBool()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    {
        QSettings settings;
        if (stored.isValid())
            settings.setValue(QStringLiteral("Flag"), stored);
    }
    QSettings settings;
    QCOMPARE(UserSettings::readBool(settings, QStringLiteral("Flag"), false), expected);
}

void tst_UserSettings::readString()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Name"), QStringLiteral("Tamber"));
        settings.setValue(QStringLiteral("List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        settings.setValue(QStringLiteral("Comma"), QStringLiteral("a, b"));
    }
    QSettings settings;
    QCOMPARE(UserSettings::readString(settings, QStringLiteral("Name"), QStringLiteral("d")), QStringLiteral("Tamber"));
    QCOMPARE(UserSettings::readString(settings, QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    // A list is neither joined nor cut to its first item; the fallback "d" is returned.
    QCOMPARE(UserSettings::readString(settings, QStringLiteral("List"), QStringLiteral("d")), QStringLiteral("d"));
    // A comma in a text written by the host is quoted and reads back whole.
    QCOMPARE(UserSettings::readString(settings, QStringLiteral("Comma"), QStringLiteral("d")), QStringLiteral("a, b"));
}

void tst_UserSettings::translationLocale()
{
    QCOMPARE(UserSettings::translationLocale(), QStringLiteral("en"));
    // The temporary object is destroyed at the end of the statement, so the value is saved before
    // translationLocale(), which takes no settings object, looks for it.
    QSettings().setValue(QStringLiteral("Translations/Current"), QStringLiteral("de"));
    QCOMPARE(UserSettings::translationLocale(), QStringLiteral("de"));
    // The key now exists but holds no text, and that must count as no choice made.
    QSettings().setValue(QStringLiteral("Translations/Current"), QString());
    QCOMPARE(UserSettings::translationLocale(), QStringLiteral("en"));
}

void tst_UserSettings::groupedKeysWarnWithTheirGroup()
{
    QSettings().setValue(QStringLiteral("Display/Scale"), QStringLiteral("0"));
    QSettings settings;
    // With the group open, readScale() is given only "Scale", yet its warning has to name
    // "Display/Scale" so a user can find the entry.
    settings.beginGroup(QStringLiteral("Display"));
    // Must be registered before the call that warns; the test also fails if the message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Display/Scale.*no usable scale")));
    QCOMPARE(UserSettings::readScale(settings, QStringLiteral("Scale"), 1.0), 1.0);
}

void tst_UserSettings::unreadableFileKept_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file
    QTest::addColumn<QByteArrayList>("copiesBefore"); // .unreadable, .unreadable.2, ...
    QTest::addColumn<QString>("keptAs"); // suffix of the copy named, empty: none
    QTest::addColumn<QByteArrayList>("copiesAfter");

    // The length is given because the data contains a NUL, where a plain conversion would stop
    // after 7 of the 20 bytes. The literal is split after \x7f since the E would otherwise be read
    // as another hex digit.
    const QByteArray garbage("\x7f" "ELF\x02\x01\x01\x00\n[\xff\xfe binary\n", 20);
    const QByteArray older("[cut off before its en");
    QTest::newRow("no file") << QByteArray() << QByteArrayList() << QString() << QByteArrayList();
    QTest::newRow("readable") << QByteArray("[Display]\nScale=1.5\n") << QByteArrayList() << QString()
                              << QByteArrayList();
    QTest::newRow("garbage") << garbage << QByteArrayList() << QStringLiteral(".unreadable")
                             << QByteArrayList{garbage};
    // The same bytes are already kept, so the existing copy is named and no second one appears.
    QTest::newRow("kept before") << garbage << QByteArrayList{garbage} << QStringLiteral(".unreadable")
                                 << QByteArrayList{garbage};
    // The first name is taken by different bytes, so the new copy moves on to .unreadable.2 and
    // the older one stays intact.
    QTest::newRow("older copy stays") << garbage << QByteArrayList{older} << QStringLiteral(".unreadable.2")
                                      << QByteArrayList{older, garbage};
    QTest::newRow("after two older copies") << garbage << QByteArrayList{older, older + "d"}
                                            << QStringLiteral(".unreadable.3")
                                            << QByteArrayList{older, older + "d", garbage};
}

// A settings file Qt cannot read whole is copied beside itself before
// anything rewrites it; copies are numbered, never overwritten, and the same
// file is not copied twice.
void tst_UserSettings::unreadableFileKept()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArrayList, copiesBefore);
    QFETCH(QString, keptAs);
    QFETCH(QByteArrayList, copiesAfter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Ostrand.ini"));
    // Index 0 gives .unreadable, 1 gives .unreadable.2 and 2 gives .unreadable.3; there is no
    // .unreadable.1.
    const auto copyName = [&path](int index) {
        return path + QStringLiteral(".unreadable") + (index == 0 ? QString() : QStringLiteral(".%1").arg(index + 1));
    };
    const auto write = [](const QString &file, const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    if (!contents.isEmpty())
        QVERIFY(write(path, contents));
    for (int i = 0; i < copiesBefore.size(); ++i)
        QVERIFY(write(copyName(i), copiesBefore.at(i)));

    QString error;
    const QString kept = UserSettings::keepUnreadableFile(path, &error);
    // Having nothing to keep is not an error either: the text stays empty in the "no file" and
    // "readable" rows too.
    QCOMPARE(error, QString());
    QCOMPARE(kept, keptAs.isEmpty() ? QString() : path + keptAs);
    // Covers the copies that were there before as well, so an overwritten older one is noticed.
    for (int i = 0; i < copiesAfter.size(); ++i) {
        QFile in(copyName(i));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), copiesAfter.at(i));
    }
    // The next free name must be unused, which rules out a surplus copy: .unreadable.2 for "kept
    // before", .unreadable itself when none is expected.
    QVERIFY(!QFile::exists(copyName(int(copiesAfter.size()))));
    // The file itself is left as it was.
    if (!contents.isEmpty()) {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), contents);
    }
}

int main(int argc, char *argv[])
{
    g_config = std::make_unique<QTemporaryDir>();
    // QSettings looks up its user folder from this variable on Unix, so it is set before anything
    // can create a settings object.
    qputenv("XDG_CONFIG_HOME", g_config->path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    tst_UserSettings test;
    const int result = QTest::qExec(&test, argc, argv);
    // Deletes the folder only after the tests have run, since initTestCase() and the settings file
    // depend on it.
    g_config.reset();
    return result;
}

#include "tst_usersettings.moc"
