// The pellex-simulator program's start-up options: --event sets the active
// events of an event list before the first client connects, and malformed or
// unknown entries stop the program with a message instead of listening.

#include <QProcess>
#include <QTest>

// Runs the simulator binary as a child process and judges it from outside, by its printed output
// and exit code. The table-driven test feeds one set of options per row and expects either a
// listening server or exit code 1 with a message. The other test lets the event timer run and
// looks for a full cycle in the printed lines. SIMULATOR_BIN and DATA_DIR must be string literals
// defined by the build.
class tst_PellexSimulatorProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventOption_data();
    void eventOption();
    void varyEventsCycles();
};

// Qt Test runs this before eventOption and then calls that once per row. The options are appended
// to a fixed command line, listens picks the branch, and expected is a substring of the output.
void tst_PellexSimulatorProgram::eventOption_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("listens");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two events") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms:7,8")}
                                << true << QStringLiteral("active events Pump.Alarms: 7,8");
    // The time stamp goes into the event's attribute only, so the printed line has the same form
    // as without it.
    QTest::newRow("with time") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms:8"),
                                              QStringLiteral("--event-time")}
                               << true << QStringLiteral("active events Pump.Alarms: 8");
    // The line break belongs to the expected text: without it a list that still had active events
    // would match too.
    QTest::newRow("none active") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms:")} << true
                                 << QStringLiteral("active events Pump.Alarms: \n");
    QTest::newRow("unknown list") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Nothing:1")}
                                  << false << QStringLiteral("no event list Pump.Nothing");
    QTest::newRow("no colon") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms")} << false
                              << QStringLiteral("--event wants LIST:ID");
    // The valid 7 before the bad entry must not be enough: one bad identifier rejects the whole
    // option.
    QTest::newRow("not a number") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms:7,x")}
                                  << false << QStringLiteral("--event wants LIST:ID");
    // Identifiers are signed, so the upper limit is 32767 and not 65535.
    QTest::newRow("past 16 bits") << QStringList{QStringLiteral("--event"), QStringLiteral("Pump.Alarms:40000")}
                                  << false << QStringLiteral("--event wants LIST:ID");
}

void tst_PellexSimulatorProgram::eventOption()
{
    QFETCH(QStringList, options);
    QFETCH(bool, listens);
    QFETCH(QString, expected);

    QProcess simulator;
    // Errors go to stderr and the listening line to stdout; merging them lets one read find
    // either.
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(QStringLiteral(SIMULATOR_BIN),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sid"),
                                QStringLiteral(DATA_DIR "/definition.xml"), QStringLiteral("--verbose")}
                        + options);
    QVERIFY(simulator.waitForStarted());
    QByteArray output;
    if (listens) {
        // readAll drains the pipe, so each poll appends to what came before; the text may arrive
        // in pieces. The event lines are printed before the listening line, so they are in output
        // once this succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((output += simulator.readAll(), output.contains("listening on")), 20000);
        simulator.kill();
        QVERIFY(simulator.waitForFinished(20000));
    } else {
        // Waiting for the end first makes the read below complete.
        QVERIFY(simulator.waitForFinished(20000));
        output += simulator.readAll();
        // Tells a refusal with code 1 apart from a crash.
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.exitCode(), 1);
        QVERIFY2(!output.contains("listening on"), output.constData());
    }
    QVERIFY2(output.contains(expected.toUtf8()), output.constData());
}

void tst_PellexSimulatorProgram::varyEventsCycles()
{
    // Each step leaves the next event out; after the last one all are back.
    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    // 10 ms is the smallest interval the program accepts; events move every ten intervals, so a
    // step takes about 100 ms.
    simulator.start(QStringLiteral(SIMULATOR_BIN),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sid"),
                     QStringLiteral(DATA_DIR "/definition.xml"), QStringLiteral("--event"),
                     QStringLiteral("Pump.Alarms:7,8"), QStringLiteral("--event-time"), QStringLiteral("--vary-events"),
                     QStringLiteral("--vary-interval"), QStringLiteral("10"), QStringLiteral("--verbose")});
    QVERIFY(simulator.waitForStarted());
    QByteArray output;
    // The first line comes from start-up, the other three from timer steps 1 to 3.
    const QByteArray cycle = "active events Pump.Alarms: 7,8\n"
                             "active events Pump.Alarms: 8\n"
                             "active events Pump.Alarms: 7\n"
                             "active events Pump.Alarms: 7,8\n";
    // The replacement works on the collected output, so a line ending split between two reads is
    // still joined and converted on the next poll.
    QTRY_VERIFY_WITH_TIMEOUT((output += simulator.readAll(), output.replace("\r\n", "\n").contains(cycle)), 20000);
    simulator.kill();
    QVERIFY(simulator.waitForFinished(20000));

    // Without --event there is nothing to vary.
    QProcess refused;
    refused.setProcessChannelMode(QProcess::MergedChannels);
    // No --verbose here: the refusal is printed regardless of it.
    refused.start(QStringLiteral(SIMULATOR_BIN),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sid"),
                   QStringLiteral(DATA_DIR "/definition.xml"), QStringLiteral("--vary-events")});
    QVERIFY(refused.waitForFinished(20000));
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY(refused.readAll().contains("--vary-events wants at least one --event"));
}

QTEST_GUILESS_MAIN(tst_PellexSimulatorProgram)
#include "tst_pellexsimulatorprogram.moc"
