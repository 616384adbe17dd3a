#include "controlcredentials.h"

#include <QPointer>
#include <QSettings>

#include <pwd.h>
#include <unistd.h>
#include <utility>

#include <qzipaddress.h>

// Fallback key for old stored credentials where no account name can be read.
#ifndef OSTRAND_CREDENTIAL_FALLBACK_KEY
#define OSTRAND_CREDENTIAL_FALLBACK_KEY "p8!Rz&4]"
#endif

namespace {

const QString kIdKey = QStringLiteral("Control/ID");
const QString kIpKey = QStringLiteral("Control/IP");

bool sameCredentials(const CredentialStore::Credentials &a, const CredentialStore::Credentials &b)
{
    return a.user == b.user && a.password == b.password;
}

// Removes the entry of the earlier form from the record at place, when the
// record is still one of address (a list written again meanwhile may hold
// another control there).
void removeEntryAt(const ControlCredentials::RecordPlace &place, const QString &address)
{
    if (place.fileName.isEmpty())
        return;
    QSettings settings(place.fileName, place.format);
    if (!place.group.isEmpty())
        settings.beginGroup(place.group);
    if (settings.contains(kIdKey) && QZIpAddress::normalForm(settings.value(kIpKey).toString()) == address)
        settings.remove(kIdKey);
}

// Removes, from every record of address in the user's settings (the control
// list and the saved configurations), the entry of the earlier form that
// gives the credentials back; every such entry when credentials is null.
void removeEntriesInUserSettings(const QString &address, const CredentialStore::Credentials *credentials)
{
    QSettings settings;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (key != kIdKey && !key.endsWith(QLatin1Char('/') + kIdKey))
            continue;
        const QString record = key.chopped(kIdKey.size());
        if (QZIpAddress::normalForm(settings.value(record + kIpKey).toString()) != address)
            continue;
        if (credentials
            && !sameCredentials(ControlCredentials::unscramble(settings.value(key).toString(), address), *credentials))
            continue;
        settings.remove(key);
    }
}

} // namespace

ControlCredentials::RecordPlace ControlCredentials::placeOf(const QSettings *settings)
{
    return {settings->fileName(), settings->format(), settings->group()};
}

ControlCredentials::ControlCredentials(QObject *parent)
    : QObject(parent)
{
}

void ControlCredentials::set(const QString &user, const QString &password)
{
    const bool userChanged = user != m_user;
    m_user = user;
    m_password = password;
    if (userChanged)
        Q_EMIT this->userChanged();
}

void ControlCredentials::accept(const QString &user, const QString &password)
{
    const bool differ = user != m_user || password != m_password;
    const bool changed = differ || m_unsaved;
    // An entry of the earlier form with other credentials is stale: it
    // leaves this control's record with the next write, store or no store.
    if (differ)
        m_legacyId.clear();
    ++m_generation;
    m_loading = false; // the store's answer would be older
    m_moving = false;
    set(user, password);
    m_unsaved = false;
    if (changed)
        keep(CredentialStore::Report::MissingStore);
}

void ControlCredentials::copyFrom(const ControlCredentials &other)
{
    const bool same = other.m_user == m_user && other.m_password == m_password;
    // Only another control of this address: its entries are this one's.
    const bool adopt = other.hasLegacyEntries() && other.m_address == m_address && !m_forgotten;
    if (same && !adopt)
        return;
    ++m_generation;
    m_loading = false; // the store's answer would be older
    m_moving = false;
    set(other.m_user, other.m_password);
    m_unsaved = true;
    if (!adopt)
        return;
    // The other control read them from an entry of the earlier form: that
    // entry moves into the secret store now (or is stale, when the store
    // holds other credentials), however long the other control lives.
    for (const RecordPlace &place : other.m_legacyPlaces) {
        if (!m_legacyPlaces.contains(place))
            m_legacyPlaces.append(place);
    }
    readAgain();
}

void ControlCredentials::copyState(const ControlCredentials &other)
{
    m_address = other.m_address;
    m_user = other.m_user;
    m_password = other.m_password;
    m_legacyId = other.m_legacyId;
    m_legacyPlaces = other.m_legacyPlaces;
    m_place = other.m_place;
}

void ControlCredentials::forget()
{
    // The remove is issued after any store issued here, so it wins over
    // them, however late the store answers.
    m_forgotten = true;
    ++m_generation;
    m_loading = false;
    m_moving = false;
    m_unreadable.clear();
    m_legacyId.clear();
    const QList<RecordPlace> places = std::exchange(m_legacyPlaces, {});
    set(QString(), QString());
    m_unsaved = false;
    if (m_address.isEmpty())
        return;
    CredentialStore::remove(m_address);
    for (const RecordPlace &place : places)
        removeEntryAt(place, m_address);
    removeEntriesInUserSettings(m_address, nullptr);
}

void ControlCredentials::readRecord(const QString &id, const RecordPlace &place)
{
    m_place = place;
    if (!id.isEmpty()) {
        // The earlier form serves at once; the secret store's answer
        // decides whether it moves into the store or is stale.
        const CredentialStore::Credentials old = unscramble(id, m_address);
        set(old.user, old.password);
        m_legacyId = id;
        if (!m_legacyPlaces.contains(place))
            m_legacyPlaces.append(place);
    }
    readAgain();
}

void ControlCredentials::readAgain()
{
    m_loading = true;
    m_moving = false;
    const quint64 generation = m_generation;
    CredentialStore::read(m_address, this, [this, generation](const CredentialStore::Answer &answer) {
        // Credentials given, accepted or forgotten since the question, and
        // a newer question, are newer than the answer.
        if (generation == m_generation) {
            m_loading = false;
            if (!m_forgotten)
                take(answer);
        }
        if (!isLoading())
            Q_EMIT loaded();
    });
}

void ControlCredentials::take(const CredentialStore::Answer &answer)
{
    m_unreadable = answer.status == CredentialStore::Answer::Unreadable ? answer.cause : QString();
    const CredentialStore::Credentials &stored = answer.credentials;
    if (!hasLegacyEntries()) {
        set(stored.user, stored.password);
        return;
    }
    // Credentials the store (or this session, after the control accepted
    // them) already holds are newer than any entry of the earlier form: an
    // entry that differs from them is stale and leaves its record. One this
    // account cannot read stays as it is. Otherwise the entry's credentials
    // move into the store, and the entries leave their records once it took
    // them; until then they stay as they were.
    const bool readable = !isEmpty();
    if (!stored.isEmpty() && readable && !sameCredentials(stored, {m_user, m_password})) {
        set(stored.user, stored.password);
        dropLegacyEntries();
        return;
    }
    if (!readable) {
        set(stored.user, stored.password);
        return;
    }
    keep(CredentialStore::Report::LegacyEntry);
}

void ControlCredentials::keep(CredentialStore::Report report)
{
    if (m_address.isEmpty() || m_forgotten)
        return;
    if (isEmpty()) {
        CredentialStore::remove(m_address);
        return;
    }
    const quint64 generation = m_generation;
    const QPointer<ControlCredentials> self(this);
    const CredentialStore::Credentials credentials{m_user, m_password};
    const QList<RecordPlace> places = m_legacyPlaces;
    const QString address = m_address;
    const bool moving = report == CredentialStore::Report::LegacyEntry;
    m_moving = m_moving || moving;
    // No context: once the store holds the password, the entries of the
    // earlier form go, also when this control went first.
    CredentialStore::store(
        address, credentials, nullptr,
        [self, generation, credentials, places, address, moving](bool persistent) {
            if (persistent) {
                for (const RecordPlace &place : places)
                    removeEntryAt(place, address);
                removeEntriesInUserSettings(address, &credentials);
            }
            if (!self || generation != self->m_generation)
                return;
            if (persistent) {
                self->m_legacyId.clear();
                self->m_legacyPlaces.clear();
            }
            if (moving && self->m_moving) {
                self->m_moving = false;
                Q_EMIT self->loaded();
            }
        },
        report);
}

void ControlCredentials::dropLegacyEntries()
{
    m_legacyId.clear();
    const QList<RecordPlace> places = std::exchange(m_legacyPlaces, {});
    for (const RecordPlace &place : places)
        removeEntryAt(place, m_address);
}

QByteArray ControlCredentials::key()
{
    QString account;
    if (const passwd *entry = ::getpwuid(::geteuid()))
        account = QString::fromLocal8Bit(entry->pw_name);
    if (account.isEmpty())
        account = qEnvironmentVariable("USER");
    if (account.isEmpty())
        return QByteArrayLiteral(OSTRAND_CREDENTIAL_FALLBACK_KEY);
    QByteArray key;
    for (const QChar c : account) {
        key.append(char(c.unicode() & 0xff));
        key.append(char(c.unicode() >> 8));
    }
    return key;
}

QString ControlCredentials::scramble() const
{
    const QByteArray text = (m_user + QLatin1Char('@') + m_address + QLatin1Char('@') + m_password).toUtf8();
    const QByteArray packed = qCompress(text, 9);
    const QByteArray key = ControlCredentials::key();
    QByteArray data(1, char(0x01));
    char previous = 0;
    for (int i = 0; i < packed.size(); ++i) {
        const char c = char(key.at(i % key.size()) ^ packed.at(i) ^ previous);
        data.append(c);
        previous = c;
    }
    return QString::fromLatin1(data.toBase64());
}

CredentialStore::Credentials ControlCredentials::unscramble(const QString &id, const QString &address)
{
    const QByteArray data = QByteArray::fromBase64(id.toLatin1());
    if (data.isEmpty() || data.at(0) != char(0x01))
        return {};
    const QByteArray key = ControlCredentials::key();
    QByteArray packed;
    char previous = 0;
    for (int i = 1; i < data.size(); ++i) {
        packed.append(char(key.at((i - 1) % key.size()) ^ data.at(i) ^ previous));
        previous = data.at(i);
    }
    // qUncompress warns on a damaged stream; the size prefix is checked first
    // so that a hostile length cannot ask for a huge buffer.
    if (packed.size() < 5)
        return {};
    const quint32 length = (quint32(uchar(packed[0])) << 24) | (quint32(uchar(packed[1])) << 16)
        | (quint32(uchar(packed[2])) << 8) | quint32(uchar(packed[3]));
    if (length > 1024 * 1024)
        return {};
    const QString text = QString::fromUtf8(qUncompress(packed));
    const QStringList parts = text.split(QLatin1Char('@') + address + QLatin1Char('@'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    return {parts.at(0), parts.at(1)};
}
