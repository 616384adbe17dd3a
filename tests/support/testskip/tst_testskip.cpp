#include "testskip.h"

#include <QProcess>
#include <QtTest>

// A test that cannot run ends with the skip code and says why, where a QSKIP
// in initTestCase() would end it with success.
class tst_TestSkip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("ZARVEL_TESTSKIP_CHILD"))
            skipWholeTest(QStringLiteral("nothing to run against"));
    }

    void endsWithSkipCode()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVEL_TESTSKIP_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), kTestSkipExitCode);
        QVERIFY(child.readAllStandardError().contains("SKIP: nothing to run against"));
    }
};

QTEST_GUILESS_MAIN(tst_TestSkip)
#include "tst_testskip.moc"
