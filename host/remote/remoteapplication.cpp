#include "remoteapplication.h"

#include "messagelog.h"
#include "recordtypes.h"
#include "remotecontrol.h"

#include <QDir>
#include <QSettings>

namespace {
// Stored records name this class by its fixed number; it is registered when
// the program starts, before any record is read.
[[maybe_unused]] const int g_remoteApplicationRecordType =
    RecordTypes::registerType<RemoteApplication>(RemoteApplication::RecordType);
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
    // A control's application starts as a job (beginStart): its files come
    // from the control first, and nothing here may wait on the control, not
    // even to ask whether its file is there.
    MessageLog::logGlobalMessage(QObject::tr("\"%1\" application start failed: %2")
                                     .arg(name(), QObject::tr("its files have not come from the control")),
                                 MessageLog::Error);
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
