#ifndef QUERYACCOUNTSECURITYLEVEL_H
#define QUERYACCOUNTSECURITYLEVEL_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

/*
 * Asks the control for the security level of the session (no arguments) or
 * of an account (user and password, each as a 32-bit length and its UTF-8
 * bytes, left out when empty). The reply is the level as one byte.
 */
class QTZARVELPELLEX_TESTS_EXPORT QueryAccountSecurityLevel : public Request
{
    Q_OBJECT

public:
    explicit QueryAccountSecurityLevel(int timeout);
    QueryAccountSecurityLevel(const QString &user, const QString &password, int timeout);
    quint8 getIdentifier() const override { return QueryAccountSecurityLevelId; }
    int getCurrentSecurityLevel() const { return m_currentSecurityLevel; }

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QString m_user;
    QString m_password;
    quint8 m_currentSecurityLevel = 0;
};

} // namespace QZPellexInternal

#endif // QUERYACCOUNTSECURITYLEVEL_H
