#ifndef GETIDENTIFIER_H
#define GETIDENTIFIER_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

// Reads one of the control's identifier texts, chosen by the opcode (the
// control's, GetControlIdentifierId, or its application's,
// GetApplicationIdentifierId): no arguments; the reply is one byte per
// character up to a 0 byte.
class QTZARVELPELLEX_TESTS_EXPORT GetIdentifier : public Request
{
    Q_OBJECT

public:
    // target: the engine's string, replaced by the text of a successful reply.
    GetIdentifier(quint8 opcode, QString *target, int timeout);
    quint8 getIdentifier() const override { return m_opcode; }
    // The text now in the target string.
    QString getText() const;

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    bool judgesReplyLength() const override { return true; }
    bool argumentsFit(const char *data, qsizetype size) const override;

private:
    quint8 m_opcode;
    QString *m_target;
};

// The two identifier requests by name.
class GetControlIdentifier : public GetIdentifier
{
public:
    GetControlIdentifier(QString *target, int timeout)
        : GetIdentifier(GetControlIdentifierId, target, timeout)
    {
    }
    QString getControlIdentifier() const { return getText(); }
};

class GetApplicationIdentifier : public GetIdentifier
{
public:
    GetApplicationIdentifier(QString *target, int timeout)
        : GetIdentifier(GetApplicationIdentifierId, target, timeout)
    {
    }
    QString getApplicationIdentifier() const { return getText(); }
};

} // namespace QZPellexInternal

#endif // GETIDENTIFIER_H
