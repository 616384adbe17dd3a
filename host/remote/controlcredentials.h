#pragma once

#include "credentialstore.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>

// The user and password one control reaches its services with, and where
// they are kept: in memory for this control, in this session's copy and the
// desktop's secret store (CredentialStore) once the control accepted them,
// and, for records written by earlier versions, in the earlier stored form
// ("Control/ID" of a record: scrambled, and reversible by anyone who knows
// the account name). That form is still read, so that old settings keep
// working, and moves into the secret store: once the store holds the
// password, no entry of that form that gives it back is left in the files
// this control's records were read from, nor in the user's settings file,
// also when the control or the program ends first. Without a secret store
// the entry stays as it was.
//
// Every call returns at once; the secret store answers later, on this
// object's thread, through the event loop.
class ControlCredentials : public QObject
{
    Q_OBJECT
public:
    // Where a stored record lies: a settings file and the group of the
    // record in it.
    struct RecordPlace
    {
        QString fileName;
        QSettings::Format format = QSettings::IniFormat;
        QString group;
        bool operator==(const RecordPlace &other) const
        {
            return fileName == other.fileName && format == other.format && group == other.group;
        }
    };
    static RecordPlace placeOf(const QSettings *settings);

    explicit ControlCredentials(QObject *parent = nullptr);

    // The control's address (normal form): the key of its entries.
    void setAddress(const QString &address) { m_address = address; }

    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // User and password both given.
    bool isComplete() const { return !m_user.isEmpty() && !m_password.isEmpty(); }
    bool isEmpty() const { return m_user.isEmpty() && m_password.isEmpty(); }
    // True from readRecord() (or readAgain()) until the secret store has
    // answered, or counted as missing, and, when the answer moves an entry
    // of the earlier form into the store, until the store has taken it (and
    // the entries are gone) or refused it: a login that waits for this
    // leaves no such entry behind once the store holds the password, even
    // when the program ends right after it.
    bool isLoading() const { return m_loading || m_moving; }
    // Why the stored password could not be read (a locked store) when none
    // is known otherwise; empty when it could be, or nothing is stored. The
    // control then has a password that it does not know: it never logs in
    // without one.
    QString unreadableCause() const { return isEmpty() ? m_unreadable : QString(); }

    // Sets them in memory only.
    void set(const QString &user, const QString &password);
    // Sets them as accepted by the control and keeps them in the secret
    // store; an entry of the earlier form with other credentials is stale
    // and leaves its record with the next write.
    void accept(const QString &user, const QString &password);
    // Takes another control's credentials for the next connection: kept in
    // the secret store once the control has accepted them. An entry of the
    // earlier form that another control of this address read moves into the
    // store now, as that control's own would have.
    void copyFrom(const ControlCredentials &other);
    // Copies everything, as a copy of the control does.
    void copyState(const ControlCredentials &other);
    // Forgets them for good: the secret store's entry, this session's copy
    // and every entry of the earlier form of this address in the user's
    // settings. Nothing is stored again, and an answer of the store still to
    // come is dropped.
    void forget();

    // Reads a record's credentials: the earlier form (id, when not empty)
    // at once, then the secret store's entry (readAgain() asks it again).
    void readRecord(const QString &id, const RecordPlace &place);
    void readAgain();
    // The earlier form for this control's own record, written back as it
    // was until a secret store takes the password; empty once it did, or
    // when it is stale.
    QString legacyId() const { return m_legacyId; }

    // The earlier stored form of these credentials, and its reading: both
    // empty when the text cannot be read under this account.
    QString scramble() const;
    static CredentialStore::Credentials unscramble(const QString &id, const QString &address);
    // The key of that form: the account name, as UTF-16 little-endian bytes.
    static QByteArray key();

Q_SIGNALS:
    void userChanged();
    // A read of the secret store has ended (answered or counted as missing).
    void loaded();

private:
    void take(const CredentialStore::Answer &answer);
    void keep(CredentialStore::Report report);
    void dropLegacyEntries();
    bool hasLegacyEntries() const { return !m_legacyPlaces.isEmpty(); }

    QString m_address;
    QString m_user;
    QString m_password;
    // Credentials of the earlier form in this control's own record that no
    // secret store has taken yet.
    QString m_legacyId;
    // The records whose entry of the earlier form gave these credentials:
    // the entry leaves each once the secret store holds the password.
    QList<RecordPlace> m_legacyPlaces;
    // The record the credentials were read from, to ask the store again.
    RecordPlace m_place;
    QString m_unreadable;
    bool m_loading = false;
    bool m_moving = false;
    // The credentials in memory have not reached the secret store yet.
    bool m_unsaved = false;
    bool m_forgotten = false;
    // Counts every change of the credentials in memory made here: an answer
    // of the secret store to an older question is dropped.
    quint64 m_generation = 0;
};
