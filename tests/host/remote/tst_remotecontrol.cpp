// Control records, remote application records and stored credentials.
#include "connectjob.h"
#include "credentialstore.h"
#include "storewait.h"
#include "hosttranslation.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "remotecontrolkmservice.h"
#include "remotecontrolmanager.h"
#include "secretstoretestsupport.h"
#include "simulatorapplication.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Scans the one shared log from its first row and matches on the end of a row, so a row may carry
// other text in front. Nothing in these tests clears the log, so a text that an earlier test also
// logs would match here as well; choose texts that belong to the test alone.
bool messageLogged(const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int i = 0; i < log->rowCount(); ++i) {
        if (log->data(log->index(i), Qt::DisplayRole).toString().endsWith(text))
            return true;
    }
    return false;
}

// The kind of secret store the run was started with. The tests compare it with "real" and "none";
// when the variable is unset the result is "unknown", which takes neither branch in
// credentialsStored() and counts as having no store in the tests that only ask for "real".
QString storeMode()
{
    return qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE", QStringLiteral("unknown"));
}

// A control whose file system takes one password only.
class PickyControl : public RemoteControl
{
public:
    using RemoteControl::RemoteControl;
    // Public and writable so that a test can change the control's mind between two attempts, as
    // when a copied password is first refused and then taken.
    QString accepted = QStringLiteral("right");
    // Counts each call of connectFileSystem(), refused ones included, which lets a test prove that
    // no hidden second attempt was made.
    int attempts = 0;
    // Answers with a future that is already finished, so no network and no worker thread take
    // part. Only the password decides; the user name and the stopper are ignored.
    QFuture<bool> connectFileSystem(const QString &, const QString &password,
                                    const std::shared_ptr<WorkStopper> &) override
    {
        ++attempts;
        return QtFuture::makeReadyFuture(password == accepted);
    }
};

} // namespace

// Tests of the records without a control behind them: connections go through PickyControl or the
// plain base class, and settings live in files of a temporary directory or, where the code works
// on the user's own settings, in the default QSettings. The secret store and the message log
// outlive a single test function, so tests remove the store entries they depend on first and
// compare log counts with a baseline.
class tst_RemoteControl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens an INI file in the test's own directory. The same name gives the same file, with
    // whatever an earlier caller left in it, so a test that needs an empty record must pass a name
    // of its own.
    std::unique_ptr<QSettings> settings(const QString &name = QStringLiteral("s.ini"))
    {
        return std::make_unique<QSettings>(m_dir.filePath(name), QSettings::IniFormat);
    }

private Q_SLOTS:
    void initTestCase()
    {
        SecretStoreTest::skipUnlessStoreAsked();
        // Test mode points QStandardPaths at separate test locations. It has to be on before the
        // code under test asks for a path, or the run would work in the real user's directories.
        QStandardPaths::setTestModeEnabled(true);
        SimulatorApplication::registerTypes();
        MessageLog::instance();
        // The plural forms of the texts the controls log ("Loaded 2 applications").
        QVERIFY(HostTranslation::installEnglishBase());
    }

    // Each part is padded with zeros to three digits and never cut: 5 becomes 005, while 1234
    // stays as it is. Empty parts vanish, so "10..1" has two parts left, and a normalized address
    // passes through unchanged, which lets callers normalize twice without harm.
    void normalizeIp_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("normal");
        QTest::newRow("plain") << "10.0.0.1" << "010.000.000.001";
        QTest::newRow("empty part") << "10..1" << "010.001";
        QTest::newRow("already") << "010.000.000.001" << "010.000.000.001";
        QTest::newRow("long part") << "1234.5" << "1234.005";
        QTest::newRow("empty") << "" << "";
    }
    void normalizeIp()
    {
        QFETCH(QString, ip);
        QFETCH(QString, normal);
        QCOMPARE(RemoteControl::normalizeIp(ip), normal);
    }

    // Setters compare before they signal. The address is compared in its normalized form, so
    // setting the padded spelling after the short one is no change and the spy stays at one
    // signal.
    void basics()
    {
        RemoteControl control;
        QSignalSpy ipSpy(&control, &RemoteControl::ipChanged);
        control.setIp(QStringLiteral("10.0.0.1"));
        QCOMPARE(control.ip(), QStringLiteral("010.000.000.001"));
        control.setIp(QStringLiteral("010.000.000.001"));
        QCOMPARE(ipSpy.count(), 1);
        QCOMPARE(control.description(), QStringLiteral("010.000.000.001"));
        QSignalSpy nameSpy(&control, &RemoteControl::nameChanged);
        control.setName(QStringLiteral("Line 1"));
        control.setName(QStringLiteral("Line 1"));
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(control.description(), QStringLiteral("010.000.000.001 (Line 1)"));
        // An address alone does not make a record valid; the path of the applications on the
        // control is needed too. The application directory is then the normalized address followed
        // by that path.
        QVERIFY(!control.isValid());
        control.setRemoteAppPath(QStringLiteral("/GUI"));
        QVERIFY(control.isValid());
        QCOMPARE(control.remoteApplicationDir().path(), QStringLiteral("/010.000.000.001/GUI"));
        // Disconnecting a control that was never connected reports false and leaves it
        // disconnected.
        QVERIFY(!control.disconnect());
        QVERIFY(!control.isConnected());
        QCOMPARE(control.roleNames(), (QHash<int, QByteArray>{{0, "display"}}));
    }

    // The records are added in the order b, a, c and must come out as rows a, b, ~c, so the list
    // sorts on insertion and an index taken before an addition may no longer fit after it.
    void applications()
    {
        RemoteControl control(QStringLiteral("10.0.0.1"), QStringLiteral("/GUI"));
        // A null record is refused with a null result, which is why the calls below can use the
        // returned pointer directly.
        QVERIFY(!control.addApplication(nullptr));
        auto *b = control.addApplication(new RemoteApplication(QStringLiteral("b"), QStringLiteral("/x/b")));
        auto *a = control.addApplication(new RemoteApplication(QStringLiteral("a"), QStringLiteral("/x/a")));
        auto *c = new RemoteApplication(QStringLiteral("c"), QStringLiteral("/x/c"));
        // Marking the record absent puts "~" in front of its name. This is done before the record
        // is added, and from then on it is found and displayed as "~c".
        c->setApplicationSourceNotPresent(true);
        control.addApplication(c);
        QCOMPARE(control.application(0), a);
        QCOMPARE(control.application(1), b);
        QCOMPARE(control.application(2), c);
        // One past the last row gives null, and data() for a row outside the list gives an invalid
        // variant; neither asserts.
        QCOMPARE(control.application(3), nullptr);
        QCOMPARE(control.application(QStringLiteral("~c")), c);
        QCOMPARE(control.applicationIndex(b), 1);
        QCOMPARE(control.rowCount(), 3);
        QCOMPARE(control.data(control.index(2), 0).toString(), QStringLiteral("~c"));
        QVERIFY(!control.data(control.index(5), 0).isValid());
        QCOMPARE(a->control(), &control);
        QCOMPARE(a->description(), QStringLiteral("010.000.000.001/a"));
        // Taking a record out hands it back to the caller, who then owns it, hence the delete
        // below once the row count has been checked.
        QCOMPARE(control.takeApplication(b), b);
        QCOMPARE(control.rowCount(), 2);
        delete b;

        // Stopping a record marked absent drops it.
        control.stopApplication(c);
        QCOMPARE(control.rowCount(), 1);
        // The row goes at once but the object goes later, through the event loop. The pointer is
        // still good here for that reason, and QTRY_VERIFY runs the loop until the deletion has
        // happened.
        QPointer<RemoteApplication> gone(c);
        QTRY_VERIFY(!gone);
    }

    // Credentials reach the store only once the control accepted them; a
    // refused password never replaces the stored one.
    void connectStoresAcceptedCredentialsOnly()
    {
        // The password goes through four attempts on this control: "wrong" is refused, "right" is
        // taken and stored, "wrong again" is refused, and the last one, made without arguments,
        // has to find "right" again.
        PickyControl control(QStringLiteral("10.0.0.9"), QStringLiteral("/GUI"));
        const QString key = control.ip();
        // The store may still hold an entry for this address, and the check below that a refused
        // password leaves it empty would then fail for the wrong reason.
        StoreTest::remove(key);
        QSignalSpy connecting(&control, &RemoteControl::connectingChanged);
        QVERIFY(!RemoteTest::connectAndWait(&control, QStringLiteral("u"), QStringLiteral("wrong")));
        // Two signals for one attempt: connecting turned on and then off again. A refusal has to
        // end the connecting state just as a success does.
        QCOMPARE(connecting.size(), 2);
        QVERIFY(!control.isConnecting());
        QCOMPARE(control.lastError(), QStringLiteral("Unable to access applications"));
        QVERIFY(StoreTest::load(key).isEmpty());
        // The refused password is not kept in the record either, so a later connect without
        // arguments cannot repeat it.
        QVERIFY(!control.hasCredentials());

        QSignalSpy credentials(&control, &RemoteControl::credentialsChanged);
        QVERIFY(RemoteTest::connectAndWait(&control, QStringLiteral("u"), QStringLiteral("right")));
        QCOMPARE(control.lastError(), QString());
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(StoreTest::load(key).password, QStringLiteral("right"));

        // The control has a working password by now. The refusal must leave both the store entry
        // and what the record itself connects with untouched; the attempt without arguments below
        // proves the second part.
        QVERIFY(!RemoteTest::connectAndWait(&control, QStringLiteral("u"), QStringLiteral("wrong again")));
        QCOMPARE(StoreTest::load(key).user, QStringLiteral("u"));
        QCOMPARE(StoreTest::load(key).password, QStringLiteral("right"));
        // The stored password still works.
        QVERIFY(RemoteTest::connectAndWait(&control));
        QCOMPARE(control.attempts, 4);

        // Credentials copied from another control wait for its acceptance.
        PickyControl other(QStringLiteral("10.0.0.10"), QStringLiteral("/GUI"));
        StoreTest::remove(other.ip());
        other.accepted = QStringLiteral("other");
        // The copy counts as credentials at once, yet it is unproven for this control: the store
        // stays empty through the refusal. The copy survives that refusal, so once the control
        // takes "right" the same copy logs in and only then is stored.
        other.copyCredentials(&control);
        QVERIFY(other.hasCredentials());
        QVERIFY(!RemoteTest::connectAndWait(&other));
        QVERIFY(StoreTest::load(other.ip()).isEmpty());
        other.accepted = QStringLiteral("right");
        QVERIFY(RemoteTest::connectAndWait(&other));
        QCOMPARE(StoreTest::load(other.ip()).password, QStringLiteral("right"));
        StoreTest::remove(key);
        StoreTest::remove(other.ip());
    }

    // The base class connects without a server and finds nothing to list. The logged text has its
    // plural form for zero only because initTestCase() installed the English base translation.
    void connectBase()
    {
        RemoteControl control(QStringLiteral("10.0.0.2"), QStringLiteral("/GUI"));
        QVERIFY(RemoteTest::connectAndWait(&control, QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(messageLogged(QStringLiteral("Loaded 0 applications")));
        QVERIFY(control.hasCredentials());
    }

    // The last two columns are what a reader gets back. User and password are both needed: if
    // either is empty, nothing is read. The address between two @ signs is the separator, so a
    // password that contains it makes the split ambiguous and the whole entry is dropped rather
    // than cut at a guess.
    void oldCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("readUser");
        QTest::addColumn<QString>("readPassword");
        QTest::newRow("both") << "admin" << "s3cret" << "admin" << "s3cret";
        QTest::newRow("unicode") << "Bär" << "pässwörd" << "Bär" << "pässwörd";
        QTest::newRow("empty user") << "" << "pw" << "" << "";
        QTest::newRow("empty password") << "user" << "" << "" << "";
        QTest::newRow("separator inside") << "u" << "a@010.000.000.001@b" << "" << "";
    }
    void oldCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, readUser);
        QFETCH(QString, readPassword);
        // Writer and reader must have the same address, because the normalized address is part of
        // the scrambled text. The writer is given the short spelling and the text holds the padded
        // one.
        RemoteControl writer(QStringLiteral("10.0.0.1"), QString());
        writer.setCredentials(user, password);
        const QString id = writer.scrambleCredentials();
        const QByteArray raw = QByteArray::fromBase64(id.toLatin1());
        // The decoded entry starts with a plain version byte, 1; the scrambled bytes begin at
        // index 1.
        QCOMPARE(raw.at(0), char(0x01));
        // Undoing the chain gives the big-endian length of the text first.
        const QByteArray key = RemoteControl::credentialKey();
        const QByteArray text = (user + "@010.000.000.001@" + password).toUtf8();
        // The first scrambled byte depends on the first key byte alone, so one XOR gives it back.
        // It is the top byte of a 32-bit length: for "admin" and "s3cret" the text has 5 + 17 + 6
        // = 28 bytes, and 28 >> 24 is 0. The length counts UTF-8 bytes, not characters, which
        // matters for the row with umlauts.
        const quint8 first = quint8(key.at(0) ^ raw.at(1));
        QCOMPARE(first, quint8(text.size() >> 24));
        RemoteControl reader(QStringLiteral("10.0.0.1"), QString());
        reader.unscrambleCredentials(id);
        QCOMPARE(reader.user(), readUser);
        QCOMPARE(reader.hasCredentials(), !readPassword.isEmpty());
    }

    // Input that cannot be read must leave the record without user and password, with no partial
    // result.
    void damagedCredentials_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("not base64") << "%%%";
        // The literal is in two pieces because a hex escape takes in every hex digit that follows,
        // and a, b and c are hex digits. Version 2 is not the version the writer puts in front, so
        // the rest is not looked at as credentials.
        QTest::newRow("wrong version") << QString::fromLatin1(QByteArray("\x02" "abc").toBase64());
        QTest::newRow("damaged stream") << QString::fromLatin1(QByteArray("\x01\x00\x00\x00\x10garbage").toBase64());
        QTest::newRow("huge length") << QString::fromLatin1(QByteArray("\x01\x7f\xff\xff\xffxx").toBase64());
    }
    void damagedCredentials()
    {
        QFETCH(QString, id);
        RemoteControl control(QStringLiteral("10.0.0.1"), QString());
        control.unscrambleCredentials(id);
        QVERIFY(control.user().isEmpty());
        QVERIFY(!control.hasCredentials());
    }

    // The type number in the record decides what is created. A missing type, the type of another
    // kind of record and a number that belongs to no type each give null, so callers have to check
    // the result before they use it.
    void factory()
    {
        auto s = settings(QStringLiteral("factory.ini"));
        QVERIFY(!RemoteControl::createRemoteControl(s.get()));
        s->setValue(QStringLiteral("Control/Type"), RecordTypes::typeId("Application"));
        QVERIFY(!RemoteControl::createRemoteControl(s.get()));
        s->setValue(QStringLiteral("Control/Type"), 123456);
        QVERIFY(!RemoteControl::createRemoteControl(s.get()));
        s->setValue(QStringLiteral("Control/Type"), RecordTypes::typeId("RemoteControl"));
        s->setValue(QStringLiteral("Control/IP"), QStringLiteral("10.0.0.7"));
        // The caller owns the created control. Its address has already been read from the record
        // and normalized.
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(s.get()));
        QVERIFY(control);
        QCOMPARE(control->ip(), QStringLiteral("010.000.000.007"));
        QCOMPARE(QByteArray(control->metaObject()->className()), QByteArray("RemoteControl"));
    }

    // Reading a record can also write it: an address at the top level moves into the Control group
    // in normalized form, a type is added and the old key goes. The settings passed to
    // deserialize() must therefore be writable for the move to last.
    void flatRecordRewritten()
    {
        auto s = settings(QStringLiteral("flat.ini"));
        s->setValue(QStringLiteral("IP"), QStringLiteral("10.0.0.3"));
        RemoteControl control;
        control.deserialize(s.get());
        QCOMPARE(control.ip(), QStringLiteral("010.000.000.003"));
        QVERIFY(!s->contains(QStringLiteral("IP")));
        QCOMPARE(s->value(QStringLiteral("Control/IP")).toString(), QStringLiteral("010.000.000.003"));
        QCOMPARE(s->value(QStringLiteral("Control/Type")).toInt(), RecordTypes::typeId("RemoteControl"));
    }

    // Stored credentials: the secret store keeps them; the file keeps no
    // password in any form; old scrambled entries move into the store.
    void credentialsStored()
    {
        const QString mode = storeMode();
        const QString path = m_dir.filePath(QStringLiteral("stored.ini"));
        {
            // The settings object lives in this block only. Its destructor writes the file, and
            // without that the raw read below could find an old or missing file.
            QSettings s(path, QSettings::IniFormat);
            RemoteControl control(QStringLiteral("10.0.0.4"), QString());
            control.setCredentials(QStringLiteral("operator"), QStringLiteral("Pa55-word"));
            control.serialize(&s);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("Pa55-word"));
        QVERIFY(!text.contains("ID="));
        // The store answers asynchronously. Whether the last write was persistent is known only
        // once its pending work is done, so this has to come before the mode checks.
        QVERIFY(StoreTest::settle());
        if (mode == QLatin1String("real")) {
            QVERIFY(CredentialStore::lastStoreWasPersistent());
            QProcess tool;
            tool.start(QStringLiteral("secret-tool"),
                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                        CredentialStore::serviceName()});
            // The independent look into the store is made only if the tool ran to its end; where
            // it is not installed or takes longer than ten seconds the check is passed over. The
            // entry may be printed on either output stream, so both are searched.
            if (tool.waitForFinished(10000))
                QVERIFY(tool.readAllStandardOutput().contains("control/010.000.000.004")
                        || tool.readAllStandardError().contains("control/010.000.000.004"));
        } else if (mode == QLatin1String("none")) {
            QVERIFY(!CredentialStore::lastStoreWasPersistent());
            QVERIFY(messageLogged(QStringLiteral("is kept for this session only")));
        }
        QSettings s(path, QSettings::IniFormat);
        RemoteControl reader;
        reader.deserialize(&s);
        // A record without an entry in the file asks the store and returns before the answer is
        // there. This check has to stand directly after deserialize(), before anything runs the
        // event loop; the user name then arrives while QTRY_COMPARE waits.
        QVERIFY(reader.isLoadingCredentials());
        QTRY_COMPARE(reader.user(), QStringLiteral("operator"));
        QVERIFY(!reader.isLoadingCredentials());
        QVERIFY(reader.hasCredentials());
    }

    void oldEntryMigrated()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.ini"));
        QString id;
        {
            RemoteControl source(QStringLiteral("10.0.0.5"), QString());
            source.setCredentials(QStringLiteral("old-user"), QStringLiteral("old-pass"));
            id = source.scrambleCredentials();
            // The old record is all there is: nothing in the store yet.
            StoreTest::remove(source.ip());
        }
        {
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("Control/Type"), RecordTypes::typeId("RemoteControl"));
            s.setValue(QStringLiteral("Control/IP"), QStringLiteral("010.000.000.005"));
            s.setValue(QStringLiteral("Control/ID"), id);
        }
        // Counts the warnings in the whole log. Earlier tests may have added some, so the test
        // compares with the count taken just before the record is read.
        const auto warnings = [] {
            int count = 0;
            MessageLog *log = MessageLog::instance();
            for (int i = 0; i < log->rowCount(); ++i)
                count += log->data(log->index(i), Qt::DisplayRole).toString().contains(
                             QStringLiteral("stays in the settings file until a secret store takes it"))
                    ? 1
                    : 0;
            return count;
        };
        const int warningsBefore = warnings();
        QSettings s(path, QSettings::IniFormat);
        std::unique_ptr<RemoteControl> control(RemoteControl::createRemoteControl(&s));
        QVERIFY(control);
        // An entry in the file is unscrambled during the read itself, so user and password are
        // there at once, unlike those that come from the store.
        QCOMPARE(control->user(), QStringLiteral("old-user"));
        QVERIFY(control->hasCredentials());
        // The store's answer decides whether the entry moves.
        QVERIFY(StoreTest::settle());
        // The move changes the settings object in memory. Syncing brings the file up to date, so
        // that the raw text read next is what a later run would find.
        s.sync();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("old-pass"));
        if (storeMode() != QLatin1String("real")) {
            // No store took the password: the entry stays as it was, with one
            // warning, also when the record is written again.
            QCOMPARE(s.value(QStringLiteral("Control/ID")).toString(), id);
            QCOMPARE(warnings(), warningsBefore + 1);
            // Writing the record again must not drop the entry: without a store it is the only
            // lasting copy of the password.
            control->serialize(&s);
            s.sync();
            QCOMPARE(s.value(QStringLiteral("Control/ID")).toString(), id);
            // A later run, with nothing in this session, still reads it.
            StoreTest::remove(control->ip());
            RemoteControl later;
            later.deserialize(&s);
            QCOMPARE(later.user(), QStringLiteral("old-user"));
            QVERIFY(later.hasCredentials());
            QVERIFY(StoreTest::settle());
            QCOMPARE(s.value(QStringLiteral("Control/ID")).toString(), id);
            // What follows holds only where a real store took the password.
            return;
        }
        // The store took it: the entry leaves the file.
        QVERIFY(!s.contains(QStringLiteral("Control/ID")));
        QVERIFY(!text.contains("ID="));
        QCOMPARE(warnings(), warningsBefore);
        // Read back through the store (or the session without one).
        RemoteControl again;
        again.deserialize(&s);
        QTRY_COMPARE(again.user(), QStringLiteral("old-user"));
    }

    // A saved configuration whose control record still holds the password in
    // the earlier scrambled form, and a secret store that has nothing for
    // that control yet: by the time the control has logged in with that
    // password the store holds it, and no entry that gives it back is left
    // in the user's settings (a run that ends right then leaves none), both
    // when the listed control takes the credentials over (the control read
    // from the configuration goes at once, as the configuration window drops
    // it) and when the configuration's own control is used. Without a store
    // the entry stays as it was, and still logs in.
    void savedConfigurationEntryMovesIntoStore_data()
    {
        // True stands for a control from the control list that is given the configuration's
        // credentials, false for the control read from the configuration itself.
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed control takes the credentials over") << true;
        QTest::newRow("configuration's own control") << false;
    }
    void savedConfigurationEntryMovesIntoStore()
    {
        QFETCH(bool, listed);
        const QString ip = QStringLiteral("010.000.000.021");
        const QString configuration = QStringLiteral("Configurations/7");
        StoreTest::remove(ip);
        QString id;
        {
            RemoteControl source(ip, QString());
            source.setCredentials(QStringLiteral("operator"), QStringLiteral("right"));
            id = source.scrambleCredentials();
        }
        // The file's entry is all there is.
        StoreTest::remove(ip);
        const int type = RecordTypes::typeId("RemoteControl");
        {
            // The default settings are used here, not a file of the temporary directory, and the
            // control list record is written without an ID. The configuration's entry is thus the
            // one place the password can come from in both rows.
            QSettings s;
            s.setValue(QStringLiteral("ControlList/control/1/Control/Type"), type);
            s.setValue(QStringLiteral("ControlList/control/1/Control/IP"), ip);
            s.setValue(configuration + QStringLiteral("/Control/Type"), type);
            s.setValue(configuration + QStringLiteral("/Control/IP"), ip);
            s.setValue(configuration + QStringLiteral("/Control/ID"), id);
        }
        // A failed QVERIFY or QCOMPARE returns from the function at once. The guard still clears
        // the shared settings and the store entry then, so the next row and the later tests do not
        // start with them.
        const auto cleanup = qScopeGuard([ip] {
            QSettings s;
            s.remove(QStringLiteral("ControlList"));
            s.remove(QStringLiteral("Configurations"));
            StoreTest::remove(ip);
        });

        std::unique_ptr<PickyControl> control;
        if (listed) {
            control = std::make_unique<PickyControl>();
            QSettings list;
            list.beginGroup(QStringLiteral("ControlList/control/1"));
            control->deserialize(&list);
            QSettings saved;
            saved.beginGroup(configuration);
            // This control dies at the end of the block, before the login. Whatever is needed to
            // move the entry into the store must therefore have passed to the listed control with
            // copyCredentials(), or the entry would stay in the file.
            std::unique_ptr<RemoteControl> created(RemoteControl::createRemoteControl(&saved));
            QVERIFY(created);
            control->copyCredentials(created.get());
        } else {
            QSettings saved;
            saved.beginGroup(configuration);
            control = std::make_unique<PickyControl>();
            control->deserialize(&saved);
        }
        control->accepted = QStringLiteral("right");
        QVERIFY(RemoteTest::connectAndWait(control.get()));
        // The old entry's password has to work on the first attempt.
        QCOMPARE(control->attempts, 1);

        QSettings s;
        s.sync();
        if (storeMode() == QLatin1String("real")) {
            // Checked before settle() on purpose: once the login has succeeded the entry must
            // already be gone, because a run could end at this point. Only the look into the store
            // below waits for pending work.
            QVERIFY(!s.contains(configuration + QStringLiteral("/Control/ID")));
            QVERIFY(!s.contains(QStringLiteral("ControlList/control/1/Control/ID")));
            QVERIFY(!SecretStoreTest::readFile(s.fileName()).contains("ID="));
            QVERIFY(StoreTest::settle());
            QCOMPARE(StoreTest::load(ip).password, QStringLiteral("right"));
        } else {
            QCOMPARE(s.value(configuration + QStringLiteral("/Control/ID")).toString(), id);
        }
        // Holds with and without a store: the entry may stay in scrambled form, but the clear
        // password never appears in the file.
        QVERIFY(!SecretStoreTest::readFile(s.fileName()).contains("right"));
    }

    // An old entry the control no longer accepts is not used again: once
    // another password was accepted, the entry leaves the file, and the same
    // entry read elsewhere (a saved configuration) gives way to the accepted
    // password, with a secret store and without one.
    void staleOldEntryDropped()
    {
        const QString ip = QStringLiteral("010.000.000.012");
        StoreTest::remove(ip);
        QString id;
        {
            RemoteControl source(ip, QString());
            source.setCredentials(QStringLiteral("u"), QStringLiteral("old"));
            id = source.scrambleCredentials();
        }
        // The old entry is all there is.
        StoreTest::remove(ip);
        // Writes a record with the old entry and returns the settings still open, so that the test
        // can read the record and later check the same file. Both records below carry the
        // identical entry for the password "old".
        const auto writeRecord = [&](const QString &name) {
            auto s = settings(name);
            s->setValue(QStringLiteral("Control/Type"), RecordTypes::typeId("RemoteControl"));
            s->setValue(QStringLiteral("Control/IP"), ip);
            s->setValue(QStringLiteral("Control/ID"), id);
            return s;
        };
        auto list = writeRecord(QStringLiteral("stale-list.ini"));
        PickyControl control;
        control.accepted = QStringLiteral("new");
        control.deserialize(list.get());
        QCOMPARE(control.user(), QStringLiteral("u"));
        // The entry's "old" is refused by a control that takes only "new". The next attempt
        // supplies "new", and that acceptance is what makes the old entry stale.
        QVERIFY(!RemoteTest::connectAndWait(&control));
        QVERIFY(RemoteTest::connectAndWait(&control, QStringLiteral("u"), QStringLiteral("new")));
        control.serialize(list.get());
        list->sync();
        QVERIFY(!list->contains(QStringLiteral("Control/ID")));

        // A saved configuration with the same old entry.
        auto configuration = writeRecord(QStringLiteral("stale-configuration.ini"));
        RemoteControl other;
        other.deserialize(configuration.get());
        QCOMPARE(other.user(), QStringLiteral("u"));
        QVERIFY(other.hasCredentials());
        // Reading the stale entry must not put "old" back over the accepted password.
        QCOMPARE(StoreTest::load(ip).password, QStringLiteral("new"));
        QVERIFY(StoreTest::settle());
        configuration->sync();
        QVERIFY(!configuration->contains(QStringLiteral("Control/ID")));
        // The accepted password is what a control of that address connects with.
        PickyControl again;
        again.accepted = QStringLiteral("new");
        // The user name is "u" in both cases, so it cannot tell which password the record holds.
        // The connection can: it succeeds only if the copy carries "new" and not the "old" from
        // the entry.
        again.copyCredentials(&other);
        QVERIFY(RemoteTest::connectAndWait(&again));
        StoreTest::remove(ip);
    }

    // Forgetting a control's password (its removal) leaves nothing that
    // logs in again: no store entry, no session copy, no old entry of that
    // address in the saved configurations.
    void forgetCredentials()
    {
        const QString ip = QStringLiteral("010.000.000.013");
        RemoteControl control(ip, QStringLiteral("/GUI"));
        control.setCredentials(QStringLiteral("operator"), QStringLiteral("secret"));
        QCOMPARE(StoreTest::load(ip).password, QStringLiteral("secret"));
        // Taken before the password is forgotten, since the entries written below need a real one.
        const QString id = control.scrambleCredentials();
        {
            QSettings s;
            s.setValue(QStringLiteral("Configurations/mine/Control/IP"), ip);
            s.setValue(QStringLiteral("Configurations/mine/Control/ID"), id);
            // The same address in its short spelling. Entries have to be compared by normalized
            // address, or this one would be left behind and could log in again.
            s.setValue(QStringLiteral("Configurations/short/Control/IP"), QStringLiteral("10.0.0.13"));
            s.setValue(QStringLiteral("Configurations/short/Control/ID"), id);
            s.setValue(QStringLiteral("Configurations/other/Control/IP"), QStringLiteral("010.000.000.014"));
            s.setValue(QStringLiteral("Configurations/other/Control/ID"), id);
        }
        control.forgetCredentials();
        QVERIFY(!control.hasCredentials());
        QVERIFY(StoreTest::load(ip).isEmpty());
        QSettings s;
        QVERIFY(!s.contains(QStringLiteral("Configurations/mine/Control/ID")));
        QVERIFY(!s.contains(QStringLiteral("Configurations/short/Control/ID")));
        // Only the password entry goes; the configuration keeps its address. The configuration of
        // another control keeps its entry too, although the entry's text is the same, so it is the
        // address that decides.
        QCOMPARE(s.value(QStringLiteral("Configurations/mine/Control/IP")).toString(), ip);
        QCOMPARE(s.value(QStringLiteral("Configurations/other/Control/ID")).toString(), id);
        s.remove(QStringLiteral("Configurations"));
    }

    // The control list reads the elements the file holds, whatever size it
    // claims: a size of a billion neither stalls nor makes controls up.
    void controlListSizeBounded_data()
    {
        // Elements count from 1 up to the claimed size, as in a QSettings array. The size is a
        // string so that a row can also hold text that is no number, which like a negative size
        // reads nothing.
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("elements"); // index=address
        QTest::addColumn<QStringList>("read");
        // Both elements lie within the claimed size, the second exactly at its end. The reader has
        // to go by the elements that are present; trying every index up to the size would take a
        // billion lookups.
        QTest::newRow("a billion, two held")
            << QStringLiteral("1000000000")
            << QStringList{QStringLiteral("1=10.0.1.1"), QStringLiteral("1000000000=10.0.1.2")}
            << QStringList{QStringLiteral("010.000.001.001"), QStringLiteral("010.000.001.002")};
        QTest::newRow("fewer than held") << QStringLiteral("1")
                                         << QStringList{QStringLiteral("1=10.0.1.1"), QStringLiteral("2=10.0.1.2")}
                                         << QStringList{QStringLiteral("010.000.001.001")};
        QTest::newRow("negative") << QStringLiteral("-3") << QStringList{QStringLiteral("1=10.0.1.1")}
                                  << QStringList{};
        QTest::newRow("not a number") << QStringLiteral("many") << QStringList{QStringLiteral("1=10.0.1.1")}
                                      << QStringList{};
        // Index 0 lies before the first element and "01" is not how index 1 is written, so only
        // element 3 is read, although the size would allow three.
        QTest::newRow("odd names") << QStringLiteral("3")
                                   << QStringList{QStringLiteral("0=10.0.1.1"), QStringLiteral("01=10.0.1.2"),
                                                  QStringLiteral("3=10.0.1.3")}
                                   << QStringList{QStringLiteral("010.000.001.003")};
    }

    void controlListSizeBounded()
    {
        QFETCH(QString, size);
        QFETCH(QStringList, elements);
        QFETCH(QStringList, read);
        // The row's name is part of the file name, so elements written for one row cannot turn up
        // in the next.
        auto s = settings(QStringLiteral("list-%1.ini").arg(QTest::currentDataTag()));
        s->setValue(QStringLiteral("ControlList/control/size"), size);
        for (const QString &element : elements) {
            const QString index = element.section(QLatin1Char('='), 0, 0);
            const QString prefix = QStringLiteral("ControlList/control/") + index + QStringLiteral("/Control/");
            s->setValue(prefix + QStringLiteral("Type"), RecordTypes::typeId("RemoteControl"));
            s->setValue(prefix + QStringLiteral("IP"), element.section(QLatin1Char('='), 1));
        }
        s->sync();
        RemoteControlManager manager(nullptr);
        // Empties the manager of any controls it already has, so that the addresses compared below
        // come from this file alone. Row 0 is removed each time because the remaining rows move
        // up.
        while (manager.rowCount() > 0)
            manager.removeControl(0);
        manager.deserialize(s.get());
        QStringList addresses;
        for (int row = 0; row < manager.rowCount(); ++row)
            addresses << manager.control(row)->ip();
        QCOMPARE(addresses, read);
    }

    void remoteApplicationRecord()
    {
        RemoteControl control(QStringLiteral("10.0.0.1"), QStringLiteral("/GUI"));
        auto *app = control.addApplication(new RemoteApplication(QStringLiteral("App"),
                                                                 QStringLiteral("/010.000.000.001/GUI/App/App.zgui")));
        QVERIFY(app->isValid());
        // Its settings file lies beside it on the control: nothing is copied
        // to this machine for good.
        QCOMPARE(app->settingsFilePath(), QStringLiteral("/010.000.000.001/GUI/App/App.ini"));
        // The mark changes the name and with it the settings file, from App.ini to ~App.ini in the
        // same directory. Clearing the mark brings both back, so the "~" is not part of the stored
        // name.
        app->setApplicationSourceNotPresent(true);
        QCOMPARE(app->name(), QStringLiteral("~App"));
        QCOMPARE(app->settingsFilePath(), QStringLiteral("/010.000.000.001/GUI/App/~App.ini"));
        app->setApplicationSourceNotPresent(false);
        QVERIFY(!app->isAvailable()); // control not connected
        // Only the job starts it: a plain start is refused without waiting
        // on the control.
        QVERIFY(!app->start());
        QVERIFY(messageLogged(QStringLiteral("\"App\" application start failed: its files have not come from the control")));
        // The two ways to start fail for different reasons: start() wants files that have already
        // been fetched, while beginStart() would fetch them and so needs a connected control. Each
        // logs its own message and returns false without waiting.
        QVERIFY(!app->beginStart());
        QVERIFY(messageLogged(QStringLiteral("\"App\" application start failed: 010.000.000.001 is not connected")));

        // Without a control the record is not valid even though it has a name and a path, and
        // stopping it reports false.
        RemoteApplication orphan(QStringLiteral("X"), QStringLiteral("/a/X/X.zgui"));
        QVERIFY(!orphan.isValid());
        QVERIFY(!orphan.stop());
        RemoteApplication copy(*app);
        QCOMPARE(copy.name(), QStringLiteral("App"));
        QCOMPARE(copy.filePath(), app->filePath());
    }

    // An older record holds only an address and a name. The path is built from both, "App" giving
    // App/App.zgui, with the address as it was written and not padded. Reading also adds the newer
    // Application group to the same settings.
    void olderConfiguration()
    {
        auto s = settings(QStringLiteral("config.ini"));
        s->setValue(QStringLiteral("IP"), QStringLiteral("10.0.0.1"));
        s->setValue(QStringLiteral("App"), QStringLiteral("App"));
        RemoteApplication app;
        app.deserialize(s.get());
        QCOMPARE(app.filePath(), QStringLiteral("/10.0.0.1/DSK0A/Zarvel/GUI/App/App.zgui"));
        QVERIFY(s->contains(QStringLiteral("Application/Name")));
    }
};

QTEST_MAIN(tst_RemoteControl)
#include "tst_remotecontrol.moc"
