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

inline CredentialStore::Credentials load(const QString &address)
{
    QObject context;
    std::optional<CredentialStore::Credentials> answer;
    CredentialStore::load(address, &context, [&answer](const CredentialStore::Credentials &c) { answer = c; });
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, kWaitMs);
    return answer.value_or(CredentialStore::Credentials{});
}

// True when the secret store took them.
inline bool store(const QString &address, const CredentialStore::Credentials &credentials)
{
    QObject context;
    std::optional<bool> answer;
    CredentialStore::store(address, credentials, &context, [&answer](bool persistent) { answer = persistent; });
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, kWaitMs);
    return answer.value_or(false);
}

inline void remove(const QString &address)
{
    QObject context;
    bool done = false;
    CredentialStore::remove(address, &context, [&done] { done = true; });
    (void)QTest::qWaitFor([&done] { return done; }, kWaitMs);
}

// Waits until every call to the store has had its answer.
inline bool settle()
{
    return QTest::qWaitFor([] { return CredentialStore::pendingCalls() == 0; }, kWaitMs);
}

} // namespace StoreTest
