#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvanta {

// The bytes as one zlib stream, as a PDF FlateDecode filter reads it, at zlib's fastest level:
// on predictor-filtered image rows it takes about half the time of the default level for a few
// per cent more bytes on photographs (flat pictures stay a few kilobytes either way). Throws
// ImageError with zlib's message.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes);

// The same, or nothing as soon as the stream would grow beyond `limit` bytes: a photograph,
// which compresses far better as JPEG, is given up after a fraction of the work.
std::optional<std::vector<std::uint8_t>> deflateBytesWithin(std::span<const std::uint8_t> bytes,
                                                            std::size_t limit);

} // namespace corvanta
