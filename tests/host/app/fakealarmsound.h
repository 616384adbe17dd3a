/*
 * Play, stop and destruction each append a line to the caller's journal, so its order shows the
 * order of calls. The journal may be null; otherwise it must outlive this object, whose destructor
 * still writes to it.
 */
#ifndef FAKEALARMSOUND_H
#define FAKEALARMSOUND_H

#include "alarmsound.h"

#include <QStringList>

// An alarm sound that only records what it was asked to do.
class FakeAlarmSound : public AlarmSound
{
    Q_OBJECT

public:
    explicit FakeAlarmSound(QStringList *journal, QObject *parent = nullptr)
        : AlarmSound(parent)
        , m_journal(journal)
    {
    }
    ~FakeAlarmSound() override
    {
        if (m_journal)
            m_journal->append(QStringLiteral("delete ") + m_source.fileName());
    }

    void play(const QUrl &source) override
    {
        m_source = source;
        m_playing = true;
        if (m_journal)
            m_journal->append(QStringLiteral("play ") + source.fileName());
    }
    void stop() override
    {
        // The source stays set after a stop, so this line and the destructor's still name the file
        // played last.
        m_playing = false;
        if (m_journal)
            m_journal->append(QStringLiteral("stop ") + m_source.fileName());
    }
    bool isPlaying() const override { return m_playing; }
    QUrl source() const override { return m_source; }

private:
    QStringList *m_journal;
    QUrl m_source;
    bool m_playing = false;
};

#endif // FAKEALARMSOUND_H
