#pragma once
// Shared pieces of the tests that run the host's two windows against
// simulated controls: a control with the station application (KM service,
// FTP server, Pellex control), the application's GUI definition file, a clean
// per-user settings file, the windows as the program builds them, and the
// scene graph's last textures freed before the leak check.
#include "applicationview.h"
#include "configurationview.h"
#include "hostpaths.h"
#include "kmsimulator.h"
#include "pellexsimulator.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrolkmservice.h"
#include "remotetestsupport.h"
#include "zguifixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

namespace RemoteTest {

// The one user the controls' FTP servers admit, and where their GUI
// applications lie.
inline const QString kUser = QStringLiteral("operator");
inline const QString kPassword = QStringLiteral("Pa55-word");
inline const QString kGuiDir = QStringLiteral("/DSK0A/Zarvel/GUI");
// The station application's interface definition, served by the Pellex control.
inline const QByteArray kInterfaceDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
<ServiceInterfaceDefinition Identifier="STATION-1">
  <Namespace Name="Station">
    <DataItem Name="Level" Access="ReadOnly">
      <Integer Size="32"/>
      <CommunicationProperties><Pellex Handle="4001"/></CommunicationProperties>
      <InitialValue>40</InitialValue>
    </DataItem>
  </Namespace>
</ServiceInterfaceDefinition>
)";

// The port the application's device names; the namespace is the test's own.
inline constexpr quint16 kPellexPort = 20611;
// The handle of the level the interface definition holds.
inline constexpr quint32 kLevelHandle = 4001;

// A control on its own address: KM service on 667, FTP server on 21 that
// admits the one stored user, Pellex control on the port the application's
// device names.
struct SimulatedControl
{
    KmSimulator km;
    std::unique_ptr<Server> ftp;
    PellexSimulator pellex;
    // Set before start(): the level the control reports, a file that gets the
    // path of every file its FTP server sends, and its applications' tags.
    int level = 40;
    QString transferLog;
    // FTP commands whose argument contains this get no reply (a slow server).
    QString stall;
    QByteArray tags = "[Tags]\nLevel=Tank level\n";
    // Further files of each application's folder (name, content); the bytes
    // per second its FTP server sends files at (0: as fast as it goes); and
    // what the control-application folder holds: the event log file, the
    // folder without it, or no folder at all.
    QList<QPair<QString, QByteArray>> applicationFiles;
    int rate = 0;
    enum EventLog { WithEventLog, WithoutEventLogFile, WithoutEventLogFolder };
    EventLog eventLog = WithEventLog;

    bool start(const QString &address, const QString &name, const QStringList &applications, const QByteArray &zgui)
    {
        km.name = name;
        if (!km.listen(address, 667))
            return false;
        FtpServerFixture::Options options;
        options.address = address;
        options.port = 21;
        options.user = kUser;
        options.password = kPassword;
        options.transferLog = transferLog;
        options.stall = stall;
        options.rate = rate;
        ftp = startServer(
            FtpServerFixture::PyFtpdlib,
            [&](Server &server) {
                for (const QString &application : applications) {
                    const QString dir = kGuiDir + QLatin1Char('/') + application + QLatin1Char('/');
                    writeFile(server.path(dir + application + QStringLiteral(".zgui")), zgui);
                    writeFile(server.path(dir + application + QStringLiteral(".ini")),
                              "[General]\nTitle=" + application.toUtf8() + "\n");
                    writeFile(server.path(dir + QStringLiteral("custom_tags.ini")), tags);
                    for (const auto &file : std::as_const(applicationFiles))
                        writeFile(server.path(dir + file.first), file.second);
                }
                if (eventLog == WithEventLog)
                    writeFile(server.path(QStringLiteral("/DSK0A/App/ae_eventlog.csv")), "2026-12-17;1;Started\n");
                else if (eventLog == WithoutEventLogFile)
                    QDir().mkpath(server.path(QStringLiteral("/DSK0A/App")));
            },
            options);
        if (!ftp)
            return false;
        QString error;
        if (!pellex.loadDefinitionXml(kInterfaceDefinition, &error)) {
            qWarning() << error;
            return false;
        }
        pellex.setInterfaceDefinition(PellexSimulator::zlibCompress(kInterfaceDefinition));
        if (level != 40 && !pellex.setValue(kLevelHandle, PellexSimulator::encodeInteger(level, 4)))
            return false;
        return pellex.listen(QHostAddress(address), kPellexPort);
    }
};


// The GUI definition file of the station application (built from
// data/stationapp by the resource compiler).
inline QByteArray stationZgui()
{
    QFile rcc(QStringLiteral(STATIONAPP_RCC));
    return rcc.open(QIODevice::ReadOnly) ? ZguiFixtures::toGuiDefinition(rcc.readAll()) : QByteArray();
}

// The known controls as the configuration window keeps them.
inline void writeControlList(const QStringList &addresses)
{
    QSettings settings;
    settings.remove(QStringLiteral("ControlList"));
    settings.beginGroup(QStringLiteral("ControlList"));
    settings.beginWriteArray(QStringLiteral("control"));
    for (int i = 0; i < addresses.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControlKMServiceNonCyberSecure::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), RemoteControl::normalizeIp(addresses.at(i)));
    }
    settings.endArray();
    settings.endGroup();
    settings.sync();
}

// A saved configuration that runs the application of that control.
inline void writeConfiguration(const QString &id, const QString &address, const QString &application)
{
    const QString control = RemoteControl::normalizeIp(address);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Configurations/") + id);
    settings.setValue(QStringLiteral("Description"),
                      control + QLatin1Char('/') + application + QStringLiteral(", Tamber Default, Sound disabled"));
    settings.setValue(QStringLiteral("Mode"), 1);
    settings.setValue(QStringLiteral("Application/Type"), int(RemoteApplication::RecordType));
    settings.setValue(QStringLiteral("Application/Description"), control + QLatin1Char('/') + application);
    settings.setValue(QStringLiteral("Application/Name"), application);
    settings.setValue(QStringLiteral("Application/FilePath"), QLatin1Char('/') + control + kGuiDir + QLatin1Char('/')
                                                                   + application + QLatin1Char('/') + application
                                                                   + QStringLiteral(".zgui"));
    settings.setValue(QStringLiteral("Application/MainFilePath"), QString());
    settings.setValue(QStringLiteral("Control/Type"), int(RemoteControlKMServiceNonCyberSecure::RecordType));
    settings.setValue(QStringLiteral("Control/IP"), control);
    settings.setValue(QStringLiteral("Display/Platform"), QStringLiteral("Tamber"));
    settings.setValue(QStringLiteral("Display/PanelType"), QStringLiteral("Default"));
    settings.setValue(QStringLiteral("Display/Scale"), 1.0);
    settings.setValue(QStringLiteral("Display/MaxScale"), 2.0);
    settings.setValue(QStringLiteral("Display/Grid"), false);
    settings.setValue(QStringLiteral("Display/SoundEnable"), false);
    settings.endGroup();
    settings.sync();
}

// Forgets the configurations, controls and address choices an earlier test
// left in the per-user settings.
inline void clearHostSettings()
{
    QSettings settings;
    settings.remove(QStringLiteral("Configurations"));
    settings.remove(QStringLiteral("ControlList"));
    settings.remove(QStringLiteral("Overrides"));
    settings.sync();
}

// The host's windows, built and joined as the program builds them. A failed
// test leaves the last picture of both windows behind.
struct HostWindows
{
    ApplicationView panel;
    ConfigurationView configuration;

    HostWindows()
    {
        configuration.setApplicationView(&panel);
        panel.setConfigurationView(&configuration);
        configuration.setSource(QUrl::fromLocalFile(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")));
    }
    ~HostWindows()
    {
        if (!QTest::currentTestFailed())
            return;
        QDir().mkpath(QStringLiteral(GRAB_DIR));
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (const char *tag = QTest::currentDataTag())
            name += QLatin1Char('-') + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (panel.isVisible())
            panel.grabWindow().save(QStringLiteral(GRAB_DIR "/") + name + QStringLiteral("-panel.png"));
        if (configuration.isVisible())
            configuration.grabWindow().save(QStringLiteral(GRAB_DIR "/") + name + QStringLiteral("-configuration.png"));
    }

    // The running application's root item in the panel window.
    QQuickItem *content() const
    {
        QQuickItem *loader = panel.loader();
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
};

// Runs this test program once more with the variable set (its main() then
// does that one job, such as reaching the secret store as another process
// of the host would) and waits for it; true when it ended with 0. Its
// standard output goes to output when given, else to this one's.
inline bool runChildJob(const QString &variable, const QString &value, QByteArray *output = nullptr)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(output ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    const bool ok = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
    if (output)
        *output = child.readAllStandardOutput();
    return ok;
}

// Qt's software scene graph frees the textures of images of a destroyed
// window at its next invalidation only; one more window shown and destroyed
// lets it do so before the leak check at exit.
inline bool releaseSceneGraphTextures()
{
    QQuickWindow window;
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace RemoteTest
