// libFuzzer target: KM service replies, whole and as the pieces a TCP stream
// may deliver.
#include "kmservice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const KMServiceResponse response = KMServiceResponse::parse(bytes);
    if (response.errorCode == 0 && (response.command == 3 || response.command == 1000)) {
        const QString path = response.data.value(QStringLiteral("path"));
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/../")))
            __builtin_trap();
        // A folder path an FTP command can reach: no line break or other
        // control character.
        for (const QChar c : path) {
            if (c.category() == QChar::Other_Control)
                __builtin_trap();
        }
    }
    // A malformed reply is reported against the request sent, whatever the
    // peer put where the echoed code belongs.
    const KMServiceResponse answer = KMServiceResponse::parse(bytes, 1000);
    if (answer.errorCode == KMServiceResponse::Malformed
        && !answer.errorString.startsWith(QLatin1String("Malformed reply to KM request 1000: ")))
        __builtin_trap();
    for (int cut = 0; cut <= bytes.size(); cut += 1 + bytes.size() / 8)
        KMServiceResponse::isComplete(bytes.left(cut));
    return 0;
}
