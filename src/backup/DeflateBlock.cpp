#include "backup/DeflateBlock.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace corvanta {

namespace {

struct Deflater {
    z_stream stream{};
    Deflater() {
        // raw DEFLATE (negative window bits): the ZIP member carries no zlib header
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("Cannot start compressing: out of memory");
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

[[noreturn]] void fail(const z_stream& stream) {
    throw std::runtime_error(std::string("Compression failed: ") +
                             (stream.msg ? stream.msg : "zlib error"));
}

} // namespace

DeflatedBlock deflateBlock(std::span<const unsigned char> dictionary,
                           std::span<const unsigned char> data, bool last) {
    Deflater deflater;
    z_stream& stream = deflater.stream;
    if (dictionary.size() > DEFLATE_WINDOW)
        dictionary = dictionary.last(DEFLATE_WINDOW);
    if (!dictionary.empty() && deflateSetDictionary(&stream, dictionary.data(),
                                                    static_cast<uInt>(dictionary.size())) != Z_OK)
        fail(stream);

    DeflatedBlock block;
    block.length = data.size();
    block.crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), data.data(), static_cast<z_size_t>(data.size())));
    // room for the whole result at once: the bound plus the sync marker (empty stored block)
    block.data.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = block.data.data();
    stream.avail_out = static_cast<uInt>(block.data.size());
    // A sync flush ends on a byte boundary with an empty stored block that is not final.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    const int result = deflate(&stream, flush);
    if ((last && result != Z_STREAM_END) || (!last && result != Z_OK) || stream.avail_in != 0)
        fail(stream);
    block.data.resize(stream.total_out);
    return block;
}

} // namespace corvanta
