#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <span>

namespace corvanta {

// Decodes a whole JPEG file held in memory through libjpeg: baseline or progressive, grey,
// colour or CMYK (Adobe's inverted CMYK included), always to RGB. Throws ImageError with
// libjpeg's message.
RasterImage decodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace corvanta
