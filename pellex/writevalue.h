#ifndef WRITEVALUE_H
#define WRITEVALUE_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QPointer>

#include "qzsidvariable.h"

namespace QZPellexInternal {

/*
 * Writes one variable: handle, type code byte, value (the variable's value at
 * sending time). Every outcome ends the variable's write: a success confirms
 * it, a refusal, an empty reply or a time-out rolls it back with an error.
 */
class QTZARVELPELLEX_TESTS_EXPORT WriteValue : public Request
{
    Q_OBJECT

public:
    WriteValue(QZSidVariable *variable, int timeout);
    quint8 getIdentifier() const override { return WriteValueId; }
    QZSidVariable *getVariable() const { return m_variable; }

protected Q_SLOTS:
    void handleTimeout() override;

protected:
    bool interpretResultCode() override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QPointer<QZSidVariable> m_variable;
};

} // namespace QZPellexInternal

#endif // WRITEVALUE_H
