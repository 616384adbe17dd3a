#ifndef SETSECURITYLEVEL_H
#define SETSECURITYLEVEL_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

/*
 * Level login: the level byte and a 32-bit code derived from the password.
 * Only the code travels and only the code is kept: starting from 0, for each
 * character code = code * multiplier + (its Latin-1 value as a signed byte),
 * wrapping at 32 bits. The control must apply the same multiplier.
 */
class QTZARVELPELLEX_TESTS_EXPORT SetSecurityLevel : public Request
{
    Q_OBJECT

public:
    // The multiplier controls apply unless configured otherwise.
    static constexpr qint32 defaultAuthenticationMultiplier = 31;

    SetSecurityLevel(quint8 level, const QString &password, int timeout);
    SetSecurityLevel(quint8 level, const QString &password, qint32 multiplier, int timeout);
    quint8 getIdentifier() const override { return SetSecurityLevelId; }

    quint8 getLevel() const { return m_level; }
    quint8 getCurrentSecurityLevel() const { return m_currentSecurityLevel; }

    static qint32 passwordCode(const QString &password, qint32 multiplier = defaultAuthenticationMultiplier);

Q_SIGNALS:
    void loginSuccessful();
    void loginFailed();

protected:
    bool interpretResultCode() override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    quint8 m_level;
    qint32 m_passwordCode;
    quint8 m_currentSecurityLevel = 0;
};

} // namespace QZPellexInternal

#endif // SETSECURITYLEVEL_H
