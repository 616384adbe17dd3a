/*
 * Holds at most one alarm sound and decides by priority whether a new request may replace it.
 * playSound() deletes the old sound, has the factory make a new one and records its priority;
 * stopping or disabling sets the priority back to idle so that later requests get through. The
 * enabled state is written to the user settings when it changes.
 */
#include "soundmanager.h"

#include "alarmsound.h"
#include "hostlogging.h"
#include "hostpaths.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<SoundManager> &processManager()
{
    static std::unique_ptr<SoundManager> manager;
    return manager;
}

// The audio back end must go while the application object still exists.
void destroyProcessManager()
{
    processManager().reset();
}

} // namespace

SoundManager::SoundManager(QObject *parent)
    : QObject(parent)
    , m_factory([](QObject *owner) -> AlarmSound * { return new SoundEffectAlarm(owner); })
{
}

SoundManager::~SoundManager()
{
    qCDebug(lcOstrandApp) << "AudioAlarm::~AudioAlarm()";
}

SoundManager *SoundManager::instance()
{
    std::unique_ptr<SoundManager> &manager = processManager();
    if (!manager) {
        manager = std::make_unique<SoundManager>();
        // Post routines run while the application object is being destroyed. Without an
        // application the manager lives until static destruction.
        if (QCoreApplication::instance())
            qAddPostRoutine(destroyProcessManager);
    }
    return manager.get();
}

void SoundManager::setSoundFactory(SoundFactory factory)
{
    m_factory = std::move(factory);
}

QString SoundManager::resolveSoundPath(const QString &filepath)
{
    // An absolute path is kept as it is, apart from cleaning; only a relative one is joined to the
    // data folder.
    return QDir::cleanPath(QDir(HostPaths::dataFolder()).absoluteFilePath(filepath));
}

void SoundManager::deleteSound()
{
    // Deleting the sound object stops it.
    std::unique_ptr<AlarmSound> old(m_sound.data());
    // Cleared before the old object is destroyed at the end of the scope, so currentSound() is
    // already null while its destructor runs.
    m_sound.clear();
}

void SoundManager::playSound(const QString &filepath, uint priority)
{
    // With priority 2 playing, requests of 2 or 3 are dropped and 1 replaces it. A request with
    // IdlePriority itself never plays.
    if (!m_soundEnable || priority >= m_currentPriority)
        return;
    deleteSound();
    AlarmSound *sound = m_factory ? m_factory(this) : nullptr;
    if (!sound)
        return;
    m_sound = sound;
    m_currentPriority = priority;
    sound->play(QUrl::fromLocalFile(resolveSoundPath(filepath)));
}

void SoundManager::stopSound()
{
    if (m_sound)
        m_sound->stop();
    // The stopped object is kept for currentSound(); only the priority is released.
    m_currentPriority = IdlePriority;
}

void SoundManager::setSoundEnable(bool enable)
{
    if (enable == m_soundEnable)
        return;
    m_soundEnable = enable;
    QSettings settings;
    settings.setValue(QStringLiteral("%1/%2").arg(QLatin1String(UserSettings::DisplayGroup),
                                                  QLatin1String(UserSettings::SoundEnableKey)),
                      enable);
    if (!enable) {
        m_currentPriority = IdlePriority;
        deleteSound();
    }
    Q_EMIT soundManagerChanged();
}
