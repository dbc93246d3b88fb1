#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <span>

namespace corvanta {

// Decodes a whole PNG file held in memory through libpng, which expands
// palettes and grey to RGB, strips 16-bit samples to 8, undoes interlacing and turns a tRNS
// chunk into alpha. Throws ImageError with libpng's message.
RasterImage decodePng(std::span<const std::uint8_t> bytes);

} // namespace corvanta
