// The installed system as a user runs it: the installed pellex-simulator with
// the installed demo definition, the installed ostrand with the installed
// demo, started from the file-system root with nothing set (no library path,
// no QML import path): the programs find their libraries, the Zarvel module
// and their data from where they lie. A start whose application fails to load
// ends the program with an error, also under the automation hooks.

#include "demorun.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_InstalledOstrand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout();
    void demoRunsFromTheRoot();
    void failedStartEndsWithError_data();
    void failedStartEndsWithError();

private:
    // The environment of a fresh login: no library, plug-in or QML path.
    QProcessEnvironment cleanEnvironment() const;
    QString binary(const QString &name) const { return m_prefix + QStringLiteral("/" INSTALL_BINDIR "/") + name; }
    QString data(const QString &name) const { return m_prefix + QStringLiteral("/" INSTALL_DATADIR "/") + name; }
    // Every QML file installed with the program's data.
    QStringList installedQml() const;

    QString m_prefix = QStringLiteral(INSTALL_PREFIX);
    QTemporaryDir m_home;
};

void tst_InstalledOstrand::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY2(QFileInfo(binary(QStringLiteral("ostrand"))).isExecutable(), "the prefix has no ostrand: run install_prefix");
    QDir().mkpath(QStringLiteral(GRAB_DIR));
}

QProcessEnvironment tst_InstalledOstrand::cleanEnvironment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

QStringList tst_InstalledOstrand::installedQml() const
{
    QStringList files;
    QDirIterator it(data(QString()), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).absoluteFilePath();
    files.sort();
    return files;
}

// The file Qt's QML disk cache writes for a QML file it compiled at load.
static QString diskCacheFile(const QString &cacheDir, const QString &qmlFile)
{
    return cacheDir + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(qmlFile.toUtf8(), QCryptographicHash::Sha1).toHex())
        + QStringLiteral(".qmlc");
}

void tst_InstalledOstrand::layout()
{
    // Programs only in bin/: the data lies under share/.
    QStringList inBin = QDir(m_prefix + QStringLiteral("/" INSTALL_BINDIR)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    inBin.sort();
    QCOMPARE(inBin, (QStringList{QStringLiteral("ostrand"), QStringLiteral("pellex-simulator")}));
    for (const char *file : {"qmlpanelhost/ConfigurationView.qml", "qmlpanelhost/components/OverridesPopup.qml",
                             "qmlpanelhost/platforms/Tamber/Default/main.qml", "ostrand.html", "sounds/alarm-high.wav",
                             "demo/main.qml", "demo/demo.xml"})
        QVERIFY2(QFileInfo::exists(data(QString::fromLatin1(file))), file);
    QVERIFY(QFileInfo::exists(m_prefix + QStringLiteral("/" INSTALL_QMLDIR "/Zarvel/qmldir")));
    // The QML is compiled ahead of time: its bytecode lies beside each file.
    const QStringList qml = installedQml();
    QVERIFY2(qml.size() >= 7, qPrintable(qml.join(QLatin1Char(' '))));
    for (const QString &file : qml)
        QVERIFY2(QFileInfo(file + QLatin1Char('c')).size() > 0, qPrintable(file + QStringLiteral("c is missing")));
    // Nothing of the build tree is named in the installed programs' run paths.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), binary(QStringLiteral("ostrand"))});
    if (readelf.waitForFinished(20000) && readelf.exitCode() == 0) {
        const QByteArray dynamic = readelf.readAll();
        QVERIFY2(dynamic.contains("$ORIGIN"), dynamic.constData());
        QVERIFY2(!dynamic.contains("/build"), dynamic.constData());
    }
}

void tst_InstalledOstrand::demoRunsFromTheRoot()
{
    // In the private network namespace the demo's own port is free and the
    // installed demo runs as it is; elsewhere a copy takes a free port.
    const bool ownNetwork = qgetenv("OSTRAND_TEST_NETNS") == "1";
    QProcess simulator;
    simulator.setProcessEnvironment(cleanEnvironment());
    simulator.setWorkingDirectory(QStringLiteral("/"));
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(binary(QStringLiteral("pellex-simulator")),
                    DemoRun::simulatorArguments(data(QStringLiteral("demo/demo.xml")), ownNetwork ? 20611 : 0));
    QVERIFY(simulator.waitForStarted());
    DemoRun::ProcessGuard stopSimulator{simulator};
    QByteArray log;
    const int port = DemoRun::waitForListening(simulator, &log);
    QVERIFY2(port > 0, log.constData());

    QString demo = data(QStringLiteral("demo/main.qml"));
    QTemporaryDir copyDir;
    if (port != 20611) {
        QFile source(demo);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray qml = source.readAll();
        qml.replace("port: 20611", "port: " + QByteArray::number(port));
        demo = copyDir.filePath(QStringLiteral("main.qml"));
        QFile copy(demo);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(qml);
    }

    const QString grab = QStringLiteral(GRAB_DIR "/installed-demo.png");
    QFile::remove(grab);
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("OSTRAND_READY_PROPERTY"), QStringLiteral("demoSettled"));
    env.insert(QStringLiteral("OSTRAND_GRAB_FILE"), grab);
    // A fresh QML disk cache: QML the program compiles at load is written
    // there; the installed QML is loaded from its installed bytecode instead.
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    env.insert(QStringLiteral("QML_DISK_CACHE_PATH"), cache.path());
    QProcess ostrand;
    ostrand.setProcessEnvironment(env);
    ostrand.setWorkingDirectory(QStringLiteral("/"));
    QByteArray output;
    const bool finished = DemoRun::runToEnd(ostrand, binary(QStringLiteral("ostrand")), {demo}, &output);
    QVERIFY2(finished, output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("ready-ms "), output.constData());
    QVERIFY2(!output.contains("is not installed"), output.constData());
    // The simulator saw the polls.
    QTRY_VERIFY2_WITH_TIMEOUT((log += simulator.readAll(), log.count("request 0x") > 5), log.constData(), 10000);

    const QStringList cached = QDir(cache.path()).entryList(QDir::Files);
    for (const QString &file : installedQml())
        QVERIFY2(!QFile::exists(diskCacheFile(cache.path(), file)),
                 qPrintable(file + QStringLiteral(" was compiled at load; cache: ") + cached.join(QLatin1Char(' '))));
    if (demo != data(QStringLiteral("demo/main.qml")))
        QVERIFY2(QFile::exists(diskCacheFile(cache.path(), demo)), qPrintable(cached.join(QLatin1Char(' '))));

    const QString problems = DemoRun::liveDemoProblems(QImage(grab));
    QVERIFY2(problems.isEmpty(), qPrintable(problems + QStringLiteral(" (grab: ") + grab + QLatin1Char(')')));
}

void tst_InstalledOstrand::failedStartEndsWithError_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QByteArray>("error");

    const QByteArray missingModule = "import QtQuick 2.15\nimport NoSuchModule 1.0\nItem { property bool ready: true }\n";
    const QByteArray unknownType = "import QtQuick 2.15\nimport Zarvel 1.0\nItem { property bool ready: true; NoSuchType {} }\n";
    QTest::newRow("missing module, grab") << missingModule << QStringLiteral("OSTRAND_GRAB_FILE") << QByteArray("NoSuchModule");
    QTest::newRow("missing module, ready property")
        << missingModule << QStringLiteral("OSTRAND_READY_PROPERTY") << QByteArray("NoSuchModule");
    QTest::newRow("unknown Zarvel type, grab") << unknownType << QStringLiteral("OSTRAND_GRAB_FILE") << QByteArray("NoSuchType");
}

void tst_InstalledOstrand::failedStartEndsWithError()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, hook);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString main = TestFiles::writeFile(dir, QStringLiteral("main.qml"), qml);
    QVERIFY(!main.isEmpty());

    const QString grab = dir.filePath(QStringLiteral("grab.png"));
    QProcessEnvironment env = cleanEnvironment();
    env.insert(hook, hook == QLatin1String("OSTRAND_GRAB_FILE") ? grab : QStringLiteral("ready"));
    QProcess ostrand;
    ostrand.setProcessEnvironment(env);
    ostrand.setWorkingDirectory(QStringLiteral("/"));
    QByteArray output;
    QVERIFY2(DemoRun::runToEnd(ostrand, binary(QStringLiteral("ostrand")), {main}, &output, 60000), output.constData());
    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() != 0, output.constData());
    QVERIFY2(output.contains("Application loading failed."), output.constData());
    QVERIFY2(output.contains(error), output.constData());
    QVERIFY(!QFile::exists(grab));
}

QTEST_GUILESS_MAIN(tst_InstalledOstrand)
#include "tst_installedostrand.moc"
