/*
 * Fetches the control identifier text into a string supplied by the caller, after checking that
 * the reply bytes fit a text.
 */
#include "getcontrolidentifier.h"

#include "qzpxreplyvalue_p.h"

namespace QZPellexInternal {

GetControlIdentifier::GetControlIdentifier(QString *target, int timeout)
    : Request(timeout)
    , m_target(target)
{
}

QString GetControlIdentifier::getControlIdentifier() const
{
    // Reads through the pointer at each call, so it shows the string's present content; without a
    // target the result is a null string.
    return m_target ? *m_target : QString();
}

bool GetControlIdentifier::argumentsFit(const char *data, qsizetype size) const
{
    return QZPXReplyValue::textFits(data, size);
}

bool GetControlIdentifier::interpretResultCode()
{
    return applyResultMap({{UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

void GetControlIdentifier::ReadReplyArguments(QDataStream &stream)
{
    const QString text = QZPXReplyValue::readText(stream);
    if (m_target)
        *m_target = text;
}

} // namespace QZPellexInternal
