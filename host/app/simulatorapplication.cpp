/*
 * Registers the host's record classes and QML types, watches for the help key and passes simulated
 * input on to the panel window. Construction registers the types first and then installs the event
 * filter. The simulate methods depend on setSimulationItem() having been given an item that is
 * already in a window; until then they return without sending. Their events are delivered
 * synchronously and pass through the same filter as real input.
 */
#include "simulatorapplication.h"

#include "application.h"
#include "configurationview.h"
#include "declarativebuttons.h"
#include "declarativedevicelist.h"
#include "hostpaths.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolkmservice.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remotecontrol.h"
#include "soundmanager.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml>

#include <mutex>

// The application keeps a reference to argc, so argc and argv must outlive this object. The
// default opener hands the URL to the desktop and ignores whether that worked.
SimulatorApplication::SimulatorApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_helpOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    registerTypes();
    // A filter on the application object sees the events of all objects in the main thread before
    // they do, which is what makes F1 work in any window.
    installEventFilter(this);
}

SimulatorApplication::~SimulatorApplication() = default;

void SimulatorApplication::registerTypes()
{
    static std::once_flag once;
    // The function is static and may run before an application object exists; later calls, the
    // constructor's included, then do nothing.
    std::call_once(once, [] {
        // Stored records name their class by number; the known classes keep
        // fixed numbers whatever order they register in.
        RecordTypes::registerType<Application>();
        registerRemoteRecordTypes();
        qRegisterMetaType<Application *>();

        const char *uri = "Simulator";
        // Uncreatable types can be named in QML, for their enumerations or as property types, but
        // creating one there fails with the text given.
        qmlRegisterUncreatableType<ConfigurationView>(
            uri, 1, 0, "ConfigurationView",
            QStringLiteral("ConfigurationView is base type for context property and cannot be instantiated."));
        qmlRegisterType<DeclarativeASwButton>(uri, 1, 0, "ASwButton");
        qmlRegisterType<DeclarativeAHwButton>(uri, 1, 0, "AHwButton");
        qmlRegisterType<DeclarativeDeviceList>(uri, 1, 0, "DeviceListModel");
        qmlRegisterUncreatableType<MessageLog>(
            uri, 1, 0, "MessageLog",
            QStringLiteral("MessageLog provides enumerations only and cannot be instantiated."));
        qmlRegisterUncreatableType<SoundManager>(uri, 1, 0, "SoundManager",
                                                 QStringLiteral("SoundManager provides sound playback."));
        // Anonymous types have no QML name. Registering them lets QML use objects of these classes
        // that C++ hands out, through properties or return values.
        qmlRegisterAnonymousType<Application>(uri, 1);
        qmlRegisterAnonymousType<RemoteControl>(uri, 1);
        qmlRegisterAnonymousType<RemoteControlManager>(uri, 1);
        qmlRegisterAnonymousType<RemoteApplication>(uri, 1);
        qmlRegisterAnonymousType<RemoteControlKMServiceNonCyberSecure>(uri, 1);
        qmlRegisterAnonymousType<RemoteControlKMService>(uri, 1);
        qmlRegisterAnonymousType<SettingsManager>(uri, 1);
        qmlRegisterModule(uri, 1, 0);
    });
}

QUrl SimulatorApplication::helpFileUrl()
{
    return QUrl::fromLocalFile(HostPaths::helpFile());
}

void SimulatorApplication::setHelpOpener(HelpOpener opener)
{
    m_helpOpener = std::move(opener);
}

// The window is looked up here once and does not follow the item if it moves to another window
// later. Null clears both pointers and so turns simulated input off.
void SimulatorApplication::setSimulationItem(QQuickItem *item)
{
    m_simulationItem = item;
    m_scene = item ? item->window() : nullptr;
}

QQuickItem *SimulatorApplication::simulationItem() const
{
    return m_simulationItem;
}

QQuickWindow *SimulatorApplication::simulationWindow() const
{
    return m_scene;
}

bool SimulatorApplication::eventFilter(QObject *watched, QEvent *event)
{
    // A simulated F1 press ends here too and never reaches the panel window. The release of F1 is
    // not filtered.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        // Consumed where it is first seen, so the help opens once per press.
        if (m_helpOpener)
            m_helpOpener(helpFileUrl());
        return true;
    }
    return QApplication::eventFilter(watched, event);
}

void SimulatorApplication::simulateKey(int type, int key, const QString &text)
{
    // The guarded pointer becomes null when the window is destroyed, so a press that arrives
    // between two panels is dropped.
    if (!m_scene)
        return;
    // The event can live on the stack because sendEvent() returns only after delivery. It is
    // marked as a single key stroke, not an auto-repeat.
    QKeyEvent event(QEvent::Type(type), key, Qt::NoModifier, text, false, 1);
    QCoreApplication::sendEvent(m_scene, &event);
}

void SimulatorApplication::simulateKeyPressEvent(int key, const QString &text)
{
    simulateKey(QEvent::KeyPress, key, text);
}

void SimulatorApplication::simulateKeyReleaseEvent(int key, const QString &text)
{
    simulateKey(QEvent::KeyRelease, key, text);
}

void SimulatorApplication::simulateMousePressEvent(int x, int y)
{
    if (!m_scene || !m_simulationItem)
        return;
    // The arguments are in the item's own coordinates, while the window expects scene coordinates.
    // With the item at (100, 50) and scaled to half size from its top-left corner, (10, 20)
    // becomes (105, 60). The result is rounded to whole pixels.
    const QPointF p = m_simulationItem->mapToScene(QPointF(x, y)).toPoint();
    const QPointF global = m_scene->mapToGlobal(p);
    // A soft key gives up its mouse grab on the press, so the real release
    // that follows reaches whatever item took this press.
    QMouseEvent event(QEvent::MouseButtonPress, p, p, global, Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_scene, &event);
}

void SimulatorApplication::simulateMouseReleaseEvent(int x, int y)
{
    if (!m_scene || !m_simulationItem)
        return;
    // The same mapping as for the press, so equal arguments give the same scene point while the
    // item has not moved or changed size.
    const QPointF p = m_simulationItem->mapToScene(QPointF(x, y)).toPoint();
    QMouseEvent event(QEvent::MouseButtonRelease, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_scene, &event);
}
