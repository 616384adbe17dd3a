#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>

/*
 * Files a test makes for itself, in folders of its own: never in the user's
 * home, and never shared with another test or build folder running at the
 * same time.
 */
namespace TestFiles {

// Writes `content` to `name` inside `dir`, making the folders on the way, and
// returns the file's path; an empty string when it could not be written.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Turns on QStandardPaths' test mode with HOME pointing at a temporary folder
// of this process, removed at exit. Test mode keeps its cache, configuration
// and data under ~/.qttest, so without a home of its own every copy of a test
// (other build folders, parallel runs) would share one cache. Call it before
// anything asks for a standard path.
inline bool usePrivateHome()
{
    // Removed without Qt: at exit Qt's own globals may be gone already.
    static std::string path;
    if (!path.empty())
        return true;
    QTemporaryDir home;
    if (!home.isValid())
        return false;
    home.setAutoRemove(false);
    path = QFile::encodeName(home.path()).toStdString();
    std::atexit([]() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    });
    qputenv("HOME", path.c_str());
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

} // namespace TestFiles

#endif // TESTFILES_H
