#pragma once
// The real secret store of a test run (gnome-keyring in a D-Bus session of
// its own, see run-with-secret-store.sh): what a test does to it from
// outside the host's code.
#include "credentialstore.h"
#include "testskip.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace SecretStoreTest {

// The credentials a child run keeps in the store: a test's own, never a
// real password.
inline const QString kUser = QStringLiteral("operator");
inline const QString kPassword = QStringLiteral("kept-in-the-store");

inline QString storeMode()
{
    return qEnvironmentVariable("OSTRAND_TEST_SECRET_STORE", QStringLiteral("unknown"));
}

// A run meant for a real secret store, on a machine that has none, would
// only repeat the run without a store: it ends as skipped. Call first in
// initTestCase().
inline void skipUnlessStoreAsked()
{
    if (storeMode() == QLatin1String("missing"))
        skipWholeTest(QStringLiteral("no secret store here (gnome-keyring and dbus-run-session are needed)"));
}

// A file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child run that stores (see storeInChild()), when this is one.
inline const char *kChildVariable = "OSTRAND_TEST_STORE_CREDENTIALS_FOR";

inline bool isStoreChild()
{
    return !qEnvironmentVariableIsEmpty(kChildVariable);
}

// Run by the child: keeps the test credentials of the address in the store
// and exits 0 when the store took them.
inline int runStoreChild()
{
    const QString address = qEnvironmentVariable(kChildVariable);
    bool answered = false;
    bool persistent = false;
    QObject context;
    CredentialStore::store(address, {kUser, kPassword}, &context, [&](bool ok) {
        answered = true;
        persistent = ok;
    });
    if (!QTest::qWaitFor([&answered] { return answered; }, 60000))
        std::fprintf(stderr, "the secret store did not answer\n");
    return persistent ? 0 : 1;
}

// Keeps the test credentials of an address in the store from another
// process, as an earlier run of the host would have: this process then has
// no copy of them and must read them from the store.
inline bool storeInChild(const QString &address)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), address);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// Locks the store's default collection, as a session that locked its
// keyring leaves it; no prompt can show here, so nothing unlocks it again.
// True once the collection says it is locked.
inline bool lockStore()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage alias = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage aliasReply = bus.call(alias, QDBus::Block, 30000);
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty())
        return false;
    const QDBusObjectPath collection = aliasReply.arguments().constFirst().value<QDBusObjectPath>();
    QDBusMessage lock = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{collection});
    if (bus.call(lock, QDBus::Block, 30000).type() != QDBusMessage::ReplyMessage)
        return false;
    QDBusMessage locked = QDBusMessage::createMethodCall(service, collection.path(),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage lockedReply = bus.call(locked, QDBus::Block, 30000);
    return lockedReply.type() == QDBusMessage::ReplyMessage && !lockedReply.arguments().isEmpty()
        && lockedReply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace SecretStoreTest
