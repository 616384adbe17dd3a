#include "qzpxreplyvalue_p.h"

#include "qzsidvariable.h"

#include <QIODevice>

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
