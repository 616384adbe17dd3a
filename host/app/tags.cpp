/*
 * Keeps text values in one ini file, opened at construction and used by all reads and writes.
 */
#include "tags.h"

#include "hostfile.h"

#include <QSettings>

Tags::Tags(const QString &fileName, QObject *parent)
    : QObject(parent)
    // Qt 6 reads and writes ini files as UTF-8.
    , m_settings(std::make_unique<QSettings>(HostFile::settingsFileOrSubstitute(fileName), QSettings::IniFormat))
{
}

Tags::~Tags() = default;

void Tags::setValue(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    // Writes the file now instead of waiting for QSettings to do so later.
    m_settings->sync();
}

QString Tags::value(const QString &key, const QString &defaultValue) const
{
    const QString text = m_settings->value(key).toString();
    // A key stored with empty text is treated like a missing one.
    return text.isEmpty() ? defaultValue : text;
}

QString Tags::value(const QString &key) const
{
    return value(key, QString());
}
