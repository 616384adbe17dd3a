/*
 * Loops a sound file through a QSoundEffect that is a child of the alarm and is deleted with it.
 */
#include "alarmsound.h"

#include <QSoundEffect>

SoundEffectAlarm::SoundEffectAlarm(QObject *parent)
    : AlarmSound(parent)
    , m_effect(new QSoundEffect(this))
{
}

SoundEffectAlarm::~SoundEffectAlarm() = default;

void SoundEffectAlarm::play(const QUrl &source)
{
    m_effect->setSource(source);
    // QSoundEffect plays once by default, so looping is set before play().
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->play();
}

void SoundEffectAlarm::stop()
{
    m_effect->stop();
}

bool SoundEffectAlarm::isPlaying() const
{
    return m_effect->isPlaying();
}

QUrl SoundEffectAlarm::source() const
{
    return m_effect->source();
}
