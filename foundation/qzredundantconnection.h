#ifndef QZREDUNDANTCONNECTION_H
#define QZREDUNDANTCONNECTION_H

#include "qtzarvel_export.h"
#include "qzdeviceconnection.h"

#include <QString>

#include <memory>

class QZRedundantConnectionPrivate;
struct QZRedundantMember;

/*
 * A connection that stands for an ordered group of member connections to
 * redundant controls running the same application.
 *
 * The group opens, closes and logs in all members, keeps one member current,
 * sends writes and event-list updates through the current member only, keeps
 * every member's read list in step, downloads the interface definition from
 * all members at once and delivers the first usable one. Its own state,
 * security level and error repeat those of the current member. It uses no
 * timers: every decision is taken when a member's signal arrives, and the
 * members' signals reach the group through queued connections.
 *
 * Choosing the current member: the current member stays while it is
 * Connected; another member replaces it only when that member is Connected,
 * reports a valid application identifier and, if the current member is
 * Connected too, has a strictly higher security level. Ties keep the current
 * member; among the others the earliest in the list wins.
 *
 * Buffers and lifetimes:
 *  - Each member downloads for a buffer of the group's, owned by the group
 *    and named as the requester: the member copies its result into it once,
 *    at the end, and only if the buffer still exists. So the group frees a
 *    member's buffer whenever it lets go of the download (group destroyed,
 *    member set aside or the group closed). A new request does not disturb a
 *    member whose download is still running: that download serves the new
 *    request.
 *  - The caller's buffer of requestInterfaceDefinition() is emptied at the
 *    request and used only while that request is unanswered: once the group
 *    has emitted interfaceDefinitionReceived() or
 *    interfaceDefinitionReceiveFailed(), and after close() or a new request,
 *    the group forgets the pointer and never touches it again. While the
 *    request is open the caller keeps the buffer alive, or names itself as the
 *    requester (as QZDevice does): the buffer is then not touched once the
 *    requester is gone. In addition the group never touches the buffer when
 *    nothing is connected any more to either outcome signal, since then the
 *    requester has stopped waiting or is gone.
 *
 * Logins: the credentials of the last login are kept (the password
 * overwritten before it is dropped, never logged) and applied to every member
 * as it connects; a level login forgets an earlier account user. Only the
 * answers to the attempts of the current login count; a member that stops
 * being Connected, is set aside or is destroyed before answering counts as a
 * failed attempt. loginSuccess() comes once, at the first accepted attempt;
 * loginFailed() once every attempt has failed. A login that was in effect is
 * forgotten when the current member is not Connected and no member is logged
 * in any more; a login still waiting to be applied is kept. close() forgets
 * the login.
 *
 * A member whose object is destroyed keeps its place in the list but is
 * skipped by every operation; if it was current, the group chooses again.
 *
 * Threads: a connection, its devices and their variables live on one thread.
 * The members share the group's read lists and poll the same variables, so
 * the group, all its members, the devices on it and their variables live on
 * the group's thread; a member of another thread is refused. Each operation
 * checks its caller as every connection does (a change from another thread
 * asserts in a debug build and is refused with a warning otherwise; a read is
 * warned of once).
 */
class QTZARVEL_EXPORT QZRedundantConnection : public QZDeviceConnection
{
    Q_OBJECT

public:
    explicit QZRedundantConnection(QObject *parent = nullptr);
    ~QZRedundantConnection() override;

    // Number of working members.
    int count() const;
    // The current index, or -1 when it is outside the working list.
    int getCurrentConnectionIndex() const;
    // The current member, or null.
    QZDeviceConnection *getCurrentConnection() const;
    // An index inside the working list becomes current (also when automatic
    // switchover is off); any other index selects the best member.
    void switchTo(int index);

    void setAutoSwitchover(bool enabled);
    bool getAutoSwitchover() const;

    // While set, only the first member works; the others are set aside
    // (closed, inactive, not listened to).
    void useAlwaysFirst(bool enabled);
    bool isAlwaysFirst() const;

    void setApplicationIdentifier(const QString &applicationIdentifier) override;
    bool open() override;
    void close() override;
    void login(quint8 level, const QString &password) override;
    void login(const QString &user, const QString &password) override;
    void requestEventsUpdate(QZSidEvent *event) override;
    void requestInterfaceDefinition(QByteArray *buffer) override;
    void requestInterfaceDefinition(QByteArray *buffer, QObject *requester) override;
    // "RedundantConnection(a/b/...)" with the working members' names.
    QString getReadableName() const override;
    void setActive(bool active) override;

Q_SIGNALS:
    void currentConnectionChanged();
    void countUpdated();
    void useAlwaysFirstUpdated();
    void autoSwitchoverUpdated();

public Q_SLOTS:
    void valueChanged(QZSidVariable *variable) override;
    void activeChanged(QZSidVariable *variable) override;

protected:
    // Adds a member: set aside while useAlwaysFirst is on and a working
    // member exists, otherwise working (and opened if the group is open).
    // Null, the group itself and a member already held are ignored.
    void addConnection(QZDeviceConnection *connection);
    void attachToConnection(QZDeviceConnection *connection);
    // A working member, or null for an index outside the list.
    QZDeviceConnection *connectionAt(int index) const;

private Q_SLOTS:
    void onErrorChanged();
    void onSecurityLevelChanged(int from);
    void onStateChanged();
    void onLoginSuccess();
    void onLoginFailed();
    void onInterfaceDefinitionReceived();
    void onInterfaceDefinitionDownloadFailed();
    void onMemberDestroyed();

private:
    // Take ownership of the record.
    void makeWorkingConnection(std::unique_ptr<QZRedundantMember> record);
    void makeDormantConnection(std::unique_ptr<QZRedundantMember> record);
    int findAltCon() const;
    void switchActive(int index);
    void loginSingle(QZRedundantMember *record);
    void clearLoginData();
    void startLogin();
    QString getPassword() const;
    void storePassword(const QString &password);
    int getSenderId() const;
    void handleInterfaceDefUpdate();
    void onDownloadEnded();
    void detachConnection(QZDeviceConnection *connection);
    void linkMember(QZDeviceConnection *connection, bool attach);
    void releaseSidBuffer(QZRedundantMember *record);
    bool endLoginAttempts(QZRedundantMember *record);
    bool takeLoginAnswer(QZRedundantMember *record);
    bool takeSendersLoginAnswer();
    void sendLogin(QZRedundantMember *record, bool byUser);
    void checkLoginsAnswered();
    bool requesterListening() const;
    void finishInterfaceDefinitionRequest(bool received);
    void startInterfaceDefinitionRequest(QByteArray *buffer, QObject *requester, bool requesterGiven);
    bool holds(const QZDeviceConnection *connection) const;

    const std::unique_ptr<QZRedundantConnectionPrivate> d_ptr;
    Q_DECLARE_PRIVATE(QZRedundantConnection)
};

#endif // QZREDUNDANTCONNECTION_H
