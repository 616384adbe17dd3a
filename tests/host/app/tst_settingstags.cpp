/*
 * Checks Settings and Tags, two ini-backed stores, by writing through them and then reading the
 * same file with a plain QSettings, or its raw bytes for the encoding test. Stores are often
 * closed in an inner scope first, so that their pending changes are flushed before the second
 * reader looks. Update events are sent by hand to hit the moment of writing, and WritingSettings
 * adds a hook that makes further writes inside that moment. The last test feeds files that must
 * not be opened and looks for the explanation in the process-wide MessageLog.
 */
#include "messagelog.h"
#include "settings.h"
#include "tags.h"

#include "badfiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Gives the bytes as they are on disk, past any ini decoding. A file that cannot be opened and an
// empty one both give an empty array, so a contains() check on the result fails for either.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Makes writes while the file is being written, as a slot running inside
// that update would.
class WritingSettings : public Settings
{
public:
    using Settings::Settings;
    // Runs on every writeChanges() while set. The tests set it back to nullptr after the event,
    // otherwise a later update would make the same writes again.
    std::function<void(Settings *)> duringWrite;

protected:
    // The hook runs before the base class writes, so its setValue() calls land after the update
    // has begun and before it has ended. The event is passed on unchanged, which keeps the real
    // write in place.
    bool writeChanges(QEvent *e) override
    {
        if (duringWrite)
            duringWrite(this);
        return Settings::writeChanges(e);
    }
};

// The tests share one temporary folder, and each works on a file name of its own there, so no test
// sees keys left by another. The rows of bad files have a separate folder.
class tst_SettingsTags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaultsWritten();
    void existingLocaleKept();
    void valueAndSetValue();
    void writeDuringSyncIsReplayed();
    void writesDuringUpdateReplayed();
    void delayedTranslationSignal();
    void trTrProperty();
    void tagsValues();
    void tagsUtf8();
    void unreadableFilesNotOpened_data();
    void unreadableFilesNotOpened();

private:
    // Deletes the folder and its files when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_SettingsTags::initTestCase()
{
    // A failure here makes QTest skip the test functions, which could not create their files
    // without the folder.
    QVERIFY(m_dir.isValid());
}

void tst_SettingsTags::defaultsWritten()
{
    const QString path = m_dir.filePath(QStringLiteral("empty.ini"));
    // Opening for writing creates the file with zero bytes, so the defaults are tested against a
    // file that exists but holds no key.
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    {
        // The inner scope destroys the Settings, which flushes the defaults, before the file is
        // read again below.
        Settings settings(path);
        QCOMPARE(settings.allKeys().size(), 4);
    }
    QSettings file(path, QSettings::IniFormat);
    // The count guards against extra keys; the four comparisons below alone would not notice a
    // fifth.
    QCOMPARE(file.allKeys().size(), 4);
    QCOMPARE(file.value(QStringLiteral("Translations/Path")).toString(), QStringLiteral("./translations"));
    QCOMPARE(file.value(QStringLiteral("Translations/Current")).toString(), QStringLiteral("en"));
    QCOMPARE(file.value(QStringLiteral("Tags/Path")).toString(), QStringLiteral("./"));
    QCOMPARE(file.value(QStringLiteral("Tags/Current")).toString(), QStringLiteral("custom_tags.ini"));
}

void tst_SettingsTags::existingLocaleKept()
{
    const QString path = m_dir.filePath(QStringLiteral("de.ini"));
    {
        // Closed before Settings starts on the file, so the locale and the unrelated key are
        // already stored when the defaults are filled in.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("Translations/Current"), QStringLiteral("de"));
        file.setValue(QStringLiteral("Pump/Speed"), 12);
    }
    {
        Settings settings(path);
        QCOMPARE(settings.value(QStringLiteral("Translations/Current")).toString(), QStringLiteral("de"));
    }
    QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Translations/Current")).toString(), QStringLiteral("de"));
    QCOMPARE(file.value(QStringLiteral("Pump/Speed")).toInt(), 12);
    // Two keys were there before and three defaults were missing: 2 + 3 = 5. Translations/Current
    // is one of the two, so it is neither overwritten nor counted again.
    QCOMPARE(file.allKeys().size(), 5);
}

void tst_SettingsTags::valueAndSetValue()
{
    const QString path = m_dir.filePath(QStringLiteral("values.ini"));
    Settings settings(path);
    // Calling by name goes through the meta-object, as QML does. It fails if setValue() is no
    // longer invokable, which a direct C++ call would not reveal.
    QVERIFY(QMetaObject::invokeMethod(&settings, "setValue", Q_ARG(QString, QStringLiteral("Pump/Speed")),
                                      Q_ARG(QVariant, QVariant(42))));
    QVariant read;
    QVERIFY(QMetaObject::invokeMethod(&settings, "value", Q_RETURN_ARG(QVariant, read),
                                      Q_ARG(QString, QStringLiteral("Pump/Speed"))));
    QCOMPARE(read.toInt(), 42);
    // The form with a third argument has to be invokable as well; the missing key then gives the
    // passed default, 7.
    QVERIFY(QMetaObject::invokeMethod(&settings, "value", Q_RETURN_ARG(QVariant, read),
                                      Q_ARG(QString, QStringLiteral("Pump/Missing")), Q_ARG(QVariant, QVariant(7))));
    QCOMPARE(read.toInt(), 7);
    settings.sync();
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Pump/Speed")).toInt(), 42);
}

void tst_SettingsTags::writeDuringSyncIsReplayed()
{
    // QSettings stores its changes on an update event; writes made before
    // and after it, inside and outside a group, all reach the file.
    const QString path = m_dir.filePath(QStringLiteral("delayed.ini"));
    Settings settings(path);
    settings.setValue(QStringLiteral("First"), 1);
    // The group stays open across the event below, so the update happens with "Pump" as the
    // current prefix and Speed is stored as Pump/Speed.
    settings.beginGroup(QStringLiteral("Pump"));
    settings.setValue(QStringLiteral("Speed"), 3);
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&settings, &update);
    // No event is sent by hand for this write. It relies on the update that QSettings posts for
    // itself, which is delivered while QTRY_COMPARE runs the event loop.
    settings.setValue(QStringLiteral("Level"), 4);
    settings.endGroup();
    QTRY_COMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Pump/Level")).toInt(), 4);
    QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("First")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Pump/Speed")).toInt(), 3);
}

void tst_SettingsTags::writesDuringUpdateReplayed()
{
    const QString path = m_dir.filePath(QStringLiteral("replay.ini"));
    WritingSettings settings(path);
    QStringList seenDuringWrite;
    // One write at the top level and one in a group, so the replay has to remember the group that
    // was open at each write and not just the key.
    settings.duringWrite = [&seenDuringWrite](Settings *s) {
        s->setValue(QStringLiteral("Root"), 1);
        s->beginGroup(QStringLiteral("Valve"));
        s->setValue(QStringLiteral("Open"), true);
        s->endGroup();
        // Kept aside while the file is written.
        seenDuringWrite = s->allKeys();
    };
    QEvent update(QEvent::UpdateRequest);
    // sendEvent() returns after the event has been handled, so the hook has run and the replay is
    // due by the next lines, without an event loop.
    QCoreApplication::sendEvent(&settings, &update);
    settings.duringWrite = nullptr;
    QVERIFY(!seenDuringWrite.contains(QStringLiteral("Root")));
    // At the top level every record is written into its own group.
    QCOMPARE(settings.value(QStringLiteral("Root")).toInt(), 1);
    QCOMPARE(settings.value(QStringLiteral("Valve/Open")).toBool(), true);

    // Opened before the event, so that the update starts inside "Pump" and the replay meets a
    // current group that is not the top level.
    settings.beginGroup(QStringLiteral("Pump"));
    settings.duringWrite = [](Settings *s) {
        s->setValue(QStringLiteral("Speed"), 2);
        s->beginGroup(QStringLiteral("Inner"));
        s->setValue(QStringLiteral("Lost"), 3);
        s->endGroup();
    };
    // The same event object serves twice: sendEvent() does not take ownership, and the event lives
    // on the stack.
    QCoreApplication::sendEvent(&settings, &update);
    settings.duringWrite = nullptr;
    // Inside a group, a record of that group is written; one of another
    // group is dropped.
    QCOMPARE(settings.value(QStringLiteral("Speed")).toInt(), 2);
    // Keys are relative to the open group here, so this looks for Pump/Inner/Lost. The check on
    // the file below uses the full name, since that reader has no group open.
    QVERIFY(!settings.contains(QStringLiteral("Inner/Lost")));
    settings.endGroup();

    settings.sync();
    QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Root")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Valve/Open")).toBool(), true);
    QCOMPARE(file.value(QStringLiteral("Pump/Speed")).toInt(), 2);
    QVERIFY(!file.contains(QStringLiteral("Pump/Inner/Lost")));
}

void tst_SettingsTags::delayedTranslationSignal()
{
    Settings settings(m_dir.filePath(QStringLiteral("tr.ini")));
    // Both this spy and the order list are needed: the spy counts the emissions, the list shows
    // that the direct signal came first.
    QSignalSpy delayed(&settings, &Settings::delayedTranslationChanged);
    QStringList order;
    connect(&settings, &Settings::translationChanged, this, [&order] { order << QStringLiteral("direct"); });
    connect(&settings, &Settings::delayedTranslationChanged, this, [&order] { order << QStringLiteral("delayed"); });
    Q_EMIT settings.translationChanged();
    // Still zero right after the emission: the delayed signal has to wait for the event loop, so
    // that slots of the direct one have finished by then.
    QCOMPARE(delayed.count(), 0);
    QCOMPARE(order, QStringList{QStringLiteral("direct")});
    QTRY_COMPARE(delayed.count(), 1);
    QCOMPARE(order, (QStringList{QStringLiteral("direct"), QStringLiteral("delayed")}));

    // Writing the locale announces nothing by itself.
    settings.setValue(QStringLiteral("Translations/Current"), QStringLiteral("fr"));
    // Gives a queued announcement the chance to arrive; it would raise the count from 1 to 2.
    QCoreApplication::processEvents();
    QCOMPARE(delayed.count(), 1);
}

void tst_SettingsTags::trTrProperty()
{
    Settings settings(m_dir.filePath(QStringLiteral("trtr.ini")));
    // The property is always read as an empty text. What matters is its notify signal, checked
    // below, since a QML binding that reads a property is evaluated again when that signal fires.
    QCOMPARE(settings.property("trTr").toString(), QString());
    // If the property were missing, the index would be -1 and the notify signal's name empty, so
    // the next check fails then too.
    const QMetaProperty property = settings.metaObject()->property(settings.metaObject()->indexOfProperty("trTr"));
    QCOMPARE(property.notifySignal().name(), QByteArrayLiteral("delayedTranslationChanged"));
    QVERIFY(!property.isWritable());
}

void tst_SettingsTags::tagsValues()
{
    const QString path = m_dir.filePath(QStringLiteral("custom_tags.ini"));
    {
        QSettings file(path, QSettings::IniFormat);
        // An entry that exists but holds no text, for the comparison with a default below.
        file.setValue(QStringLiteral("Empty"), QString());
        file.setValue(QStringLiteral("Pump"), QStringLiteral("Main pump"));
    }
    Tags tags(path);
    QCOMPARE(tags.value(QStringLiteral("Pump")), QStringLiteral("Main pump"));
    QCOMPARE(tags.value(QStringLiteral("Pump"), QStringLiteral("d")), QStringLiteral("Main pump"));
    QCOMPARE(tags.value(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    // An empty entry counts as missing, so the caller's default wins over it.
    QCOMPARE(tags.value(QStringLiteral("Empty"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(tags.value(QStringLiteral("Missing")), QString());
    tags.setValue(QStringLiteral("Valve"), QStringLiteral("Inlet"));
    // Written at once.
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Valve")).toString(), QStringLiteral("Inlet"));
}

void tst_SettingsTags::tagsUtf8()
{
    const QString path = m_dir.filePath(QStringLiteral("utf8_tags.ini"));
    // Mixes characters that take two bytes in UTF-8 with some that take three.
    const QString text = QStringLiteral("Pumpe \u00C4\u00DF \u20AC \u65E5\u672C");
    {
        Tags tags(path);
        tags.setValue(QStringLiteral("Name"), text);
    }
    // Reading back through Tags would also succeed with an escaped form, so the raw bytes are
    // searched for the UTF-8 text itself.
    QVERIFY(readFile(path).contains(text.toUtf8()));
    Tags again(path);
    QCOMPARE(again.value(QStringLiteral("Name")), text);
}

void tst_SettingsTags::unreadableFilesNotOpened_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("tags");
    // Static, because the rows run after this function has returned; a local folder would have
    // deleted the files by then.
    static QTemporaryDir dir;
    static const QList<BadFiles::BadFile> files = BadFiles::make(dir);
    for (const BadFiles::BadFile &file : files) {
        // Each bad file gives two rows, one for each store, so a failure names both the class and
        // the kind of file.
        QTest::addRow("settings, %s", file.name) << file.path << file.reason << false;
        QTest::addRow("tags, %s", file.name) << file.path << file.reason << true;
    }
}

// A device, a FIFO or a huge file where an application's ini or tags file
// belongs is never opened: the message log says why, the values are the
// defaults and writes last for the session.
void tst_SettingsTags::unreadableFilesNotOpened()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(bool, tags);
    // The log is shared by the whole process and keeps the messages of earlier rows, so the check
    // compares with this count instead of zero.
    const int rowsBefore = MessageLog::instance()->rowCount();
    // Started before the file is touched: opening a FIFO for reading blocks until a writer comes,
    // which would hang the test.
    BadFiles::FifoWatchdog watchdog(path);
    if (tags) {
        Tags tagsFile(path);
        QCOMPARE(tagsFile.value(QStringLiteral("Pump"), QStringLiteral("default")), QStringLiteral("default"));
        tagsFile.setValue(QStringLiteral("Pump"), QStringLiteral("Main pump"));
        QCOMPARE(tagsFile.value(QStringLiteral("Pump")), QStringLiteral("Main pump"));
    } else {
        Settings settings(path);
        QCOMPARE(settings.value(QStringLiteral("Translations/Current")).toString(), QStringLiteral("en"));
        // The store has moved to another file name, so its writes cannot reach the bad path.
        QVERIFY(settings.fileName() != path);
    }
    QVERIFY2(!watchdog.stop(), "the file was opened and waited on");
    MessageLog *log = MessageLog::instance();
    QVERIFY(log->rowCount() > rowsBefore);
    // The newest message is in the last row; it has to name both the path and the reason.
    const QString row = log->index(log->rowCount() - 1, 0).data().toString();
    QVERIFY2(row.contains(path) && row.contains(reason), qPrintable(row));
}

QTEST_GUILESS_MAIN(tst_SettingsTags)
#include "tst_settingstags.moc"
