// End to end in a private network namespace: a simulated control (KM service,
// FTP server with a GUI application tree, Pellex control) on its own address;
// the host connects, lists the applications, starts one, and the started
// application's files and the control's event log are served from the mirror
// while the control answers over Pellex at the address the application came
// from. A control whose FTP server admits one user only is mirrored with that
// control's stored credentials and with no others.
#include "credentialstore.h"
#include "storewait.h"
#include "kmsimulator.h"
#include "messagelog.h"
#include "qblockingftp.h"
#include "pellexsimulator.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "remoteapplication.h"
#include "remotecontrolfileenginehandler.h"
#include "remotecontrolftpfileenginecache.h"
#include "connectjob.h"
#include "remotecontrolkmservice.h"
#include "remotecontrolmanager.h"
#include "remotetestsupport.h"

#include <qzipaddress.h>

#include <QDirIterator>
#include <QSettings>
#include <QStandardPaths>

using namespace RemoteTest;

namespace {

const QString kAddress = QStringLiteral("10.77.0.1");
const QString kSecondAddress = QStringLiteral("10.77.0.2");

// Every file in the host's mirrors, relative to the cache folder.
QStringList mirroredFiles()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QStringList files;
    QDirIterator it(cache, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(cache).relativeFilePath(it.next());
    files.sort();
    return files;
}

class PanelConnection : public QZPellexConnection
{
public:
    PanelConnection(const QString &host, quint16 port)
        : m_link(std::make_unique<QZPXDataLinkTCP>(host, port, 128, 128, 1000))
    {
        setReconnectInterval(200);
        setRequestTimeout(3000);
        setApplicationIdentifier(QStringLiteral("PANEL"));
        setTransport(m_link.get());
    }
    ~PanelConnection() override
    {
        pxDisconnect();
        setTransport(nullptr);
    }
    QString getReadableName() const override { return QStringLiteral("Panel/Pellex"); }

private:
    std::unique_ptr<QZPXDataLinkTCP> m_link;
};

void fillGuiTree(Server &server)
{
    for (const QString &name : {QStringLiteral("Panel"), QStringLiteral("Service")}) {
        const QString dir = "/DSK0A/Zarvel/GUI/" + name + "/";
        writeFile(server.path(dir + name + ".zgui"), "zgui of " + name.toUtf8());
        writeFile(server.path(dir + name + ".ini"), "[General]\nTitle=" + name.toUtf8() + "\n");
        writeFile(server.path(dir + "custom_tags.ini"), "[Tags]\nA=1\n");
        writeFile(server.path(dir + "main.qml"), "import QtQuick 2.0\nItem {}\n");
    }
    writeFile(server.path("/DSK0A/App/ae_eventlog.csv"), "2026-12-17;1;Started\n");
}

} // namespace

class tst_RemoteEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RemoteTest::requireNetworkNamespace();
        RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
        RemoteTest::setUpHostApplication();
    }

    void connectListStart()
    {
        // The control.
        KmSimulator km;
        km.name = QStringLiteral("Press 4");
        QVERIFY(km.listen(kAddress, 667));
        FtpServerFixture::Options options;
        options.address = kAddress;
        options.port = 21;
        options.user = QStringLiteral("service");
        options.password = QStringLiteral("pw");
        auto ftp = startServer(FtpServerFixture::PyFtpdlib, fillGuiTree, options);
        QVERIFY(ftp);
        PellexSimulator pellex;
        pellex.setControlIdentifier(QStringLiteral("PRESS4"));
        pellex.setApplicationIdentifier(QStringLiteral("PANEL"));
        QVERIFY(pellex.listen(QHostAddress(kAddress), 0));

        // The host.
        RemoteControlManager manager;
        RemoteControl *control = manager.addControl(kAddress);
        QVERIFY(control);
        QTRY_COMPARE(control->name(), QStringLiteral("Press 4"));
        QVERIFY(RemoteTest::connectAndWait(control, QStringLiteral("service"), QStringLiteral("pw")));
        QCOMPARE(control->applicationCount(), 2);
        QCOMPARE(control->application(0)->name(), QStringLiteral("Panel"));
        QCOMPARE(control->application(1)->name(), QStringLiteral("Service"));
        QCOMPARE(manager.data(manager.index(0), 0).toString(), QStringLiteral("010.077.000.001: Press 4"));
        {
            QSettings stored;
            QCOMPARE(stored.value("ControlList/control/1/Control/IP").toString(),
                     QStringLiteral("010.077.000.001"));
        }

        RemoteApplication *app = control->application(QStringLiteral("Panel"));
        QVERIFY(app->isAvailable());
        QVERIFY(RemoteTest::startAndWait(app));

        // Its files come from the mirror, the event log too.
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control->fileEngineHandler());
        const auto cache = handler->cache();
        QCOMPARE(readFile(app->filePath()), QByteArray("zgui of Panel"));
        QCOMPARE(readFile(app->path() + "/custom_tags.ini"), QByteArray("[Tags]\nA=1\n"));
        QCOMPARE(readFile(cache->localPath("/DSK0A/App/ae_eventlog.csv")),
                 QByteArray("2026-12-17;1;Started\n"));
        QVERIFY(QFile::exists("/DSK0A/App/ae_eventlog.csv")); // bare control path while running
        // The application's own settings: the file beside it on the control
        // (the panel window's session works on a copy of it).
        QCOMPARE(app->settingsFilePath(), "/" + control->ip() + "/DSK0A/Zarvel/GUI/Panel/Panel.ini");
        QCOMPARE(readFile(app->settingsFilePath()), QByteArray("[General]\nTitle=Panel\n"));

        // The control answers over Pellex at the address the application came from.
        PanelConnection connection(QZIpAddress::dialForm(control->ip()), pellex.serverPort());
        QVERIFY(connection.open());
        QTRY_COMPARE_WITH_TIMEOUT(connection.getState(), QZDeviceConnection::Connected, 15000);
        connection.close();

        QVERIFY(app->stop());
        QVERIFY(!QFile::exists("/DSK0A/App/ae_eventlog.csv"));
        QVERIFY(control->disconnect());
    }

    // The control's stored user is the one the FTP server sees: a server with
    // one user and no anonymous access serves the mirror only to the stored
    // name and password. No secret store is reachable here, so the
    // credentials are kept for the session.
    void storedUserReachesFtpServer()
    {
        KmSimulator km;
        km.name = QStringLiteral("Press 5");
        QVERIFY(km.listen(kSecondAddress, 667));
        FtpServerFixture::Options options;
        options.address = kSecondAddress;
        options.port = 21;
        options.user = QStringLiteral("operator");
        options.password = QStringLiteral("Pa55-word");
        auto ftp = startServer(FtpServerFixture::PyFtpdlib, fillGuiTree, options);
        QVERIFY(ftp);

        const QStringList before = mirroredFiles();
        {
            RemoteControlManager manager;
            RemoteControl *control = manager.addControl(kSecondAddress);
            QVERIFY(control);
            QTRY_COMPARE(control->name(), QStringLiteral("Press 5"));

            // Wrong password, wrong user, anonymous: refused, nothing mirrored.
            const QList<QPair<QString, QString>> refused = {
                {QStringLiteral("operator"), QStringLiteral("wrong")},
                {QStringLiteral("service"), QStringLiteral("Pa55-word")},
                {QStringLiteral("anonymous"), QStringLiteral("guest@")},
            };
            for (const auto &credentials : refused) {
                control->setCredentials(credentials.first, credentials.second);
                QVERIFY2(!RemoteTest::connectAndWait(control), qPrintable(credentials.first));
                QVERIFY(!control->isConnected());
                QCOMPARE(control->applicationCount(), 0);
                QCOMPARE(mirroredFiles(), before);
            }

            control->setCredentials(QStringLiteral("operator"), QStringLiteral("Pa55-word"));
            QVERIFY(StoreTest::settle());
            QVERIFY(!CredentialStore::lastStoreWasPersistent());
        }

        // A new manager reads the stored control back; it connects with the
        // stored user alone.
        RemoteControlManager manager;
        RemoteControl *control = manager.control(QStringLiteral("010.077.000.002"));
        if (!control)
            control = manager.control(kSecondAddress);
        QVERIFY(control);
        QTRY_COMPARE(control->user(), QStringLiteral("operator"));
        QVERIFY(control->hasCredentials());
        QVERIFY(RemoteTest::connectAndWait(control));
        QCOMPARE(control->applicationCount(), 2);
        RemoteApplication *app = control->application(QStringLiteral("Panel"));
        QVERIFY(app);
        QVERIFY(RemoteTest::startAndWait(app));
        auto *handler = qobject_cast<RemoteControlFtpFileEngineHandler *>(control->fileEngineHandler());
        QVERIFY(handler);
        const QString mirrored = handler->cache()->localPath("/DSK0A/Zarvel/GUI/Panel/Panel.zgui");
        QCOMPARE(readFile(mirrored), QByteArray("zgui of Panel"));
        QVERIFY(mirroredFiles() != before);
        QVERIFY(app->stop());
        QVERIFY(control->disconnect());
    }
};

ZARVEL_TEST_MAIN(tst_RemoteEndToEnd)
#include "tst_remote_e2e.moc"
