#ifndef ALARMSOUND_H
#define ALARMSOUND_H

#include <QObject>
#include <QUrl>

/*
 * One looping alarm sound. The sound manager plays through this interface so
 * that its priority rules do not depend on an audio device: a sound effect
 * with no device keeps reporting that it plays.
 */
class AlarmSound : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the sound from the beginning and loops it until stopped.
    virtual void play(const QUrl &source) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual QUrl source() const = 0;
};

// The alarm sound played with QSoundEffect (WAV files).
class SoundEffectAlarm : public AlarmSound
{
    Q_OBJECT

public:
    explicit SoundEffectAlarm(QObject *parent = nullptr);
    ~SoundEffectAlarm() override;

    void play(const QUrl &source) override;
    void stop() override;
    bool isPlaying() const override;
    QUrl source() const override;

private:
    class QSoundEffect *m_effect;
};

#endif // ALARMSOUND_H
