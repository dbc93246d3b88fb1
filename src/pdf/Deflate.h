#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvanta {

// The bytes as one zlib stream, as a PDF FlateDecode filter reads it, at zlib's fastest level:
// on predictor-filtered image rows it takes about half the time of the default level for a few
// per cent more bytes on photographs (flat pictures stay a few kilobytes either way). Throws
// ImageError with zlib's message.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes);

} // namespace corvanta
