/*
 * Sends a variable's handle, type and value, then settles the variable's pending write by the
 * outcome. The result byte is first turned into a protocol error, which is attached to the
 * variable when the write failed. The variable is held by a weak pointer: once it is destroyed,
 * the request still ends but records nothing on it.
 */
#include "writevalue.h"

#include "qzsidvariable.h"

#include <QDataStream>

namespace QZPellexInternal {

WriteValue::WriteValue(QZSidVariable *variable, int timeout)
    : Request(timeout)
    , m_variable(variable)
{
    // A reply is the result byte alone, so replyFits() turns down anything longer.
    setReplyArgumentsSize(0);
}

void WriteValue::WriteRequestArguments(QDataStream &stream)
{
    if (!m_variable)
        return;
    stream << quint32(m_variable->getPellexHandle());
    stream << quint8(m_variable->getTypeIdentifier());
    m_variable->getValueToDataStream(stream);
}

bool WriteValue::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::UnrecognizedHandle},
                                    {2, QZPellexError::ValueOutOfRange},
                                    {3, QZPellexError::ChangeTooLarge},
                                    {4, QZPellexError::ConfigureLockout},
                                    {5, QZPellexError::TypeMismatch},
                                    {6, QZPellexError::MonitorValue},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    // The result still reaches the caller when there is no variable to record it on.
    if (!m_variable)
        return ok;
    if (ok) {
        // A success also clears what earlier failed, timed-out or locked-out writes left behind.
        m_variable->clearError(QZSidError::WriteValueFailed);
        m_variable->clearError(QZSidError::WriteValueTimedOut);
        m_variable->clearError(QZSidError::WriteSecurityLockout);
        m_variable->setWriteInProgress(false, true);
    } else {
        m_variable->setError(QZSidError(QZSidError::WriteValueFailed, m_protocolError, QStringLiteral("")));
        m_variable->setWriteInProgress(false, false);
    }
    return ok;
}

void WriteValue::handleTimeout()
{
    if (m_variable) {
        m_variable->setError(QZSidError(QZSidError::WriteValueTimedOut, tr("Writing Value timed out."),
                                        QStringLiteral("")));
        // The write is over: roll it back now, the link is about to drop.
        m_variable->setWriteInProgress(false, false);
    }
    Request::handleTimeout();
}

} // namespace QZPellexInternal
