#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvanta {

// The bytes as one zlib stream, as a PDF FlateDecode filter reads it. Throws ImageError with
// zlib's message.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes);

} // namespace corvanta
