#ifndef GETVALUEHANDLE_H
#define GETVALUEHANDLE_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QString>

namespace QZPellexInternal {

// Looks a value's handle up by name (Latin-1, 0-terminated on the wire).
class QTZARVELPELLEX_TESTS_EXPORT GetValueHandle : public Request
{
    Q_OBJECT

public:
    GetValueHandle(const QString &name, int timeout);
    quint8 getIdentifier() const override { return GetValueHandleId; }
    // 0 until a successful reply.
    quint32 getHandle() const { return m_handle; }
    QString getName() const { return m_name; }

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QString m_name;
    quint32 m_handle = 0;
};

} // namespace QZPellexInternal

#endif // GETVALUEHANDLE_H
