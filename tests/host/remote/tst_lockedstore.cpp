// A control whose password an earlier run kept in the secret store, whose
// collection is locked since, with no prompt able to show: connecting with
// the stored credentials never logs in to the control's FTP server without
// them (anonymously), and the message log says why, naming the control and
// the cause; a typed password still connects. Against a simulated KM service
// and a real FTP server on the control's fixed ports, in a private network
// namespace, with a real secret store (gnome-keyring) inside it.
#include "connectjob.h"
#include "hosttranslation.h"
#include "kmsimulator.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remotecontrolkmservice.h"
#include "remotetestsupport.h"
#include "secretstoretestsupport.h"
#include "simulatorapplication.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace RemoteTest;

namespace {

const QString kAddress = QStringLiteral("10.77.0.1");

void fillControl(Server &server)
{
    writeFile(server.path("/DSK0A/Zarvel/GUI/App/App.zgui"), "zgui");
    writeFile(server.path("/DSK0A/App/ae_eventlog.csv"), "1;2;3\n");
}

// The user names of the logins the FTP server saw, in order.
QStringList logins(const QString &log)
{
    return QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_LockedStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        RemoteTest::requireNetworkNamespace();
        RemoteTest::requireServer(FtpServerFixture::PyFtpdlib);
        if (SecretStoreTest::storeMode() != QLatin1String("real"))
            skipWholeTest(QStringLiteral("needs a real secret store to lock (run-with-secret-store.sh real)"));
        RemoteTest::setUpHostApplication();
        QVERIFY(HostTranslation::installEnglishBase());
    }

    void lockedStoreNeverLogsInAnonymously()
    {
        KmSimulator km;
        QVERIFY(km.listen(kAddress, 667));
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString loginLog = work.filePath(QStringLiteral("logins"));
        FtpServerFixture::Options options;
        options.address = kAddress;
        options.port = 21;
        options.user = SecretStoreTest::kUser;
        options.password = SecretStoreTest::kPassword;
        options.loginLog = loginLog;
        auto server = startServer(FtpServerFixture::PyFtpdlib, fillControl, options);
        QVERIFY(server);

        const QString address = RemoteControl::normalizeIp(kAddress);
        QVERIFY(SecretStoreTest::storeInChild(address));
        QVERIFY(SecretStoreTest::lockStore());

        // The control as the control list holds it: its address, and the
        // password in the store.
        QSettings record(work.filePath(QStringLiteral("list.ini")), QSettings::IniFormat);
        record.setValue(QStringLiteral("Control/Type"), RecordTypes::typeId("RemoteControlKMServiceNonCyberSecure"));
        record.setValue(QStringLiteral("Control/IP"), address);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(&record));
        QVERIFY(control);
        QTRY_VERIFY_WITH_TIMEOUT(!control->isLoadingCredentials(), 60000);
        QVERIFY(messageLogged(QStringLiteral("The secret store cannot give the password stored for %1 (the secret "
                                             "store is locked)")
                                  .arg(address)));

        // Connect without a password typed: refused, saying why, and the
        // control never hears a login without the password.
        QVERIFY(!connectAndWait(control.get()));
        QVERIFY2(control->lastError().contains(QStringLiteral("cannot be read"))
                     && control->lastError().contains(QStringLiteral("locked")),
                 qPrintable(control->lastError()));
        QVERIFY(messageLogged(QStringLiteral("The password stored for %1 cannot be read").arg(address)));
        QVERIFY(!control->isConnected());
        QCOMPARE(logins(loginLog), QStringList());

        // The password typed: connected, and still no anonymous login.
        QVERIFY(connectAndWait(control.get(), SecretStoreTest::kUser, SecretStoreTest::kPassword));
        QVERIFY(control->isConnected());
        QVERIFY(!logins(loginLog).isEmpty());
        QVERIFY2(!logins(loginLog).contains(QStringLiteral("anonymous")), qPrintable(logins(loginLog).join(',')));
        QVERIFY(control->disconnect());
    }
};

// A child run (see SecretStoreTest::storeInChild) keeps a control's
// credentials in the store, as an earlier run of the host would have.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (SecretStoreTest::isStoreChild())
        return SecretStoreTest::runStoreChild();
    tst_LockedStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return skipCodeWhenAllSkipped(QTest::qExec(&test, argc, argv));
}

#include "tst_lockedstore.moc"
