#ifndef VIEWPROPERTIES_H
#define VIEWPROPERTIES_H

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "messagelog.h"
#include "soundmanager.h"

class QSettings;

/*
 * The view settings of the device front panel: which platform (device
 * model) and which panel of it the panel window shows, the scale and its
 * maximum, a grid flag and, through the sound manager, whether sounds play.
 * Platforms and panels are the folders found under the host's QML folder:
 *
 *   <qmlRoot>/platforms/<platform>/<panel>/main.qml
 *   <qmlRoot>/platforms/<platform>/<panel>/images/preview.png
 *
 * Every change is stored at once in the Display group of the per-user file.
 */
class ViewProperties : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewProperties)
    QML_UNCREATABLE("ViewProperties are the host's view settings, which the host provides.")
    Q_PROPERTY(MessageLog *messageLog READ messageLog NOTIFY messageLogChanged)
    Q_PROPERTY(QStringList platforms READ platforms NOTIFY platformsChanged)
    Q_PROPERTY(QStringList panels READ panels NOTIFY panelsChanged)
    Q_PROPERTY(QString platform READ platform WRITE setPlatformOnly NOTIFY platformChanged)
    Q_PROPERTY(QString panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QUrl panelRoot READ panelRoot NOTIFY panelRootChanged)
    Q_PROPERTY(QUrl panelSource READ panelSource NOTIFY panelSourceChanged)
    Q_PROPERTY(QUrl panelPreview READ panelPreview NOTIFY panelPreviewChanged)
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(qreal maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
    // The range every scale and maximum scale must lie in.
    Q_PROPERTY(qreal smallestScale READ smallestScale CONSTANT)
    Q_PROPERTY(qreal largestScale READ largestScale CONSTANT)
    Q_PROPERTY(bool grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(SoundManager *soundManager READ soundManager CONSTANT)

public:
    // The host's QML folder and the process-wide sound manager; reads the
    // per-user settings.
    explicit ViewProperties(QObject *parent = nullptr);
    // The same over another QML folder and sound manager (null: none).
    ViewProperties(const QUrl &qmlRoot, SoundManager *soundManager, QObject *parent = nullptr);
    ~ViewProperties() override;

    // The host's QML folder, <data folder>/qmlpanelhost (see hostpaths.h).
    static QUrl defaultQmlRoot();

    virtual QString description() const;
    virtual void serialize(QSettings *settings);
    virtual void deserialize(QSettings *settings);

    Q_INVOKABLE void applyChanges();

    MessageLog *messageLog() const { return m_messageLog; }
    QUrl qmlRoot() const { return m_qmlRoot; }
    QStringList platforms() const { return m_platforms; }
    QStringList panels() const { return m_panels; }
    QString platform() const { return m_platform; }
    QString panel() const { return m_panel; }
    QUrl panelRoot() const;
    QUrl panelSource() const;
    QUrl panelPreview() const;
    qreal scale() const { return m_scale; }
    qreal maxScale() const { return m_maxScale; }
    static qreal smallestScale();
    static qreal largestScale();
    bool grid() const { return m_grid; }
    SoundManager *soundManager() const { return m_soundManager; }

    bool hasPlatform(const QString &platform) const { return m_platforms.contains(platform); }
    bool hasPanel(const QString &panel) const { return m_panels.contains(panel); }

    void setPlatform(const QString &platform, const QString &panel);
    void setPanel(const QString &panel);
    // A scale must lie in the usable range (UserSettings::isValidScale);
    // others are refused.
    void setScale(qreal scale);
    void setMaxScale(qreal maxScale);
    void setGrid(bool grid);

Q_SIGNALS:
    void messageLogChanged();
    void platformsChanged();
    void panelsChanged();
    void platformChanged();
    void panelChanged();
    void panelRootChanged();
    void panelSourceChanged();
    void panelPreviewChanged();
    void scaleChanged();
    void maxScaleChanged();
    void gridChanged();
    void applyPanelChanges();

private:
    void setPlatformOnly(const QString &platform) { setPlatform(platform, QString()); }
    QUrl platformDirectory() const;
    QStringList listPanels(const QUrl &platformDirectory) const;
    void storeDisplayValues(std::initializer_list<std::pair<const char *, QVariant>> values);
    QString checkedPlatform(const QString &stored) const;
    QString checkedPanel(const QString &platform, const QString &stored) const;
    void readValues(QSettings *settings, bool oldLayout);

    MessageLog *m_messageLog;
    QUrl m_qmlRoot;
    QStringList m_platforms;
    QStringList m_panels;
    QString m_platform;
    QString m_panel;
    qreal m_scale = 1.0;
    qreal m_maxScale = 1.0;
    bool m_grid = false;
    QPointer<SoundManager> m_soundManager;
};

// The process-wide view properties, made on first use.
ViewProperties *viewProperties();

#endif // VIEWPROPERTIES_H
