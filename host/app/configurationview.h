#ifndef CONFIGURATIONVIEW_H
#define CONFIGURATIONVIEW_H

#include "application.h"
#include "messagelog.h"
#include "remotecontrol.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "soundmanager.h"
#include "viewproperties.h"

#include <QMutex>
#include <QPointer>
#include <QQuickView>
#include <QTranslator>
#include <QtQml/qqmlregistration.h>

#include <qzswitchoverevent.h>

#include <deque>
#include <memory>

class Application;
class ApplicationView;
class MessageLog;
class QSettings;
class QZSwitchoverEvent;
class RemoteApplication;
class RemoteControl;
class RemoteControlManager;
class SettingsManager;
class ViewProperties;

/*
 * The configuration window: the user picks a GUI application (a local GUI
 * definition file or one stored on a known control), runs and stops it in
 * the panel window, saves and loads configurations and watches the message
 * log. It also moves a running remote application to the other control of a
 * redundant pair when the device connection switches over.
 */
class ConfigurationView : public QQuickView
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ConfigurationView)
    QML_UNCREATABLE("ConfigurationView is base type for context property and cannot be instantiated.")
    Q_PROPERTY(MessageLog *messageLog READ messageLog NOTIFY messageLogChanged)
    Q_PROPERTY(RemoteControlManager *controlManager READ controlManager NOTIFY controlManagerChanged)
    Q_PROPERTY(SettingsManager *settingsManager READ settingsManager NOTIFY settingsManagerChanged)
    Q_PROPERTY(ViewProperties *viewManager READ viewManager NOTIFY viewManagerChanged)
    Q_PROPERTY(Application *selectedApplication READ selectedApplication NOTIFY selectedApplicationChanged)
    Q_PROPERTY(Application *runningApplication READ runningApplication NOTIFY runningApplicationChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool starting READ isStarting NOTIFY startingChanged)
    // The panel window asks for an application's device addresses: Run and
    // Load wait until the pop-up is answered.
    Q_PROPERTY(bool awaitingAddresses READ isAwaitingAddresses NOTIFY awaitingAddressesChanged)

public:
    enum Mode { Local = 0, Remote = 1 };
    Q_ENUM(Mode)

    explicit ConfigurationView(QWindow *parent = nullptr);
    ~ConfigurationView() override;

    MessageLog *messageLog() const { return m_messageLog; }
    RemoteControlManager *controlManager() const { return m_controlManager; }
    SettingsManager *settingsManager() const { return m_settingsManager; }
    ViewProperties *viewManager() const { return m_viewManager; }
    Application *selectedApplication() const { return m_selectedApplication; }
    Application *runningApplication() const { return m_runningApplication; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // True while an application's files come from its control before it
    // runs; Run and Load wait meanwhile.
    bool isStarting() const { return bool(m_startingControl); }

    void setApplicationView(ApplicationView *view);
    bool isAwaitingAddresses() const;
    // Says in the message log that the address pop-up must be answered
    // first when it is open; true then.
    bool refuseWhileAwaitingAddresses();
    ApplicationView *applicationView() const;

    Q_INVOKABLE void selectApplication(Application *application);
    // Runs an application in the panel window. A remote application's files
    // come first, on a worker, while the window stays usable: then the result
    // is true once the start has begun, and the application runs when its
    // files have come (runningApplicationChanged()). Refused while another
    // start is under way.
    Q_INVOKABLE bool runApplication(Application *application);
    // Stops the start under way; the application does not run.
    Q_INVOKABLE void cancelStart();
    Q_INVOKABLE bool stopApplication(Application *application);
    Q_INVOKABLE bool stopApplication() { return stopApplication(nullptr); }
    Q_INVOKABLE bool selectLocalApplication(const QString &applicationPath);
    Q_INVOKABLE bool selectLocalApplication() { return selectLocalApplication(QString()); }

    // The control list as the user edits it: an address typed by hand is
    // checked first (four decimal numbers 0-255, dot-separated); a control
    // whose application runs is not removed, and the selection is cleared
    // when it belonged to the control removed. Both say why they refuse in
    // the message log.
    Q_INVOKABLE RemoteControl *addControl(const QString &address);
    Q_INVOKABLE bool removeControl(RemoteControl *control);
    // Disconnects a control, or cancels its connection under way; refused
    // with a message while the running application comes from it.
    Q_INVOKABLE bool disconnectControl(RemoteControl *control);

    // An application the program started from its command line, shown as
    // selected and running so that the window names it and can stop it.
    void setStartedApplication(const QString &filePath);

    virtual void serialize(QSettings *settings);
    virtual void deserialize(QSettings *settings);

    bool eventFilter(QObject *watched, QEvent *event) override;
    int pendingSwitchovers() const;

    // Whether a switchover event's pool ("a;b;...", each address followed by
    // ";") names the address: entry by entry in the normal form, so that
    // 10.0.0.1 is never taken for 10.0.0.10 and a padded address matches its
    // plain spelling. Spaces around an entry do not count; a blank entry
    // names nothing.
    static bool poolNamesAddress(const QString &pool, const QString &address);

Q_SIGNALS:
    void messageLogChanged();
    void controlManagerChanged();
    void settingsManagerChanged();
    void viewManagerChanged();
    void selectedApplicationChanged();
    void runningApplicationChanged();
    void modeChanged();
    void performSwitchover();
    void startingChanged();
    void awaitingAddressesChanged();

protected:
    bool event(QEvent *event) override;

private Q_SLOTS:
    void onApplicationDeleted(Application *application);
    void onEnterConfiguration(bool secondView);
    void onScaleChanged();
    void onPanelTypeChanged();
    void onPerformSwitchover();

private:
    void loadHostTranslation();
    void onStartFinished(RemoteControl *control, RemoteApplication *application, bool ok, const QString &error);
    // The last steps of running an application that has started: load it in
    // the panel window and show it; then endRun().
    bool loadStarted(Application *application, Application *runningOnEntry);
    // Ends the progress of a run, and tells when the running application
    // changed; returns result.
    bool endRun(Application *runningOnEntry, bool result);
    void clearSwitchovers();
    // Starts moving the running application as the event says; true when a
    // switchover is under way (it ends with onSwitchoverFinished).
    bool startSwitchover(const QZSwitchoverEvent &event);
    void onSwitchoverFinished(RemoteApplication *application, bool ok);
    void endSwitchover();
    RemoteApplication *placeRemoteApplication(std::unique_ptr<RemoteApplication> record, QSettings *settings);
    RemoteApplication *placeWithControl(RemoteApplication *record, RemoteControl *control);
    // Whether the running application comes from the control; says so in
    // the message log when it does.
    bool refuseWhileRunning(RemoteControl *control);
    void runWhenConnected(Application *application, RemoteControl *control);
    // The run's last step: the panel window shows the loaded application.
    void showRunningApplication();
    // The control an application waits for while it connects, else null.
    RemoteControl *controlStillConnecting(Application *application) const;

    QPointer<ApplicationView> m_applicationView;
    QTranslator m_translator;
    MessageLog *m_messageLog;
    RemoteControlManager *m_controlManager;
    ViewProperties *m_viewManager;
    SettingsManager *m_settingsManager;
    QPointer<Application> m_selectedApplication;
    QPointer<Application> m_runningApplication;
    // The application to run once its control has connected (a loaded
    // configuration whose control was still connecting).
    QPointer<Application> m_pendingRun;
    // The start under way: the application whose files come, and its
    // control.
    QPointer<RemoteApplication> m_starting;
    QPointer<RemoteControl> m_startingControl;
    QMetaObject::Connection m_startConnection;
    QMetaObject::Connection m_pendingRunConnection;
    // A saved application that waits for its control's connection before it
    // takes its place in the control's list.
    QPointer<Application> m_placing;
    QPointer<RemoteControl> m_placingControl;
    // Copies of the switchover events still to be handled, oldest first.
    std::deque<QZSwitchoverEvent> m_switchoverQueue;
    mutable QMutex m_queueMutex;
    bool m_switchingOver = false;
    Mode m_mode = Remote;
};

#endif // CONFIGURATIONVIEW_H
