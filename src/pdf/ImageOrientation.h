#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <span>

namespace corvanta {

// The EXIF orientation of a picture: how the stored rows must be turned or mirrored to
// show it upright. A phone held upright stores the sensor's rows sideways and says so here.
namespace image_orientation {

constexpr int kUpright = 1;

// Whether an APP1 marker's payload is an EXIF block (others hold XMP, for one).
bool isExif(std::span<const std::uint8_t> payload);

// The orientation tag (1..8) of an APP1 marker's payload ("Exif\0\0" and a TIFF structure);
// kUpright when there is none or it cannot be read.
int fromExif(std::span<const std::uint8_t> payload);

// True for the orientations that turn the picture by a quarter, swapping width and height.
inline bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The picture as it is meant to be seen.
RasterImage applied(RasterImage image, int orientation);

} // namespace image_orientation
} // namespace corvanta
