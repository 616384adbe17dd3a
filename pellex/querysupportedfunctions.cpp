/*
 * Reads the list of opcodes from the rest of the reply into a list supplied by the caller.
 */
#include "querysupportedfunctions.h"

#include "qzpxreplyvalue_p.h"

namespace QZPellexInternal {

QuerySupportedFunctions::QuerySupportedFunctions(QList<quint8> *functions, int timeout)
    : Request(timeout)
    , m_functions(functions)
{
}

bool QuerySupportedFunctions::interpretResultCode()
{
    return applyResultMap({{UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

void QuerySupportedFunctions::ReadReplyArguments(QDataStream &stream)
{
    const QByteArray opcodes = QZPXReplyValue::readRest(stream);
    if (!m_functions)
        return;
    m_functions->clear();
    // The cast keeps an opcode such as 0x90 at 144 where char is signed.
    for (char opcode : opcodes)
        m_functions->append(quint8(opcode));
}

} // namespace QZPellexInternal
