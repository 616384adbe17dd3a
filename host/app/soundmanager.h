#ifndef SOUNDMANAGER_H
#define SOUNDMANAGER_H

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "alarmsound.h"

/*
 * Plays the front panel's alarm sounds for the GUI application: one looping
 * sound at a time, chosen by priority (a smaller number is more urgent), and
 * only while the user has enabled sound. A request of lower or equal
 * priority than the sound playing is dropped, not queued.
 */
class SoundManager : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SoundManager)
    QML_UNCREATABLE("SoundManager provides sound playback.")
    Q_PROPERTY(bool soundEnable READ soundEnable WRITE setSoundEnable NOTIFY soundManagerChanged)

public:
    using SoundFactory = std::function<AlarmSound *(QObject *parent)>;

    static constexpr quint32 IdlePriority = 0xFFFFFFFFu;

    explicit SoundManager(QObject *parent = nullptr);
    ~SoundManager() override;

    // The process-wide manager, made on first use.
    static SoundManager *instance();

    bool soundEnable() const { return m_soundEnable; }
    void setSoundEnable(bool enable);

    Q_INVOKABLE void playSound(const QString &filepath, uint priority);
    Q_INVOKABLE void stopSound();

    quint32 currentPriority() const { return m_currentPriority; }
    // The sound playing or last stopped; null when there is none.
    AlarmSound *currentSound() const { return m_sound; }

    // Makes the sound objects (QSoundEffect by default); for tests.
    void setSoundFactory(SoundFactory factory);

    // Where a relative sound path is looked for: the host's data folder
    // (sounds/alarm-high.wav is <data folder>/sounds/alarm-high.wav).
    static QString resolveSoundPath(const QString &filepath);

Q_SIGNALS:
    void soundManagerChanged();

private:
    void deleteSound();

    bool m_soundEnable = false;
    quint32 m_currentPriority = IdlePriority;
    QPointer<AlarmSound> m_sound;
    SoundFactory m_factory;
};

#endif // SOUNDMANAGER_H
