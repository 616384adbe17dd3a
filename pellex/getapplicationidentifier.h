#ifndef GETAPPLICATIONIDENTIFIER_H
#define GETAPPLICATIONIDENTIFIER_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

// Reads the control's application identifier: one byte per character up to a 0 byte.
class QTZARVELPELLEX_TESTS_EXPORT GetApplicationIdentifier : public Request
{
    Q_OBJECT

public:
    // target: the engine's string, replaced by the text of a successful reply.
    GetApplicationIdentifier(QString *target, int timeout);
    quint8 getIdentifier() const override { return GetApplicationIdentifierId; }
    QString getApplicationIdentifier() const;

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    bool judgesReplyLength() const override { return true; }
    bool argumentsFit(const char *data, qsizetype size) const override;

private:
    QString *m_target;
};

} // namespace QZPellexInternal

#endif // GETAPPLICATIONIDENTIFIER_H
