#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <vector>

namespace corvanta {

// The picture's colour as a baseline JPEG file (alpha is not part of it) at the given
// quality, 1 to 100, with full colour resolution. Throws ImageError with libjpeg's message.
std::vector<std::uint8_t> compressJpeg(const RasterImage& image, int quality);

} // namespace corvanta
