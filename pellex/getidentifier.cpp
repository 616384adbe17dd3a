/*
 * Fetches one of two identifier texts, selected by an opcode fixed at construction, into a string
 * supplied by the caller; both kinds share the same reply handling.
 */
#include "getidentifier.h"

#include "qzpxreplyvalue_p.h"

namespace QZPellexInternal {

GetIdentifier::GetIdentifier(quint8 opcode, QString *target, int timeout)
    : Request(timeout)
    , m_opcode(opcode)
    , m_target(target)
{
    // Checked in debug builds; a release build sends whatever opcode it was given.
    Q_ASSERT(opcode == GetControlIdentifierId || opcode == GetApplicationIdentifierId);
}

QString GetIdentifier::getText() const
{
    return m_target ? *m_target : QString();
}

bool GetIdentifier::argumentsFit(const char *data, qsizetype size) const
{
    return QZPXReplyValue::textFits(data, size);
}

bool GetIdentifier::interpretResultCode()
{
    return applyResultMap({{UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

void GetIdentifier::ReadReplyArguments(QDataStream &stream)
{
    const QString text = QZPXReplyValue::readText(stream);
    if (m_target)
        *m_target = text;
}

} // namespace QZPellexInternal
