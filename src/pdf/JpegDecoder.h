#pragma once

#include "pdf/RasterImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvanta {

// What a JPEG file's header says, read without decoding any pixel.
struct JpegHeader {
    int width = 0; // as stored, before the orientation is applied
    int height = 0;
    int orientation = 1; // EXIF, 1..8
    // 1 (grey) or 3 (YCbCr) components of 8 bits, Huffman-coded: what every PDF reader
    // decodes, so the file can go into a PDF as it is.
    bool embeddable = false;
    int components = 0;
};

// Throws ImageError with libjpeg's message, or when the declared size is beyond the limit.
JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes);

// Checks the header found in the first bytes of a file (all of them may be there, or not):
// throws ImageError when it declares a size beyond the limit; anything else is left to the
// reading of the whole file.
void checkJpegHeader(std::span<const std::uint8_t> first);

// Decodes the whole file at the smallest scale to find out whether it can go into a PDF as
// it is: the length of its data up to and including the end marker (what follows belongs to
// no picture) when it decodes without fault; nothing when libjpeg had to make up for damaged
// or missing data. Throws ImageError with libjpeg's message when it cannot be decoded.
std::optional<std::size_t> cleanJpegLength(std::span<const std::uint8_t> bytes);

// Decodes a JPEG file held in memory through libjpeg: baseline or progressive, grey, colour
// or CMYK (Adobe's inverted CMYK included), always to RGB, in its stored orientation. The
// picture comes out reduced to exactly width x height (at most the stored size): libjpeg
// decodes it already scaled by a multiple of 1/8, at a fraction of the full cost, and area
// averaging does the rest. Throws ImageError with libjpeg's message.
RasterImage decodeJpeg(std::span<const std::uint8_t> bytes, int width, int height);

} // namespace corvanta
