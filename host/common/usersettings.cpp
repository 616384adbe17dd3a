#include "usersettings.h"

#include "hostlogging.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace UserSettings {

void applyApplicationNames()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrganizationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(OrganizationDomain));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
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

bool isValidScale(double value)
{
    return std::isfinite(value) && value >= SmallestScale && value <= LargestScale;
}

namespace {

QString fullKey(const QSettings &settings, const QString &key)
{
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
    return locale.isEmpty() ? QString::fromLatin1(DefaultLocale) : locale;
}

} // namespace UserSettings
