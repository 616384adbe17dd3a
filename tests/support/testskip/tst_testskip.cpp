#include "testskip.h"

#include <QProcess>
#include <QtTest>

// A test that cannot run ends with the skip code and says why, where a QSKIP
// in initTestCase() would end it with success; a test whose every case
// skipped ends with the skip code too, and one that ran any case does not.
class tst_TestSkip : public QObject
{
    Q_OBJECT

    static QString childMode() { return qEnvironmentVariable("ZARVEL_TESTSKIP_CHILD"); }

    // This program run again, in the given mode, with the given arguments.
    static bool runChild(const QString &mode, const QStringList &arguments, QProcess *child)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVEL_TESTSKIP_CHILD"), mode);
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), arguments);
        return child->waitForFinished(60000) && child->exitStatus() == QProcess::NormalExit;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (childMode() == QLatin1String("whole"))
            skipWholeTest(QStringLiteral("nothing to run against"));
    }

    void endsWithSkipCode()
    {
        QProcess child;
        QVERIFY(runChild(QStringLiteral("whole"), {}, &child));
        QCOMPARE(child.exitCode(), kTestSkipExitCode);
        QVERIFY(child.readAllStandardError().contains("SKIP: nothing to run against"));
    }

    void everyCaseSkipped_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("every row skipped") << QStringLiteral("every") << kTestSkipExitCode;
        QTest::newRow("one row ran") << QStringLiteral("some") << 0;
        QTest::newRow("one row failed") << QStringLiteral("failing") << 1;
    }
    // Run as a program of its own, childCase() shows each row as QtTest
    // reports it, and the program's end says whether any case ran.
    void everyCaseSkipped()
    {
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QProcess child;
        QVERIFY(runChild(mode, {QStringLiteral("childCase")}, &child));
        const QByteArray output = child.readAllStandardOutput();
        QCOMPARE(child.exitCode(), exitCode);
        QVERIFY2(output.contains("SKIP   : tst_TestSkip::childCase(second)"), output.constData());
    }

    void childCase_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::newRow("first") << (childMode() != QLatin1String("every"));
        QTest::newRow("second") << false;
    }
    void childCase()
    {
        QFETCH(bool, runs);
        if (childMode().isEmpty())
            return; // in the parent run: nothing to show
        if (!runs)
            QSKIP("this row cannot run here");
        QVERIFY(childMode() != QLatin1String("failing"));
    }
};

ZARVEL_TEST_MAIN(tst_TestSkip)
#include "tst_testskip.moc"
