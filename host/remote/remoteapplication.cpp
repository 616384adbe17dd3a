#include "remoteapplication.h"

#include "messagelog.h"
#include "recordtypes.h"
#include "remotecontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Stored records name this class by its fixed number; it is registered when
// the program starts, before any record is read.
[[maybe_unused]] const int g_remoteApplicationRecordType =
    RecordTypes::registerType<RemoteApplication>(RemoteApplication::RecordType);

// A name used as one folder or file name of the local settings copy.
QString pathSegment(const QString &name)
{
    QString segment = name;
    segment.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        segment = QStringLiteral("_");
    return segment;
}

} // namespace

RemoteApplication::RemoteApplication() = default;

RemoteApplication::RemoteApplication(const QString &name, const QString &filePath)
    : Application(name, filePath)
{
}

RemoteApplication::RemoteApplication(const RemoteApplication &other)
    : Application(other), m_applicationSourceNotPresent(other.m_applicationSourceNotPresent)
{
}

RemoteApplication::~RemoteApplication()
{
    Q_EMIT aboutToBeDeleted(this);
}

RemoteControl *RemoteApplication::control() const
{
    return qobject_cast<RemoteControl *>(parent());
}

QString RemoteApplication::description() const
{
    if (const RemoteControl *c = control())
        return QStringLiteral("%1/%2").arg(c->ip(), name());
    return Application::description();
}

void RemoteApplication::serialize(QSettings *settings)
{
    Application::serialize(settings);
    if (RemoteControl *c = control())
        c->serialize(settings);
}

void RemoteApplication::deserialize(QSettings *settings)
{
    if (isValid())
        return;
    if (settings->contains(QStringLiteral("Application/Name"))) {
        Application::deserialize(settings);
        return;
    }
    const QString ip = settings->value(QStringLiteral("IP")).toString();
    const QString root = QDir::cleanPath(QLatin1Char('/') + ip + QStringLiteral("/DSK0A/Zarvel/GUI"));
    Application::deserialize(settings);
    setFilePath(QDir::cleanPath(root + QLatin1Char('/') + name() + QLatin1Char('/') + name()
                                + QStringLiteral(".zgui")));
    serialize(settings);
}

bool RemoteApplication::isValid() const
{
    return Application::isValid() && control();
}

QString RemoteApplication::name() const
{
    const QString base = Application::name();
    return m_applicationSourceNotPresent ? QLatin1Char('~') + base : base;
}

QString RemoteApplication::remoteSettingsFilePath() const
{
    return Application::settingsFilePath();
}

QString RemoteApplication::settingsFilePath() const
{
    const QString base = QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/../settings"));
    const QString address = control() ? pathSegment(control()->ip()) : QString();
    const QString segment = pathSegment(name());
    const QString dir = QDir::cleanPath(base + QLatin1Char('/') + address + QLatin1Char('/') + segment);
    const QString file = QDir::cleanPath(dir + QLatin1Char('/') + segment + QStringLiteral(".ini"));
    if (!QFileInfo::exists(file)) {
        // One copy from the control; later changes stay local.
        QDir().mkpath(dir);
        QFile::copy(remoteSettingsFilePath(), file);
    }
    return file;
}

bool RemoteApplication::isAvailable() const
{
    const RemoteControl *c = control();
    return isValid() && c && c->isConnected() && Application::isAvailable();
}

bool RemoteApplication::canStop() const
{
    return isValid() && Application::canStop();
}

bool RemoteApplication::start()
{
    RemoteControl *c = control();
    if (isAvailable() && c && c->startApplication(this))
        return Application::start();
    MessageLog::logGlobalMessage(QObject::tr("\"%1\" application start failed").arg(name()), MessageLog::Error);
    return false;
}

bool RemoteApplication::beginStart()
{
    // Whether the definition file is there is asked once the job has
    // brought the folder (finishStart): asking now would wait on the
    // control on this thread.
    RemoteControl *c = control();
    if (isValid() && c && c->isConnected() && c->beginApplicationStart(this))
        return true;
    QString why;
    if (!c)
        why = QObject::tr("it belongs to no control");
    else if (!c->isConnected())
        why = QObject::tr("%1 is not connected").arg(c->ip());
    else if (c->isBusy())
        why = QObject::tr("%1 is busy").arg(c->ip());
    return finishStart(false, why);
}

bool RemoteApplication::finishStart(bool ok, const QString &error)
{
    if (ok)
        return Application::start();
    MessageLog::logGlobalMessage(error.isEmpty()
                                     ? QObject::tr("\"%1\" application start failed").arg(name())
                                     : QObject::tr("\"%1\" application start failed: %2").arg(name(), error),
                                 MessageLog::Error);
    return false;
}

bool RemoteApplication::stop()
{
    RemoteControl *c = control();
    if (!canStop() || !c)
        return false;
    c->stopApplication(this);
    return Application::stop();
}
