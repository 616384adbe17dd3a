#ifndef QZSIDZIP_H
#define QZSIDZIP_H

#include "qtzarvelsid_export.h"

#include <QByteArray>

// Inflation of compressed interface definitions: one zlib (RFC 1950) or gzip
// (RFC 1952) stream, the header kind detected automatically.
//
// A stream cut short yields what could be inflated up to the cut (the reader
// then reports the truncated XML); a corrupt stream, a stream that needs a
// preset dictionary and a stream whose output would exceed the output limit
// yield an empty array. Bytes after the end of the stream are ignored.
class QTZARVELSID_TESTS_EXPORT QZSidZip
{
public:
    // Default output limit: far above any real definition, low enough that a
    // compressed bomb cannot exhaust memory.
    static constexpr qint64 DefaultOutputLimit = qint64(256) * 1024 * 1024;

    static QByteArray uncompress(const QByteArray &data);
    // The same with an explicit limit on the inflated size, in bytes.
    static QByteArray uncompress(const QByteArray &data, qint64 outputLimit);

    // Process-wide limit used by uncompress(data); a value of 0 or below
    // restores the default.
    static qint64 getOutputLimit();
    static void setOutputLimit(qint64 bytes);

private:
    QZSidZip() = delete;
};

#endif // QZSIDZIP_H
