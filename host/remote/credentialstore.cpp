#include "credentialstore.h"

#include "credentiallogging.h"
#include "messagelog.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimer>


namespace {

QMutex s_mutex;
QHash<QString, CredentialStore::Credentials> &sessionCredentials()
{
    static QHash<QString, CredentialStore::Credentials> credentials;
    return credentials;
}
bool s_lastPersistent = false;

QString entryKey(const QString &address)
{
    return QStringLiteral("control/") + address;
}

// Runs a keychain job to its end. The job reports within a fraction of a
// second, with or without a store; the guard only covers a bus that never
// answers.
bool runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && job->error() == QKeychain::NoError;
}

} // namespace

QString CredentialStore::serviceName()
{
    return QStringLiteral("Zarvel Ostrand");
}

bool CredentialStore::lastStoreWasPersistent()
{
    QMutexLocker lock(&s_mutex);
    return s_lastPersistent;
}

bool CredentialStore::store(const QString &address, const Credentials &credentials, Report report)
{
    {
        QMutexLocker lock(&s_mutex);
        sessionCredentials().insert(address, credentials);
    }
    QKeychain::WritePasswordJob job(serviceName());
    job.setInsecureFallback(false);
    job.setKey(entryKey(address));
    QJsonObject object;
    object.insert(QStringLiteral("user"), credentials.user);
    object.insert(QStringLiteral("password"), credentials.password);
    job.setBinaryData(QJsonDocument(object).toJson(QJsonDocument::Compact));
    const bool ok = runJob(&job);
    {
        QMutexLocker lock(&s_mutex);
        s_lastPersistent = ok;
    }
    if (!ok) {
        qCInfo(lcCredentials) << "secret store unavailable:" << job.errorString();
        if (report == Report::MissingStore)
            MessageLog::logGlobalMessage(
                QObject::tr("No secret store available: the password for %1 is kept for this session only")
                    .arg(address),
                MessageLog::Warning);
    }
    return ok;
}

CredentialStore::Credentials CredentialStore::load(const QString &address)
{
    {
        QMutexLocker lock(&s_mutex);
        const auto it = sessionCredentials().constFind(address);
        if (it != sessionCredentials().constEnd())
            return it.value();
    }
    QKeychain::ReadPasswordJob job(serviceName());
    job.setInsecureFallback(false);
    job.setKey(entryKey(address));
    if (!runJob(&job))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(job.binaryData()).object();
    Credentials credentials{object.value(QStringLiteral("user")).toString(),
                            object.value(QStringLiteral("password")).toString()};
    QMutexLocker lock(&s_mutex);
    sessionCredentials().insert(address, credentials);
    return credentials;
}

void CredentialStore::remove(const QString &address)
{
    {
        QMutexLocker lock(&s_mutex);
        sessionCredentials().remove(address);
    }
    QKeychain::DeletePasswordJob job(serviceName());
    job.setInsecureFallback(false);
    job.setKey(entryKey(address));
    runJob(&job);
}
