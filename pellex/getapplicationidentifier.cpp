/*
 * Fetches the application identifier text and stores it in a string that the caller supplies and
 * that has to outlive the request.
 */
#include "getapplicationidentifier.h"

#include "qzpxreplyvalue_p.h"

namespace QZPellexInternal {

GetApplicationIdentifier::GetApplicationIdentifier(QString *target, int timeout)
    : Request(timeout)
    , m_target(target)
{
}

QString GetApplicationIdentifier::getApplicationIdentifier() const
{
    return m_target ? *m_target : QString();
}

bool GetApplicationIdentifier::argumentsFit(const char *data, qsizetype size) const
{
    return QZPXReplyValue::textFits(data, size);
}

bool GetApplicationIdentifier::interpretResultCode()
{
    return applyResultMap({{UnsupportedResult, QZPellexError::UnsupportedFunction}});
}

void GetApplicationIdentifier::ReadReplyArguments(QDataStream &stream)
{
    const QString text = QZPXReplyValue::readText(stream);
    // The text is taken off the stream before the target is tested, so a null target does not
    // change what is read.
    if (m_target)
        *m_target = text;
}

} // namespace QZPellexInternal
