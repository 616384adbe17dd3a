/*
 * Logs in at a security level by sending the level and a code computed from the password once, in
 * the constructor. The result is announced by one of two signals, and a success also stores the
 * level as current.
 */
#include "setsecuritylevel.h"

#include <QDataStream>

namespace QZPellexInternal {

SetSecurityLevel::SetSecurityLevel(quint8 level, const QString &password, int timeout)
    : SetSecurityLevel(level, password, defaultAuthenticationMultiplier, timeout)
{
}

SetSecurityLevel::SetSecurityLevel(quint8 level, const QString &password, qint32 multiplier, int timeout)
    : Request(timeout)
    , m_level(level)
    , m_passwordCode(passwordCode(password, multiplier))
{
    setReplyArgumentsSize(0);
}

qint32 SetSecurityLevel::passwordCode(const QString &password, qint32 multiplier)
{
    quint32 code = 0;
    for (const QChar c : password) {
        const qint8 value = qint8(c.toLatin1());
        // With multiplier 31, "ab" gives 97, then 97 * 31 + 98 = 3105. A character 0xE9 counts as
        // -23; the unsigned arithmetic keeps the wrap at 32 bits well defined.
        code = code * quint32(multiplier) + quint32(qint32(value));
    }
    return qint32(code);
}

void SetSecurityLevel::WriteRequestArguments(QDataStream &stream)
{
    stream << m_level << m_passwordCode;
}

bool SetSecurityLevel::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::LoginInvalidLevel},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    if (ok) {
        // Set before the signal, so that its receivers read the new level.
        m_currentSecurityLevel = m_level;
        Q_EMIT loginSuccessful();
    } else {
        Q_EMIT loginFailed();
    }
    return ok;
}

} // namespace QZPellexInternal
