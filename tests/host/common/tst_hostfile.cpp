// The one rule for files the host reads: regular files only, up to a limit,
// and a refusal that says why. Devices, FIFOs and huge files are refused
// without reading a byte (and without waiting on a FIFO).
#include "guidefinitionfile.h"
#include "hostfile.h"

#include "badfiles.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// Puts every kind of bad file through every reader, then checks what the readers accept. The bad
// files are made once and stay in place for all tests.
class tst_HostFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refused_data();
    void refused();
    void readsRegularFiles();
    void limitIsExact();
    void settingsFiles();

private:
    QTemporaryDir m_dir;
    // Filled by initTestCase(), which Qt Test runs before it asks refused_data() for its rows.
    QList<BadFiles::BadFile> m_bad;
};

void tst_HostFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bad = BadFiles::make(m_dir);
    // An empty or short list would make refused() pass while testing almost nothing.
    QVERIFY(m_bad.size() >= 4);
}

void tst_HostFile::refused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("reader");
    // refused() switches on the plain numbers, with Check as 0, Read as 1, GuiDefinition as 2 and
    // SettingsFile as the default, so the order here and there must match.
    enum { Check, Read, GuiDefinition, SettingsFile };
    for (const BadFiles::BadFile &file : std::as_const(m_bad)) {
        QTest::addRow("check %s", file.name) << file.path << file.reason << int(Check);
        QTest::addRow("read %s", file.name) << file.path << file.reason << int(Read);
        QTest::addRow("GUI definition %s", file.name) << file.path << file.reason << int(GuiDefinition);
        QTest::addRow("settings %s", file.name) << file.path << file.reason << int(SettingsFile);
    }
    // Only the plain read gets this row here; checkSettingsFile() accepts a missing file, as
    // settingsFiles() shows.
    QTest::addRow("read missing") << m_dir.filePath(QStringLiteral("missing")) << QStringLiteral("no such file")
                                  << int(Read);
}

void tst_HostFile::refused()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(int, reader);
    // Has to exist before the reader is called, since a reader that opens a FIFO could block. A
    // true result from stop() means that it waited.
    BadFiles::FifoWatchdog watchdog(path);
    QString error;
    // A marker: a refused read must leave the caller's buffer as it was.
    QByteArray bytes("untouched");
    bool accepted = true;
    switch (reader) {
    case 0:
        accepted = HostFile::check(path, HostFile::MaxTextFileSize, &error);
        break;
    case 1:
        accepted = HostFile::read(path, HostFile::MaxTextFileSize, &bytes, &error);
        break;
    case 2:
        accepted = readGuiDefinitionFile(path, &bytes, &error);
        break;
    default:
        accepted = HostFile::checkSettingsFile(path, &error);
        break;
    }
    QVERIFY2(!watchdog.stop(), "the reader waited on a FIFO");
    QVERIFY(!accepted);
    // The message has to give both the reason and the path, so that a user can tell which file was
    // refused.
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(bytes, QByteArray("untouched"));
}

void tst_HostFile::readsRegularFiles()
{
    const QString path = TestFiles::writeFile(m_dir, QStringLiteral("plain.ini"), "[a]\nb=c\n");
    QByteArray bytes;
    QString error;
    QVERIFY2(HostFile::read(path, HostFile::MaxTextFileSize, &bytes, &error), qPrintable(error));
    QCOMPARE(bytes, QByteArray("[a]\nb=c\n"));
    // The content is exactly 8 bytes, two lines of 4, so a limit equal to the size is enough. The
    // error argument may be left out.
    QVERIFY(HostFile::check(path, 8));
}

// The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
void tst_HostFile::limitIsExact()
{
    const QString path = TestFiles::writeFile(m_dir, QStringLiteral("ten"), "0123456789");
    QByteArray bytes;
    QString error;
    QVERIFY(HostFile::read(path, 10, &bytes, &error));
    QCOMPARE(bytes.size(), 10);
    QVERIFY(!HostFile::read(path, 9, &bytes, &error));
    QCOMPARE(error, path + QStringLiteral(": larger than 9 bytes"));
}

void tst_HostFile::settingsFiles()
{
    // A settings file that does not exist yet is fine: QSettings makes it.
    QVERIFY(HostFile::checkSettingsFile(m_dir.filePath(QStringLiteral("new.ini"))));
    // A path that passes the check comes back unchanged, even when there is no file yet.
    QCOMPARE(HostFile::settingsFileOrSubstitute(m_dir.filePath(QStringLiteral("new.ini"))),
             m_dir.filePath(QStringLiteral("new.ini")));
    // One the host may not read is replaced by an empty file of its own.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    const QString substitute = HostFile::settingsFileOrSubstitute(fifo);
    QVERIFY(substitute != fifo);
    // The substitute may not exist yet, but if it does it must be empty, so no settings come from
    // it.
    QVERIFY(!QFile::exists(substitute) || QFileInfo(substitute).size() == 0);
    // A second call for the same path gives a different substitute, so two users of it do not
    // share one file.
    QVERIFY(HostFile::settingsFileOrSubstitute(fifo) != substitute);
}

QTEST_GUILESS_MAIN(tst_HostFile)
#include "tst_hostfile.moc"
