#include "credentialstore.h"

#include "credentiallogging.h"
#include "messagelog.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

QMutex s_mutex;
QHash<QString, CredentialStore::Credentials> &sessionCredentials()
{
    static QHash<QString, CredentialStore::Credentials> credentials;
    return credentials;
}
// Removes issued per address: a store or load that started before the
// latest remove of its address is older than that remove.
QHash<QString, quint64> &removals()
{
    static QHash<QString, quint64> counts;
    return counts;
}
bool s_lastPersistent = false;
// Calls past their bound that the store has not answered yet.
int s_overdueCalls = 0;
// Questions to the Secret Service whether it holds a locked entry, not
// answered yet.
int s_probes = 0;
int s_answerBound = 10000;

QString entryKey(const QString &address)
{
    return QStringLiteral("control/") + address;
}

quint64 removalsOf(const QString &address)
{
    QMutexLocker lock(&s_mutex);
    return removals().value(address);
}

// One call to the secret store. The keychain job is on the heap and is never
// deleted while the store may still answer it (the store's library holds the
// job until it calls back); the call outlives its job's answer, however late
// it comes. Whoever asked hears once: at the answer or at the bound,
// whichever comes first.
class StoreCall : public QObject
{
public:
    StoreCall(QKeychain::Job *job, const QString &address, QObject *context)
        : m_job(job), m_address(address), m_context(context), m_hasContext(context != nullptr),
          m_removalsAtStart(removalsOf(address))
    {
        live().insert(this);
        job->setInsecureFallback(false);
        job->setKey(entryKey(address));
        job->setAutoDelete(false);
        QObject::connect(job, &QKeychain::Job::finished, this, &StoreCall::onFinished);
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, this, &StoreCall::onBoundExpired);
    }
    ~StoreCall() override
    {
        live().remove(this);
        delete m_job;
    }

    // Answered with the job's outcome, or with nothing when the bound
    // expired first.
    std::function<void(QKeychain::Job *job)> answer;
    // Runs when the store answers after the bound expired.
    std::function<void(QKeychain::Job *job)> lateAnswer;

    void start()
    {
        // The keychain runs its calls one after the other: behind a call the
        // store left unanswered past its bound, this one waits as long. It
        // counts as no store at once, and still runs if the store wakes up.
        m_bound.start(s_overdueCalls > 0 ? 0 : CredentialStore::answerBound());
        // Started once the caller has returned: a job that fails at once
        // answers from the event loop, as every other does.
        QTimer::singleShot(0, this, [this] { m_job->start(); });
    }

    QString address() const { return m_address; }
    quint64 removalsAtStart() const { return m_removalsAtStart; }
    bool contextGone() const { return m_hasContext && !m_context; }

    static QSet<StoreCall *> &live()
    {
        static QSet<StoreCall *> calls;
        return calls;
    }

private:
    void onFinished()
    {
        m_bound.stop();
        if (m_overdue) {
            m_overdue = false;
            --s_overdueCalls;
        }
        if (m_answered) {
            if (lateAnswer)
                lateAnswer(m_job);
        } else {
            m_answered = true;
            if (answer)
                answer(m_job);
        }
        // Ended: the store holds nothing of it any more.
        live().remove(this);
        deleteLater();
    }
    void onBoundExpired()
    {
        if (m_answered)
            return;
        m_answered = true;
        m_overdue = true;
        ++s_overdueCalls;
        qCInfo(lcCredentials) << "the secret store did not answer within" << CredentialStore::answerBound()
                              << "ms for" << m_address;
        if (answer)
            answer(nullptr);
    }

    QKeychain::Job *const m_job;
    const QString m_address;
    const QPointer<QObject> m_context;
    const bool m_hasContext;
    const quint64 m_removalsAtStart;
    QTimer m_bound;
    bool m_answered = false;
    bool m_overdue = false;
};

// Calls a caller's callback once the caller has returned, unless its context
// went meanwhile.
int s_queuedAnswers = 0;

void later(QObject *context, std::function<void()> callback)
{
    if (!callback)
        return;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    ++s_queuedAnswers;
    QTimer::singleShot(0, [guard, hasContext, callback = std::move(callback)] {
        --s_queuedAnswers;
        if (!hasContext || guard)
            callback();
    });
}

void logNoAnswer(const QString &text)
{
    MessageLog::logGlobalMessage(text, MessageLog::Warning);
}

// Errors with which a store that is there turns a call down, as opposed to
// there being no store to ask.
bool storeRefused(QKeychain::Error error)
{
    return error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser;
}

// What the Secret Service holds of an address's entry, asked after a read
// that found none.
enum class Held { Nothing, Locked, Unlocked };

// Asks the Secret Service whether it holds this address's entry after all.
// A read of an entry in a locked collection reports "not found" (the store's
// library cannot unlock it when no prompt can show), which alone would make
// a control with a stored password look like one without. The search reads
// the entries' attributes only and never prompts. Nothing when no entry is
// there, or the service cannot say (another store, no answer within the
// bound).
void probeEntry(const QString &address, std::function<void(Held held)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(Held::Nothing);
        return;
    }
    static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(attributesType);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // The attributes QtKeychain gives its entries: the service as "server",
    // the key as "user".
    const QMap<QString, QString> attributes{{QStringLiteral("server"), CredentialStore::serviceName()},
                                            {QStringLiteral("user"), entryKey(address)}};
    message << QVariant::fromValue(attributes);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, qMax(1, CredentialStore::answerBound())));
    ++s_probes;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, address, done = std::move(done)] {
                         --s_probes;
                         const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *watcher;
                         watcher->deleteLater();
                         Held held = Held::Nothing;
                         if (reply.isError())
                             qCInfo(lcCredentials) << "the secret store cannot say whether it holds an entry for"
                                                   << address << ":" << reply.error().message();
                         else if (!reply.argumentAt<1>().isEmpty())
                             held = Held::Locked;
                         else if (!reply.argumentAt<0>().isEmpty())
                             held = Held::Unlocked;
                         done(held);
                     });
}

void deleteEntry(const QString &address, QObject *context, std::function<void()> done)
{
    auto *call = new StoreCall(new QKeychain::DeletePasswordJob(CredentialStore::serviceName()), address, context);
    call->answer = [call, done](QKeychain::Job *job) {
        if (!job)
            logNoAnswer(QObject::tr("The secret store did not answer: the stored password for %1 may still be "
                                    "there")
                            .arg(call->address()));
        if (done && !call->contextGone())
            done();
    };
    call->start();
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

int CredentialStore::answerBound()
{
    QMutexLocker lock(&s_mutex);
    return s_answerBound;
}

void CredentialStore::setAnswerBound(int milliseconds)
{
    QMutexLocker lock(&s_mutex);
    s_answerBound = qMax(0, milliseconds);
}

int CredentialStore::pendingCalls()
{
    return int(StoreCall::live().size()) + s_queuedAnswers + s_probes;
}

CredentialStore::Credentials CredentialStore::sessionCopy(const QString &address)
{
    QMutexLocker lock(&s_mutex);
    return sessionCredentials().value(address);
}

void CredentialStore::store(const QString &address, const Credentials &credentials, QObject *context,
                            std::function<void(bool)> done, Report report)
{
    {
        QMutexLocker lock(&s_mutex);
        sessionCredentials().insert(address, credentials);
    }
    auto *job = new QKeychain::WritePasswordJob(serviceName());
    QJsonObject object;
    object.insert(QStringLiteral("user"), credentials.user);
    object.insert(QStringLiteral("password"), credentials.password);
    job->setBinaryData(QJsonDocument(object).toJson(QJsonDocument::Compact));
    auto *call = new StoreCall(job, address, context);
    call->answer = [call, done, report](QKeychain::Job *answered) {
        const bool ok = answered && answered->error() == QKeychain::NoError;
        {
            QMutexLocker lock(&s_mutex);
            s_lastPersistent = ok;
        }
        if (!ok) {
            if (answered)
                qCInfo(lcCredentials) << "the secret store did not take the password for" << call->address() << ":"
                                      << answered->errorString();
            const QString entry = call->address();
            if (report == Report::MissingStore) {
                if (!answered)
                    logNoAnswer(QObject::tr("The secret store did not answer: the password for %1 is kept for "
                                            "this session only")
                                    .arg(entry));
                else if (storeRefused(answered->error()))
                    logNoAnswer(QObject::tr("The secret store refused the password for %1 (%2): it is kept for "
                                            "this session only")
                                    .arg(entry, answered->errorString()));
                else
                    logNoAnswer(QObject::tr("No secret store available: the password for %1 is kept for this "
                                            "session only")
                                    .arg(entry));
            } else if (report == Report::LegacyEntry) {
                if (answered && storeRefused(answered->error()))
                    logNoAnswer(QObject::tr("The secret store refused the password for %1 (%2): it stays in the "
                                            "settings file until a secret store takes it")
                                    .arg(entry, answered->errorString()));
                else
                    logNoAnswer(QObject::tr("No secret store available: the stored password for %1 stays in the "
                                            "settings file until a secret store takes it")
                                    .arg(entry));
            }
        }
        // A remove issued meanwhile wins: the entry this call wrote goes.
        if (ok && removalsOf(call->address()) != call->removalsAtStart())
            deleteEntry(call->address(), nullptr, {});
        if (done && !call->contextGone())
            done(ok);
    };
    call->lateAnswer = [call](QKeychain::Job *answered) {
        qCInfo(lcCredentials) << "a late answer of the secret store dropped for" << call->address();
        if (answered->error() == QKeychain::NoError && removalsOf(call->address()) != call->removalsAtStart())
            deleteEntry(call->address(), nullptr, {});
    };
    call->start();
}

namespace {

// A read's answer as its caller hears it: what this session stored or
// removed since the read began is newer than what the store found.
struct ReadingCall
{
    QString address;
    quint64 removalsAtStart = 0;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(const CredentialStore::Answer &)> done;

    void finish(CredentialStore::Answer answer) const
    {
        {
            QMutexLocker lock(&s_mutex);
            const auto it = sessionCredentials().constFind(address);
            if (it != sessionCredentials().constEnd())
                answer = {CredentialStore::Answer::Found, it.value(), QString()};
            else if (removals().value(address) != removalsAtStart)
                answer = {};
            else if (answer.status == CredentialStore::Answer::Found)
                sessionCredentials().insert(address, answer.credentials);
        }
        if (answer.status == CredentialStore::Answer::Unreadable)
            MessageLog::logGlobalMessage(QObject::tr("The secret store cannot give the password stored for %1 (%2): "
                                                     "type it to connect")
                                             .arg(address, answer.cause),
                                         MessageLog::Error);
        if (done && (!hasContext || context))
            done(answer);
    }
};

} // namespace

void CredentialStore::read(const QString &address, QObject *context, std::function<void(const Answer &)> done)
{
    {
        QMutexLocker lock(&s_mutex);
        const auto it = sessionCredentials().constFind(address);
        if (it != sessionCredentials().constEnd()) {
            const Answer known{Answer::Found, it.value(), QString()};
            later(context, [done, known] {
                if (done)
                    done(known);
            });
            return;
        }
    }
    auto *call = new StoreCall(new QKeychain::ReadPasswordJob(serviceName()), address, context);
    const ReadingCall reading{address, call->removalsAtStart(), context, context != nullptr, std::move(done)};
    call->answer = [reading](QKeychain::Job *answered) {
        if (!answered) {
            logNoAnswer(QObject::tr("The secret store did not answer: no stored password for %1 in this session")
                            .arg(reading.address));
            reading.finish({Answer::NoAnswer, {}, QObject::tr("the secret store did not answer")});
            return;
        }
        switch (answered->error()) {
        case QKeychain::NoError: {
            const QJsonObject object =
                QJsonDocument::fromJson(static_cast<QKeychain::ReadPasswordJob *>(answered)->binaryData()).object();
            reading.finish({Answer::Found,
                            {object.value(QStringLiteral("user")).toString(),
                             object.value(QStringLiteral("password")).toString()},
                            QString()});
            return;
        }
        case QKeychain::EntryNotFound:
            // Also what a locked collection answers: ask whether it holds one.
            probeEntry(reading.address, [reading](Held held) {
                if (held == Held::Locked)
                    reading.finish({Answer::Unreadable, {}, QObject::tr("the secret store is locked")});
                else if (held == Held::Unlocked)
                    reading.finish({Answer::Unreadable, {}, QObject::tr("the secret store did not give it")});
                else
                    reading.finish({Answer::NotFound, {}, QString()});
            });
            return;
        default:
            qCInfo(lcCredentials) << "the secret store gave no password for" << reading.address << ":"
                                  << answered->errorString();
            if (storeRefused(answered->error()))
                reading.finish({Answer::Unreadable, {}, answered->errorString()});
            else
                reading.finish({Answer::NoStore, {}, answered->errorString()});
            return;
        }
    };
    call->start();
}

void CredentialStore::load(const QString &address, QObject *context, std::function<void(const Credentials &)> done)
{
    read(address, context, [done = std::move(done)](const Answer &answer) {
        if (done)
            done(answer.credentials);
    });
}

void CredentialStore::remove(const QString &address, QObject *context, std::function<void()> done)
{
    {
        QMutexLocker lock(&s_mutex);
        sessionCredentials().remove(address);
        ++removals()[address];
    }
    deleteEntry(address, context, std::move(done));
}
