#ifndef SETTINGSMANAGER_H
#define SETTINGSMANAGER_H

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ConfigurationView;

/*
 * The saved configurations: one row per group under "Configurations" of the
 * per-user settings file, with its identifier (display) and description
 * (whatsThis). A configuration holds the selected application (and its
 * control), the configuration window's mode and the view settings. Its
 * parent must be the configuration window, which it saves and restores.
 */
class SettingsManager : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit SettingsManager(QObject *parent = nullptr);
    ~SettingsManager() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void addSetting(const QString &configID);
    Q_INVOKABLE void removeSetting(int index);
    Q_INVOKABLE bool loadSetting(const QString &configID);
    Q_INVOKABLE bool loadSetting(int index);

    QString identifier(int row) const;

    // The name of a configuration's group under "Configurations": the
    // identifier with '%', '/' and '\\' escaped as %25, %2F and %5C, so that
    // any identifier is one group and loads back exactly.
    static QString groupName(const QString &identifier);
    static QString identifierOf(const QString &group);

private:
    ConfigurationView *window() const;
    void fill();

    struct Entry
    {
        QString identifier;
        QString description;
        QString group; // as stored: escaped, or as an earlier version wrote it
    };
    // The group of a saved configuration, or an empty text.
    static QString findGroup(const QStringList &groups, const QString &identifier);

    QList<Entry> m_entries;
};

#endif // SETTINGSMANAGER_H
