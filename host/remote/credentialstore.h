#pragma once

#include <QString>

#include <functional>

class QObject;

// Passwords of known controls, kept in the desktop's secret store (Secret
// Service through QtKeychain), one entry per control address. Without a
// secret store a password is kept in memory for this session only, with a
// warning in the message log; it is never written anywhere in clear.
//
// Every call that reaches the store returns at once and answers later,
// through its callback, on the calling thread, never before it returned and
// never by running the event loop inside the call. The callback runs at most
// once, and not at all once its context object is gone. A store that has not
// answered within answerBound() counts as no store for that call (the log
// says so; this session's copy still serves); its late answer is dropped.
//
// Order on one address: a remove issued after a store wins, also over a store
// whose answer comes late.
namespace CredentialStore {

struct Credentials
{
    QString user;
    QString password;
    bool isEmpty() const { return user.isEmpty() && password.isEmpty(); }
};

// Keeps the credentials of a control in this session at once, and starts
// keeping them in the secret store; done(persistent) says whether the store
// took them. A store that did not take them is reported in the message log,
// with the cause where the store gave one (a locked collection): by default
// as credentials kept for this session only; for credentials moving out of
// the earlier stored form ("Control/ID"), as an entry that stays in the
// settings file; or not at all.
enum class Report { MissingStore, LegacyEntry, Nothing };
void store(const QString &address, const Credentials &credentials, QObject *context = nullptr,
           std::function<void(bool persistent)> done = {}, Report report = Report::MissingStore);
// What reading a control's credentials gave: the credentials, or why there
// are none. A store that holds an entry for the address but cannot give it
// (its collection is locked and no prompt can unlock it, or it refused the
// read) is Unreadable, with the cause in words: the control may well have a
// password, so nobody may take the missing credentials for "none".
struct Answer
{
    enum Status { Found, NotFound, NoStore, NoAnswer, Unreadable };
    Status status = NotFound;
    Credentials credentials;
    QString cause;
};
// Reads them back: this session's copy first, then the secret store. A
// store that cannot give an entry it holds says so in the message log,
// naming the control and the cause.
void read(const QString &address, QObject *context, std::function<void(const Answer &)> done);
// The same, for a caller that needs the credentials only: empty when none,
// whatever the reason.
void load(const QString &address, QObject *context, std::function<void(const Credentials &)> done);
// Forgets them in this session at once, and in the secret store.
void remove(const QString &address, QObject *context = nullptr, std::function<void()> done = {});

// This session's copy alone, without asking the store.
Credentials sessionCopy(const QString &address);

// Whether the last store() that answered reached the secret store.
bool lastStoreWasPersistent();

// How long a call may wait for the store before it counts as no store, in ms.
int answerBound();
void setAnswerBound(int milliseconds);

// Calls to the secret store whose answer has not come yet, including those
// past their bound.
int pendingCalls();

// The service name entries are kept under.
QString serviceName();

} // namespace CredentialStore
