#ifndef QUERYSUPPORTEDFUNCTIONS_H
#define QUERYSUPPORTEDFUNCTIONS_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QList>

namespace QZPellexInternal {

// Asks which opcodes the control offers; the reply lists one byte per opcode.
class QTZARVELPELLEX_TESTS_EXPORT QuerySupportedFunctions : public Request
{
    Q_OBJECT

public:
    // functions: the engine's list, replaced by the answer on success.
    QuerySupportedFunctions(QList<quint8> *functions, int timeout);
    quint8 getIdentifier() const override { return QuerySupportedFunctionsId; }

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;

private:
    QList<quint8> *m_functions;
};

} // namespace QZPellexInternal

#endif // QUERYSUPPORTEDFUNCTIONS_H
