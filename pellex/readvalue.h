#ifndef READVALUE_H
#define READVALUE_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include "qzsidvariablewatcher_p.h"
#include "qzsidwirelayout.h"

#include "qzsidvariable.h"

namespace QZPellexInternal {

// Reads one variable's value by its handle; the variable decodes the reply.
// A variable that goes while the read is under way is forgotten: the
// connection tells the read (forgetVariable) when its read list watches the
// variable, otherwise the read watches it itself.
class QTZARVELPELLEX_TESTS_EXPORT ReadValue : public Request, private QZSidVariableWatcher
{
    Q_OBJECT

public:
    ReadValue(QZSidVariable *variable, int timeout);
    ~ReadValue() override;
    void forgetVariable(QZSidVariable *variable) override;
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
    void variableGone(QZSidVariable *variable) override;

    QZSidVariable *m_variable;
    QZSidWireLayout m_layout;
    bool m_valueRejected = false;
    // The read itself watches the variable (nothing else did).
    bool m_watched = false;
};

} // namespace QZPellexInternal

#endif // READVALUE_H
