#ifndef HOSTPATHS_H
#define HOSTPATHS_H

#include <QString>
#include <QStringList>

/*
 * Where the program finds its files, relative to its own folder, so that an
 * installed prefix works wherever it lies and from any working folder:
 *
 *   installed                          build tree
 *   <prefix>/bin/ostrand               <build>/bin/ostrand (tests: <build>/testbin)
 *   <prefix>/share/ostrand/            <build>/share/ostrand/
 *       qmlpanelhost/  front panels, configuration window, pop-up
 *       ostrand.html   help page
 *       sounds/        alarm sounds
 *   <prefix>/lib/<arch>/qt6/qml/Zarvel <build>/qml/Zarvel
 *
 * The installed places are derived from the install folders when the build
 * is configured; the build tree's come second, so the same program runs
 * from both.
 */
namespace HostPaths {

// The host's data folder; the installed place when neither exists.
QString dataFolder();
// The host's own QML: <data folder>/qmlpanelhost.
QString hostQmlFolder();
// The help page: <data folder>/ostrand.html.
QString helpFile();
// The import folder that holds the Zarvel module (Zarvel/qmldir), or an empty
// string when neither place has it (Qt's own import path and QML_IMPORT_PATH
// still apply).
QString qmlImportFolder();

// The first of the folders (relative to `base`) that holds `marker`, cleaned
// and absolute; an empty string when none does.
QString firstFolderWith(const QString &base, const QStringList &relativeFolders, const QString &marker);

} // namespace HostPaths

#endif // HOSTPATHS_H
