#include "simulatorapplication.h"
#include "usersettings.h"

#include <memory>

int main(int argc, char *argv[])
{
    auto app = std::make_unique<SimulatorApplication>(argc, argv);
    UserSettings::applyApplicationNames();
    return app->exec();
}
