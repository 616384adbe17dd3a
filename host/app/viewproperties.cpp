/*
 * Holds which platform, panel and scale the host shows, and derives the panel's file URLs from
 * them. Construction lists the installed platforms, then loads the stored settings through the
 * same setters that later callers use. A setter drops values it cannot use, stores an accepted
 * change in the Display group and then emits its signals. The folder layout is the QML root, then
 * platforms, the platform and the panel, so the panel list depends on the platform and has to be
 * renewed with it.
 */
#include "viewproperties.h"

#include "hostlogging.h"
#include "hostpaths.h"
#include "messagelog.h"
#include "soundmanager.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>

#include <memory>

namespace {

// The tail must bring its own leading slash. Only the path changes; the scheme stays, so a local
// file URL remains one.
QUrl extended(const QUrl &url, const QString &tail)
{
    QUrl result = url;
    result.setPath(url.path() + tail);
    return result;
}

QStringList subdirectories(const QString &path)
{
    // An empty path would make QDir list the current directory.
    if (path.isEmpty())
        return QStringList();
    // Sorted, so that "the first panel" is the same on every file system.
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::unique_ptr<ViewProperties> &processViewProperties()
{
    static std::unique_ptr<ViewProperties> properties;
    return properties;
}

void destroyProcessViewProperties()
{
    processViewProperties().reset();
}

} // namespace

ViewProperties::ViewProperties(QObject *parent)
    : ViewProperties(defaultQmlRoot(), SoundManager::instance(), parent)
{
}

ViewProperties::ViewProperties(const QUrl &qmlRoot, SoundManager *soundManager, QObject *parent)
    : QObject(parent)
    , m_messageLog(new MessageLog(this))
    , m_qmlRoot(qmlRoot)
    , m_soundManager(soundManager)
{
    // Must come before deserialize(), because checkedPlatform() and setPlatform() compare names
    // with this list.
    m_platforms = subdirectories(extended(m_qmlRoot, QStringLiteral("/platforms")).toLocalFile());
    QSettings settings;
    deserialize(&settings);
}

ViewProperties::~ViewProperties()
{
    qCDebug(lcOstrandApp) << "ViewProperties::~ViewProperties()";
}

QUrl ViewProperties::defaultQmlRoot()
{
    return QUrl::fromLocalFile(HostPaths::hostQmlFolder());
}

// Gives an invalid URL when the root or the platform is empty. panelRoot() passes that on, and
// panelSource() and panelPreview() test for it, so no half-built path gets out.
QUrl ViewProperties::platformDirectory() const
{
    if (m_qmlRoot.isEmpty() || m_platform.isEmpty())
        return QUrl();
    return extended(m_qmlRoot, QStringLiteral("/platforms/") + m_platform);
}

QStringList ViewProperties::listPanels(const QUrl &platformDirectory) const
{
    return platformDirectory.isValid() ? subdirectories(platformDirectory.toLocalFile()) : QStringList();
}

QUrl ViewProperties::panelRoot() const
{
    const QUrl directory = platformDirectory();
    if (!directory.isValid() || m_panel.isEmpty())
        return QUrl();
    return extended(directory, QLatin1Char('/') + m_panel);
}

QUrl ViewProperties::panelSource() const
{
    const QUrl root = panelRoot();
    return root.isValid() ? extended(root, QStringLiteral("/main.qml")) : QUrl();
}

QUrl ViewProperties::panelPreview() const
{
    const QUrl root = panelRoot();
    return root.isValid() ? extended(root, QStringLiteral("/images/preview.png")) : QUrl();
}

QString ViewProperties::description() const
{
    // Platform Tamber with panel A at scale 1.5 gives "Tamber (A at 1.50)". The text depends on
    // all three values, so it is built after the new one has been assigned.
    return QStringLiteral("%1 (%2 at %3)").arg(m_platform, m_panel, QString::number(m_scale, 'f', 2));
}

void ViewProperties::storeDisplayValues(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // A settings object of its own has no group open, so the keys land in the Display group even
    // when a setter is called from readValues() while deserialize() has that group open on its own
    // object. Objects for the same file in one process see each other's changes at once.
    QSettings settings;
    settings.beginGroup(QLatin1String(UserSettings::DisplayGroup));
    for (const auto &value : values)
        settings.setValue(QLatin1String(value.first), value.second);
    settings.endGroup();
}

// An installed platform other than the current one is switched to, and its panels are listed anew.
// Otherwise a non-empty panel name is applied to the current platform, even if the platform asked
// for is unknown. With neither, nothing happens and no signal is sent.
void ViewProperties::setPlatform(const QString &newPlatform, const QString &newPanel)
{
    qCDebug(lcOstrandApp).noquote() << "setPlatform:" << newPlatform << "panel:" << newPanel;
    if (m_platforms.contains(newPlatform) && newPlatform != m_platform) {
        m_platform = newPlatform;
        // platformDirectory() reads m_platform, so the new platform has to be assigned first.
        m_panels = listPanels(platformDirectory());
        if (!newPanel.isEmpty())
            m_panel = newPanel;
        // With no panel given, the previous panel's name is kept if the new platform has one of
        // that name; otherwise the first in sorted order is taken. When no panels are found the
        // name stays unchecked.
        if (!m_panels.contains(m_panel) && !m_panels.isEmpty())
            m_panel = m_panels.first();
        storeDisplayValues({{UserSettings::DescriptionKey, description()},
                            {UserSettings::PlatformKey, m_platform},
                            {UserSettings::PanelTypeKey, m_panel}});
    } else if (!newPanel.isEmpty()) {
        m_panels = listPanels(platformDirectory());
        m_panel = newPanel;
        if (!m_panels.contains(m_panel) && !m_panels.isEmpty())
            m_panel = m_panels.first();
        storeDisplayValues({{UserSettings::PanelTypeKey, m_panel}});
    } else {
        return;
    }
    // Sent once platform, list and panel agree and are stored, so a slot that reads them back gets
    // a consistent set. They are sent even if some of the values did not change.
    Q_EMIT platformChanged();
    Q_EMIT panelsChanged();
    Q_EMIT panelChanged();
    Q_EMIT panelRootChanged();
    Q_EMIT panelSourceChanged();
    Q_EMIT panelPreviewChanged();
}

void ViewProperties::setPanel(const QString &panel)
{
    // An unknown panel is ignored without a message; a caller that wants to report it has to ask
    // beforehand, as parseStartup() does with hasPanel().
    if (!m_panels.contains(panel) || panel == m_panel)
        return;
    m_panel = panel;
    storeDisplayValues({{UserSettings::DescriptionKey, description()}, {UserSettings::PanelTypeKey, m_panel}});
    Q_EMIT panelChanged();
    Q_EMIT panelRootChanged();
    Q_EMIT panelSourceChanged();
    Q_EMIT panelPreviewChanged();
}

qreal ViewProperties::smallestScale()
{
    return UserSettings::SmallestScale;
}

qreal ViewProperties::largestScale()
{
    return UserSettings::LargestScale;
}

void ViewProperties::setScale(qreal scale)
{
    if (!UserSettings::isValidScale(scale)) {
        qCWarning(lcOstrandApp) << "Scale" << scale << "refused; it stays" << m_scale;
        return;
    }
    if (scale == m_scale)
        return;
    // The limit gives way to the scale: with a maximum of 2 and a request for 3, the maximum
    // becomes 3 first, so it is already raised when scaleChanged is emitted.
    if (scale > m_maxScale)
        setMaxScale(scale);
    m_scale = scale;
    storeDisplayValues({{UserSettings::DescriptionKey, description()}, {UserSettings::ScaleKey, m_scale}});
    Q_EMIT scaleChanged();
}

void ViewProperties::setMaxScale(qreal maxScale)
{
    if (!UserSettings::isValidScale(maxScale)) {
        qCWarning(lcOstrandApp) << "Maximum scale" << maxScale << "refused; it stays" << m_maxScale;
        return;
    }
    if (maxScale == m_maxScale)
        return;
    m_maxScale = maxScale;
    storeDisplayValues({{UserSettings::DescriptionKey, description()}, {UserSettings::MaxScaleKey, m_maxScale}});
    Q_EMIT maxScaleChanged();
}

void ViewProperties::setGrid(bool grid)
{
    if (grid == m_grid)
        return;
    m_grid = grid;
    storeDisplayValues({{UserSettings::GridKey, m_grid}});
    Q_EMIT gridChanged();
}

// Replaces a stored platform that is no longer installed, preferring the default and then the
// first in sorted order. With no platforms found there is nothing to compare with, and the stored
// name is returned.
QString ViewProperties::checkedPlatform(const QString &stored) const
{
    if (m_platforms.contains(stored) || m_platforms.isEmpty())
        return stored;
    const QString fallback = m_platforms.contains(QLatin1String(UserSettings::DefaultPlatform))
        ? QString::fromLatin1(UserSettings::DefaultPlatform)
        : m_platforms.first();
    qCWarning(lcOstrandApp).noquote() << "Platform" << stored << "is not installed; using" << fallback;
    return fallback;
}

QString ViewProperties::checkedPanel(const QString &platform, const QString &stored) const
{
    if (m_qmlRoot.isEmpty() || platform.isEmpty())
        return stored;
    // The platform comes as an argument because readValues() calls this before setPlatform(),
    // while m_platform still holds the earlier value.
    const QStringList panels = listPanels(extended(m_qmlRoot, QStringLiteral("/platforms/") + platform));
    if (panels.contains(stored) || panels.isEmpty())
        return stored;
    const QString fallback = panels.contains(QLatin1String(UserSettings::DefaultPanelType))
        ? QString::fromLatin1(UserSettings::DefaultPanelType)
        : panels.first();
    qCWarning(lcOstrandApp).noquote() << "Panel" << stored << "of" << platform << "is not installed; using"
                                      << fallback;
    return fallback;
}

void ViewProperties::readValues(QSettings *settings, bool oldLayout)
{
    using namespace UserSettings;
    // The maximum goes first so that setScale() can still raise it. Stored values of maximum 2 and
    // scale 2.5 end with both at 2.5; in the other order the maximum would drop back to 2, below
    // the scale.
    setMaxScale(readScale(*settings, QLatin1String(MaxScaleKey), DefaultMaxScale));
    setScale(readScale(*settings, QLatin1String(ScaleKey), DefaultScale));
    QString platform = readString(*settings, QLatin1String(PlatformKey), QLatin1String(DefaultPlatform));
    QString panel = readString(*settings, QLatin1String(PanelTypeKey), QLatin1String(DefaultPanelType));
    // The platform is settled before the panel, since the panel is looked up in that platform's
    // folder.
    platform = checkedPlatform(platform);
    panel = checkedPanel(platform, panel);
    setPlatform(platform, panel);
    // The old layout has no grid or sound value to read, so both keep their present state, which
    // serialize() then writes.
    if (oldLayout)
        return;
    setGrid(readBool(*settings, QLatin1String(GridKey), DefaultGrid));
    if (m_soundManager)
        m_soundManager->setSoundEnable(readBool(*settings, QLatin1String(SoundEnableKey), DefaultSoundEnable));
}

void ViewProperties::deserialize(QSettings *settings)
{
    using namespace UserSettings;
    const QString display = QLatin1String(DisplayGroup);
    // The platform key in the Display group tells the layouts apart. Empty settings also take this
    // branch: the defaults are read and written out, so the next start finds the key.
    if (!settings->contains(display + QLatin1Char('/') + QLatin1String(PlatformKey))) {
        // Settings of an earlier version keep the four values at the top of
        // the group: read them, remove them, and write the Display group.
        readValues(settings, true);
        for (const char *key : {MaxScaleKey, ScaleKey, PlatformKey, PanelTypeKey})
            settings->remove(QLatin1String(key));
        serialize(settings);
        return;
    }
    settings->beginGroup(display);
    readValues(settings, false);
    settings->endGroup();
}

// Expects no group to be open on the settings object, because beginGroup() nests inside one that
// is.
void ViewProperties::serialize(QSettings *settings)
{
    using namespace UserSettings;
    settings->beginGroup(QLatin1String(DisplayGroup));
    settings->setValue(QLatin1String(DescriptionKey), description());
    settings->setValue(QLatin1String(MaxScaleKey), m_maxScale);
    settings->setValue(QLatin1String(ScaleKey), m_scale);
    settings->setValue(QLatin1String(PlatformKey), m_platform);
    settings->setValue(QLatin1String(PanelTypeKey), m_panel);
    settings->setValue(QLatin1String(GridKey), m_grid);
    if (m_soundManager)
        settings->setValue(QLatin1String(SoundEnableKey), m_soundManager->soundEnable());
    settings->endGroup();
}

void ViewProperties::applyChanges()
{
    QSettings settings;
    serialize(&settings);
    // Sent after the values are written, so a receiver that reads the settings finds the new ones.
    Q_EMIT applyPanelChanges();
}

ViewProperties *viewProperties()
{
    std::unique_ptr<ViewProperties> &properties = processViewProperties();
    if (!properties) {
        properties = std::make_unique<ViewProperties>();
        // The constructor has already called SoundManager::instance(), and Qt runs post routines
        // in reverse order of their registration. When both objects are made under a running
        // application, this one is therefore destroyed before the sound manager it uses.
        if (QCoreApplication::instance())
            qAddPostRoutine(destroyProcessViewProperties);
    }
    return properties.get();
}
