/*
 * Screens files by kind and size before the host uses them, and reads them with a bound. read()
 * runs check() first and measures again after reading; settings files go through the same check()
 * unless they are missing. A refusal travels as false plus a text set by fail(), except in
 * settingsFileOrSubstitute(), which logs the text and returns another path.
 */
#include "hostfile.h"

#include "messagelog.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HostFile", text);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace HostFile {

bool check(const QString &path, qint64 maxSize, QString *error)
{
    // QFileInfo follows symbolic links: a link to a device is a device.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error, tr("%1: no such file").arg(path));
    if (!info.isFile())
        return fail(error, tr("%1: not a regular file").arg(path));
    if (info.size() > maxSize)
        return fail(error, tr("%1: larger than %2 bytes").arg(path).arg(maxSize));
    return true;
}

bool read(const QString &path, qint64 maxSize, QByteArray *bytes, QString *error)
{
    // Must come before open(), because opening a FIFO for reading can block until a writer
    // appears.
    if (!check(path, maxSize, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, tr("%1: cannot be opened: %2").arg(path, file.errorString()));
    // One byte more than allowed tells a file that grew past the limit.
    QByteArray data = file.read(maxSize + 1);
    // A failed read can return an empty array, which looks like an empty file, so the error state
    // decides.
    if (file.error() != QFileDevice::NoError)
        return fail(error, tr("%1: cannot be read: %2").arg(path, file.errorString()));
    if (data.size() > maxSize)
        return fail(error, tr("%1: larger than %2 bytes").arg(path).arg(maxSize));
    *bytes = data;
    return true;
}

bool checkSettingsFile(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path))
        return true;
    return check(path, MaxTextFileSize, error);
}

QString settingsFileOrSubstitute(const QString &path)
{
    QString error;
    if (checkSettingsFile(path, &error))
        return path;
    static QTemporaryDir substitutes;
    static QAtomicInt next;
    MessageLog::logGlobalMessage(tr("%1; its settings are kept for this session only").arg(error),
                                 MessageLog::Error);
    // The counter gives each refused call its own name, from substitute-0.ini on, so two calls for
    // one path do not share a file.
    return substitutes.filePath(QStringLiteral("substitute-%1.ini").arg(next.fetchAndAddRelaxed(1)));
}

} // namespace HostFile
