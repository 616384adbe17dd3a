// libFuzzer target of the event-log file reading: the line parser, the
// indexer fed in two pieces against the indexer fed at once, and the line
// reader, which must find exactly the lines the indexer counted.

#include "eventlogcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString failure;
    if (!checkEventLogBytes(bytes, &failure)) {
        qFatal("%s", qPrintable(failure));
    }
    return 0;
}
