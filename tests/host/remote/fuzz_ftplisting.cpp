// libFuzzer target: FTP LIST replies. No entry may name a path outside the
// listed folder.
#include "ftpurlinfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (const FtpUrlInfo &entry : FtpUrlInfo::parseListing(bytes, QDate(2026, 6, 1))) {
        const QString name = entry.name();
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')))
            __builtin_trap();
    }
    return 0;
}
