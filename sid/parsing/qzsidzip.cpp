#include "qzsidzip.h"

#include "qzsidlogging_p.h"

#include <zlib.h>

#include <atomic>
#include <climits>

namespace {

std::atomic<qint64> g_outputLimit{QZSidZip::DefaultOutputLimit};

// Output is produced in chunks of this size; the result does not depend on it.
constexpr int ChunkSize = 64 * 1024;

// 15 for the largest window, plus 32 to accept a zlib or a gzip header.
constexpr int WindowBitsAutoDetect = 15 + 32;

} // namespace

qint64 QZSidZip::getOutputLimit()
{
    return g_outputLimit.load(std::memory_order_relaxed);
}

void QZSidZip::setOutputLimit(qint64 bytes)
{
    g_outputLimit.store(bytes > 0 ? bytes : DefaultOutputLimit, std::memory_order_relaxed);
}

QByteArray QZSidZip::uncompress(const QByteArray &data)
{
    return uncompress(data, getOutputLimit());
}

QByteArray QZSidZip::uncompress(const QByteArray &data, qint64 outputLimit)
{
    // Nothing shorter than this can be a stream worth inflating.
    if (data.size() <= 4)
        return QByteArray();
    if (outputLimit <= 0)
        outputLimit = DefaultOutputLimit;

    z_stream stream = {};
    if (inflateInit2(&stream, WindowBitsAutoDetect) != Z_OK)
        return QByteArray();

    const auto *input = reinterpret_cast<const Bytef *>(data.constData());
    qsizetype inputLeft = data.size();
    auto feedInput = [&]() {
        // avail_in is 32 bits wide: hand larger inputs over piece by piece.
        if (stream.avail_in == 0 && inputLeft > 0) {
            const uInt piece = inputLeft > qsizetype(UINT_MAX) ? UINT_MAX : uInt(inputLeft);
            stream.next_in = const_cast<Bytef *>(input);
            stream.avail_in = piece;
            input += piece;
            inputLeft -= piece;
        }
    };

    QByteArray output;
    for (;;) {
        feedInput();
        const qsizetype before = output.size();
        output.resize(before + ChunkSize);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + before);
        stream.avail_out = ChunkSize;

        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
            qCWarning(lcZarvelSid, "Compressed interface definition is corrupt (%s).",
                      stream.msg ? stream.msg : "inflate failed");
            inflateEnd(&stream);
            return QByteArray();
        }
        const qsizetype produced = ChunkSize - qsizetype(stream.avail_out);
        output.resize(before + produced);
        if (output.size() > outputLimit) {
            qCWarning(lcZarvelSid, "Compressed interface definition inflates beyond the limit of %lld bytes.",
                      static_cast<long long>(outputLimit));
            inflateEnd(&stream);
            return QByteArray();
        }
        if (result == Z_STREAM_END)
            break;
        // Go on while the chunk was filled (more output may be waiting) or
        // while input pieces are left; a chunk left partly empty means the
        // input is used up: what was inflated so far is the result.
        const bool moreInput = stream.avail_in == 0 && inputLeft > 0;
        if (produced < ChunkSize && !moreInput)
            break;
    }
    inflateEnd(&stream);
    return output;
}
