#include "settingsmanager.h"

#include "application.h"
#include "configurationview.h"
#include "messagelog.h"
#include "soundmanager.h"
#include "viewproperties.h"

#include <QSettings>

namespace {
const QString configurationsGroup = QStringLiteral("Configurations");
}

SettingsManager::SettingsManager(QObject *parent)
    : QAbstractListModel(parent)
{
    beginResetModel();
    fill();
    endResetModel();
}

SettingsManager::~SettingsManager() = default;

ConfigurationView *SettingsManager::window() const
{
    return qobject_cast<ConfigurationView *>(parent());
}

int SettingsManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SettingsManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row()).first;
    if (role == Qt::WhatsThisRole)
        return m_entries.at(index.row()).second;
    return QVariant();
}

QHash<int, QByteArray> SettingsManager::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {Qt::WhatsThisRole, "whatsThis"}};
}

QString SettingsManager::identifier(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).first : QString();
}

void SettingsManager::fill()
{
    m_entries.clear();
    QSettings settings;
    settings.beginGroup(configurationsGroup);
    const QStringList groups = settings.childGroups();
    for (const QString &id : groups) {
        settings.beginGroup(id);
        QString description = settings.value(QStringLiteral("Description")).toString();
        if (description.isEmpty()) {
            // Configurations of earlier versions carry no description.
            if (settings.contains(QStringLiteral("LocalPath")))
                description = settings.value(QStringLiteral("LocalPath")).toString();
            else
                description = settings.value(QStringLiteral("IP")).toString() + QStringLiteral(" / ")
                              + settings.value(QStringLiteral("App")).toString();
        }
        settings.endGroup();
        m_entries.append({id, description});
    }
}

void SettingsManager::addSetting(const QString &configID)
{
    ConfigurationView *view = window();
    if (!view || configID.isEmpty())
        return;
    ViewProperties *properties = view->viewManager();
    const bool soundOn = properties && properties->soundManager() && properties->soundManager()->soundEnable();
    const QString soundText = soundOn ? QStringLiteral("enabled") : QStringLiteral("disabled");
    if (!view->selectedApplication() || !properties)
        return;
    {
        QSettings settings;
        settings.beginGroup(configurationsGroup);
        settings.beginGroup(configID);
        settings.setValue(QStringLiteral("Description"), view->selectedApplication()->description()
                                                             + QStringLiteral(", ") + properties->description()
                                                             + QStringLiteral(", ") + QStringLiteral("Sound ")
                                                             + soundText);
        view->serialize(&settings);
        settings.endGroup();
        settings.endGroup();
    }
    beginResetModel();
    fill();
    endResetModel();
}

void SettingsManager::removeSetting(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    {
        QSettings settings;
        settings.beginGroup(configurationsGroup);
        settings.remove(m_entries.at(index).first);
    }
    beginResetModel();
    m_entries.removeAt(index);
    endResetModel();
}

bool SettingsManager::loadSetting(const QString &configID)
{
    ConfigurationView *view = window();
    if (!view)
        return false;
    QSettings settings;
    settings.beginGroup(configurationsGroup);
    if (!settings.childGroups().contains(configID, Qt::CaseSensitive)) {
        MessageLog::logGlobalMessage(tr("\"%1\" configuration not found").arg(configID), MessageLog::Information);
        return false;
    }
    MessageLog::logGlobalMessage(tr("Loading \"%1\" configuration").arg(configID), MessageLog::Information);
    settings.beginGroup(configID);
    view->deserialize(&settings);
    if (!settings.contains(QStringLiteral("Description")) && view->selectedApplication() && view->viewManager()) {
        settings.setValue(QStringLiteral("Description"), view->selectedApplication()->description()
                                                             + QStringLiteral(", ")
                                                             + view->viewManager()->description());
    }
    settings.endGroup();
    settings.endGroup();
    settings.sync();
    if (!view->selectedApplication())
        return false;
    view->runApplication(view->selectedApplication());
    return true;
}

bool SettingsManager::loadSetting(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    return loadSetting(m_entries.at(index).first);
}
