// libFuzzer target: the uncached reader over arbitrary bytes.
#include "fuzz_sidparser.h"
#include "qzsidparseruncached.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SidFuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SidFuzz::run<QZSidParserUncached>(data, size);
    return 0;
}
