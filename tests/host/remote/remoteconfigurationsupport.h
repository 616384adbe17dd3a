#pragma once
// Shared pieces of the end-to-end tests that run the host's two windows
// against simulated controls in a private network namespace: a control (KM
// service, FTP server, Pellex control) on its own address, the per-user
// settings of a known control and a saved configuration, the host's windows
// joined as the program joins them, and what the message log and the panel
// show. The including target defines GRAB_DIR.
#include "applicationview.h"
#include "configurationview.h"
#include "kmsimulator.h"
#include "messagelog.h"
#include "pellexsimulator.h"
#include "recordtypes.h"
#include "remotecontrol.h"
#include "remotetestsupport.h"

#include <qzpellexproxy.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace RemoteTest {

const QString kUser = QStringLiteral("operator");
const QString kPassword = QStringLiteral("Pa55-word");
const QString kGuiDir = QStringLiteral("/DSK0A/Zarvel/GUI");
// The port the application's device names; the namespace is the test's own.
constexpr quint16 kPellexPort = 20611;
constexpr quint32 kLevelHandle = 4001;

const QByteArray kInterfaceDefinition = R"(<?xml version="1.0" encoding="UTF-8"?>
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

// The message log's rows from the start of the current test on.
inline int g_logStart = 0;

inline QStringList logTexts()
{
    QStringList texts;
    MessageLog *log = MessageLog::instance();
    for (int row = g_logStart; row < log->rowCount(); ++row)
        texts << log->index(row, 0).data().toString();
    return texts;
}

inline bool logContains(const QString &text)
{
    const QStringList texts = logTexts();
    return std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &line) { return line.contains(text); });
}

// A control on its own address: KM service on 667, FTP server on 21 that
// admits the one stored user, Pellex control on the port the application's
// device names.
struct SimulatedControl
{
    KmSimulator km;
    std::unique_ptr<Server> ftp;
    PellexSimulator pellex;
    // Set before start(): the level the control reports, and a file that
    // gets the path of every file its FTP server sends.
    int level = 40;
    QString transferLog;
    QByteArray tags = "[Tags]\nLevel=Tank level\n";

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
        ftp = startServer(
            FtpServerFixture::PyFtpdlib,
            [&](Server &server) {
                for (const QString &application : applications) {
                    const QString dir = kGuiDir + QLatin1Char('/') + application + QLatin1Char('/');
                    writeFile(server.path(dir + application + QStringLiteral(".zgui")), zgui);
                    writeFile(server.path(dir + application + QStringLiteral(".ini")),
                              "[General]\nTitle=" + application.toUtf8() + "\n");
                    writeFile(server.path(dir + QStringLiteral("custom_tags.ini")), tags);
                }
                writeFile(server.path(QStringLiteral("/DSK0A/App/ae_eventlog.csv")), "2026-12-17;1;Started\n");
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

// The known controls as the configuration window keeps them.
inline void writeControlList(const QStringList &addresses)
{
    QSettings settings;
    settings.remove(QStringLiteral("ControlList"));
    settings.beginGroup(QStringLiteral("ControlList"));
    settings.beginWriteArray(QStringLiteral("control"));
    for (int i = 0; i < addresses.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Control/Type"), int(RecordTypes::RemoteControlKMServiceNonCyberSecureType));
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
    settings.setValue(QStringLiteral("Application/Type"), int(RecordTypes::RemoteApplicationType));
    settings.setValue(QStringLiteral("Application/Description"), control + QLatin1Char('/') + application);
    settings.setValue(QStringLiteral("Application/Name"), application);
    settings.setValue(QStringLiteral("Application/FilePath"), QLatin1Char('/') + control + kGuiDir + QLatin1Char('/')
                                                                   + application + QLatin1Char('/') + application
                                                                   + QStringLiteral(".zgui"));
    settings.setValue(QStringLiteral("Application/MainFilePath"), QString());
    settings.setValue(QStringLiteral("Control/Type"), int(RecordTypes::RemoteControlKMServiceNonCyberSecureType));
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

// The host's windows, built and joined as the program builds them.
struct Host
{
    ApplicationView panel;
    ConfigurationView configuration;

    Host()
    {
        configuration.setApplicationView(&panel);
        panel.setConfigurationView(&configuration);
        configuration.setSource(QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                                        .absoluteFilePath(QStringLiteral("../qml/qmlpanelhost/ConfigurationView.qml"))));
    }
    ~Host()
    {
        // A failed run leaves the last picture of both windows behind.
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

    // What "-c id" does once the windows exist.
    bool loadConfiguration(const QString &id)
    {
        configuration.show();
        return configuration.settingsManager()->loadSetting(id);
    }

    QQuickItem *content() const
    {
        QQuickItem *loader = panel.loader();
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
};

// The colour drawn at a point of the application's root item.
inline QColor pixelAt(QQuickWindow *window, QQuickItem *item, const QPointF &point)
{
    const QImage image = window->grabWindow();
    if (image.isNull())
        return {};
    const QPoint at = (item->mapToScene(point) * image.devicePixelRatio()).toPoint();
    return image.rect().contains(at) ? image.pixelColor(at) : QColor();
}

// What an earlier test left behind goes: the configurations, the known
// controls and the address choices of the per-user settings, and the
// override table. The test's part of the message log starts now.
inline void resetHostState()
{
    QSettings settings;
    settings.remove(QStringLiteral("Configurations"));
    settings.remove(QStringLiteral("ControlList"));
    settings.remove(QStringLiteral("Overrides"));
    settings.sync();
    g_logStart = MessageLog::instance()->rowCount();
    QZPellexProxy::clearProxyDefinitions();
}

// Qt's software scene graph frees the textures of images of a destroyed
// window at its next invalidation only; one more window shown and destroyed
// lets it do so before the leak check at exit.
inline bool releaseWindowTextures()
{
    QQuickWindow window;
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace RemoteTest
