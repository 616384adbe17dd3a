/*
 * Asks for one variable's value by handle and hands the reply to the variable's decoder. The wire
 * layout is copied at construction and serves both to judge a reply's length and to take its
 * value. The variable may go in between: m_variable is then null, and the reply's length is still
 * judged by the layout alone.
 */
#include "readvalue.h"

#include "qzpxreplyvalue_p.h"
#include "qzsidvariable.h"

#include <QDataStream>

namespace QZPellexInternal {

ReadValue::ReadValue(QZSidVariable *variable, int timeout)
    : Request(timeout)
    , m_variable(variable)
{
    if (variable) {
        m_layout = variable->getWireLayout();
        m_watched = watchIfUnwatched(variable);
    }
}

ReadValue::~ReadValue()
{
    // Forgetting a variable has already nulled the pointer, so nothing is left to unwatch then.
    if (m_watched && m_variable)
        unwatch(m_variable);
}

void ReadValue::forgetVariable(QZSidVariable *variable)
{
    if (variable == m_variable)
        m_variable = nullptr;
}

void ReadValue::variableGone(QZSidVariable *variable)
{
    forgetVariable(variable);
}

void ReadValue::WriteRequestArguments(QDataStream &stream)
{
    if (m_variable)
        stream << quint32(m_variable->getPellexHandle());
}

void ReadValue::ReadReplyArguments(QDataStream &stream)
{
    m_valueRejected = false;
    if (!m_variable)
        return;
    QZPXReplyValue::ReplyCursor reply(stream);
    switch (reply.takeValue(m_layout, m_variable)) {
    case QZPXReplyValue::Outcome::Taken:
        break;
    case QZPXReplyValue::Outcome::Rejected:
        m_valueRejected = true; // the variable carries its own error now
        break;
    case QZPXReplyValue::Outcome::Missing:
        setReplyTruncated();
        break;
    }
}

bool ReadValue::judgesReplyLength() const
{
    return m_layout.isSupported();
}

bool ReadValue::argumentsFit(const char *data, qsizetype size) const
{
    // A value shorter or longer than its layout requires does not fit, so trailing bytes count
    // against the reply too.
    return QZPXReplyValue::valueLength(data, size, m_layout) == size;
}

bool ReadValue::interpretResultCode()
{
    // Must run before recordRead(), which takes the m_protocolError set here.
    const bool ok = applyResultMap({{1, QZPellexError::UnrecognizedHandle},
                                    {SecurityLockoutResult, QZPellexError::SecurityLockout},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    // A rejected value leaves the variable's own error in place.
    QZPXReplyValue::recordRead(m_variable, ok, !m_valueRejected, m_protocolError);
    return ok;
}

void ReadValue::handleTimeout()
{
    if (m_variable)
        m_variable->setError(QZSidError(QZSidError::ReadValueTimeout, tr("Reading Value timed out."),
                                        QStringLiteral("")));
    // Comes last, since a receiver of requestTimedOut() may discard the read.
    Request::handleTimeout();
}

} // namespace QZPellexInternal
