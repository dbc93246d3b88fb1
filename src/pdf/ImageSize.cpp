/*
 * Scales pixel dimensions by one common factor into a box.
 */
#include "pdf/ImageSize.h"

#include <algorithm>

namespace corvanta {

ImageSize ImageSize::fitting(int pixelWidth, int pixelHeight, double maxWidth, double maxHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {maxWidth, maxHeight};
    // 200 x 100 pixels in a 100 x 100 box: min(0.5, 1) gives 100 x 50.
    const double factor = std::min(maxWidth / pixelWidth, maxHeight / pixelHeight);
    return {pixelWidth * factor, pixelHeight * factor};
}

} // namespace corvanta
