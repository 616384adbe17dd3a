// libFuzzer target: the byte stream of a KM connection, cut into reads. The
// input's first byte says how many cuts follow (0-7), the next bytes give the
// read sizes, the rest is the stream. However it is cut, the reader gives the
// same replies as for one read, loses and invents no byte, and every reply it
// gives is one whole reply.
#include "kmservice.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QList<QByteArray> readAll(const QList<QByteArray> &reads, QByteArray *pending)
{
    KMReplyReader reader;
    QList<QByteArray> replies;
    for (const QByteArray &bytes : reads)
        replies += reader.append(bytes);
    *pending = reader.takePending();
    check(!reader.hasPending());
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int cuts = data[0] % 8;
    if (size < size_t(1 + cuts))
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1 + cuts), qsizetype(size - 1 - cuts));
    QList<QByteArray> reads;
    qsizetype from = 0;
    for (int i = 0; i < cuts && from < stream.size(); ++i) {
        const qsizetype length = 1 + data[1 + i];
        reads.append(stream.mid(from, length));
        from += length;
    }
    if (from < stream.size())
        reads.append(stream.mid(from));

    QByteArray pending;
    const QList<QByteArray> replies = readAll(reads, &pending);
    QByteArray joined;
    for (const QByteArray &reply : replies) {
        joined += reply;
        if (reply.size() <= KMReplyReader::maxPending) {
            // One whole reply, and no shorter one inside it.
            check(KMReplyReader::firstReplyLength(reply) == reply.size());
            check(KMServiceResponse::isComplete(reply));
        }
        const KMServiceResponse response = KMServiceResponse::parse(reply);
        if (response.errorCode == 0 && (response.command == 3 || response.command == 1000)) {
            const QString path = response.data.value(QStringLiteral("path"));
            check(path.startsWith(QLatin1Char('/')));
            check(!path.contains(QLatin1String("/../")) && !path.endsWith(QLatin1String("/..")));
        }
        if (response.errorCode == KMServiceResponse::Malformed)
            check(!response.errorString.isEmpty());
    }
    check(joined + pending == stream);
    check(KMReplyReader::firstReplyLength(pending) == 0);

    if (stream.size() <= KMReplyReader::maxPending) {
        QByteArray wholePending;
        check(readAll({stream}, &wholePending) == replies);
        check(wholePending == pending);
    }
    return 0;
}
