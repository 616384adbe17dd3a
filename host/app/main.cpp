#include "applicationview.h"
#include "configurationview.h"
#include "settingsmanager.h"
#include "simulatorapplication.h"
#include "startup.h"
#include "usersettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QQuickItem>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
/*
 * Hooks for automated runs, off unless their variables are set:
 *   OSTRAND_GRAB_FILE=<png>      after OSTRAND_GRAB_AFTER_MS (default 5000)
 *                                of running, save a grab of the panel window
 *                                there and quit (exit code 0, 1 when the
 *                                grab failed).
 *   OSTRAND_READY_PROPERTY=<name> as soon as the running GUI application's
 *                                root item has that property true and a frame
 *                                has been drawn, print "ready-ms <n>" (time
 *                                since the program started) and quit.
 */
void installAutomationHooks(ApplicationView *panel, const QElapsedTimer &started)
{
    const QString grabFile = qEnvironmentVariable("OSTRAND_GRAB_FILE");
    if (!grabFile.isEmpty()) {
        bool ok = false;
        int after = qEnvironmentVariableIntValue("OSTRAND_GRAB_AFTER_MS", &ok);
        if (!ok || after < 0)
            after = 5000;
        QTimer::singleShot(after, panel, [panel, grabFile] {
            const QImage image = panel->grabWindow();
            const bool saved = !image.isNull() && image.save(grabFile);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const QByteArray readyProperty = qgetenv("OSTRAND_READY_PROPERTY");
    if (!readyProperty.isEmpty()) {
        QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [panel, readyProperty, started] {
            QQuickItem *loader = panel->loader();
            QObject *item = loader ? loader->property("item").value<QObject *>() : nullptr;
            if (item && item->property(readyProperty.constData()).toBool()) {
                std::printf("ready-ms %lld\n", static_cast<long long>(started.elapsed()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            } else {
                panel->update();
            }
        });
    }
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

    StartupPlan plan;
    if (parseStartup(QCoreApplication::arguments(), &plan) != 0)
        return -1;

    int result = 0;
    {
        ApplicationView panel;
        ConfigurationView configuration;
        configuration.setApplicationView(&panel);
        panel.setConfigurationView(&configuration);
        configuration.setSource(QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                                        .absoluteFilePath(QStringLiteral("../qml/qmlpanelhost/ConfigurationView.qml"))));
        installAutomationHooks(&panel, started);

        switch (plan.mode) {
        case StartupPlan::RunApplication:
            panel.setMainUrl(plan.mainUrl);
            panel.setTranslationsUrl(plan.translationsUrl);
            panel.setSourceUrl(plan.sourceUrl);
            panel.applyPanelChanges();
            panel.setupViewer();
            panel.show();
            break;
        case StartupPlan::LoadConfiguration:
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
