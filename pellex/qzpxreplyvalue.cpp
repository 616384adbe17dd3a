#include "qzpxreplyvalue_p.h"

#include "qzsidvariable.h"

#include <QIODevice>

#include <cstring>

namespace QZPellexInternal {

namespace QZPXReplyValue {

bool take(QDataStream &stream, const QZSidWireLayout &layout, QByteArray *bytes)
{
    bytes->clear();
    switch (layout.getKind()) {
    case QZSidWireLayout::Fixed: {
        const int size = layout.getSize();
        if (size <= 0)
            return true;
        bytes->resize(size);
        if (stream.readRawData(bytes->data(), size) != size) {
            bytes->clear();
            return false;
        }
        return true;
    }
    case QZSidWireLayout::Terminated: {
        const int limit = layout.getSize();
        while (limit <= 0 || bytes->size() < limit) {
            char c = 0;
            if (stream.readRawData(&c, 1) != 1)
                return false;
            bytes->append(c);
            if (c == 0)
                break;
        }
        return true;
    }
    case QZSidWireLayout::Unsupported:
        break;
    }
    return false;
}

qsizetype valueLength(const char *data, qsizetype size, const QZSidWireLayout &layout)
{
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

bool apply(QZSidVariable *variable, const QByteArray &bytes, int streamVersion)
{
    QDataStream value(bytes);
    value.setVersion(streamVersion);
    return variable->setValueFromDataStream(value);
}

QString readText(QDataStream &stream)
{
    QString text;
    char c = 0;
    while (stream.readRawData(&c, 1) == 1 && c != 0)
        text.append(QChar::fromLatin1(c));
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
