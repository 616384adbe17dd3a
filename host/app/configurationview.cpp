#include "configurationview.h"

#include "application.h"
#include "applicationview.h"
#include "hostlogging.h"
#include "hostpaths.h"
#include "hosttranslation.h"
#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "viewproperties.h"

#include <qzipaddress.h>
#include <qzswitchoverevent.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <memory>
#include <optional>

ConfigurationView::ConfigurationView(QWindow *parent)
    : QQuickView(parent)
    , m_messageLog(MessageLog::instance())
    , m_controlManager(new RemoteControlManager(this))
    , m_viewManager(viewProperties())
    , m_settingsManager(nullptr)
{
    // The list of saved configurations reaches this window through its parent.
    m_settingsManager = new SettingsManager(this);

    setMinimumSize(QSize(800, 600));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(tr("%1 - Zarvel Control Application Configuration").arg(QCoreApplication::applicationName()));
    setIcon(QIcon(QStringLiteral(":/resource/configuration.ico")));
    if (const QString qmlFolder = HostPaths::qmlImportFolder(); !qmlFolder.isEmpty())
        engine()->addImportPath(qmlFolder);

    connect(m_viewManager, &ViewProperties::panelChanged, this, &ConfigurationView::onPanelTypeChanged,
            Qt::QueuedConnection);
    connect(m_viewManager, &ViewProperties::scaleChanged, this, &ConfigurationView::onScaleChanged,
            Qt::QueuedConnection);
    // The English texts first, so that the locale's own file, installed
    // after them, is asked first.
    HostTranslation::installEnglishBase();
    QCoreApplication::installTranslator(&m_translator);
    loadHostTranslation();
    // The window's QML reaches it through its root's required property.
    setInitialProperties({{QStringLiteral("configurationView"), QVariant::fromValue(this)}});
    QCoreApplication::instance()->installEventFilter(this);
    connect(this, &ConfigurationView::performSwitchover, this, &ConfigurationView::onPerformSwitchover,
            Qt::QueuedConnection);
    connect(m_controlManager, &RemoteControlManager::switchoverFinished, this,
            &ConfigurationView::onSwitchoverFinished);
}

ConfigurationView::~ConfigurationView()
{
    // A start under way goes with its control, which stops it; its progress
    // ends here.
    if (isStarting()) {
        disconnect(m_startConnection);
        m_startingControl->cancelApplicationStart();
        m_startingControl = nullptr;
        MessageLog::logGlobalProgress(MessageLog::Done, QString(), this);
        MessageLog::endLogGlobalProgress(this);
    }
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::removeTranslator(&m_translator);
    clearSwitchovers();
}

void ConfigurationView::loadHostTranslation()
{
    QSettings settings;
    QLocale::setDefault(QLocale(settings.value(QStringLiteral("Translations/Current"), QStringLiteral("en")).toString()));
    const QLocale locale;
    if (m_translator.load(QStringLiteral("qtzo_") + locale.name(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // The host's texts are English; the English file compiled into the
    // program serves when no qtzo_ file of an English locale is installed.
    if (locale.language() == QLocale::English && HostTranslation::installEnglishBase())
        return;
    qCWarning(lcOstrandApp) << "Error loading Ostrand translation file.";
}

ApplicationView *ConfigurationView::applicationView() const
{
    return m_applicationView;
}

void ConfigurationView::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void ConfigurationView::setApplicationView(ApplicationView *view)
{
    if (m_applicationView == view)
        return;
    if (m_applicationView)
        disconnect(m_applicationView, nullptr, this, nullptr);
    m_applicationView = view;
    if (view) {
        connect(view, &ApplicationView::enterConfiguration, this, &ConfigurationView::onEnterConfiguration,
                Qt::QueuedConnection);
        connect(view, &ApplicationView::applicationDeleted, this, &ConfigurationView::onApplicationDeleted,
                Qt::QueuedConnection);
        connect(view, &ApplicationView::loadingOverridesChanged, this, &ConfigurationView::awaitingAddressesChanged);
    }
    Q_EMIT awaitingAddressesChanged();
}

bool ConfigurationView::isAwaitingAddresses() const
{
    return m_applicationView && m_applicationView->isLoadingOverrides();
}

bool ConfigurationView::refuseWhileAwaitingAddresses()
{
    if (!isAwaitingAddresses())
        return false;
    MessageLog::logGlobalMessage(tr("Confirm or cancel the device addresses of the application being loaded first"),
                                 MessageLog::Warning);
    return true;
}

void ConfigurationView::selectApplication(Application *application)
{
    if (m_selectedApplication == application)
        return;
    m_selectedApplication = application;
    Q_EMIT selectedApplicationChanged();
}

bool ConfigurationView::selectLocalApplication(const QString &applicationPath)
{
    QString path = applicationPath;
    if (path.isEmpty()) {
        path = QFileDialog::getOpenFileName(nullptr, tr("Open ZGUI"), QString(),
                                            tr("ZGUI files (*.zgui)"));
        if (path.isEmpty())
            return false;
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.suffix().toLower() != QLatin1String("zgui")) {
        selectApplication(nullptr);
        return false;
    }
    // The window keeps the records it made; a selection replaced later
    // stays alive as long as the window.
    auto *application = new Application(info.fileName(), info.filePath(), this);
    selectApplication(application);
    return true;
}

void ConfigurationView::setStartedApplication(const QString &filePath)
{
    const QFileInfo info(filePath);
    auto *application = new Application(info.fileName(), info.filePath(), this);
    selectApplication(application);
    Application *const previous = m_runningApplication;
    if (previous)
        disconnect(previous, &Application::aboutToBeDeleted, this, &ConfigurationView::onApplicationDeleted);
    m_runningApplication = application;
    connect(application, &Application::aboutToBeDeleted, this, &ConfigurationView::onApplicationDeleted);
    Q_EMIT runningApplicationChanged();
}

RemoteControl *ConfigurationView::addControl(const QString &address)
{
    const QString text = address.trimmed();
    if (!QZIpAddress::isDottedQuad(text)) {
        MessageLog::logGlobalMessage(tr("\"%1\" is not a control address").arg(text), MessageLog::Error);
        return nullptr;
    }
    if (m_controlManager->control(RemoteControl::normalizeIp(text))) {
        MessageLog::logGlobalMessage(tr("%1 is already in the list").arg(text), MessageLog::Warning);
        return nullptr;
    }
    return m_controlManager->addControl(text);
}

namespace {
bool comesFrom(Application *application, const RemoteControl *control)
{
    auto *remote = qobject_cast<RemoteApplication *>(application);
    return remote && remote->control() == control;
}
} // namespace

bool ConfigurationView::refuseWhileRunning(RemoteControl *control)
{
    if (!comesFrom(m_runningApplication, control))
        return false;
    MessageLog::logGlobalMessage(tr("%1 runs the application \"%2\": stop it first")
                                     .arg(control->description(), m_runningApplication->name()),
                                 MessageLog::Warning);
    return true;
}

bool ConfigurationView::removeControl(RemoteControl *control)
{
    if (!control || m_controlManager->controlIndex(control) < 0)
        return false;
    if (refuseWhileRunning(control))
        return false;
    if (comesFrom(m_selectedApplication, control))
        selectApplication(nullptr);
    if (comesFrom(m_pendingRun, control))
        m_pendingRun = nullptr;
    // The user's Remove forgets the password too: nothing logs in again.
    control->forgetCredentials();
    m_controlManager->removeControl(control);
    return true;
}

bool ConfigurationView::disconnectControl(RemoteControl *control)
{
    if (!control || m_controlManager->controlIndex(control) < 0)
        return false;
    if (refuseWhileRunning(control))
        return false;
    return control->disconnect();
}

RemoteControl *ConfigurationView::controlStillConnecting(Application *application) const
{
    if (application && application == m_placing && m_placingControl && m_placingControl->isConnecting())
        return m_placingControl;
    auto *remote = qobject_cast<RemoteApplication *>(application);
    return remote && remote->control() && remote->control()->isConnecting() ? remote->control() : nullptr;
}

void ConfigurationView::runWhenConnected(Application *application, RemoteControl *control)
{
    disconnect(m_pendingRunConnection);
    m_pendingRun = application;
    MessageLog::logGlobalMessage(tr("\"%1\" runs once %2 is connected").arg(application->name(), control->description()),
                                 MessageLog::Information);
    m_pendingRunConnection = connect(control, &RemoteControl::connectFinished, this, [this](bool ok) {
        disconnect(m_pendingRunConnection);
        Application *const waiting = m_pendingRun;
        m_pendingRun = nullptr;
        // A failed connection runs it too: the start then says why it fails.
        Q_UNUSED(ok);
        if (waiting)
            runApplication(waiting);
    });
}

bool ConfigurationView::runApplication(Application *application)
{
    if (!application || !m_applicationView)
        return false;
    if (refuseWhileAwaitingAddresses())
        return false;
    if (isStarting()) {
        MessageLog::logGlobalMessage(
            tr("\"%1\" is starting: wait for it or cancel it first").arg(m_starting ? m_starting->name() : QString()),
            MessageLog::Warning);
        return false;
    }
    m_pendingRun = nullptr;
    RemoteControl *const connecting = controlStillConnecting(application);
    if (connecting) {
        runWhenConnected(application, connecting);
        return false;
    }
    Application *const runningOnEntry = m_runningApplication;
    MessageLog::beginLogGlobalProgress(this, false);
    MessageLog::logGlobalProgress(MessageLog::Busy, QString(), this);

    if (m_runningApplication) {
        if (!m_runningApplication->canStop() || !m_applicationView->unloadApplication())
            return endRun(runningOnEntry, false);
        m_runningApplication->stop();
        disconnect(m_runningApplication, &Application::aboutToBeDeleted, this, &ConfigurationView::onApplicationDeleted);
        m_runningApplication = nullptr;
    }

    // A remote application's files come on a worker; it runs once they have.
    auto *remote = qobject_cast<RemoteApplication *>(application);
    if (remote && remote->control()) {
        RemoteControl *const control = remote->control();
        m_starting = remote;
        m_startingControl = control;
        m_startConnection = connect(control, &RemoteControl::applicationStartFinished, this,
                                    [this, control](RemoteApplication *started, bool ok, const QString &error) {
                                        onStartFinished(control, started, ok, error);
                                    });
        if (!remote->beginStart()) {
            disconnect(m_startConnection);
            m_starting = nullptr;
            m_startingControl = nullptr;
            return endRun(runningOnEntry, false);
        }
        MessageLog::logGlobalProgress(MessageLog::Busy, tr("Downloading application definition"), this);
        Q_EMIT startingChanged();
        if (m_runningApplication != runningOnEntry)
            Q_EMIT runningApplicationChanged();
        return true;
    }

    if (!application->start())
        return endRun(runningOnEntry, false);
    return loadStarted(application, runningOnEntry);
}

void ConfigurationView::cancelStart()
{
    if (m_startingControl)
        m_startingControl->cancelApplicationStart();
}

void ConfigurationView::onStartFinished(RemoteControl *control, RemoteApplication *application, bool ok,
                                        const QString &error)
{
    if (control != m_startingControl)
        return;
    disconnect(m_startConnection);
    RemoteApplication *const starting = m_starting;
    // The running application changed when the start began (the one before
    // was stopped): that was told then.
    Application *const runningOnEntry = m_runningApplication;
    m_starting = nullptr;
    m_startingControl = nullptr;
    Q_EMIT startingChanged();
    if (!starting || starting != application) {
        endRun(runningOnEntry, false);
        return;
    }
    if (!starting->finishStart(ok, error)) {
        endRun(runningOnEntry, false);
        return;
    }
    loadStarted(starting, runningOnEntry);
}

bool ConfigurationView::loadStarted(Application *application, Application *runningOnEntry)
{
    // The three messages of loading an application are not translated.
    const QString loading = QStringLiteral("Loading application definition");
    MessageLog::logGlobalMessage(loading, MessageLog::Information);
    MessageLog::logGlobalProgress(MessageLog::Busy, loading, this);
    clearSwitchovers();

    if (!m_applicationView->loadApplication(application)) {
        MessageLog::logGlobalMessage(QStringLiteral("Application definition not loaded"), MessageLog::Information);
        // Started for nothing: a remote application's control stops serving
        // its files under their bare paths.
        application->stop();
        return endRun(runningOnEntry, false);
    }
    m_runningApplication = application;
    connect(application, &Application::aboutToBeDeleted, this, &ConfigurationView::onApplicationDeleted);
    if (m_applicationView->isLoadingOverrides()) {
        // The user confirms the device addresses first: the panel shows the
        // application once the pop-up is answered; a cancel ends the run
        // through applicationDeleted.
        const QPointer<Application> started(application);
        connect(
            m_applicationView, &ApplicationView::overridesFinished, this,
            [this, started] {
                if (started && m_runningApplication == started && m_applicationView
                    && !m_applicationView->overridesFailed())
                    showRunningApplication();
            },
            Qt::SingleShotConnection);
    } else {
        showRunningApplication();
    }
    return endRun(runningOnEntry, true);
}

bool ConfigurationView::endRun(Application *runningOnEntry, bool result)
{
    MessageLog::logGlobalProgress(MessageLog::Done, QString(), this);
    MessageLog::endLogGlobalProgress(this);
    if (m_runningApplication != runningOnEntry)
        Q_EMIT runningApplicationChanged();
    return result;
}

bool ConfigurationView::event(QEvent *event)
{
    // A start is the window's work: closing the window stops it, so that a
    // download nobody watches ends with the window (and the program, when it
    // was the last one).
    if (event->type() == QEvent::Close && isStarting())
        cancelStart();
    return QQuickView::event(event);
}

void ConfigurationView::showRunningApplication()
{
    close();
    if (!m_applicationView->isVisible())
        m_applicationView->show();
    MessageLog::logGlobalMessage(QStringLiteral("Application definition loaded"), MessageLog::Information);
    Q_EMIT performSwitchover();
}

bool ConfigurationView::stopApplication(Application *application)
{
    if (!m_runningApplication)
        return false;
    if (application && application != m_runningApplication)
        return false;
    if (!m_runningApplication->canStop())
        return false;
    if (m_applicationView && !m_applicationView->unloadApplication())
        return false;
    m_runningApplication->stop();
    disconnect(m_runningApplication, &Application::aboutToBeDeleted, this, &ConfigurationView::onApplicationDeleted);
    m_runningApplication = nullptr;
    Q_EMIT runningApplicationChanged();
    if (m_applicationView)
        m_applicationView->close();
    clearSwitchovers();
    return true;
}

void ConfigurationView::onApplicationDeleted(Application *application)
{
    stopApplication(application);
}

void ConfigurationView::onEnterConfiguration(bool secondView)
{
    if (!secondView && m_applicationView && m_applicationView->isVisible())
        m_applicationView->close();
    show();
}

void ConfigurationView::onScaleChanged()
{
    if (m_applicationView)
        m_applicationView->setScale(m_viewManager->scale());
}

void ConfigurationView::onPanelTypeChanged()
{
    if (m_applicationView)
        m_applicationView->setScale(m_viewManager->scale());
}

bool ConfigurationView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QZSwitchoverEvent::type()) {
        const auto *switchover = static_cast<const QZSwitchoverEvent *>(event);
        if (!switchover->getDestination().startsWith(QLatin1String("127."))) {
            {
                QMutexLocker lock(&m_queueMutex);
                m_switchoverQueue.push_back(*switchover);
            }
            Q_EMIT performSwitchover();
        }
    }
    return QQuickView::eventFilter(watched, event);
}

int ConfigurationView::pendingSwitchovers() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_switchoverQueue.size());
}

void ConfigurationView::clearSwitchovers()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_switchoverQueue.clear();
    }
    // A switchover under way is dropped too: the application it would move
    // is no longer the one running.
    if (m_switchingOver) {
        m_controlManager->cancelSwitchovers();
        endSwitchover();
    }
}

void ConfigurationView::endSwitchover()
{
    m_switchingOver = false;
    MessageLog::logGlobalProgress(MessageLog::Done, QString(), this);
    MessageLog::endLogGlobalProgress(this);
}

void ConfigurationView::onPerformSwitchover()
{
    // One switchover at a time: the next waits until the one under way has
    // ended (onSwitchoverFinished).
    if (m_switchingOver || !m_runningApplication)
        return;
    for (;;) {
        std::optional<QZSwitchoverEvent> event;
        {
            QMutexLocker lock(&m_queueMutex);
            if (m_switchoverQueue.empty())
                return;
            event.emplace(m_switchoverQueue.front());
            m_switchoverQueue.pop_front();
        }
        if (startSwitchover(*event)) {
            m_switchingOver = true;
            MessageLog::beginLogGlobalProgress(this, true);
            MessageLog::logGlobalProgress(MessageLog::Busy, tr("Updating application data"), this);
            return;
        }
    }
}

void ConfigurationView::onSwitchoverFinished(RemoteApplication *application, bool ok)
{
    if (!m_switchingOver)
        return;
    endSwitchover();
    if (ok && application && application == m_runningApplication && m_applicationView)
        m_applicationView->reloadApplication(application);
    onPerformSwitchover();
}

bool ConfigurationView::poolNamesAddress(const QString &pool, const QString &address)
{
    const QStringList entries = pool.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::any_of(entries.cbegin(), entries.cend(), [&address](const QString &entry) {
        const QString name = entry.trimmed();
        return !name.isEmpty() && QZIpAddress::sameAddress(name, address);
    });
}

bool ConfigurationView::startSwitchover(const QZSwitchoverEvent &event)
{
    auto *remote = qobject_cast<RemoteApplication *>(m_runningApplication.data());
    if (!remote || !remote->control())
        return false;
    if (!poolNamesAddress(event.getIpPool(), remote->control()->ip()))
        return false;
    return m_controlManager->switchoverApplication(remote, event.getDestination());
}

void ConfigurationView::serialize(QSettings *settings)
{
    settings->setValue(QStringLiteral("Mode"), int(m_mode));
    if (m_selectedApplication)
        m_selectedApplication->serialize(settings);
    m_viewManager->serialize(settings);
}

void ConfigurationView::deserialize(QSettings *settings)
{
    // The records read here belong to this function until the window or a
    // control takes them; whatever is not taken goes with it.
    std::unique_ptr<Application> record(createApplication(settings));
    Application *application = nullptr;
    if (qobject_cast<RemoteApplication *>(record.get())) {
        application = placeRemoteApplication(
            std::unique_ptr<RemoteApplication>(static_cast<RemoteApplication *>(record.release())), settings);
    } else if (record) {
        record->setParent(this);
        application = record.release();
    }
    if (!settings->contains(QStringLiteral("Mode")))
        settings->setValue(QStringLiteral("Mode"), qobject_cast<RemoteApplication *>(application) ? 1 : 0);
    setMode(Mode(settings->value(QStringLiteral("Mode"), 1).toInt()));
    selectApplication(application);
    m_viewManager->deserialize(settings);
}

// The control of a saved remote application: the listed one with that
// address (taking over the saved credentials while it is not connected), or
// the saved one, which then joins the list. Once connected, the control's own
// record of the application is used when it has one; otherwise the control
// takes the saved record. Null when no control or record results.
RemoteApplication *ConfigurationView::placeRemoteApplication(std::unique_ptr<RemoteApplication> record,
                                                             QSettings *settings)
{
    // A listed control is used as it is: a control read from the settings
    // only to be compared and dropped would open a link to the control for
    // nothing. Only credentials saved in the old scrambled form need one, to
    // be handed over.
    QPointer<RemoteControl> control;
    const QString address = RemoteControl::savedControlAddress(settings);
    if (!address.isEmpty())
        control = m_controlManager->control(address);
    std::unique_ptr<RemoteControl> created;
    if (!control || (!control->isConnected() && RemoteControl::savedControlHasLegacyCredentials(settings)))
        created.reset(RemoteControl::createRemoteControl(settings));
    if (!control && !created)
        return nullptr;
    if (!control)
        control = m_controlManager->control(created.get());
    if (control) {
        if (created && !control->isConnected() && created->hasCredentials())
            control->copyCredentials(created.get());
    } else {
        control = m_controlManager->addControl(created.get());
        if (!control)
            return nullptr;
        created.release(); // the manager owns it now
    }
    control->connect();
    if (!control->isConnecting())
        return placeWithControl(record.release(), control);
    // Connecting goes on while the window does: the saved record stays with
    // the window until the control has listed its applications, then takes
    // the control's own record's place or joins its list.
    record->setParent(this);
    RemoteApplication *const waiting = record.release();
    m_placing = waiting;
    m_placingControl = control;
    auto placed = std::make_shared<QMetaObject::Connection>();
    *placed = connect(control, &RemoteControl::connectFinished, waiting,
                      [this, waiting, control = control.data(), placed] {
                          disconnect(*placed);
                          if (m_placing == waiting)
                              m_placing = nullptr;
                          const bool selected = m_selectedApplication == waiting;
                          const bool pending = m_pendingRun == waiting;
                          RemoteApplication *const result = placeWithControl(waiting, control);
                          if (selected)
                              selectApplication(result);
                          if (pending)
                              m_pendingRun = result;
                      });
    return waiting;
}

// The control's own record of the application when it has one (the given
// record then goes), else the given record, which joins the control's list.
RemoteApplication *ConfigurationView::placeWithControl(RemoteApplication *record, RemoteControl *control)
{
    std::unique_ptr<RemoteApplication> owned(record);
    if (record->parent() == this)
        owned->setParent(nullptr);
    if (RemoteApplication *held = control->application(record))
        return held;
    if (control->addApplication(record) != record)
        return nullptr;
    return owned.release(); // the control owns it now
}
