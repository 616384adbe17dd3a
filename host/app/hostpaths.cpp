/*
 * Resolves the host's files by trying a list of folders relative to the program and taking the
 * first that contains a known marker. Nothing is cached except the candidate lists, so each call
 * looks at the disk again.
 */
#include "hostpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HostPaths {

namespace {
// Relative to the program's folder; set by the build (host/CMakeLists.txt).
const QStringList &dataCandidates()
{
    // Order is priority: the first entry wins when both exist, and dataFolder falls back to it
    // when neither does.
    static const QStringList folders{QStringLiteral(OSTRAND_DATADIR_FROM_BIN),
                                     QStringLiteral(OSTRAND_BUILD_DATADIR_FROM_BIN)};
    return folders;
}

const QStringList &qmlCandidates()
{
    static const QStringList folders{QStringLiteral(OSTRAND_QMLDIR_FROM_BIN),
                                     QStringLiteral(OSTRAND_BUILD_QMLDIR_FROM_BIN)};
    return folders;
}

QString programFolder()
{
    // Qt needs the application object to exist before it can tell this folder, so these paths are
    // for use after its construction.
    return QCoreApplication::applicationDirPath();
}
} // namespace

QString firstFolderWith(const QString &base, const QStringList &relativeFolders, const QString &marker)
{
    const QDir dir(base);
    for (const QString &relative : relativeFolders) {
        // An absolute candidate is taken as it is; "../share/x" under "/opt/a/bin" becomes
        // "/opt/a/share/x".
        const QString folder = QDir::cleanPath(dir.absoluteFilePath(relative));
        if (QFileInfo::exists(folder + QLatin1Char('/') + marker))
            return folder;
    }
    return QString();
}

QString dataFolder()
{
    const QString found = firstFolderWith(programFolder(), dataCandidates(), QStringLiteral("qmlpanelhost"));
    // Never empty, so the paths built on it stay well formed even when the folder is absent.
    return found.isEmpty() ? QDir::cleanPath(QDir(programFolder()).absoluteFilePath(dataCandidates().first())) : found;
}

QString hostQmlFolder()
{
    return dataFolder() + QStringLiteral("/qmlpanelhost");
}

QString helpFile()
{
    return dataFolder() + QStringLiteral("/ostrand.html");
}

QString qmlImportFolder()
{
    return firstFolderWith(programFolder(), qmlCandidates(), QStringLiteral("Zarvel/qmldir"));
}

} // namespace HostPaths
