// libFuzzer target: the per-user settings file as the host reads it. The
// input is the ini file's text. It goes through the control list's reader
// (the array of controls, whatever size it claims), the control factory and
// the stored credentials ("Control/ID") of every saved configuration, and the
// names of the saved configurations. Whatever the file holds: no crash, no
// stall on a claimed size, every control listed once with its address in
// normal form, and every configuration name maps to one group and back.
#include "application.h"
#include "credentialstore.h"
#include "recordtypes.h"
#include "remotecontrol.h"
#include "remotecontrolmanager.h"
#include "settingsmanager.h"
#include "simulatorapplication.h"
#include "usersettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The per-user settings go to a folder of this run. Without a session
    // bus the secret store answers at once that there is none.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    static std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(*argc, *argv);
    UserSettings::applyApplicationNames();
    SimulatorApplication::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // A file of its own per input: QSettings caches what it read by name.
    static QTemporaryDir dir;
    static int next = 0;
    const QString path = dir.filePath(QStringLiteral("settings-%1.ini").arg(next++));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 0;
    }
    {
        QSettings settings(path, QSettings::IniFormat);

        // The control list.
        RemoteControlManager manager(nullptr);
        manager.deserialize(&settings);
        QSet<QString> addresses;
        for (int row = 0; row < manager.rowCount(); ++row) {
            const RemoteControl *control = manager.control(row);
            check(control != nullptr);
            check(!addresses.contains(control->ip()));
            addresses.insert(control->ip());
            check(RemoteControl::normalizeIp(control->ip()) == control->ip());
        }

        // The controls and credentials of the saved configurations.
        settings.beginGroup(QString::fromLatin1(UserSettings::ConfigurationsGroup));
        const QStringList groups = settings.childGroups();
        for (const QString &group : groups) {
            // One name per group, and back.
            const QString identifier = SettingsManager::identifierOf(group);
            check(SettingsManager::identifierOf(SettingsManager::groupName(identifier)) == identifier);
            check(!SettingsManager::groupName(identifier).contains(QLatin1Char('/')));
            settings.beginGroup(group);
            std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(&settings));
            if (control) {
                const QString id = settings.value(QStringLiteral("Control/ID")).toString();
                control->unscrambleCredentials(id);
                const QString scrambled = control->scrambleCredentials();
                if (!control->user().isEmpty()) {
                    // What was read writes back to the same credentials.
                    RemoteControl copy(*control);
                    copy.unscrambleCredentials(scrambled);
                    check(copy.user() == control->user());
                }
            }
            settings.endGroup();
        }
        settings.endGroup();
    }
    // The secret store's calls answer from the event loop. Their askers are
    // gone, so nothing is written; the calls end before the next input so
    // that none pile up.
    for (int turn = 0; turn < 10000 && CredentialStore::pendingCalls() > 0; ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Names of configurations made of the input itself.
    const QString name = QString::fromUtf8(text.left(256));
    check(SettingsManager::identifierOf(SettingsManager::groupName(name)) == name);
    QFile::remove(path);
    return 0;
}
