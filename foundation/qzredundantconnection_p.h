#ifndef QZREDUNDANTCONNECTION_P_H
#define QZREDUNDANTCONNECTION_P_H

#include "qzredundantconnection.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

// A member's download result; the object is the requester the member checks
// before it copies the result in.
class QZRedundantMemberDownload : public QObject
{
public:
    QByteArray bytes;
};

// One member of the group.
struct QZRedundantMember
{
    QPointer<QZDeviceConnection> connection;
    // This member's own download result; null when no result is held.
    std::unique_ptr<QZRedundantMemberDownload> sidBuffer;
    // The download was requested and has not reported its end yet.
    bool sidPending = false;
    // Login attempts sent to this member and not answered yet, oldest first,
    // each marked with the login it belongs to. A member answers its attempts
    // in order.
    QList<quint32> loginAttempts;
    // The member was Connected when the group last looked at it.
    bool seenConnected = false;
};

// An ordered list of members that owns them; walks and lookups see plain
// pointers.
class QZRedundantMemberList
{
    using Items = std::vector<std::unique_ptr<QZRedundantMember>>;

public:
    class const_iterator
    {
    public:
        explicit const_iterator(Items::const_iterator it) : m_it(it) {}
        QZRedundantMember *operator*() const { return m_it->get(); }
        const_iterator &operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

    private:
        Items::const_iterator m_it;
    };

    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    QZRedundantMember *at(qsizetype index) const { return m_items.at(size_t(index)).get(); }

    QZRedundantMember *append(std::unique_ptr<QZRedundantMember> member)
    {
        m_items.push_back(std::move(member));
        return m_items.back().get();
    }
    std::unique_ptr<QZRedundantMember> takeAt(qsizetype index)
    {
        std::unique_ptr<QZRedundantMember> member = std::move(m_items.at(size_t(index)));
        m_items.erase(m_items.begin() + index);
        return member;
    }
    std::unique_ptr<QZRedundantMember> takeFirst() { return takeAt(0); }

private:
    Items m_items;
};

// Where the current login stands.
enum class LoginState {
    None,     // no login, or the last one failed on every member
    Waiting,  // attempts sent, none accepted yet
    Accepted  // a member accepted it; it is applied to members as they connect
};

class QZRedundantConnectionPrivate
{
public:
    ~QZRedundantConnectionPrivate() { scrub(password); }

    // Overwrites the bytes in place before dropping them, so the text does
    // not linger in freed memory. The stored password never shares its data
    // with another QByteArray, so fill() writes into the one copy there is.
    static void scrub(QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            bytes.fill('*');
        bytes.clear();
    }

    // Working members, then those set aside while only the first works.
    QZRedundantMemberList connections;
    QZRedundantMemberList dormantConnections;

    // Login fan-out.
    QString user;
    QByteArray password;
    LoginState loginState = LoginState::None;
    int pendingLogins = 0;
    quint8 level = 0;
    quint32 loginGeneration = 0;

    // Download fan-out: the open request's buffer and its requester.
    QByteArray *interfaceDefinition = nullptr;
    QPointer<QObject> requester;
    bool requesterGiven = false;

    // Member choice.
    int currentIndex = 0;
    bool useAlwaysFirst = false;
    bool opened = false;
    bool autoSwitchover = true;
};

#endif // QZREDUNDANTCONNECTION_P_H
