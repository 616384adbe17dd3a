// libFuzzer target: ostrand's command line. The input is the list of
// arguments, separated by NUL bytes (files named in it are whatever this
// machine holds: devices, FIFOs and folders included). Whatever it holds,
// start-up ends with 0 and no message, or with -1 and exactly one message;
// never a hang on a file, and the view settings it leaves stay usable.
#include "application.h"
#include "messagebox.h"
#include "recordtypes.h"
#include "remotecontrol.h"
#include "simulatorapplication.h"
#include "startup.h"
#include "usersettings.h"
#include "viewproperties.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QStringList &shownMessages()
{
    static QStringList messages;
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The per-user settings go to a folder of this run, never the user's.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object lives until the process ends (its teardown at
    // exit would outlast the process-wide objects start-up made).
    if (!QCoreApplication::instance())
        new QApplication(*argc, *argv);
    UserSettings::applyApplicationNames();
    SimulatorApplication::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    setMessageBoxHandler([](const QString &text) { shownMessages().append(text); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Only short command lines: the arguments, not the files, are fuzzed.
    if (size > 512)
        return 0;
    QStringList arguments{QStringLiteral("ostrand")};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromUtf8(part);
    // Relative paths are taken from a folder of nothing.
    static QTemporaryDir empty;
    QDir::setCurrent(empty.path());

    shownMessages().clear();
    StartupPlan plan;
    const int result = parseStartup(arguments, &plan);
    check(result == 0 || result == -1);
    check(shownMessages().size() == (result == 0 ? 0 : 1));
    if (result == 0 && plan.mode == StartupPlan::RunApplication)
        check(plan.mainFileInfo.exists());
    if (result == 0 && plan.mode == StartupPlan::LoadConfiguration)
        check(!plan.configurationId.isEmpty());
    ViewProperties *view = viewProperties();
    check(UserSettings::isValidScale(view->scale()));
    check(UserSettings::isValidScale(view->maxScale()));
    return 0;
}
