/*
 * Locates and reads the values of a reply. The cursor walks the raw bytes, asks valueLength()
 * where each value ends, and passes exactly that slice to the variable; the free functions serve
 * replies read as plain text or as one block of bytes.
 */
#include "qzpxreplyvalue_p.h"

#include "qzsidvariable.h"

#include <QIODevice>

#include <cstring>

namespace QZPellexInternal {

namespace QZPXReplyValue {

ReplyCursor::ReplyCursor(QDataStream &stream)
    : m_device(qobject_cast<QBuffer *>(stream.device()))
{
    if (m_device) {
        // The bytes are borrowed, not copied, so the QBuffer's contents must not change while the
        // cursor lives.
        m_data = m_device->data().constData();
        m_size = m_device->data().size();
        m_position = qBound<qsizetype>(0, m_device->pos(), m_size);
    } else {
        if (QIODevice *device = stream.device())
            m_ownBytes = device->readAll();
        m_data = m_ownBytes.constData();
        m_size = m_ownBytes.size();
    }
}

ReplyCursor::~ReplyCursor()
{
    if (m_device)
        m_device->seek(m_position);
}

bool ReplyCursor::takeByte(quint8 *byte)
{
    if (m_position >= m_size)
        return false;
    *byte = quint8(m_data[m_position++]);
    return true;
}

Outcome ReplyCursor::takeValue(const QZSidWireLayout &layout, QZSidVariable *variable)
{
    const qsizetype length = valueLength(m_data + m_position, m_size - m_position, layout);
    if (length < 0)
        return Outcome::Missing;
    const bool taken = !variable || variable->setValueFromBytes(m_data + m_position, length);
    // The position moves on even when the variable refused the value, so the next entry is still
    // read from its right place.
    m_position += length;
    return taken ? Outcome::Taken : Outcome::Rejected;
}

qsizetype valueLength(const char *data, qsizetype size, const QZSidWireLayout &layout)
{
    // A Fixed size below 0 counts as 0. For Terminated with limit 8, "AB" plus its 0 byte is 3
    // long, 8 bytes without a 0 are 8 long, and 5 bytes without a 0 give -1 because the end may
    // still be to come.
    switch (layout.getKind()) {
    case QZSidWireLayout::Fixed: {
        const qsizetype length = qMax(0, layout.getSize());
        return length <= size ? length : -1;
    }
    case QZSidWireLayout::Terminated: {
        const int limit = layout.getSize();
        const qsizetype window = limit > 0 ? qMin<qsizetype>(size, limit) : size;
        const void *end = std::memchr(data, 0, size_t(window));
        if (end)
            return static_cast<const char *>(end) - data + 1;
        // Without its 0 byte a value ends only at its limit.
        return limit > 0 && window == limit ? window : -1;
    }
    case QZSidWireLayout::Unsupported:
        break;
    }
    return -1;
}

bool textFits(const char *data, qsizetype size)
{
    const void *end = std::memchr(data, 0, size_t(size));
    return !end || static_cast<const char *>(end) == data + size - 1;
}

QString readText(QDataStream &stream)
{
    QString text;
    char c = 0;
    while (stream.readRawData(&c, 1) == 1 && c != 0)
        text.append(QChar::fromLatin1(c));
    // Text may end with the reply instead of a 0 byte, so running out of input must not leave the
    // stream in a failed state.
    stream.resetStatus();
    return text;
}

QByteArray readRest(QDataStream &stream)
{
    QIODevice *device = stream.device();
    return device ? device->readAll() : QByteArray();
}

} // namespace QZPXReplyValue

} // namespace QZPellexInternal
