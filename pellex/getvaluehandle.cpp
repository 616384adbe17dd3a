/*
 * Sends a value's name and keeps the 32-bit handle that comes back.
 */
#include "getvaluehandle.h"

#include <QDataStream>

namespace QZPellexInternal {

GetValueHandle::GetValueHandle(const QString &name, int timeout)
    : Request(timeout)
    , m_name(name)
{
    // Has to match the one quint32 that ReadReplyArguments takes from the stream.
    setReplyArgumentsSize(4);
}

bool GetValueHandle::interpretResultCode()
{
    const bool ok = applyResultMap({{1, QZPellexError::UnknownName},
                                    {UnsupportedResult, QZPellexError::UnsupportedFunction}});
    // A refused lookup drops any handle from before, so getHandle() cannot pair an old handle with
    // a failure.
    if (!ok)
        m_handle = 0;
    return ok;
}

void GetValueHandle::ReadReplyArguments(QDataStream &stream)
{
    quint32 handle = 0;
    stream >> handle;
    m_handle = handle;
}

void GetValueHandle::WriteRequestArguments(QDataStream &stream)
{
    const QByteArray name = m_name.toLatin1();
    stream.writeRawData(name.constData(), name.size());
    stream << quint8(0);
}

} // namespace QZPellexInternal
