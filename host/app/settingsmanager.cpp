/*
 * Lists the saved configurations as a flat model and saves, removes and loads them through the
 * parent window. fill() reads the groups from the settings into m_entries, and each entry keeps
 * the group name exactly as stored beside the readable identifier. Group names are escaped by
 * groupName() and read back by identifierOf(); findGroup() uses both to locate a configuration.
 * Adding refills the list inside a model reset, while loading hands the open group to the window
 * and then starts the application it selected.
 */
#include "settingsmanager.h"

#include "application.h"
#include "configurationview.h"
#include "messagelog.h"
#include "soundmanager.h"
#include "viewproperties.h"

#include <QSettings>

#include <algorithm>

namespace {
const QString configurationsGroup = QStringLiteral("Configurations");

// QSettings takes '/' and '\\' in a group name for the separator of nested
// groups; '%' starts the escapes below.
const QList<QPair<QChar, QString>> escapes = {
    {QLatin1Char('%'), QStringLiteral("%25")},
    {QLatin1Char('/'), QStringLiteral("%2F")},
    {QLatin1Char('\\'), QStringLiteral("%5C")},
};
} // namespace

// Works in one pass over the identifier, so the '%' that an escape brings in is not escaped again:
// "a/b%" becomes "a%2Fb%25".
QString SettingsManager::groupName(const QString &identifier)
{
    QString group;
    group.reserve(identifier.size());
    for (const QChar c : identifier) {
        const auto it = std::find_if(escapes.begin(), escapes.end(), [c](const auto &e) { return e.first == c; });
        if (it != escapes.end())
            group += it->second;
        else
            group += c;
    }
    return group;
}

// Reads left to right and does not look again at what it has decoded, so "%252F" gives "%2F" and
// not "/". Lower-case escapes such as "%2f" are accepted too.
QString SettingsManager::identifierOf(const QString &group)
{
    // Only the three escapes are undone; any other '%' (a name an earlier
    // version stored as it was) stays.
    QString identifier;
    identifier.reserve(group.size());
    for (qsizetype i = 0; i < group.size(); ++i) {
        // Near the end fewer than three characters are left, and these match no escape.
        const QStringView rest = QStringView(group).mid(i, 3);
        const auto it = std::find_if(escapes.begin(), escapes.end(), [rest](const auto &e) {
            return rest.compare(e.second, Qt::CaseInsensitive) == 0;
        });
        if (it != escapes.end()) {
            identifier += it->first;
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        } else {
            identifier += group.at(i);
        }
    }
    return identifier;
}

SettingsManager::SettingsManager(QObject *parent)
    : QAbstractListModel(parent)
{
    beginResetModel();
    fill();
    endResetModel();
}

SettingsManager::~SettingsManager() = default;

// Null when the parent is no ConfigurationView; addSetting() and loadSetting() then do nothing.
ConfigurationView *SettingsManager::window() const
{
    return qobject_cast<ConfigurationView *>(parent());
}

int SettingsManager::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SettingsManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row()).identifier;
    if (role == Qt::WhatsThisRole)
        return m_entries.at(index.row()).description;
    return QVariant();
}

QHash<int, QByteArray> SettingsManager::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {Qt::WhatsThisRole, "whatsThis"}};
}

// A row out of range gives an empty text.
QString SettingsManager::identifier(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).identifier : QString();
}

// The escaped name is tried first. Failing that, the groups are compared by their decoded names: a
// group stored as "50%" is not found as "50%25", but it decodes to "50%" and so matches.
QString SettingsManager::findGroup(const QStringList &groups, const QString &identifier)
{
    if (identifier.isEmpty())
        return QString();
    const QString escaped = groupName(identifier);
    if (groups.contains(escaped, Qt::CaseSensitive))
        return escaped;
    // A name with '%' that an earlier version stored unescaped.
    for (const QString &group : groups) {
        if (identifierOf(group) == identifier)
            return group;
    }
    return QString();
}

// Changes m_entries without telling the views, so callers wrap it in a model reset.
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
        // The raw name is kept because encoding the identifier again need not give the name in the
        // file.
        m_entries.append({identifierOf(id), description, id});
    }
}

// Nothing is written unless there is a window, a name, a selected application and view properties.
void SettingsManager::addSetting(const QString &configID)
{
    ConfigurationView *view = window();
    if (!view || configID.isEmpty())
        return;
    ViewProperties *properties = view->viewManager();
    // Missing properties or a missing sound manager count as sound off.
    const bool soundOn = properties && properties->soundManager() && properties->soundManager()->soundEnable();
    const QString soundText = soundOn ? QStringLiteral("enabled") : QStringLiteral("disabled");
    if (!view->selectedApplication() || !properties)
        return;
    {
        // The block ends this QSettings object before fill() opens its own.
        QSettings settings;
        settings.beginGroup(configurationsGroup);
        // Saving again under a name replaces that configuration, however it
        // was stored.
        QString group = findGroup(settings.childGroups(), configID);
        if (group.isEmpty())
            group = groupName(configID);
        settings.beginGroup(group);
        settings.setValue(QStringLiteral("Description"), view->selectedApplication()->description()
                                                             + QStringLiteral(", ") + properties->description()
                                                             + QStringLiteral(", ") + QStringLiteral("Sound ")
                                                             + soundText);
        // Runs with the group open, so relative keys land inside this configuration.
        view->serialize(&settings);
        settings.endGroup();
        settings.endGroup();
    }
    // The list is read anew because a new group may appear at any row.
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
        // Removes by the stored name, so an unescaped group goes as well. The entry is still
        // needed here and is dropped only afterwards.
        settings.remove(m_entries.at(index).group);
    }
    beginResetModel();
    m_entries.removeAt(index);
    endResetModel();
}

// Returns true only after runApplication() was called; finding the group is not enough.
bool SettingsManager::loadSetting(const QString &configID)
{
    ConfigurationView *view = window();
    if (!view || view->refuseWhileAwaitingAddresses())
        return false;
    QSettings settings;
    settings.beginGroup(configurationsGroup);
    const QString group = findGroup(settings.childGroups(), configID);
    if (group.isEmpty()) {
        MessageLog::logGlobalMessage(tr("\"%1\" configuration not found").arg(configID), MessageLog::Information);
        return false;
    }
    MessageLog::logGlobalMessage(tr("Loading \"%1\" configuration").arg(configID), MessageLog::Information);
    settings.beginGroup(group);
    view->deserialize(&settings);
    // A configuration without a description gets one on loading. This has to come after
    // deserialize(), which restores the selection it describes, and before endGroup(), while the
    // key still falls in this group.
    if (!settings.contains(QStringLiteral("Description")) && view->selectedApplication() && view->viewManager()) {
        settings.setValue(QStringLiteral("Description"), view->selectedApplication()->description()
                                                             + QStringLiteral(", ")
                                                             + view->viewManager()->description());
    }
    settings.endGroup();
    settings.endGroup();
    // Stores the description before the application is started.
    settings.sync();
    // The restored settings may leave no application selected, and then there is nothing to run.
    if (!view->selectedApplication())
        return false;
    view->runApplication(view->selectedApplication());
    return true;
}

bool SettingsManager::loadSetting(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    // Goes through the identifier, so both overloads share the same search and checks.
    return loadSetting(m_entries.at(index).identifier);
}
