#pragma once
// The secret store answers through callbacks; the tests that only need its
// answer ask and wait for it.
#include "credentialstore.h"

#include <QObject>
#include <QTest>

#include <optional>

namespace StoreTest {

// A bound well past the store's own: a test that waits longer has failed.
inline constexpr int kWaitMs = 60000;

// Waits for done; a store that has not answered within the bound fails the
// test that asked (an empty answer would pass for "nothing stored").
template <class Done>
inline bool waitForAnswer(Done done, const char *what)
{
    if (QTest::qWaitFor(done, kWaitMs))
        return true;
    const QByteArray message = QByteArray("the secret store did not answer a ") + what + " within "
        + QByteArray::number(kWaitMs) + " ms";
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", message.constData());
    return false;
}

inline CredentialStore::Credentials load(const QString &address)
{
    QObject context;
    std::optional<CredentialStore::Credentials> answer;
    CredentialStore::load(address, &context, [&answer](const CredentialStore::Credentials &c) { answer = c; });
    waitForAnswer([&answer] { return answer.has_value(); }, "read");
    return answer.value_or(CredentialStore::Credentials{});
}

// The whole answer of a read: the credentials, or why there are none.
inline CredentialStore::Answer read(const QString &address)
{
    QObject context;
    std::optional<CredentialStore::Answer> answer;
    CredentialStore::read(address, &context, [&answer](const CredentialStore::Answer &a) { answer = a; });
    if (!waitForAnswer([&answer] { return answer.has_value(); }, "read"))
        return {CredentialStore::Answer::NoAnswer, {}, QStringLiteral("no answer within the test's bound")};
    return *answer;
}

// True when the secret store took them.
inline bool store(const QString &address, const CredentialStore::Credentials &credentials)
{
    QObject context;
    std::optional<bool> answer;
    CredentialStore::store(address, credentials, &context, [&answer](bool persistent) { answer = persistent; });
    waitForAnswer([&answer] { return answer.has_value(); }, "store");
    return answer.value_or(false);
}

inline void remove(const QString &address)
{
    QObject context;
    bool done = false;
    CredentialStore::remove(address, &context, [&done] { done = true; });
    waitForAnswer([&done] { return done; }, "remove");
}

// Waits until every call to the store has had its answer.
inline bool settle()
{
    return QTest::qWaitFor([] { return CredentialStore::pendingCalls() == 0; }, kWaitMs);
}

} // namespace StoreTest
