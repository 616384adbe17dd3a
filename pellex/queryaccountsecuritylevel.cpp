/*
 * Asks for a security level, either with no arguments or with a user and password, and keeps the
 * one-byte answer; the constructor used decides which form is sent.
 */
#include "queryaccountsecuritylevel.h"

#include <QDataStream>

namespace QZPellexInternal {

QueryAccountSecurityLevel::QueryAccountSecurityLevel(int timeout)
    : Request(timeout)
{
    setReplyArgumentsSize(1);
}

QueryAccountSecurityLevel::QueryAccountSecurityLevel(const QString &user, const QString &password, int timeout)
    : Request(timeout)
    , m_user(user)
    , m_password(password)
{
    setReplyArgumentsSize(1);
}

void QueryAccountSecurityLevel::WriteRequestArguments(QDataStream &stream)
{
    // Streaming a QByteArray writes its length first: "abc" takes 4 + 3 = 7 bytes. An empty text
    // is skipped, so not even a zero length is sent for it.
    if (!m_user.isEmpty())
        stream << m_user.toUtf8();
    if (!m_password.isEmpty())
        stream << m_password.toUtf8();
}

void QueryAccountSecurityLevel::ReadReplyArguments(QDataStream &stream)
{
    quint8 level = 0;
    stream >> level;
    m_currentSecurityLevel = level;
}

bool QueryAccountSecurityLevel::interpretResultCode()
{
    return applyResultMap({{1, QZPellexError::LoginFailure},
                           {2, QZPellexError::LoginExpired},
                           {SecurityLockoutResult, QZPellexError::SecurityLockout},
                           {UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

} // namespace QZPellexInternal
