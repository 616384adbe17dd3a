// libFuzzer target: the cached reader over arbitrary bytes.
#include "fuzz_sidparser.h"
#include "qzsidparsercached.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SidFuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SidFuzz::run<QZSidParserCached>(data, size);
    return 0;
}
