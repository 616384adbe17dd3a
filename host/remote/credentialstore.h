#pragma once

#include <QString>

// Passwords of known controls, kept in the desktop's secret store (Secret
// Service through QtKeychain), one entry per control address. Without a
// secret store a password is kept in memory for this session only, with a
// warning in the message log; it is never written anywhere in clear.
namespace CredentialStore {

struct Credentials
{
    QString user;
    QString password;
    bool isEmpty() const { return user.isEmpty() && password.isEmpty(); }
};

// Stores the credentials of a control; false when only the session keeps them.
// Unless told otherwise, a store that is missing is reported in the message
// log.
enum class Report { MissingStore, Nothing };
bool store(const QString &address, const Credentials &credentials, Report report = Report::MissingStore);
// Reads them back (session first, then the secret store); empty when none.
Credentials load(const QString &address);
// Forgets them in the session and the secret store.
void remove(const QString &address);

// Whether the last store() reached the secret store.
bool lastStoreWasPersistent();

// The service name entries are kept under.
QString serviceName();

} // namespace CredentialStore
