#include "simulatorapplication.h"
#include "usersettings.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

int main(int argc, char *argv[])
{
    auto app = std::make_unique<SimulatorApplication>(argc, argv);
    UserSettings::applyApplicationNames();

    // The event loop ends when the last window closes; with no window
    // opened there is nothing to wait for.
    if (QGuiApplication::topLevelWindows().isEmpty())
        return 0;
    return app->exec();
}
