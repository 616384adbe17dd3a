#ifndef APPLICATIONVIEW_H
#define APPLICATIONVIEW_H

#include "declarativedevicelist.h"
#include "guidefinitionfile.h"
#include "settings.h"
#include "tags.h"

#include <QQuickItem>

#include <QPointF>
#include <QPointer>
#include <QQuickView>
#include <QTranslator>
#include <QUrl>

#include <QTemporaryDir>

#include <functional>
#include <memory>

class Application;
class ConfigurationView;
class DeclarativeDeviceList;
class Settings;
class Tags;
class ViewProperties;

/*
 * The panel window: a frameless, translucent view that shows the platform's
 * front panel and loads a GUI application's main QML file into the panel's
 * Loader "simulationLoader". Before the application loads, it gives the
 * application's QML context its settings, tags, styles and the window itself,
 * installs its translations and settles the addresses of its device
 * connections (the override step, with a pop-up where the user confirms them).
 */
class ApplicationView : public QQuickView
{
    Q_OBJECT
    Q_PROPERTY(Settings *settings READ settings CONSTANT)

public:
    explicit ApplicationView(QWindow *parent = nullptr);
    // The same over other view properties (another QML folder).
    explicit ApplicationView(ViewProperties *properties, QWindow *parent = nullptr);
    ~ApplicationView() override;

    // How the program ends when the platform's front panel cannot be used:
    // QCoreApplication::exit unless set. It is called with -1 once the user
    // has answered the message that says why.
    void setExitProgram(std::function<void(int)> exitProgram) { m_exitProgram = std::move(exitProgram); }

    void setMainUrl(const QUrl &url) { m_mainUrl = url; }
    void setTranslationsUrl(const QUrl &url) { m_translationsUrl = url; }
    void setSourceUrl(const QUrl &url) { m_sourceUrl = url; }
    QUrl mainUrl() const { return m_mainUrl; }
    QUrl translationsUrl() const { return m_translationsUrl; }
    QUrl sourceUrl() const { return m_sourceUrl; }
    void setConfigurationView(ConfigurationView *view);
    // The GUI definition file registered at start-up, whose application the
    // window is to run: the window holds it from now on, as one it loaded
    // itself, so that the next file it loads takes its place in ":/".
    void setResource(std::unique_ptr<RegisteredResource> resource);

    void setupViewer();
    bool loadApplication(Application *application);
    void reloadApplication(Application *application);
    bool unloadApplication();
    void setScale(double scale);
    double currentScale() const { return m_scale; }
    QSize baseSize() const { return QSize(m_baseWidth, m_baseHeight); }

    Settings *settings() const { return m_settings.get(); }
    Tags *tags() const { return m_tags.get(); }
    QQuickItem *loader() const { return m_loader; }
    QQuickView *overridesPopup() const { return m_overridesPopup.get(); }
    DeclarativeDeviceList *overridesModel() const { return m_overridesModel; }
    QString controlIp() const { return m_controlIp; }
    QString applicationName() const { return m_applicationName; }
    void setControl(const QString &controlIp, const QString &applicationName);
    // The ini file of the application whose file (QML or GUI definition) is
    // sourceFile: beside it, named after its base name.
    static QString settingsFilePath(const QString &sourceFile);
    bool overridesFailed() const { return m_overridesFailed; }
    // The address pop-up is open: the application loads once it is answered.
    bool isLoadingOverrides() const { return m_waitingForOverrides; }

    Q_INVOKABLE void dragWindow();
    Q_INVOKABLE void startDragWindow();
    Q_INVOKABLE void setMouseCursor(const QString &shape);

Q_SIGNALS:
    void enterConfiguration(bool secondView);
    void applicationDeleted(Application *application);
    void errorOcurred(const QString &msg);
    // The loader reported ready or error: content loaded or failed.
    void contentStatusChanged(int status);
    // The override step has ended (confirmed, cancelled or pop-up closed).
    void overridesFinished();
    // The address pop-up opened or was answered.
    void loadingOverridesChanged(bool open);

public Q_SLOTS:
    void applyPanelChanges();

private Q_SLOTS:
    void onApplicationClosed();
    void installTranslation();
    void loadMainQmlFile();
    void onStatusChanged(QQuickView::Status status);
    void onLoaderStatusChanged();
    void loadZgui();
    void reloadContent();
    void onOverridesCompleted(bool success);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void loadPlatformPanel();
    void loadApplicationFile(const QString &path);
    void unloadContent();
    void loadOverrides();
    void setWaitingForOverrides(bool waiting);
    void collectApplicationDevices();
    void updateWindowIcon();
    void setRootProperty(const char *name, const QVariant &value);

    QUrl m_mainUrl;
    QUrl m_translationsUrl;
    QUrl m_sourceUrl;
    // A control's application keeps its settings in a session copy (it
    // outlives the settings, which write to it as they go).
    std::unique_ptr<QTemporaryDir> m_sessionSettings;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Tags> m_tags;
    QTranslator m_applicationTranslator;
    QTranslator m_libraryTranslator;
    QPointer<QQuickItem> m_loader;
    bool m_contentLoaded = false;
    bool m_dragging = false;
    QPoint m_pressOffset;

    QPointer<ConfigurationView> m_configurationView;
    // The GUI definition whose application runs, registered under ":/".
    std::unique_ptr<RegisteredResource> m_resource;
    QPointF m_dragStartCursor;
    QPointF m_dragStartWindow;
    QString m_filePath;
    int m_baseWidth = -1;
    int m_baseHeight = -1;
    double m_scale = 1.0;
    QString m_controlIp;
    QString m_applicationName;
    bool m_overridesDone = false;
    bool m_overridesFailed = false;
    bool m_waitingForOverrides = false;
    QPointer<QQuickItem> m_overridesRoot;
    QPointer<DeclarativeDeviceList> m_overridesModel;
    std::unique_ptr<QQuickView> m_overridesPopup;
    ViewProperties *m_viewProperties;
    std::function<void(int)> m_exitProgram;
};

#endif // APPLICATIONVIEW_H
