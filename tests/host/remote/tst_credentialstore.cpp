// The secret store as the host reaches it: every call returns at once and
// answers later from the event loop, never from a loop run inside the call;
// a store that does not answer counts as no store once its bound expired and
// its late answer is dropped; a forget issued after a store wins; a control
// that is removed never stores its password again; a locked store that holds
// a control's password says so, and the control is never tried without it.
// Run with a real secret store, with none, and with a silent one that never
// answers.
#include "credentialstore.h"
#include "messagelog.h"
#include "remotecontrol.h"
#include "secretstoretestsupport.h"
#include "simulatorapplication.h"
#include "storewait.h"
#include "connectjob.h"

#include <QPromise>
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <optional>

namespace {

QString storeMode()
{
    return qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE", QStringLiteral("unknown"));
}

bool silentStore()
{
    return storeMode() == QLatin1String("silent");
}

bool logged(int from, const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int row = from; row < log->rowCount(); ++row) {
        if (log->data(log->index(row), Qt::DisplayRole).toString().contains(text))
            return true;
    }
    return false;
}

// Watches the event loop around a call: a zero timer queued before the call
// runs inside it only when the call runs the event loop.
struct NestedLoopWatch
{
    // The zero timer's receiver: a watch that goes before its timer fired
    // takes the timer with it.
    QObject context;
    bool inCall = false;
    bool ranInCall = false;
    bool ran = false;
    int levelInCall = -1;
    NestedLoopWatch()
    {
        QTimer::singleShot(0, &context, [this] {
            ran = true;
            if (inCall) {
                ranInCall = true;
                levelInCall = QThread::currentThread()->loopLevel();
            }
        });
    }
    template <class Call>
    void during(Call call)
    {
        inCall = true;
        call();
        inCall = false;
    }
};

// A control whose listing ends when the test says so.
class HeldListingControl : public RemoteControl
{
public:
    using RemoteControl::RemoteControl;
    std::optional<QPromise<ApplicationListing>> listing;
    QFuture<ApplicationListing> listApplications(const QString &, const QString &,
                                                 const std::shared_ptr<WorkStopper> &) override
    {
        listing.emplace();
        listing->start();
        return listing->future();
    }
    void finishListing()
    {
        ApplicationListing result;
        result.ok = true;
        result.names = {QStringLiteral("Line")};
        listing->addResult(result);
        listing->finish();
    }
};

// A control that records every login it is asked for.
class LoginRecordingControl : public RemoteControl
{
public:
    using RemoteControl::RemoteControl;
    using RemoteControl::setUserAndPassword;
    QStringList logins;
    void login(const QString &user, const QString &password) override
    {
        logins << (user.isEmpty() && password.isEmpty() ? QStringLiteral("anonymous") : user);
        RemoteControl::login(user, password);
    }
};

} // namespace

class tst_CredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SecretStoreTest::skipUnlessStoreAsked();
        QStandardPaths::setTestModeEnabled(true);
        SimulatorApplication::registerTypes();
        MessageLog::instance();
        // A silent store is given up on soon; the others answer well within.
        if (silentStore())
            CredentialStore::setAnswerBound(1500);
    }

    // Each call returns before its answer, and no event of the window's
    // thread runs inside it: no loop, nested or not, runs in the call.
    void callsNeverRunTheEventLoop_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("store") << 0;
        QTest::newRow("load") << 1;
        QTest::newRow("remove") << 2;
    }
    void callsNeverRunTheEventLoop()
    {
        QFETCH(int, kind);
        const QString address = QStringLiteral("010.001.000.%1").arg(kind + 1, 3, 10, QLatin1Char('0'));
        QObject context;
        bool answered = false;
        int answerLevel = -1;
        const int baseLevel = QThread::currentThread()->loopLevel();
        NestedLoopWatch watch;
        watch.during([&] {
            const auto answer = [&] {
                answered = true;
                answerLevel = QThread::currentThread()->loopLevel();
            };
            if (kind == 0)
                CredentialStore::store(address, {QStringLiteral("u"), QStringLiteral("p")}, &context,
                                       [answer](bool) { answer(); });
            else if (kind == 1)
                CredentialStore::load(address, &context, [answer](const CredentialStore::Credentials &) { answer(); });
            else
                CredentialStore::remove(address, &context, answer);
            QVERIFY(!answered);
        });
        QVERIFY(!watch.ranInCall);
        QCOMPARE(watch.levelInCall, -1);
        QTRY_VERIFY_WITH_TIMEOUT(answered, StoreTest::kWaitMs);
        QVERIFY(watch.ran);
        QCOMPARE(answerLevel, baseLevel);
        StoreTest::remove(address);
    }

    // The session's copy serves at once, with any store; a store that took
    // the credentials says so.
    void storeAndLoad()
    {
        const QString address = QStringLiteral("010.002.000.001");
        StoreTest::remove(address);
        QVERIFY(StoreTest::load(address).isEmpty());
        const bool persistent = StoreTest::store(address, {QStringLiteral("operator"), QStringLiteral("Pa55")});
        QCOMPARE(persistent, storeMode() == QLatin1String("real"));
        QCOMPARE(CredentialStore::lastStoreWasPersistent(), persistent);
        QCOMPARE(CredentialStore::sessionCopy(address).password, QStringLiteral("Pa55"));
        QCOMPARE(StoreTest::load(address).user, QStringLiteral("operator"));
        StoreTest::remove(address);
        QVERIFY(CredentialStore::sessionCopy(address).isEmpty());
        QVERIFY(StoreTest::load(address).isEmpty());
    }

    // A forget issued right after a store wins, whichever answers first.
    void forgetAfterStoreWins()
    {
        const QString address = QStringLiteral("010.002.000.002");
        QObject context;
        int answers = 0;
        CredentialStore::store(address, {QStringLiteral("u"), QStringLiteral("p")}, &context,
                               [&answers](bool) { ++answers; });
        CredentialStore::remove(address, &context, [&answers] { ++answers; });
        QVERIFY(CredentialStore::sessionCopy(address).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers, 2, StoreTest::kWaitMs);
        QVERIFY(StoreTest::load(address).isEmpty());
        if (!silentStore()) {
            QVERIFY(StoreTest::settle());
            QVERIFY(StoreTest::load(address).isEmpty());
        }
    }

    // An answer whose asker has gone is not delivered.
    void goneContextHearsNothing()
    {
        bool answered = false;
        {
            QObject context;
            CredentialStore::load(QStringLiteral("010.002.000.003"), &context, [&answered](const auto &) {
                answered = true;
            });
        }
        // A later call of a living asker answers after the first would have.
        QVERIFY(StoreTest::load(QStringLiteral("010.002.000.004")).isEmpty());
        QVERIFY(!answered);
    }

    // Remove while the control's listing ends: the listing's end, run from
    // the event loop right after the forget, stores nothing again, and the
    // forget runs no loop in which the listing could end.
    void removedControlNeverStoresAgain()
    {
        auto *control = new HeldListingControl(QStringLiteral("10.2.0.4"), QStringLiteral("/GUI"));
        const QPointer<RemoteControl> alive(control);
        const QString address = control->ip();
        StoreTest::remove(address);
        QVERIFY(control->connect(QStringLiteral("operator"), QStringLiteral("secret")));
        QTRY_VERIFY(control->listing.has_value());
        // The listing ends from the event loop's next turn.
        QTimer::singleShot(0, control, [control] { control->finishListing(); });
        NestedLoopWatch watch;
        watch.during([&] {
            control->forgetCredentials();
            control->deleteWhenIdle();
        });
        QVERIFY(!watch.ranInCall);
        QVERIFY(!control->hasCredentials());
        // Not even credentials accepted later are stored by a forgotten control.
        control->setCredentials(QStringLiteral("operator"), QStringLiteral("again"));
        QVERIFY(CredentialStore::sessionCopy(address).isEmpty());
        QTRY_VERIFY(watch.ran);
        QTRY_VERIFY(!alive);
        QVERIFY(CredentialStore::sessionCopy(address).isEmpty());
        QVERIFY(StoreTest::load(address).isEmpty());
    }

    // A control read from the settings is there at once; its stored
    // credentials fill in when the store answers, and a connect with them
    // waits for that answer.
    void controlCredentialsFillInLater()
    {
        const QString address = QStringLiteral("010.002.000.005");
        StoreTest::store(address, {QStringLiteral("operator"), QStringLiteral("secret")});
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("list.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControl::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), address);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(&settings));
        QVERIFY(control);
        QVERIFY(control->isLoadingCredentials());
        QVERIFY(control->user().isEmpty());
        QSignalSpy finished(control.get(), &RemoteControl::connectFinished);
        QVERIFY(control->connect());
        QVERIFY(control->isConnecting());
        QVERIFY(finished.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), StoreTest::kWaitMs);
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(control->user(), QStringLiteral("operator"));
        QVERIFY(control->hasCredentials());
        StoreTest::remove(address);
    }

    // A store that never answers: the call counts as no store once its bound
    // expired (said in the log), the session's copy still serves, and the
    // late answer (the bus fails the pending call when the store goes) is
    // dropped without harm.
    void silentStoreGivenUp()
    {
        if (!silentStore())
            QSKIP("needs the silent secret store");
        const int logStart = MessageLog::instance()->rowCount();
        const QString address = QStringLiteral("010.002.000.006");
        QObject context;
        std::optional<CredentialStore::Credentials> loaded;
        CredentialStore::load(address, &context, [&loaded](const auto &c) { loaded = c; });
        std::optional<bool> stored;
        CredentialStore::store(QStringLiteral("010.002.000.007"), {QStringLiteral("u"), QStringLiteral("p")}, &context,
                               [&stored](bool persistent) { stored = persistent; });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value() && stored.has_value(), StoreTest::kWaitMs);
        QVERIFY(loaded->isEmpty());
        QVERIFY(!*stored);
        QVERIFY(logged(logStart, QStringLiteral("The secret store did not answer")));
        QCOMPARE(StoreTest::load(QStringLiteral("010.002.000.007")).password, QStringLiteral("p"));
        // Given up on, still waiting for the store.
        QVERIFY(CredentialStore::pendingCalls() > 0);
        const qint64 peer = qEnvironmentVariableIntValue("OSTRAND_TEST_SILENT_STORE_PID");
        QVERIFY(peer > 0);
        QCOMPARE(::kill(pid_t(peer), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(CredentialStore::pendingCalls(), 0, StoreTest::kWaitMs);
        QCOMPARE(StoreTest::load(QStringLiteral("010.002.000.007")).password, QStringLiteral("p"));
    }

    // A password kept by an earlier run in a store whose collection is then
    // locked, where no prompt can show (the store's library reports such an
    // entry as not found): a read says the store cannot give it, naming the
    // control and the cause; a control with that password, connected
    // without one typed, is never logged in without it and says why, also
    // when asked again; a typed password still connects, and the store's
    // refusal to keep it names the cause. An address with nothing stored
    // is still one without credentials. Last: the store stays locked.
    void lockedStoreIsNeverTakenForNone()
    {
        if (storeMode() != QLatin1String("real"))
            QSKIP("needs a real secret store to lock");
        const QString address = QStringLiteral("010.002.000.009");
        const QString nothingStored = QStringLiteral("010.002.000.010");
        QVERIFY(SecretStoreTest::storeInChild(address));
        QVERIFY(SecretStoreTest::lockStore());
        const int logStart = MessageLog::instance()->rowCount();

        const CredentialStore::Answer answer = StoreTest::read(address);
        QCOMPARE(answer.status, CredentialStore::Answer::Unreadable);
        QVERIFY(answer.credentials.isEmpty());
        QVERIFY(logged(logStart, QStringLiteral("The secret store cannot give the password stored for %1 (the secret "
                                                "store is locked)")
                                     .arg(address)));
        QCOMPARE(StoreTest::read(nothingStored).status, CredentialStore::Answer::NotFound);

        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("list.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControl::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), address);
        LoginRecordingControl control;
        control.deserialize(&settings);
        QTRY_VERIFY_WITH_TIMEOUT(!control.isLoadingCredentials(), StoreTest::kWaitMs);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const int attemptLogStart = MessageLog::instance()->rowCount();
            QVERIFY(!RemoteTest::connectAndWait(&control));
            QVERIFY(control.logins.isEmpty());
            QVERIFY2(control.lastError().contains(QStringLiteral("cannot be read"))
                         && control.lastError().contains(QStringLiteral("locked")),
                     qPrintable(control.lastError()));
            QVERIFY(logged(attemptLogStart,
                           QStringLiteral("The password stored for %1 cannot be read").arg(address)));
        }

        const int storeLogStart = MessageLog::instance()->rowCount();
        QVERIFY(RemoteTest::connectAndWait(&control, SecretStoreTest::kUser, QStringLiteral("typed")));
        QCOMPARE(control.logins, QStringList{SecretStoreTest::kUser});
        QVERIFY(StoreTest::settle());
        QVERIFY(logged(storeLogStart, QStringLiteral("The secret store refused the password for %1 (Cannot create an "
                                                     "item in a locked collection)")
                                          .arg(address)));
    }

    // A password in the earlier scrambled form ("Control/ID") and a locked
    // store that cannot take it: the entry stays as it was, the message says
    // why, and the control logs in with that password, never without one.
    void lockedStoreKeepsOldEntry()
    {
        if (storeMode() != QLatin1String("real"))
            QSKIP("needs a real secret store to lock");
        QVERIFY(SecretStoreTest::lockStore());
        const QString address = QStringLiteral("010.002.000.011");
        QString id;
        {
            LoginRecordingControl source(address, QString());
            source.setUserAndPassword(QStringLiteral("old-user"), QStringLiteral("old-pass"));
            id = source.scrambleCredentials();
        }
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("old.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControl::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), address);
        settings.setValue(QStringLiteral("Control/ID"), id);
        const int logStart = MessageLog::instance()->rowCount();
        LoginRecordingControl control;
        control.deserialize(&settings);
        QVERIFY(RemoteTest::connectAndWait(&control));
        QCOMPARE(control.logins, QStringList{QStringLiteral("old-user")});
        QVERIFY(logged(logStart, QStringLiteral("The secret store refused the password for %1 (Cannot create an item "
                                                "in a locked collection): it stays in the settings file")
                                     .arg(address)));
        QVERIFY(StoreTest::settle());
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("Control/ID")).toString(), id);
    }
};

// A child run (see SecretStoreTest::storeInChild) keeps a control's
// credentials in the store, as an earlier run of the host would have.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (SecretStoreTest::isStoreChild())
        return SecretStoreTest::runStoreChild();
    tst_CredentialStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return skipCodeWhenAllSkipped(QTest::qExec(&test, argc, argv));
}
#include "tst_credentialstore.moc"
