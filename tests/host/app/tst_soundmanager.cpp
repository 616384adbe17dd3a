/*
 * Checks which sound SoundManager plays, given priorities and the enable switch, mostly with fakes
 * that write "play", "stop" and "delete" lines into a journal. A lower number is more urgent, and
 * a sound gives way only to a strictly lower one. One test leaves out the fake factory and uses
 * real sound files, waiting for each to load before it is replaced. The settings location is moved
 * to a temporary folder before the first manager is made, because the enable flag is stored.
 */
#include "alarmsound.h"
#include "fakealarmsound.h"
#include "hostpaths.h"
#include "soundmanager.h"
#include "usersettings.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether the sound's file has been read, or failed to be. QSoundEffect reads
// it on a thread of Qt's sample cache; a sound deleted before the read ends
// leaves that thread's objects behind at exit, which LeakSanitizer reports.
bool loadSettled(AlarmSound *sound)
{
    // A missing sound or a missing effect counts as not settled. An error counts as settled, so
    // the wait also ends where the file cannot be decoded or played.
    const auto *effect = sound ? sound->findChild<QSoundEffect *>() : nullptr;
    return effect && (effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error);
}

} // namespace

// Each test makes its own manager, apart from the one for the shared instance. The journal is
// common to them and emptied by init().
class tst_SoundManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void priorities();
    void disabledPlaysNothing();
    void disablingStopsAtOnce();
    void idlePriorityNeverPlays();
    void enableFlagStored();
    void relativePathsFromDataFolder();
    void realSoundEffectDoesNotHang();
    void processWideInstance();

private:
    QTemporaryDir m_config;
    // The fakes hold a pointer to this list, so it has to outlive every manager, including the
    // lines written while one is destroyed.
    QStringList m_journal;
    std::unique_ptr<SoundManager> makeManager()
    {
        auto manager = std::make_unique<SoundManager>();
        // The factory has to be set before the first playSound(), or a real sound would be made.
        manager->setSoundFactory([this](QObject *parent) { return new FakeAlarmSound(&m_journal, parent); });
        return manager;
    }
};

void tst_SoundManager::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Has to come before settings are used: setPath() does not affect QSettings objects that
    // already exist, and the tests would write to the user's own configuration.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    UserSettings::applyApplicationNames();
}

void tst_SoundManager::init()
{
    m_journal.clear();
}

void tst_SoundManager::priorities()
{
    auto manager = makeManager();
    manager->setSoundEnable(true);
    manager->playSound(QStringLiteral("/s/a.wav"), 5);
    QCOMPARE(manager->currentPriority(), 5u);
    QCOMPARE(manager->currentSound()->source().fileName(), QStringLiteral("a.wav"));
    manager->playSound(QStringLiteral("/s/b.wav"), 7);
    // With 5 playing, neither 7 nor an equal 5 takes over, so a.wav goes on; the 2 that follows is
    // lower and replaces it.
    manager->playSound(QStringLiteral("/s/c.wav"), 5);
    QCOMPARE(manager->currentSound()->source().fileName(), QStringLiteral("a.wav"));
    manager->playSound(QStringLiteral("/s/d.wav"), 2);
    QCOMPARE(manager->currentPriority(), 2u);
    QCOMPARE(manager->currentSound()->source().fileName(), QStringLiteral("d.wav"));
    manager->stopSound();
    QCOMPARE(manager->currentPriority(), SoundManager::IdlePriority);
    // Stopping keeps the sound object and resets the priority, so even the 7 refused before can
    // now play.
    QVERIFY(manager->currentSound());
    QVERIFY(!manager->currentSound()->isPlaying());
    manager->playSound(QStringLiteral("/s/b.wav"), 7);
    QCOMPARE(manager->currentSound()->source().fileName(), QStringLiteral("b.wav"));
    // The old sound is deleted before the new one plays. b.wav appears once and c.wav not at all,
    // as refused requests create no object.
    QCOMPARE(m_journal, (QStringList{QStringLiteral("play a.wav"), QStringLiteral("delete a.wav"),
                                     QStringLiteral("play d.wav"), QStringLiteral("stop d.wav"),
                                     QStringLiteral("delete d.wav"), QStringLiteral("play b.wav")}));
    // Replaced sounds are gone at once, without waiting for the event loop.
    QCOMPARE(manager->findChildren<AlarmSound *>().size(), 1);
}

void tst_SoundManager::disabledPlaysNothing()
{
    auto manager = makeManager();
    // A new manager starts disabled, even though in a full run the previous test has stored the
    // flag as true.
    QVERIFY(!manager->soundEnable());
    manager->playSound(QStringLiteral("/s/a.wav"), 1);
    QCOMPARE(manager->currentSound(), nullptr);
    QVERIFY(m_journal.isEmpty());
    QCOMPARE(manager->currentPriority(), SoundManager::IdlePriority);
}

void tst_SoundManager::disablingStopsAtOnce()
{
    auto manager = makeManager();
    QSignalSpy changed(manager.get(), &SoundManager::soundManagerChanged);
    manager->setSoundEnable(true);
    // Setting the same value again is no change and sends no signal, so the count stays at 1.
    manager->setSoundEnable(true);
    QCOMPARE(changed.count(), 1);
    manager->playSound(QStringLiteral("/s/a.wav"), 3);
    manager->setSoundEnable(false);
    QCOMPARE(changed.count(), 2);
    // Unlike stopSound(), disabling also removes the sound object.
    QCOMPARE(manager->currentSound(), nullptr);
    QCOMPARE(manager->currentPriority(), SoundManager::IdlePriority);
    QCOMPARE(m_journal.last(), QStringLiteral("delete a.wav"));
    manager->setSoundEnable(true);
    QCOMPARE(manager->currentSound(), nullptr);
    // Just "play a.wav" and "delete a.wav": enabling again does not resume the earlier sound.
    QCOMPARE(m_journal.size(), 2);
}

void tst_SoundManager::idlePriorityNeverPlays()
{
    auto manager = makeManager();
    manager->setSoundEnable(true);
    // The largest 32-bit number is refused even by an idle manager, while one less is accepted: a
    // sound needs a number below the idle one.
    manager->playSound(QStringLiteral("/s/a.wav"), 0xFFFFFFFFu);
    QCOMPARE(manager->currentSound(), nullptr);
    manager->playSound(QStringLiteral("/s/a.wav"), 0xFFFFFFFEu);
    QVERIFY(manager->currentSound());
}

void tst_SoundManager::enableFlagStored()
{
    auto manager = makeManager();
    manager->setSoundEnable(true);
    QCOMPARE(QSettings().value(QStringLiteral("Display/SoundEnable")).toBool(), true);
    manager->setSoundEnable(false);
    QCOMPARE(QSettings().value(QStringLiteral("Display/SoundEnable")).toBool(), false);
    // Confirms that the flag went to the temporary folder.
    QVERIFY(UserSettings::filePath().startsWith(m_config.path()));
}

void tst_SoundManager::relativePathsFromDataFolder()
{
    const QString data = HostPaths::dataFolder();
    QVERIFY(QDir::isAbsolutePath(data));
    QCOMPARE(SoundManager::resolveSoundPath(QStringLiteral("sounds/alarm-high.wav")),
             data + QStringLiteral("/sounds/alarm-high.wav"));
    // Dots are resolved after joining: with a data folder /opt/app the result is /opt/x/y.wav.
    QCOMPARE(SoundManager::resolveSoundPath(QStringLiteral("../x/./y.wav")),
             QDir::cleanPath(data + QStringLiteral("/../x/y.wav")));
    QCOMPARE(SoundManager::resolveSoundPath(QStringLiteral("/abs/z.wav")), QStringLiteral("/abs/z.wav"));
}

void tst_SoundManager::realSoundEffectDoesNotHang()
{
    // With or without an audio device: plays (or pretends to), stops, goes.
    SoundManager manager;
    manager.setSoundEnable(true);
    const QString wav = QStringLiteral(SOUNDS_DIR "/alarm-high.wav");
    QVERIFY(QFile::exists(wav));
    manager.playSound(wav, 1);
    QVERIFY(manager.currentSound());
    QCOMPARE(manager.currentSound()->source(), QUrl::fromLocalFile(wav));
    // Has to settle before the next playSound(), which deletes this sound.
    QTRY_VERIFY(loadSettled(manager.currentSound()));
    // Zero is a valid priority and the most urgent one, so it replaces 1.
    manager.playSound(QStringLiteral(SOUNDS_DIR "/alarm-low.wav"), 0);
    QCOMPARE(manager.currentPriority(), 0u);
    QTRY_VERIFY(loadSettled(manager.currentSound()));
    manager.stopSound();
    manager.setSoundEnable(false);
    QCOMPARE(manager.currentSound(), nullptr);
}

void tst_SoundManager::processWideInstance()
{
    SoundManager *manager = SoundManager::instance();
    QVERIFY(manager);
    QCOMPARE(SoundManager::instance(), manager);
    // No QObject parent, so no other object deletes the shared manager along with itself.
    QCOMPARE(manager->parent(), nullptr);
}

QTEST_MAIN(tst_SoundManager)
#include "tst_soundmanager.moc"
