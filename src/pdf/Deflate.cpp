#include "pdf/Deflate.h"

#include "pdf/RasterImage.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

namespace corvanta {

namespace {

// Owns one zlib compressor.
class Deflater {
public:
    Deflater() {
        if (deflateInit(&stream_, Z_BEST_SPEED) != Z_OK)
            fail("cannot start");
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Nothing when the stream does not fit into `limit` bytes.
    std::optional<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> bytes,
                                                      std::size_t limit) {
        if (bytes.size() > std::numeric_limits<uInt>::max() / 2)
            throw ImageError("Image too large to compress");
        const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(bytes.size()));
        std::vector<std::uint8_t> out(std::min(bound, limit));
        // zlib takes its input as non-const but never writes to it.
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = static_cast<uInt>(bytes.size());
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<uInt>(out.size());
        // deflateBound guarantees room for the whole stream in one call; with less room,
        // zlib stops where the room ends.
        const int result = deflate(&stream_, Z_FINISH);
        if (result == Z_STREAM_END) {
            out.resize(stream_.total_out);
            return out;
        }
        if (out.size() < bound && (result == Z_OK || result == Z_BUF_ERROR))
            return std::nullopt;
        fail("failed");
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw ImageError(std::string("Image compression ") + what + ": " +
                         (stream_.msg ? stream_.msg : "out of memory"));
    }

    z_stream stream_{};
};

} // namespace

std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes) {
    Deflater deflater;
    return *deflater.compress(bytes, std::numeric_limits<std::size_t>::max());
}

std::optional<std::vector<std::uint8_t>> deflateBytesWithin(std::span<const std::uint8_t> bytes,
                                                            std::size_t limit) {
    Deflater deflater;
    return deflater.compress(bytes, limit);
}

} // namespace corvanta
