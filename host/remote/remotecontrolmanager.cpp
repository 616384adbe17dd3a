/*
 * Keeps the controls as an ordered list that is at once a Qt model, the owner of its entries and
 * the source of the stored ControlList group. Additions and removals run inside a model reset and
 * end by writing the list back. A switchover runs over several event-loop turns:
 * switchoverApplication() files a record, finishSwitchover() moves the application once the
 * control is connected, and endActivation() reports the result. Between these turns the record is
 * known by its pointer, which is looked up in m_switchovers before use, because the switchover may
 * have ended in the meantime.
 */
#include "remotecontrolmanager.h"

#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolkmservice.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <memory>

// A switchover that waits for its control to connect.
struct RemoteControlManager::Switchover
{
    // Guarded pointers, because the application or the control can be destroyed while the
    // switchover waits; they then read as null.
    QPointer<RemoteApplication> application;
    QPointer<RemoteControl> control;
    // The control joined the list for this switchover: it leaves again when
    // the switchover fails.
    bool added = false;
    QString address; // as the pair named it, for the message
    // This connection and the next are kept as handles so that they can be cut one by one, without
    // touching what adopt() connected on the same control.
    QMetaObject::Connection finished;
    QMetaObject::Connection gone;
    // The application has moved; its files come from the new control.
    QMetaObject::Connection activated;
};

RemoteControlManager::RemoteControlManager(QObject *parent) : QAbstractListModel(parent)
{
    // Called from a constructor, the virtual deserialize() resolves to this class's version, even
    // when a derived class overrides it.
    QSettings settings;
    deserialize(&settings);
}

RemoteControlManager::~RemoteControlManager()
{
    // Tearing down must not rewrite the stored list; the controls are
    // children and go with this object.
    for (RemoteControl *control : std::as_const(m_controls))
        QObject::disconnect(control, nullptr, this, nullptr);
    // The list holds plain pointers; the objects themselves are deleted later, by the QObject base
    // destructor.
    m_controls.clear();
}

QHash<int, QByteArray> RemoteControlManager::roleNames() const
{
    // Role 0 is Qt::DisplayRole, the one role data() answers; delegates read it under this name.
    return {{0, "display"}};
}

int RemoteControlManager::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows hang under the invalid root index, and a valid parent has none.
    return parent.isValid() ? 0 : int(m_controls.size());
}

QVariant RemoteControlManager::data(const QModelIndex &index, int role) const
{
    if (role != 0 || !index.isValid() || index.row() < 0 || index.row() >= m_controls.size())
        return {};
    const RemoteControl *c = m_controls.at(index.row());
    // The two-argument arg() fills both places in one pass, so a percent sign inside the address
    // or name is not taken for a place marker. A control without a name shows its address alone.
    return c->name().isEmpty() ? QStringLiteral("%1").arg(c->ip())
                               : QStringLiteral("%1: %2").arg(c->ip(), c->name());
}

void RemoteControlManager::resetModel()
{
    // An empty reset makes attached views read every row again, which is how a changed name
    // reaches them.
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
    // Clears the whole group first. Otherwise a list that shrank from five controls to three would
    // leave the keys of elements 4 and 5 behind.
    settings->remove(QString());
    // No size is given, so endArray() writes it from the highest index set. Index 0 is stored as
    // element 1.
    settings->beginWriteArray(QStringLiteral("control"));
    for (int i = 0; i < m_controls.size(); ++i) {
        settings->setArrayIndex(i);
        m_controls.at(i)->serialize(settings);
    }
    settings->endArray();
    settings->endGroup();
}

// Wires a control to the list and takes ownership by becoming its parent. The caller has ruled out
// null and a duplicate address, and has the model reset open around this call.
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
    // Opened as a plain group first, because childGroups() shows which elements really exist; the
    // array reader gives only the claimed size.
    settings->beginGroup(QStringLiteral("control"));
    const int count = settings->value(QStringLiteral("size")).toInt();
    const QStringList groups = settings->childGroups();
    settings->endGroup();
    for (const QString &group : groups) {
        bool ok = false;
        const int number = group.toInt(&ok);
        // With a size of 3, groups 1 and 3 are taken, 7 is out of range, and 02 is dropped because
        // the number 2 writes back as 2, so no element is read twice under two spellings.
        if (ok && number >= 1 && number <= count && group == QString::number(number))
            elements.append(number);
    }
    // Group names are text, where 10 sorts before 2; sorting the numbers restores the order in
    // which the controls were saved.
    std::sort(elements.begin(), elements.end());
    settings->beginReadArray(QStringLiteral("control"));
    beginResetModel();
    for (const int number : std::as_const(elements)) {
        // Array indexes count from 0 and the stored elements from 1, so element 3 is index 2.
        settings->setArrayIndex(number - 1);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(settings));
        // The same control twice in a hand-edited file: the first is kept.
        if (!control || this->control(control->ip()))
            continue;
        // Until here the unique_ptr owns the control, so one that is skipped is deleted; from here
        // the manager does.
        adopt(control.release());
    }
    endResetModel();
    settings->endArray();
    settings->endGroup();
}

RemoteControl *RemoteControlManager::addControl(RemoteControl *control)
{
    // A refused control is left untouched and still belongs to the caller.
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
    // On refusal the unique_ptr deletes the new control. On success the manager is already its
    // parent, so the pointer is released rather than deleted.
    if (!addControl(static_cast<RemoteControl *>(control.get())))
        return nullptr;
    return control.release();
}

void RemoteControlManager::removeControl(int index)
{
    if (index < 0 || index >= m_controls.size())
        return;
    beginResetModel();
    // Taken out before anything else, so that the queued finishSwitchover() finds no index for the
    // control and treats the switchover as failed.
    RemoteControl *control = m_controls.takeAt(index);
    // A switchover waiting for this control fails once the event loop runs.
    for (const std::unique_ptr<Switchover> &switchover : std::as_const(m_switchovers)) {
        if (switchover->control == control) {
            Switchover *pending = switchover.get();
            QMetaObject::invokeMethod(this, [this, pending] { finishSwitchover(pending); }, Qt::QueuedConnection);
        }
    }
    // This also cuts the connections a waiting switchover made on the control, which leaves the
    // call queued above to end it. A cut activation connection tests false, so finishSwitchover()
    // does not mistake the activation for one still running.
    QObject::disconnect(control, nullptr, this, nullptr);
    // A control may be connecting or fetching files further up the stack:
    // it leaves the list now and goes once its work has returned.
    control->deleteWhenIdle();
    endResetModel();
    serialize();
}

void RemoteControlManager::removeControl(RemoteControl *control)
{
    // A control that is not in the list gives index -1, which the other overload ignores.
    removeControl(controlIndex(control));
}

RemoteControl *RemoteControlManager::control(int index) const
{
    return index >= 0 && index < m_controls.size() ? m_controls.at(index) : nullptr;
}

RemoteControl *RemoteControlManager::control(const QString &ip) const
{
    // The match is on exact text, so the address must be written the way ip() gives it.
    for (RemoteControl *c : m_controls) {
        if (c->ip() == ip)
            return c;
    }
    return nullptr;
}

RemoteControl *RemoteControlManager::control(const RemoteControl *other) const
{
    // Matches by address, so the result may be a different object from the one passed in.
    return other ? control(other->ip()) : nullptr;
}

int RemoteControlManager::controlIndex(RemoteControl *control) const
{
    return int(m_controls.indexOf(control));
}

bool RemoteControlManager::switchoverApplication(RemoteApplication *application, const QString &ipIn)
{
    if (!application || !application->control())
        return false;
    RemoteControl *oldControl = application->control();
    // Normalised before it is compared and looked up, while the message keeps the address as the
    // caller wrote it.
    const QString ip = RemoteControl::normalizeIp(ipIn);
    if (oldControl->ip() == ip)
        return false;
    auto switchover = std::make_unique<Switchover>();
    switchover->application = application;
    switchover->address = ipIn;
    RemoteControl *newControl = control(ip);
    if (!newControl) {
        newControl = addControl(ip);
        switchover->added = newControl != nullptr;
    }
    switchover->control = newControl;
    if (newControl && !newControl->isConnected()) {
        // Credentials must be in place before connect() starts. A control that has its own keeps
        // them, and one that is already connecting is simply waited for.
        if (oldControl->hasCredentials() && !newControl->hasCredentials())
            newControl->copyCredentials(oldControl);
        if (!newControl->isConnecting() && !newControl->connect())
            newControl = nullptr;
    }
    if (!newControl) {
        MessageLog::logGlobalMessage(QObject::tr("Switchover host filesystem not reachable %1").arg(ipIn),
                                     MessageLog::Error);
        // newControl may have been nulled above, so the record's own pointer is used to take out a
        // control that joined only for this attempt.
        if (switchover->added && switchover->control)
            removeControl(switchover->control.data());
        return false;
    }
    // The move follows once the control's connection has ended, from the
    // event loop: whatever ended it has returned by then. A control that
    // goes first (removed by the user) fails the switchover.
    Switchover *pending = switchover.get();
    const auto finish = [this, pending] { finishSwitchover(pending); };
    if (newControl->isConnected()) {
        // Queued even though the control is ready, so that switchoverFinished() cannot arrive
        // before this function has returned true.
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
    } else {
        switchover->finished =
            QObject::connect(newControl, &RemoteControl::connectFinished, this, finish, Qt::QueuedConnection);
        switchover->gone = QObject::connect(newControl, &QObject::destroyed, this, finish, Qt::QueuedConnection);
    }
    // Moving the unique_ptr leaves the record at its address, so the pointer held by the callbacks
    // still matches, also when the vector grows.
    m_switchovers.push_back(std::move(switchover));
    return true;
}

void RemoteControlManager::cancelSwitchovers()
{
    for (const std::unique_ptr<Switchover> &switchover : std::as_const(m_switchovers)) {
        QObject::disconnect(switchover->finished);
        QObject::disconnect(switchover->gone);
        QObject::disconnect(switchover->activated);
        // An activation under way is stopped: nothing waits for it.
        if (switchover->activated && switchover->control)
            switchover->control->cancelApplicationStart();
    }
    m_switchovers.clear();
}

// Removes a record from the list and cuts its connections, handing ownership to the caller.
// Callers do this before they emit switchoverFinished(), so a slot that starts or cancels
// switchovers no longer meets the ended one.
std::unique_ptr<RemoteControlManager::Switchover> RemoteControlManager::takeSwitchover(Switchover *pending)
{
    const auto it = std::find_if(m_switchovers.begin(), m_switchovers.end(),
                                 [pending](const std::unique_ptr<Switchover> &s) { return s.get() == pending; });
    if (it == m_switchovers.end())
        return nullptr; // cancelled, or ended already
    std::unique_ptr<Switchover> switchover = std::move(*it);
    m_switchovers.erase(it);
    QObject::disconnect(switchover->finished);
    QObject::disconnect(switchover->gone);
    QObject::disconnect(switchover->activated);
    return switchover;
}

// Can be reached by a finished connection, a destroyed control, a removal or the direct queued
// call, and more than once for one record; the lookup decides whether there is still something to
// do.
void RemoteControlManager::finishSwitchover(Switchover *pending)
{
    const auto it = std::find_if(m_switchovers.begin(), m_switchovers.end(),
                                 [pending](const std::unique_ptr<Switchover> &s) { return s.get() == pending; });
    // Cancelled or ended already; or moved, and its activation ends it.
    if (it == m_switchovers.end() || (*it)->activated)
        return;
    RemoteControl *newControl = (*it)->control;
    RemoteApplication *application = (*it)->application;
    if (newControl && newControl->isConnected() && controlIndex(newControl) >= 0) {
        // False when the application is gone, has no control, or is already at the new one. The
        // switchover then ends as not ok, without a message.
        const bool moves = application && application->control() && application->control() != newControl;
        // Only an application whose activation begins moves: a refused
        // switchover leaves it, and the files it reads, where they were.
        // Once the application is the new control's, an idle control
        // begins its activation.
        if (moves && newControl->canBeginApplicationStart()) {
            moveApplication(application, newControl);
            // The connection phase is over. The destroyed signal is connected again below, this
            // time to endActivation(), so losing the control during activation still ends the
            // switchover.
            QObject::disconnect((*it)->finished);
            QObject::disconnect((*it)->gone);
            // The files the application needs at its new control come on a
            // worker; the switchover ends when they have.
            if (newControl->beginApplicationActivation(application)) {
                (*it)->activated = QObject::connect(
                    newControl, &RemoteControl::applicationStartFinished, this,
                    [this, pending](RemoteApplication *, bool ok, const QString &error) {
                        endActivation(pending, ok, error);
                    });
                (*it)->gone = QObject::connect(newControl, &QObject::destroyed, this,
                                               [this, pending] { endActivation(pending, false, QString()); });
                return;
            }
        }
        if (moves) {
            MessageLog::logGlobalMessage(QObject::tr("%1 is busy: the application's files were not brought")
                                             .arg(newControl->description()),
                                         MessageLog::Error);
        }
        const std::unique_ptr<Switchover> switchover = takeSwitchover(pending);
        Q_EMIT switchoverFinished(application, false);
        return;
    }
    const std::unique_ptr<Switchover> switchover = takeSwitchover(pending);
    MessageLog::logGlobalMessage(QObject::tr("Switchover host filesystem not reachable %1").arg(switchover->address),
                                 MessageLog::Error);
    // Only a control that joined for this switchover is removed, and only if it is still listed,
    // since its removal may be what brought the switchover here.
    if (switchover->added && newControl && controlIndex(newControl) >= 0)
        removeControl(newControl);
    Q_EMIT switchoverFinished(application, false);
}

void RemoteControlManager::endActivation(Switchover *pending, bool ok, const QString &error)
{
    // Whichever comes first, the activation's result or the control's destruction, takes the
    // record; a later call finds none and emits nothing.
    const std::unique_ptr<Switchover> switchover = takeSwitchover(pending);
    if (!switchover)
        return;
    // The destroyed control passes no text, so that case is reported by the signal alone.
    if (!ok && !error.isEmpty())
        MessageLog::logGlobalMessage(error, MessageLog::Error);
    Q_EMIT switchoverFinished(switchover->application, ok);
}

// Swaps two application objects between the controls, so that the running object itself survives.
// If it has path A at the old control and its counterpart has path B at the new one, the running
// object ends at the new control with B and the counterpart at the old control with A.
bool RemoteControlManager::moveApplication(RemoteApplication *application, RemoteControl *newControl)
{
    RemoteControl *oldControl = application->control();
    // Read before the flag is cleared: it tells whether the application was missing at the control
    // it is leaving, which decides what that control gets back.
    const bool wasAbsent = application->applicationSourceNotPresent();
    application->setApplicationSourceNotPresent(false);

    RemoteApplication *other = newControl->takeApplication(application);
    if (!other) {
        // With no counterpart at the new control, a copy stands in for it and goes to the old
        // control, while the running application is marked as absent and keeps its path.
        other = new RemoteApplication(*application);
        MessageLog::logGlobalMessage(QObject::tr("GUI application %1 not found on host %2")
                                         .arg(application->name(), newControl->description()),
                                     MessageLog::Warning);
        application->setApplicationSourceNotPresent(true);
    }

    if (RemoteControlFileEngineHandler *handler = oldControl->fileEngineHandler())
        handler->deactivate();
    oldControl->takeApplication(application);

    // Paths are exchanged only when the new control supplied a counterpart.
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
    return true;
}
