#ifndef ACCOUNTSECURITYLOGIN_H
#define ACCOUNTSECURITYLOGIN_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

// Account login: user and password, each in UTF-8 followed by a 0 byte.
class QTZARVELPELLEX_TESTS_EXPORT AccountSecurityLogin : public Request
{
    Q_OBJECT

public:
    AccountSecurityLogin(const QString &user, const QString &password, int timeout);
    quint8 getIdentifier() const override { return AccountSecurityLoginId; }
    QString getUser() const { return m_user; }

Q_SIGNALS:
    void loginSuccessful();
    void loginFailed();

protected:
    bool interpretResultCode() override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QString m_user;
    QString m_password;
};

} // namespace QZPellexInternal

#endif // ACCOUNTSECURITYLOGIN_H
