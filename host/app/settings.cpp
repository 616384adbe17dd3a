/*
 * Keeps an ini file whose missing defaults are filled in by the constructor. While event() lets
 * QSettings write the file, m_delayed makes setValue() queue each record; event() then replays the
 * queue in order through the same setValue().
 */
#include "settings.h"

#include "hostfile.h"

#include <QEvent>

Settings::Settings(const QString &fileName, QObject *parent)
    : QSettings(HostFile::settingsFileOrSubstitute(fileName), QSettings::IniFormat, parent)
{
    setDefault(QStringLiteral("Translations/Path"), QStringLiteral("./translations"));
    setDefault(QStringLiteral("Translations/Current"), QStringLiteral("en"));
    setDefault(QStringLiteral("Tags/Path"), QStringLiteral("./"));
    setDefault(QStringLiteral("Tags/Current"), QStringLiteral("custom_tags.ini"));
    connect(this, &Settings::translationChanged, this, &Settings::delayedTranslationChanged, Qt::QueuedConnection);
}

Settings::~Settings() = default;

void Settings::setDefault(const QString &key, const QVariant &value)
{
    // A value already in the file wins over the default.
    if (!contains(key))
        setValue(key, value);
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    if (m_delayed) {
        // The key is relative to the group open now, which may be another one at replay.
        m_pending.append({group(), key, value});
        return;
    }
    QSettings::setValue(key, value);
}

QVariant Settings::value(const QString &key, const QVariant &defaultValue) const
{
    return QSettings::value(key, defaultValue);
}

QVariant Settings::value(const QString &key) const
{
    return QSettings::value(key);
}

bool Settings::event(QEvent *e)
{
    if (e->type() != QEvent::UpdateRequest)
        return QSettings::event(e);
    m_delayed = true;
    const bool result = writeChanges(e);
    // Must be cleared before the replay, or setValue() would queue each record again and the loop
    // would not end.
    m_delayed = false;
    while (!m_pending.isEmpty()) {
        const PendingSetting pending = m_pending.takeFirst();
        const QString current = group();
        if (current == pending.group) {
            setValue(pending.key, pending.value);
        } else if (current.isEmpty()) {
            // beginGroup() nests inside the current group, so the recorded name is right only from
            // the root.
            beginGroup(pending.group);
            setValue(pending.key, pending.value);
            endGroup();
        }
        // A record meant for another group than the one open is dropped.
    }
    return result;
}
