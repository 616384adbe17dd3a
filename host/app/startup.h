#ifndef STARTUP_H
#define STARTUP_H

#include "guidefinitionfile.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class ApplicationView;

/*
 * What the command line of ostrand asks for. parseStartup() reads the
 * arguments, applies the view options and decides the mode; every error is
 * shown in the host's message box and gives exit code -1.
 *
 *   ostrand [-p platform] [-t paneltype] [-m maxscale] [-s scale]
 *           [-z file.zgui | -c configuration] [source.qml]
 */
struct StartupPlan
{
    enum Mode { None = 0, RunApplication = 1, LoadConfiguration = 2 };

    Mode mode = None;
    QUrl mainUrl;
    QUrl translationsUrl;
    QUrl sourceUrl;
    QFileInfo mainFileInfo;
    QString configurationId;
    // The resources of a GUI definition file, registered under ":/" for as
    // long as the plan lives.
    std::unique_ptr<RegisteredResource> resource;
    QString helpText;
};

// Steps up to the choice of the mode. Returns 0 when the program goes on,
// -1 after an error or the help request (the message box has been shown).
int parseStartup(const QStringList &arguments, StartupPlan *plan);

// Reads a scale option: a number in the usable range
// (UserSettings::isValidScale). A number outside it is refused with
// *outOfRange set, so the message can say so.
bool parseScale(const QString &value, double *scale, bool *outOfRange = nullptr);

// Ends the program with -1 when the application it was started with fails to
// load (the panel's loader reports an error before it was ever ready): the
// QML errors go to the warning stream and, unless `automated` (a run driven by
// the automation hooks, where nobody reads a box), to the message box. Call it
// before the application is loaded. `exitProgram` ends the event loop with
// the code given (QCoreApplication::exit when empty); it is called from the
// event loop, so the failure may come before exec() runs.
void exitWhenStartFails(ApplicationView *panel, bool automated, std::function<void(int)> exitProgram = {});

#endif // STARTUP_H
