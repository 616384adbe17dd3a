#ifndef HOSTFILE_H
#define HOSTFILE_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/*
 * The one rule for a file the host is given to read (a GUI definition file, a
 * QML file named on the command line, an application's ini and tags files,
 * the per-user settings file): it must be a regular file (not a folder, a
 * device such as /dev/zero, or a FIFO, which would never end or never
 * answer) no larger than a limit for its kind. A refusal says why, naming
 * the file. Paths of Qt's resource system (":/...") and of the file-engine
 * handlers go through the same checks.
 */
namespace HostFile {

// A GUI definition file packs a whole application, images included.
inline constexpr qint64 MaxGuiDefinitionSize = qint64(256) * 1024 * 1024;
// Text files: QML, ini and tags files.
inline constexpr qint64 MaxTextFileSize = qint64(16) * 1024 * 1024;

// Whether the path names a regular file of at most maxSize bytes; a missing
// file is refused too. On refusal *error (when given) says why.
bool check(const QString &path, qint64 maxSize, QString *error = nullptr);

// Reads the checked file whole. Never reads more than maxSize bytes, even
// when the file grows after the check.
bool read(const QString &path, qint64 maxSize, QByteArray *bytes, QString *error = nullptr);

// Whether a file may be handed to QSettings: a missing file may (QSettings
// creates it when it writes), anything else only as check() allows.
bool checkSettingsFile(const QString &path, QString *error = nullptr);

// The file a QSettings object should open for path: path itself when
// checkSettingsFile() allows it; otherwise the refusal goes to the message
// log and the result is a new empty file in a private folder that lives as
// long as the program, so that the values are kept for this session only.
QString settingsFileOrSubstitute(const QString &path);

} // namespace HostFile

#endif // HOSTFILE_H
