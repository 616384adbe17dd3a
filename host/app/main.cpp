#include "applicationview.h"
#include "configurationview.h"
#include "hostlogging.h"
#include "hostpaths.h"
#include "hosttranslation.h"
#include "quitonsignals.h"
#include "settingsmanager.h"
#include "simulatorapplication.h"
#include "startup.h"
#include "usersettings.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QQuickItem>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
/*
 * Hooks for automated runs (the demo's CI check, the start-up benchmark), off
 * unless their variables are set:
 *   OSTRAND_READY_PROPERTY=<name>  once the running GUI application's root
 *                                  item has that property true and a frame
 *                                  has been drawn: print "ready-ms <n>" (time
 *                                  since the program started), save the grab
 *                                  if asked for, and quit with 0.
 *   OSTRAND_GRAB_FILE=<png>        where the grab of the panel window goes.
 *   OSTRAND_GRAB_AFTER_MS=<ms>     with a ready property: how long to go on
 *                                  running after it (default 0), so that
 *                                  writes the application made on the way
 *                                  reach the control; without one: when to
 *                                  grab and quit (default 5000).
 * On quitting through a hook, an application the configuration window counts
 * as running is named in a line of the category ostrand.app:
 * "running-application <file>".
 * A grab that cannot be saved ends the program with 1; an application that
 * fails to load ends it with -1, hooks or not (exitWhenStartFails).
 */
void finishAutomatedRun(ApplicationView *panel, const ConfigurationView *configuration, const QString &grabFile)
{
    if (const Application *running = configuration->runningApplication()) {
        qCInfo(lcOstrandApp).noquote() << "running-application" << running->filePath();
    }
    if (grabFile.isEmpty()) {
        QCoreApplication::exit(0);
        return;
    }
    const QImage image = panel->grabWindow();
    QCoreApplication::exit(!image.isNull() && image.save(grabFile) ? 0 : 1);
}

// Returns whether any hook is on.
bool installAutomationHooks(ApplicationView *panel, const ConfigurationView *configuration,
                            const QElapsedTimer &started)
{
    const QString grabFile = qEnvironmentVariable("OSTRAND_GRAB_FILE");
    const QByteArray readyProperty = qgetenv("OSTRAND_READY_PROPERTY");
    bool delayGiven = false;
    const int delay = qEnvironmentVariableIntValue("OSTRAND_GRAB_AFTER_MS", &delayGiven);
    if (!readyProperty.isEmpty()) {
        const int after = delayGiven && delay > 0 ? delay : 0;
        auto done = std::make_shared<bool>(false);
        QObject::connect(panel, &QQuickWindow::frameSwapped, panel,
                         [panel, configuration, readyProperty, started, grabFile, done, after] {
            if (*done)
                return;
            QQuickItem *loader = panel->loader();
            QObject *item = loader ? loader->property("item").value<QObject *>() : nullptr;
            if (item && item->property(readyProperty.constData()).toBool()) {
                *done = true;
                std::printf("ready-ms %lld\n", static_cast<long long>(started.elapsed()));
                std::fflush(stdout);
                QTimer::singleShot(after, panel, [panel, configuration, grabFile] {
                    finishAutomatedRun(panel, configuration, grabFile);
                });
            } else {
                panel->update();
            }
        });
    } else if (!grabFile.isEmpty()) {
        const int after = delayGiven && delay >= 0 ? delay : 5000;
        QTimer::singleShot(after, panel, [panel, configuration, grabFile] {
            finishAutomatedRun(panel, configuration, grabFile);
        });
    }
    return !readyProperty.isEmpty() || !grabFile.isEmpty();
}
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    auto app = std::make_unique<SimulatorApplication>(argc, argv);
    UserSettings::applyApplicationNames();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/resource/application.ico")));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Below every translator installed later (the configuration window's,
    // the GUI application's), so that theirs win.
    HostTranslation::installEnglishBase();

    StartupPlan plan;
    if (parseStartup(QCoreApplication::arguments(), &plan) != 0)
        return -1;

    // SIGTERM and SIGINT end the program as closing its window does.
    QuitOnSignals quitOnSignals;
    int result = 0;
    {
        ApplicationView panel;
        ConfigurationView configuration;
        configuration.setApplicationView(&panel);
        panel.setConfigurationView(&configuration);
        configuration.setSource(
            QUrl::fromLocalFile(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")));
        const bool automated = installAutomationHooks(&panel, &configuration, started);

        switch (plan.mode) {
        case StartupPlan::RunApplication:
            exitWhenStartFails(&panel, automated);
            panel.setMainUrl(plan.mainUrl);
            panel.setTranslationsUrl(plan.translationsUrl);
            panel.setSourceUrl(plan.sourceUrl);
            panel.setResource(std::move(plan.resource));
            panel.applyPanelChanges();
            panel.setupViewer();
            {
                // The panel shows once the device addresses are settled (at
                // once, or when the user answers the pop-up); a cancelled
                // address step has brought up the configuration window
                // instead, and the empty panel stays hidden.
                const auto showStarted = [&panel, &configuration, source = plan.sourceUrl.toLocalFile()] {
                    if (panel.overridesFailed())
                        return;
                    panel.show();
                    configuration.setStartedApplication(source);
                };
                if (panel.isLoadingOverrides())
                    QObject::connect(&panel, &ApplicationView::overridesFinished, &configuration, showStarted,
                                     Qt::SingleShotConnection);
                else
                    showStarted();
            }
            break;
        case StartupPlan::LoadConfiguration:
            // Interactively the configuration window stays up to try again.
            if (automated)
                exitWhenStartFails(&panel, true);
            configuration.show();
            configuration.settingsManager()->loadSetting(plan.configurationId);
            break;
        case StartupPlan::None:
            configuration.show();
            break;
        }
        result = app->exec();
    }
    return result;
}
