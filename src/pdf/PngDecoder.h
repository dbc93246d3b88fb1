#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <span>

namespace corvanta {

// What a PNG file's header says, read without decoding any pixel.
struct PngHeader {
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// Throws ImageError with libpng's message, or when the declared size is beyond the limit.
PngHeader readPngHeader(std::span<const std::uint8_t> bytes);

// Checks the header chunk found in the first bytes of a file: throws ImageError when it
// declares a size beyond the limits; anything else is left to the reading of the whole file.
void checkPngHeader(std::span<const std::uint8_t> first);

// Decodes a whole PNG file held in memory through libpng, which expands palettes and grey to
// RGB, strips 16-bit samples to 8, undoes interlacing and turns a tRNS chunk into alpha.
// The picture comes out reduced to exactly width x height (at most the stored size) by area
// averaging as its rows are decoded. Of an interlaced file only the passes that give enough
// pixels for that size are read.
// Text chunks are skipped unread. Throws ImageError with libpng's message.
RasterImage decodePng(std::span<const std::uint8_t> bytes, int width, int height);

} // namespace corvanta
