/*
 * Sends a user name and password as request arguments, then maps the result code of the reply to
 * an error and emits one of two signals.
 */
#include "accountsecuritylogin.h"

#include <QDataStream>

namespace QZPellexInternal {

AccountSecurityLogin::AccountSecurityLogin(const QString &user, const QString &password, int timeout)
    : Request(timeout)
    , m_user(user)
    , m_password(password)
{
    setReplyArgumentsSize(0);
}

void AccountSecurityLogin::WriteRequestArguments(QDataStream &stream)
{
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // A raw write leaves out the length prefix that streaming a QByteArray would add; the 0 byte
    // marks the end instead.
    stream.writeRawData(user.constData(), user.size());
    stream << quint8(0);
    stream.writeRawData(password.constData(), password.size());
    stream << quint8(0);
}

bool AccountSecurityLogin::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::LoginFailure},
                                    {2, QZPellexError::LoginExpired},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    // Emitted before the return, so a directly connected handler runs before the caller has the
    // result.
    if (ok)
        Q_EMIT loginSuccessful();
    else
        Q_EMIT loginFailed();
    return ok;
}

} // namespace QZPellexInternal
