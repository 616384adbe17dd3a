/*
 * Shows a platform panel in a frameless window and loads an application's QML into the panel's
 * simulationLoader item. A load runs from loadApplication() through loadPlatformPanel(),
 * loadZgui(), setupViewer() and loadOverrides() to onOverridesCompleted(), which sets the loader's
 * source. It can pause twice and go on from the event loop: while old content is destroyed, and
 * while the user answers the address pop-up. The flags m_waitingForOverrides, m_overridesDone and
 * m_overridesFailed hold the state of that address step. A panel change runs the same path again
 * from applyPanelChanges().
 */
#include "applicationview.h"

#include "application.h"
#include "configurationview.h"
#include "declarativedevicelist.h"
#include "deviceitem.h"
#include "hostfile.h"
#include "hostlogging.h"
#include "hostpaths.h"
#include "hoststyles.h"
#include "messagebox.h"
#include "messagelog.h"
#include "qmltextnode.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "settings.h"
#include "simulatorapplication.h"
#include "soundmanager.h"
#include "tags.h"
#include "viewproperties.h"

#include <qzipaddress.h>
#include <qzpellexproxy.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSettings>

namespace {
// Control "A" and application "Demo" give "Overrides/A/Demo". loadOverrides() reads this group and
// onOverridesCompleted() writes it, so both must build the name here or saved addresses are not
// found again.
QString overridesGroup(const QString &controlIp, const QString &applicationName)
{
    return QStringLiteral("Overrides/") + controlIp + QLatin1Char('/') + applicationName;
}
} // namespace

ApplicationView::ApplicationView(QWindow *parent)
    : ApplicationView(viewProperties(), parent)
{
}

ApplicationView::ApplicationView(ViewProperties *properties, QWindow *parent)
    : QQuickView(parent)
    , m_overridesPopup(std::make_unique<QQuickView>())
    , m_viewProperties(properties)
{
    setResizeMode(QQuickView::SizeViewToRootObject);
    // Both translators are installed while still empty; installTranslation() loads their files
    // later. Qt asks the translator installed last first, so a text found in the library's file
    // wins over the application's.
    QCoreApplication::installTranslator(&m_applicationTranslator);
    QCoreApplication::installTranslator(&m_libraryTranslator);
    setTitle(tr("Zarvel Panel Host"));
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setColor(Qt::transparent);
    // The Zarvel module where this program's build or installation put it.
    const QString qmlFolder = HostPaths::qmlImportFolder();
    if (!qmlFolder.isEmpty()) {
        // The pop-up is a view with an engine of its own, so the import path has to be given to
        // both engines.
        engine()->addImportPath(qmlFolder);
        m_overridesPopup->engine()->addImportPath(qmlFolder);
    }
    // An application's QML is compiled (and cached on disk) per content of
    // its GUI definition file, never per path alone.
    engine()->addUrlInterceptor(guiDefinitionUrlInterceptor());
    rootContext()->setContextProperty(QStringLiteral("applicationView"), m_viewProperties);
    m_baseWidth = width();
    m_baseHeight = height();
    connect(engine(), &QQmlEngine::quit, this, &ApplicationView::onApplicationClosed);
    connect(this, &QQuickView::statusChanged, this, &ApplicationView::onStatusChanged);
    // However the pop-up goes away, the step it belongs to ends.
    connect(m_overridesPopup.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        // onOverridesCompleted() sets m_overridesDone before it closes the pop-up, so the hiding
        // it causes itself is not taken for a cancel here.
        if (!visible && m_waitingForOverrides && !m_overridesDone)
            onOverridesCompleted(false);
    });
}

ApplicationView::~ApplicationView()
{
    QCoreApplication::removeTranslator(&m_applicationTranslator);
    QCoreApplication::removeTranslator(&m_libraryTranslator);
    // Another view may have put its own loader there since, so the item is cleared only while it
    // is still this view's.
    if (auto *app = qobject_cast<SimulatorApplication *>(QCoreApplication::instance());
        app && app->simulationItem() == m_loader)
        app->setSimulationItem(nullptr);
    // Whoever waits for the address step hears that it ended.
    if (m_waitingForOverrides && !m_overridesDone) {
        // The step is ended by hand because onOverridesCompleted() would also close windows and
        // ask for the configuration. Clearing the waiting flag keeps the pop-up's handlers from
        // starting a cancel while the members are destroyed.
        m_overridesDone = true;
        m_overridesFailed = true;
        m_waitingForOverrides = false;
        Q_EMIT overridesFinished();
    }
}

void ApplicationView::setConfigurationView(ConfigurationView *view)
{
    m_configurationView = view;
}

void ApplicationView::setResource(std::unique_ptr<RegisteredResource> resource)
{
    m_resource = std::move(resource);
}

void ApplicationView::setControl(const QString &controlIp, const QString &applicationName)
{
    m_controlIp = controlIp;
    m_applicationName = applicationName;
}

void ApplicationView::setRootProperty(const char *name, const QVariant &value)
{
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

void ApplicationView::loadPlatformPanel()
{
    // A new source replaces the root item and the old loader with it. Whatever hangs on the root,
    // such as the loader pointer, its status connection, the scale and the simulator's item, is
    // therefore set up again below.
    setSource(m_viewProperties->panelSource());
    m_overridesPopup->setSource(QUrl::fromLocalFile(
        QDir(m_viewProperties->qmlRoot().toLocalFile()).absoluteFilePath(QStringLiteral("components/OverridesPopup.qml"))));

    QQuickItem *root = rootObject();
    m_loader = root ? root->findChild<QQuickItem *>(QStringLiteral("simulationLoader")) : nullptr;
    if (!m_loader) {
        // The program ends once the user has read why. Queued: at start-up
        // the box is answered before the event loop runs, which an
        // immediate exit() would not end.
        const QPointer<ApplicationView> self(this);
        showMessageBox(tr("Unsupported platform QML file format. simulationLoader object not found."), nullptr,
                       [self] {
                           QMetaObject::invokeMethod(
                               QCoreApplication::instance(),
                               [self] {
                                   // The callbacks hold the view through a QPointer: if it is gone
                                   // by the time they run, the program still ends with -1, through
                                   // QCoreApplication.
                                   if (self && self->m_exitProgram)
                                       self->m_exitProgram(-1);
                                   else
                                       QCoreApplication::exit(-1);
                               },
                               Qt::QueuedConnection);
                       });
        return;
    }
    // Connected by name, as the loader is known here just as a QQuickItem, which has no
    // statusChanged of its own.
    connect(m_loader, SIGNAL(statusChanged()), this, SLOT(onLoaderStatusChanged()), Qt::UniqueConnection);
    // setScale() returns early when the value is unchanged. Without the zero, a panel replaced at
    // scale 0.5 by another at 0.5 would stay at full size.
    m_scale = 0; // the new root is unscaled
    setScale(m_viewProperties->scale());
    updateWindowIcon();
    if (auto *app = qobject_cast<SimulatorApplication *>(QCoreApplication::instance()))
        app->setSimulationItem(m_loader);
}

void ApplicationView::onStatusChanged(QQuickView::Status status)
{
    if (status != QQuickView::Ready)
        return;
    if (QQuickItem *root = rootObject()) {
        // The unscaled size of the new root is what setScale() multiplies. Scaling an item does
        // not change its width or height, so reading them here gives the base size even if the
        // root was scaled before.
        m_baseWidth = int(root->width());
        m_baseHeight = int(root->height());
        connect(root, SIGNAL(enterConfiguration(bool)), this, SIGNAL(enterConfiguration(bool)), Qt::UniqueConnection);
    }
}

void ApplicationView::onLoaderStatusChanged()
{
    if (!m_loader)
        return;
    // The numbers are those of the QML Loader: 1 is Ready and 3 is Error. The others, such as the
    // Null state that unloadContent() brings about, pass through without effect.
    const int status = m_loader->property("status").toInt();
    if (status == 3) {
        unloadContent();
        // Content that failed to load is not tried again at the next panel change; the connection
        // comes back with the next Ready.
        disconnect(m_viewProperties, &ViewProperties::applyPanelChanges, this, &ApplicationView::applyPanelChanges);
    } else if (status == 1) {
        m_contentLoaded = true;
        setRootProperty("lockScreen", false);
        connect(m_viewProperties, &ViewProperties::applyPanelChanges, this, &ApplicationView::applyPanelChanges,
                Qt::UniqueConnection);
    }
    if (status == 1 || status == 3)
        Q_EMIT contentStatusChanged(status);
}

void ApplicationView::unloadContent()
{
    if (!m_loader)
        return;
    // An empty source destroys the loaded item.
    m_loader->setProperty("source", QUrl());
}

void ApplicationView::applyPanelChanges()
{
    loadPlatformPanel();
    if (m_contentLoaded) {
        // The new panel stays locked until onLoaderStatusChanged() sees the content ready and sets
        // lockScreen to false.
        setRootProperty("lockScreen", true);
        reloadContent();
    }
}

// Returns false for a null application or when the address step was cancelled before this returns.
// True does not mean that the application is loaded: old content may still be going away, or the
// pop-up may be waiting for its answer.
bool ApplicationView::loadApplication(Application *application)
{
    if (!application)
        return false;
    // Cleared first, so that an application without a control does not inherit the address of the
    // one before. An empty address later means that settings are used in place and address choices
    // are not saved.
    m_controlIp.clear();
    if (auto *remote = qobject_cast<RemoteApplication *>(application)) {
        if (RemoteControl *control = remote->control())
            m_controlIp = control->ip();
    }
    m_applicationName = application->name();
    loadApplicationFile(application->filePath());
    // A cancelled address step has already brought up the configuration
    // window. A cancel when the running application loads again (a panel
    // change) is reported through applicationDeleted().
    return !m_overridesFailed;
}

void ApplicationView::reloadApplication(Application *application)
{
    // Just notes the path; nothing loads here. The next loadZgui() picks it up, for example after
    // a panel change.
    if (application)
        m_filePath = application->filePath();
}

bool ApplicationView::unloadApplication()
{
    // An application stopped while its addresses are asked for does not load
    // when they are answered.
    if (m_waitingForOverrides && !m_overridesDone)
        onOverridesCompleted(false);
    // A stopped application does not load again with the next panel change.
    m_contentLoaded = false;
    disconnect(m_viewProperties, &ViewProperties::applyPanelChanges, this, &ApplicationView::applyPanelChanges);
    unloadContent();
    return true;
}

void ApplicationView::loadApplicationFile(const QString &path)
{
    // The flags are reset before anything loads, since the address step can finish within this
    // call and loadApplication() reads m_overridesFailed right after it.
    m_overridesDone = false;
    m_overridesFailed = false;
    setRootProperty("loadMsg", QString());
    loadPlatformPanel();
    if (QFileInfo(path).isFile()) {
        m_filePath = path;
        reloadContent();
    } else {
        close();
        MessageLog::logGlobalMessage(QObject::tr("Application definition file not found: %1").arg(path),
                                     MessageLog::Information);
        Q_EMIT enterConfiguration(false);
    }
}

void ApplicationView::reloadContent()
{
    if (!m_loader)
        return;
    // A Loader deletes its item later, not at once, and destroyed() is sent while the item is
    // still being taken down. The queued connection runs loadZgui() after that, so the component
    // cache and the registered resource are not replaced under live content.
    if (QObject *item = m_loader->property("item").value<QObject *>()) {
        // The next application loads once the old one is really gone.
        connect(item, &QObject::destroyed, this, &ApplicationView::loadZgui, Qt::QueuedConnection);
        unloadContent();
    } else {
        loadZgui();
    }
}

void ApplicationView::loadZgui()
{
    // Applications from definition files share the URL qrc:/main.qml. Without this the engine
    // could serve the components of the previous application for the new one.
    engine()->clearComponentCache();

    // There are three cases: a .qml file in any letter case is loaded from disk, another existing
    // file is registered as a resource image, and a path that is no file falls back to the URLs
    // already set. An empty m_filePath takes the third way.
    const QFileInfo file(m_filePath);
    // Another file loads (or the named one is gone): the resources of the
    // one before leave ":/", where the first registered would win over the
    // new ones. Without a file name the application given at start-up loads
    // again.
    if (!m_filePath.isEmpty())
        m_resource.reset();
    if (file.isFile() && file.suffix().compare(QLatin1String("qml"), Qt::CaseInsensitive) == 0) {
        // A local QML application picked by path.
        m_mainUrl = QUrl::fromLocalFile(file.absoluteFilePath());
        m_translationsUrl = QUrl::fromLocalFile(file.absolutePath() + QStringLiteral("/translations"));
        m_sourceUrl = m_mainUrl;
    } else if (file.isFile()) {
        QByteArray image;
        if (!readGuiDefinitionFile(file.absoluteFilePath(), &image))
            showMessageBox(tr("Error reading GUI definition file."));
        m_resource = std::make_unique<RegisteredResource>();
        const bool registered = m_resource->registerImage(image, QString());
        if (!registered)
            showMessageBox(tr("GUI Definition file corrupted."));
        setRootProperty("loadMsg", registered ? tr("Waiting for interface definitions")
                                              : tr("Error Loading GUI application"));
        m_mainUrl = QUrl(QStringLiteral("qrc:/main.qml"));
        m_translationsUrl = QUrl(QStringLiteral("qrc:/translations"));
        // The main URL points into the resource, but the source URL stays the file on disk:
        // setupViewer() derives the places of the settings and tags files from it.
        m_sourceUrl = QUrl::fromLocalFile(file.absoluteFilePath());
    } else {
        if (m_mainUrl.isEmpty())
            showMessageBox(tr("<resource> file not found.") + QLatin1Char('\n') + file.absoluteFilePath());
        // A resource URL names a file of the registered resource, not of the disk.
        const QString mainFile = m_mainUrl.scheme() == QLatin1String("qrc")
                                     ? QLatin1Char(':') + m_mainUrl.path()
                                     : m_mainUrl.toLocalFile();
        // "qrc:/main.qml" has become ":/main.qml", which QFileInfo can look up. Stopping here
        // keeps setupViewer() from creating settings or asking for addresses for an application
        // that cannot load.
        if (mainFile.isEmpty() || !QFileInfo::exists(mainFile)) {
            MessageLog::logGlobalMessage(QObject::tr("Application loading failed."), MessageLog::Error);
            if (m_configurationView)
                m_configurationView->stopApplication(nullptr);
            return;
        }
    }
    setupViewer();
}

QString ApplicationView::settingsFilePath(const QString &sourceFile)
{
    const QFileInfo info(sourceFile);
    // baseName() ends at the first dot: "/apps/pump.v2.bin" gives "/apps/pump.ini". Files in one
    // folder that differ only after the first dot share a settings file.
    return QDir::cleanPath(info.absolutePath()) + QLatin1Char('/') + info.baseName() + QStringLiteral(".ini");
}

void ApplicationView::setupViewer()
{
    const QFileInfo info(m_sourceUrl.isLocalFile() ? m_sourceUrl.toLocalFile() : m_sourceUrl.toString());
    const QString directory = QDir::cleanPath(info.absolutePath());
    QString iniFile = settingsFilePath(info.filePath());
    // The settings object goes before the temporary folder that may hold its file, because
    // QTemporaryDir removes the folder when it is destroyed.
    m_settings.reset();
    m_sessionSettings.reset();
    if (!m_controlIp.isEmpty()) {
        // A control's application: its settings file is read from the
        // control, but a settings file cannot be written back through the
        // control's file layer, and once the application stops its path is
        // no longer the control's: a write then would land on this machine's
        // own disk. The session works on a copy.
        QByteArray content;
        QString error;
        // A missing file is no error: content stays empty and the session starts with an empty
        // copy. A failed read is just logged, and loading goes on.
        if (QFileInfo::exists(iniFile) && !HostFile::read(iniFile, HostFile::MaxTextFileSize, &content, &error))
            qCWarning(lcOstrandApp).noquote() << error;
        m_sessionSettings = std::make_unique<QTemporaryDir>();
        iniFile = m_sessionSettings->filePath(QFileInfo(iniFile).fileName());
        QFile copy(iniFile);
        if (copy.open(QIODevice::WriteOnly))
            copy.write(content);
    } else if (!QFileInfo::exists(iniFile)) {
        QFile create(iniFile);
        if (create.open(QIODevice::WriteOnly))
            create.close();
    }
    m_settings = std::make_unique<Settings>(iniFile);

    HostStyles::apply(rootContext(), m_viewProperties->platform());
    rootContext()->setContextProperty(QStringLiteral("Settings"), m_settings.get());
    connect(m_settings.get(), &Settings::translationChanged, this, &ApplicationView::installTranslation);

    // With neither key set, the folder "/apps" gives "/apps/.//custom_tags.ini", which cleanPath()
    // turns into "/apps/custom_tags.ini".
    const QString tagsFile = QDir::cleanPath(
        directory + QLatin1Char('/') + m_settings->value(QStringLiteral("Tags/Path"), QStringLiteral("./")).toString()
        + QLatin1Char('/')
        + m_settings->value(QStringLiteral("Tags/Current"), QStringLiteral("custom_tags.ini")).toString());
    // Reset on its own line so that the old object is destroyed before the new one is built; the
    // assignment alone would build the new one first.
    m_tags.reset();
    m_tags = std::make_unique<Tags>(tagsFile);
    rootContext()->setContextProperty(QStringLiteral("Tags"), m_tags.get());
    rootContext()->setContextProperty(QStringLiteral("ApplicationType"), QStringLiteral("PanelHost"));
    rootContext()->setContextProperty(QStringLiteral("viewerWidget"), this);

    installTranslation();
    // The application loads once its device addresses are settled: at once,
    // or when the user answers the pop-up (onOverridesCompleted).
    loadOverrides();
}

void ApplicationView::loadMainQmlFile()
{
    if (m_loader)
        m_loader->setProperty("source", m_mainUrl);
}

void ApplicationView::installTranslation()
{
    if (!m_settings)
        return;
    // The default locale has to change first, as QLocale() below takes its name from it. With
    // "de_DE" the library file sought is "qtz_de_DE", then shorter names such as "qtz_de". A
    // failed load leaves that translator empty, so its texts appear untranslated.
    QLocale::setDefault(QLocale(m_settings->value(QStringLiteral("Translations/Current")).toString()));
    if (!m_libraryTranslator.load(QStringLiteral("qtz_") + QLocale().name(),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qCWarning(lcOstrandApp) << "Error loading Qt Zarvel translation file.";
    const QString directory = m_translationsUrl.scheme() == QLatin1String("qrc")
                                  ? QLatin1Char(':') + m_translationsUrl.path()
                                  : (m_translationsUrl.isLocalFile() ? m_translationsUrl.toLocalFile()
                                                                     : m_translationsUrl.toString());
    if (!m_applicationTranslator.load(QLocale().name(), directory))
        qCWarning(lcOstrandApp) << "Error loading GUI application translation file.";
    engine()->retranslate();
}

void ApplicationView::collectApplicationDevices()
{
    // toLocalFile() is empty for a resource URL. Removing "qrc" then turns "qrc:/main.qml" into
    // the file path ":/main.qml". The devices are collected from the QML file because the
    // application itself is not loaded yet.
    QString path = m_mainUrl.toLocalFile();
    if (path.isEmpty()) {
        static const QRegularExpression qrc(QStringLiteral("\\bqrc"));
        path = m_mainUrl.toString().remove(qrc);
    }
    const std::unique_ptr<QmlTextNode> root = QmlTextNode::load(path);
    if (root && m_overridesModel)
        m_overridesModel->collectApplicationDevices(*root);
}

void ApplicationView::loadOverrides()
{
    // Redirects chosen for an earlier application never apply to this one.
    QZPellexProxy::clearProxyDefinitions();

    m_overridesPopup->setResizeMode(QQuickView::SizeViewToRootObject);
    m_overridesPopup->setFlags(Qt::ToolTip);
    m_overridesRoot = qobject_cast<QQuickItem *>(m_overridesPopup->rootObject());
    // Cleared because the old pointer may belong to a pop-up root that has been replaced. It stays
    // null if the pop-up offers no model, and then no address is redirected.
    m_overridesModel = nullptr;
    if (m_overridesRoot) {
        // Queued, so that the pop-up's QML handler has returned before its window is closed.
        connect(m_overridesRoot, SIGNAL(overridesCompleted(bool)), this, SLOT(onOverridesCompleted(bool)),
                Qt::QueuedConnection);
        m_overridesModel = qobject_cast<DeclarativeDeviceList *>(m_overridesRoot->property("model").value<QObject *>());
        collectApplicationDevices();
    }

    bool showPopup = false;
    if (m_overridesModel) {
        QSettings settings;
        settings.beginGroup(overridesGroup(m_controlIp, m_applicationName));
        m_overridesRoot->setProperty("showFailoverIp", settings.value(QStringLiteral("ShowFailoverIp")));
        // Addresses are compared as text, so the loopback address matches just in this zero-padded
        // form.
        const QString localHost = QStringLiteral("127.000.000.001");
        for (DeviceItem *device : m_overridesModel->devices()) {
            settings.beginGroup(device->id());
            for (int i = 0; i < device->count(); ++i) {
                const QString old = device->oldIp(i);
                QString match = old;
                QString saved = settings.value(old).toString();
                // Without an entry for this address, the device's single OldIp/NewIp pair is
                // tried. It applies to the address equal to OldIp: for addresses A and B with
                // OldIp A and NewIp C, A becomes C and B keeps its value.
                if (saved.isEmpty()) {
                    match = settings.value(QStringLiteral("OldIp")).toString();
                    saved = settings.value(QStringLiteral("NewIp")).toString();
                }
                // For a control's application, loopback means the control, so that address and the
                // control's own are settled without asking. Any other address opens the pop-up,
                // even with a saved value, which is then just the suggestion shown. With no
                // control, loopback is asked for too.
                if (old == localHost && !m_controlIp.isEmpty()) {
                    device->setNewIp(i, m_controlIp);
                    MessageLog::logGlobalMessage(QObject::tr("Overriding %1 device IP (127.0.0.1) with control IP (%2)")
                                                     .arg(device->id(), m_controlIp),
                                                 MessageLog::Information);
                } else if (!m_controlIp.isEmpty() && old == m_controlIp) {
                    device->setNewIp(i, m_controlIp);
                } else {
                    if (old == match && !match.isEmpty() && !saved.isEmpty())
                        device->setNewIp(i, saved);
                    showPopup = true;
                }
            }
            settings.endGroup();
        }
        m_overridesModel->reset();
    } else if (m_overridesRoot) {
        qCWarning(lcOstrandApp) << "Missing override model.";
    }

    if (!showPopup) {
        // onOverridesCompleted() ignores a step already marked done, so the flag is cleared before
        // the direct call.
        m_overridesDone = false;
        onOverridesCompleted(true);
        return;
    }

    // The pop-up is answered through its signal, from the event loop: this
    // returns at once and the loading goes on in onOverridesCompleted().
    m_overridesDone = false;
    // Set before the pop-up shows, because its hide and destroy handlers take a cancel into
    // account only while the view is waiting.
    setWaitingForOverrides(true);
    m_overridesRoot->setVisible(true);
    m_overridesPopup->show();
    m_overridesPopup->raise();
    m_overridesPopup->requestActivate();
    QMetaObject::invokeMethod(m_overridesRoot, "markFirstIp");
    // A pop-up whose QML goes away ends the step as cancelled.
    connect(m_overridesRoot, &QObject::destroyed, this, [this] {
        if (m_waitingForOverrides && !m_overridesDone)
            onOverridesCompleted(false);
    });
}

void ApplicationView::setWaitingForOverrides(bool waiting)
{
    if (waiting == m_waitingForOverrides)
        return;
    m_waitingForOverrides = waiting;
    Q_EMIT loadingOverridesChanged(waiting);
}

void ApplicationView::onOverridesCompleted(bool success)
{
    // The answer, a hidden or destroyed pop-up, a stop and a step without questions can all end
    // here; the first one counts. The flags are set before close(), whose visibility change would
    // otherwise come back as a cancel.
    if (m_overridesDone)
        return;
    m_overridesFailed = !success;
    m_overridesDone = true;
    setWaitingForOverrides(false);
    m_overridesPopup->close();
    if (m_overridesRoot)
        disconnect(m_overridesRoot, SIGNAL(overridesCompleted(bool)), this, SLOT(onOverridesCompleted(bool)));

    if (!success) {
        m_filePath.clear();
        m_resource.reset();
        // An application the configuration window already counts as running
        // (loaded again for a panel change) does not run any more.
        if (Application *running = m_configurationView ? m_configurationView->runningApplication() : nullptr) {
            MessageLog::logGlobalMessage(tr("Application definition not loaded"), MessageLog::Information);
            Q_EMIT applicationDeleted(running);
        }
        Q_EMIT enterConfiguration(false);
        close();
        // Sent last in both outcomes: here after the windows are closed, on success after the
        // loader has its source.
        Q_EMIT overridesFinished();
        return;
    }

    if (m_overridesModel) {
        for (DeviceItem *device : m_overridesModel->devices()) {
            // A part such as 010 would otherwise be read as 8. The redirects are in place before
            // loadMainQmlFile() starts the application.
            for (int i = 0; i < device->count(); ++i)
                // The table's keys are padded, but a socket reads a padded
                // part as octal: it gets the plain decimal form.
                QZPellexProxy::addProxyDefinition(device->oldIp(i), QZIpAddress::dialForm(device->newIp(i)));
        }
        // Choices are kept for a named application of a control; others are asked for again at the
        // next load. The key is the old address, as loadOverrides() looks it up.
        if (!m_controlIp.isEmpty() && !m_applicationName.isEmpty()) {
            QSettings settings;
            settings.beginGroup(overridesGroup(m_controlIp, m_applicationName));
            if (m_overridesRoot)
                settings.setValue(QStringLiteral("ShowFailoverIp"), m_overridesRoot->property("showFailoverIp"));
            for (DeviceItem *device : m_overridesModel->devices()) {
                settings.beginGroup(device->id());
                for (int i = 0; i < device->count(); ++i)
                    settings.setValue(device->oldIp(i), device->newIp(i));
                settings.endGroup();
            }
        }
    }
    loadMainQmlFile();
    Q_EMIT overridesFinished();
}

void ApplicationView::onApplicationClosed()
{
    // The content goes before the signal, so listeners hear of the end after the loader's source
    // is cleared. The signal carries null when no application is counted as running.
    unloadContent();
    Q_EMIT applicationDeleted(m_configurationView ? m_configurationView->runningApplication() : nullptr);
    close();
    qCDebug(lcOstrandApp) << "App closing";
}

void ApplicationView::setScale(double scale)
{
    // Written as !(scale > 0) so that NaN is refused along with zero and negative values.
    if (!(scale > 0) || scale == m_scale)
        return;
    m_scale = scale;
    if (QQuickItem *root = rootObject()) {
        // An item scales around its centre by default, which would shift the panel inside the
        // resized window. A base of 801 by 600 at 0.5 gives 400 by 300, as int() cuts the
        // fraction.
        root->setTransformOrigin(QQuickItem::TopLeft);
        root->setScale(scale);
    }
    resize(int(m_baseWidth * scale), int(m_baseHeight * scale));
}

void ApplicationView::mousePressEvent(QMouseEvent *event)
{
    QQuickView::mousePressEvent(event);
    // The base class has passed the press to the QML items by now. If one of them grabbed the
    // point, the press is its own and does not move the window.
    const bool taken = event->isAccepted() && event->pointCount() > 0 && event->exclusiveGrabber(event->point(0));
    if (event->button() == Qt::LeftButton && !taken) {
        m_dragging = true;
        m_pressOffset = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ApplicationView::mouseMoveEvent(QMouseEvent *event)
{
    QQuickView::mouseMoveEvent(event);
    // Pressed at (20, 10) inside the window and moved to (320, 210) on the screen, the window goes
    // to (300, 200): the pressed spot stays under the cursor.
    if (m_dragging)
        setPosition(event->globalPosition().toPoint() - m_pressOffset);
}

void ApplicationView::mouseReleaseEvent(QMouseEvent *event)
{
    QQuickView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::ArrowCursor);
    }
}

void ApplicationView::startDragWindow()
{
    m_dragStartCursor = QCursor::pos();
    m_dragStartWindow = position();
}

void ApplicationView::dragWindow()
{
    // Computed from the start positions, not step by step, so rounding does not add up. A window
    // at (100, 50) whose cursor went from (400, 300) to (430, 290) moves to (130, 40).
    // startDragWindow() has to come first.
    setPosition((m_dragStartWindow + (QPointF(QCursor::pos()) - m_dragStartCursor)).toPoint());
}

void ApplicationView::setMouseCursor(const QString &shape)
{
    static const QHash<QString, Qt::CursorShape> shapes{
        {QStringLiteral("PointingHandCursor"), Qt::PointingHandCursor},
        {QStringLiteral("OpenHandCursor"), Qt::OpenHandCursor},
        {QStringLiteral("ClosedHandCursor"), Qt::ClosedHandCursor},
        {QStringLiteral("ArrowCursor"), Qt::ArrowCursor},
        {QStringLiteral("IBeamCursor"), Qt::IBeamCursor},
        {QStringLiteral("BlankCursor"), Qt::BlankCursor}};
    // A name not in the table gives the arrow.
    setCursor(shapes.value(shape, Qt::ArrowCursor));
}

void ApplicationView::updateWindowIcon()
{
    // A grab of 1024 by 768 becomes 32 by 24 at the top left, with the rest transparent. The
    // emblem sits in the lower right corner over it: a square one fills 16 by 16 from (16, 16).
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // A grab needs a window on screen; before that the icon is the emblem alone.
    if (isExposed()) {
        const QImage grab = grabWindow();
        if (!grab.isNull())
            painter.drawImage(0, 0, grab.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap emblem(QStringLiteral(":/resource/qt.png"));
    if (!emblem.isNull()) {
        emblem = emblem.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap(32 - emblem.width(), 32 - emblem.height(), emblem);
    }
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    setIcon(QIcon(icon));
}
