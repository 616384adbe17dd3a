/*
 * Fixes which ini file holds the user's settings and reads single values from it defensively. The
 * names and format set at startup decide where a default-constructed QSettings looks, so they must
 * be in place before the path functions or translationLocale() run. The readers share one pattern:
 * a missing key silently gives the caller's default, while a present but unusable value gives it
 * with a warning naming the file and full key. Separately, a file that fails to parse can be
 * copied aside before a later write loses its contents.
 */
#include "usersettings.h"

#include "hostfile.h"
#include "hostlogging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace UserSettings {

void applyApplicationNames()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrganizationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(OrganizationDomain));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    // Without this, Qt's native format on Linux would use a .conf file, and filePath() would no
    // longer agree with the .ini path that defaultFilePath() builds.
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

QString filePath()
{
    return QSettings().fileName();
}

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".ini");
}

QString keepUnreadableFile(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path))
        return QString();
    {
        // Constructing the probe parses the file, so its status is known at once. Only a format
        // error leads to a copy; any other status returns empty and leaves *error untouched.
        const QSettings probe(path, QSettings::IniFormat);
        if (probe.status() != QSettings::FormatError)
            return QString();
    }
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    QByteArray bytes;
    QString readError;
    if (!HostFile::read(path, HostFile::MaxTextFileSize, &bytes, &readError))
        return failed(readError);
    // Copies are numbered, never overwritten: a second unreadable file is
    // kept beside the first, and the same one is not kept twice.
    for (int number = 1; number < 1000; ++number) {
        const QString copy = path + QStringLiteral(".unreadable")
            + (number == 1 ? QString() : QStringLiteral(".%1").arg(number));
        // exists() follows links and is false for a dangling one, so the link test keeps that name
        // counted as taken. A taken name whose content differs or cannot be read moves on to the
        // next number.
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) {
            QByteArray kept;
            if (HostFile::read(copy, HostFile::MaxTextFileSize, &kept, nullptr) && kept == bytes)
                return copy;
            continue;
        }
        QFile out(copy);
        // NewOnly makes the open fail if the name was created since the check above, so nothing is
        // overwritten.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return failed(QCoreApplication::translate("UserSettings", "%1: cannot be created: %2")
                              .arg(copy, out.errorString()));
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            // The reason is taken before close() and remove(), which can reset it. Removing the
            // partial file keeps a truncated copy from occupying the name.
            const QString why = out.errorString();
            out.close();
            out.remove();
            return failed(QCoreApplication::translate("UserSettings", "%1: cannot be written: %2").arg(copy, why));
        }
        return copy;
    }
    return failed(QCoreApplication::translate("UserSettings", "%1: too many unreadable copies kept beside it")
                      .arg(path));
}

bool isValidScale(double value)
{
    // Both bounds are inclusive: 0.1 and 10.0 pass, 0 and infinity do not.
    return std::isfinite(value) && value >= SmallestScale && value <= LargestScale;
}

namespace {

QString fullKey(const QSettings &settings, const QString &key)
{
    // Keys are relative to the group the caller has open: "Scale" inside "Display" is logged as
    // "Display/Scale".
    const QString group = settings.group();
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

} // namespace

double readScale(const QSettings &settings, const QString &key, double defaultValue)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // An unquoted 1,5 in an ini file is read as a list, fails the conversion and ends here too.
    if (!ok || !isValidScale(number)) {
        qCWarning(lcOstrandApp).noquote() << "Settings" << settings.fileName() << "key"
                                          << fullKey(settings, key) << "holds no usable scale"
                                          << value.toString() << "; using" << defaultValue;
        return defaultValue;
    }
    return number;
}

bool readBool(const QSettings &settings, const QString &key, bool defaultValue)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return defaultValue;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // Values parsed from an ini file arrive as text, so " TRUE " counts as true, while "yes" falls
    // through to the warning.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
    }
    qCWarning(lcOstrandApp).noquote() << "Settings" << settings.fileName() << "key" << fullKey(settings, key)
                                      << "holds no flag; using" << defaultValue;
    return defaultValue;
}

QString readString(const QSettings &settings, const QString &key, const QString &defaultValue)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return defaultValue;
    // Text with unquoted commas comes back as a list and is turned down. An empty text is accepted
    // and returned as it is.
    if (value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray)
        return value.toString();
    qCWarning(lcOstrandApp).noquote() << "Settings" << settings.fileName() << "key" << fullKey(settings, key)
                                      << "holds no single text; using" << defaultValue;
    return defaultValue;
}

QString translationLocale()
{
    QSettings settings;
    const QString locale = readString(settings, QString::fromLatin1(TranslationsCurrentKey),
                                      QString::fromLatin1(DefaultLocale));
    // A key that is present but empty passes readString() without its default, so the fallback is
    // applied again here.
    return locale.isEmpty() ? QString::fromLatin1(DefaultLocale) : locale;
}

} // namespace UserSettings
