#include "remotecontrolmanager.h"

#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolkmservice.h"

#include <QEventLoop>
#include <QSettings>

#include <algorithm>
#include <memory>

RemoteControlManager::RemoteControlManager(QObject *parent) : QAbstractListModel(parent)
{
    QSettings settings;
    deserialize(&settings);
}

RemoteControlManager::~RemoteControlManager()
{
    // Tearing down must not rewrite the stored list; the controls are
    // children and go with this object.
    for (RemoteControl *control : std::as_const(m_controls))
        QObject::disconnect(control, nullptr, this, nullptr);
    m_controls.clear();
}

QHash<int, QByteArray> RemoteControlManager::roleNames() const
{
    return {{0, "display"}};
}

int RemoteControlManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_controls.size());
}

QVariant RemoteControlManager::data(const QModelIndex &index, int role) const
{
    if (role != 0 || !index.isValid() || index.row() < 0 || index.row() >= m_controls.size())
        return {};
    const RemoteControl *c = m_controls.at(index.row());
    return c->name().isEmpty() ? QStringLiteral("%1").arg(c->ip())
                               : QStringLiteral("%1: %2").arg(c->ip(), c->name());
}

void RemoteControlManager::resetModel()
{
    beginResetModel();
    endResetModel();
}

void RemoteControlManager::serialize()
{
    QSettings settings;
    serialize(&settings);
}

void RemoteControlManager::serialize(QSettings *settings)
{
    settings->beginGroup(QStringLiteral("ControlList"));
    settings->remove(QString());
    settings->beginWriteArray(QStringLiteral("control"));
    for (int i = 0; i < m_controls.size(); ++i) {
        settings->setArrayIndex(i);
        m_controls.at(i)->serialize(settings);
    }
    settings->endArray();
    settings->endGroup();
}

void RemoteControlManager::adopt(RemoteControl *control)
{
    QObject::connect(control, &RemoteControl::connectedChanged, this,
                     qOverload<>(&RemoteControlManager::serialize));
    QObject::connect(control, &RemoteControl::nameChanged, this, &RemoteControlManager::resetModel);
    control->setParent(this);
    m_controls.append(control);
}

void RemoteControlManager::deserialize(QSettings *settings)
{
    settings->beginGroup(QStringLiteral("ControlList"));
    // The stored size is only a claim: the elements read are those the file
    // holds (numbered 1 to size), so a size of a billion costs nothing.
    QList<int> elements;
    settings->beginGroup(QStringLiteral("control"));
    const int count = settings->value(QStringLiteral("size")).toInt();
    const QStringList groups = settings->childGroups();
    settings->endGroup();
    for (const QString &group : groups) {
        bool ok = false;
        const int number = group.toInt(&ok);
        if (ok && number >= 1 && number <= count && group == QString::number(number))
            elements.append(number);
    }
    std::sort(elements.begin(), elements.end());
    settings->beginReadArray(QStringLiteral("control"));
    beginResetModel();
    for (const int number : std::as_const(elements)) {
        settings->setArrayIndex(number - 1);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(settings));
        // The same control twice in a hand-edited file: the first is kept.
        if (!control || this->control(control->ip()))
            continue;
        adopt(control.release());
    }
    endResetModel();
    settings->endArray();
    settings->endGroup();
}

RemoteControl *RemoteControlManager::addControl(RemoteControl *control)
{
    if (!control || this->control(control->ip()))
        return nullptr;
    beginResetModel();
    adopt(control);
    endResetModel();
    serialize();
    return control;
}

RemoteControl *RemoteControlManager::addControl(const QString &ip)
{
    auto control = std::make_unique<RemoteControlKMServiceNonCyberSecure>(ip);
    if (!addControl(static_cast<RemoteControl *>(control.get())))
        return nullptr;
    return control.release();
}

void RemoteControlManager::removeControl(int index)
{
    if (index < 0 || index >= m_controls.size())
        return;
    beginResetModel();
    RemoteControl *control = m_controls.takeAt(index);
    QObject::disconnect(control, nullptr, this, nullptr);
    // A control may be connecting or fetching files further up the stack:
    // it leaves the list now and goes once its work has returned.
    control->deleteWhenIdle();
    endResetModel();
    serialize();
}

void RemoteControlManager::removeControl(RemoteControl *control)
{
    removeControl(controlIndex(control));
}

RemoteControl *RemoteControlManager::control(int index) const
{
    return index >= 0 && index < m_controls.size() ? m_controls.at(index) : nullptr;
}

RemoteControl *RemoteControlManager::control(const QString &ip) const
{
    for (RemoteControl *c : m_controls) {
        if (c->ip() == ip)
            return c;
    }
    return nullptr;
}

RemoteControl *RemoteControlManager::control(const RemoteControl *other) const
{
    return other ? control(other->ip()) : nullptr;
}

int RemoteControlManager::controlIndex(RemoteControl *control) const
{
    return int(m_controls.indexOf(control));
}

RemoteControl *RemoteControlManager::connectedControl(const QString &ipIn, RemoteControl *source)
{
    const QString ip = RemoteControl::normalizeIp(ipIn);
    RemoteControl *c = control(ip);
    bool added = false;
    if (!c) {
        c = addControl(ip);
        if (!c)
            return nullptr;
        added = true;
    }
    if (c->isConnected())
        return c;
    if (source && source->hasCredentials() && !c->hasCredentials())
        c->copyCredentials(source);
    // The switchover goes on only with the other control connected, so it
    // waits for the connection here, in a local loop that ends with it (the
    // connection job is bounded by its own time-outs). The user may remove
    // the control meanwhile; it then goes only after this returns.
    const QPointer<RemoteControl> guarded(c);
    if (c->isConnecting() || c->connect()) {
        QEventLoop wait;
        QObject::connect(c, &RemoteControl::connectFinished, &wait, &QEventLoop::quit);
        QObject::connect(c, &QObject::destroyed, &wait, &QEventLoop::quit);
        if (c->isConnecting())
            wait.exec();
    }
    if (guarded && guarded->isConnected() && controlIndex(guarded) >= 0)
        return guarded;
    if (added && guarded)
        removeControl(guarded.data());
    return nullptr;
}

bool RemoteControlManager::switchoverApplication(RemoteApplication *application, const QString &ipIn)
{
    if (!application || !application->control())
        return false;
    RemoteControl *oldControl = application->control();
    const QString ip = RemoteControl::normalizeIp(ipIn);
    if (oldControl->ip() == ip)
        return false;
    RemoteControl *newControl = connectedControl(ip, oldControl);
    if (!newControl) {
        MessageLog::logGlobalMessage(tr("Switchover host filesystem not reachable %1").arg(ipIn),
                                     MessageLog::Error);
        return false;
    }
    const bool wasAbsent = application->applicationSourceNotPresent();
    application->setApplicationSourceNotPresent(false);

    RemoteApplication *other = newControl->takeApplication(application);
    if (!other) {
        other = new RemoteApplication(*application);
        MessageLog::logGlobalMessage(tr("GUI application %1 not found on host %2")
                                         .arg(application->name(), newControl->description()),
                                     MessageLog::Warning);
        application->setApplicationSourceNotPresent(true);
    }

    if (RemoteControlFileEngineHandler *handler = oldControl->fileEngineHandler())
        handler->deactivate();
    oldControl->takeApplication(application);

    if (!application->applicationSourceNotPresent()) {
        const QString oldPath = application->filePath();
        application->setFilePath(other->filePath());
        other->setFilePath(oldPath);
    }
    if (wasAbsent)
        other->deleteLater();
    else
        oldControl->addApplication(other);

    newControl->addApplication(application);
    return newControl->activateApplication(application);
}
