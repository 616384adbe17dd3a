#ifndef QUERYSUPPORTEDFUNCTIONS_H
#define QUERYSUPPORTEDFUNCTIONS_H

#include "request.h"

#include <QList>

// Asks which opcodes the control offers; the reply lists one byte per opcode.
class QTZARVELPELLEX_EXPORT QuerySupportedFunctions : public Request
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

#endif // QUERYSUPPORTEDFUNCTIONS_H
