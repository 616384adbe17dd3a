#include "hostpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the program finds its files: the first candidate folder (relative to
// the program's folder) that holds the marker wins, so the installed layout
// is taken before the build tree's and a missing one falls through.
class tst_HostPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFolderWith_data();
    void firstFolderWith();
    void programFindsItsFiles();
};

void tst_HostPaths::firstFolderWith_data()
{
    QTest::addColumn<QStringList>("existing"); // marker files made below the temporary root
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("expected"); // below the root; "-" for none

    const QStringList candidates{QStringLiteral("../share/ostrand"), QStringLiteral("../build/share/ostrand")};
    QTest::newRow("installed first") << QStringList{QStringLiteral("share/ostrand/qmlpanelhost/x"),
                                                   QStringLiteral("build/share/ostrand/qmlpanelhost/x")}
                                     << candidates << QStringLiteral("share/ostrand");
    QTest::newRow("build tree when not installed")
        << QStringList{QStringLiteral("build/share/ostrand/qmlpanelhost/x")} << candidates
        << QStringLiteral("build/share/ostrand");
    QTest::newRow("folder without the marker skipped")
        << QStringList{QStringLiteral("share/ostrand/other/x"), QStringLiteral("build/share/ostrand/qmlpanelhost/x")}
        << candidates << QStringLiteral("build/share/ostrand");
    QTest::newRow("none") << QStringList{} << candidates << QStringLiteral("-");
    QTest::newRow("same folder") << QStringList{QStringLiteral("bin/qmlpanelhost/x")} << QStringList{QStringLiteral(".")}
                                 << QStringLiteral("bin");
}

void tst_HostPaths::firstFolderWith()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, candidates);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    for (const QString &file : existing) {
        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile touch(path);
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    const QString found = HostPaths::firstFolderWith(root.filePath(QStringLiteral("bin")), candidates,
                                                     QStringLiteral("qmlpanelhost"));
    QCOMPARE(found, expected == QLatin1String("-") ? QString() : QDir::cleanPath(root.filePath(expected)));
}

void tst_HostPaths::programFindsItsFiles()
{
    // Run from the build tree, beside <build>/bin: the build's copy of the
    // host's data and its Zarvel module.
    QVERIFY2(QFileInfo::exists(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")),
             qPrintable(HostPaths::hostQmlFolder()));
    QVERIFY2(QFileInfo::exists(HostPaths::helpFile()), qPrintable(HostPaths::helpFile()));
    QVERIFY(QFileInfo::exists(HostPaths::dataFolder() + QStringLiteral("/sounds/alarm-high.wav")));
    QVERIFY(HostPaths::hostQmlFolder().startsWith(HostPaths::dataFolder()));
#ifdef ZARVEL_HAVE_QML_MODULE
    QVERIFY(QFileInfo::exists(HostPaths::qmlImportFolder() + QStringLiteral("/Zarvel/qmldir")));
#endif
}

QTEST_GUILESS_MAIN(tst_HostPaths)
#include "tst_hostpaths.moc"
