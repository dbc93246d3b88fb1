#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvanta {

// One piece of a raw DEFLATE stream, compressed on its own so that the pieces of a large
// file can be compressed side by side.
struct DeflatedBlock {
    std::vector<unsigned char> data;
    std::uint32_t crc = 0;  // CRC-32 of the uncompressed bytes
    std::size_t length = 0; // uncompressed bytes
};

// The window DEFLATE matches may reach back into.
constexpr std::size_t DEFLATE_WINDOW = std::size_t{32} * 1024;

// Compresses `data` at zlib's default level, primed with up to DEFLATE_WINDOW bytes that
// precede it in the file, so that matches may reach back across the block's start. A block
// that is not the last ends on a byte boundary without the final-block mark, so the
// blocks of a file, joined in order, form one valid stream.
DeflatedBlock deflateBlock(std::span<const unsigned char> dictionary,
                           std::span<const unsigned char> data, bool last);

} // namespace corvanta
