#ifndef READVALUE_H
#define READVALUE_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include "qzsidwirelayout.h"

#include <QPointer>

#include "qzsidvariable.h"

namespace QZPellexInternal {

// Reads one variable's value by its handle; the variable decodes the reply.
class QTZARVELPELLEX_TESTS_EXPORT ReadValue : public Request
{
    Q_OBJECT

public:
    ReadValue(QZSidVariable *variable, int timeout);
    quint8 getIdentifier() const override { return ReadValueId; }
    QZSidVariable *getVariable() const { return m_variable; }

protected Q_SLOTS:
    void handleTimeout() override;

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    bool judgesReplyLength() const override;
    bool argumentsFit(const char *data, qsizetype size) const override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QPointer<QZSidVariable> m_variable;
    QZSidWireLayout m_layout;
    bool m_valueRejected = false;
};

} // namespace QZPellexInternal

#endif // READVALUE_H
