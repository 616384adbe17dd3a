// libFuzzer target: inflation of arbitrary bytes, and a document opened from
// them as a compressed definition.
#include "fuzz_sidparser.h"
#include "qzsiddocument.h"
#include "qzsidinteger.h"
#include "qzsidzip.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SidFuzz::initialize();
    // Keeps each input cheap; bombs still hit the limit.
    QZSidZip::setOutputLimit(4 * 1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray plain = QZSidZip::uncompress(bytes);
    if (plain.size() > QZSidZip::getOutputLimit())
        __builtin_trap();
    QZSidDocument document;
    document.setCached(true);
    document.setCompressedInterfaceDefinition(bytes);
    std::unique_ptr<QZSidInteger> item(document.getInteger(QStringLiteral("A")));
    return 0;
}
