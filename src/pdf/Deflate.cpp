#include "pdf/Deflate.h"

#include "pdf/RasterImage.h"

#include <zlib.h>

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

    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > std::numeric_limits<uInt>::max() / 2)
            throw ImageError("Image too large to compress");
        std::vector<std::uint8_t> out(deflateBound(&stream_, static_cast<uLong>(bytes.size())));
        // zlib takes its input as non-const but never writes to it.
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = static_cast<uInt>(bytes.size());
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<uInt>(out.size());
        // deflateBound guarantees room for the whole stream in one call.
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            fail("failed");
        out.resize(stream_.total_out);
        return out;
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
    return deflater.compress(bytes);
}

} // namespace corvanta
