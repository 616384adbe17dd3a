// The group's login fan-out: one login applied to every member, answers
// counted per attempt.

#include "qzredundantconnection.h"
#include "qzredundantconnection_p.h"
#include "qzthreadaffinity_p.h"

bool QZRedundantConnection::takeSendersLoginAnswer()
{
    Q_D(QZRedundantConnection);
    const int id = getSenderId();
    // Only an answer to an attempt of the current login counts.
    return id >= 0 && takeLoginAnswer(d->connections.at(id));
}

void QZRedundantConnection::onLoginSuccess()
{
    Q_D(QZRedundantConnection);
    if (!takeSendersLoginAnswer())
        return;
    if (d->loginState != LoginState::Accepted) {
        switchActive(findAltCon());
        d->loginState = LoginState::Accepted;
        Q_EMIT loginSuccess();
    }
}

void QZRedundantConnection::onLoginFailed()
{
    Q_D(QZRedundantConnection);
    if (!takeSendersLoginAnswer())
        return;
    if (d->loginState != LoginState::Accepted && d->pendingLogins <= 0) {
        d->loginState = LoginState::None;
        Q_EMIT loginFailed();
    }
}

bool QZRedundantConnection::takeLoginAnswer(QZRedundantMember *record)
{
    Q_D(QZRedundantConnection);
    // Answers come in the order of the attempts; one that arrives with no
    // attempt outstanding was not asked for by the group.
    if (record->loginAttempts.isEmpty())
        return false;
    if (record->loginAttempts.takeFirst() != d->loginGeneration || d->loginState == LoginState::None)
        return false;
    --d->pendingLogins;
    return true;
}

bool QZRedundantConnection::endLoginAttempts(QZRedundantMember *record)
{
    Q_D(QZRedundantConnection);
    // The member will not answer what it was asked: a lost link or a closed
    // member drops its queued requests.
    bool ended = false;
    if (d->loginState != LoginState::None) {
        for (quint32 attempt : std::as_const(record->loginAttempts)) {
            if (attempt == d->loginGeneration) {
                --d->pendingLogins;
                ended = true;
            }
        }
    }
    record->loginAttempts.clear();
    return ended;
}

void QZRedundantConnection::sendLogin(QZRedundantMember *record, bool byUser)
{
    Q_D(QZRedundantConnection);
    QZDeviceConnection *connection = record->connection.data();
    record->loginAttempts.append(d->loginGeneration);
    ++d->pendingLogins;
    if (byUser)
        connection->login(d->user, getPassword());
    else
        connection->login(d->level, getPassword());
}

void QZRedundantConnection::checkLoginsAnswered()
{
    Q_D(QZRedundantConnection);
    if (d->loginState == LoginState::Waiting && d->pendingLogins <= 0) {
        d->loginState = LoginState::None;
        Q_EMIT loginFailed();
    }
}

void QZRedundantConnection::storePassword(const QString &password)
{
    Q_D(QZRedundantConnection);
    QZRedundantConnectionPrivate::scrub(d->password);
    d->password = password.toUtf8();
}

QString QZRedundantConnection::getPassword() const
{
    Q_D(const QZRedundantConnection);
    return QString::fromUtf8(d->password);
}

void QZRedundantConnection::clearLoginData()
{
    Q_D(QZRedundantConnection);
    d->level = 0;
    d->user.clear();
    QZRedundantConnectionPrivate::scrub(d->password);
    d->pendingLogins = 0;
    d->loginState = LoginState::None;
    // Answers to attempts made so far no longer count.
    ++d->loginGeneration;
}

void QZRedundantConnection::startLogin()
{
    Q_D(QZRedundantConnection);
    d->loginState = LoginState::Waiting;
    d->pendingLogins = 0;
    // Answers to the attempts of an earlier login no longer count.
    ++d->loginGeneration;
}

void QZRedundantConnection::login(const QString &user, const QString &password)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    d->user = user;
    storePassword(password);
    startLogin();
    for (QZRedundantMember *record : std::as_const(d->connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection || connection->getState() != Connected)
            continue;
        sendLogin(record, true);
    }
}

void QZRedundantConnection::login(quint8 level, const QString &password)
{
    if (!QZThreadRule::check(this, Q_FUNC_INFO))
        return;
    Q_D(QZRedundantConnection);
    // A level login replaces an account login: a member that connects later
    // must not log in as the old user with the new password.
    d->user = QString();
    d->level = level;
    storePassword(password);
    startLogin();
    for (QZRedundantMember *record : std::as_const(d->connections)) {
        QZDeviceConnection *connection = record->connection.data();
        if (!connection || connection->getState() != Connected)
            continue;
        sendLogin(record, false);
    }
}

void QZRedundantConnection::loginSingle(QZRedundantMember *record)
{
    Q_D(QZRedundantConnection);
    QZDeviceConnection *connection = record->connection.data();
    if (d->loginState == LoginState::None || !connection || connection->getState() != Connected
        || record->loginAttempts.contains(d->loginGeneration))
        return;
    sendLogin(record, !d->user.isEmpty());
}
