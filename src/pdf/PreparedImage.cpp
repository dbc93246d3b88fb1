#include "pdf/PreparedImage.h"

#include "pdf/Deflate.h"
#include "pdf/RasterImage.h"

#include <algorithm>

namespace corvanta {

namespace {

constexpr std::uint8_t kPngUpFilter = 2;

// Each row minus the row above, behind the filter's tag byte: flat and smoothly shaded
// pictures, as logos and scans are, then compress far better and faster than raw samples.
std::vector<std::uint8_t> upFiltered(const std::vector<std::uint8_t>& samples, int height) {
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    const std::size_t rowBytes = rows > 0 ? samples.size() / rows : 0;
    std::vector<std::uint8_t> out((rowBytes + 1) * rows);
    std::uint8_t* to = out.data();
    const std::uint8_t* above = nullptr;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = samples.data() + y * rowBytes;
        *to++ = kPngUpFilter;
        if (above) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                *to++ = static_cast<std::uint8_t>(row[i] - above[i]);
        } else {
            to = std::copy(row, row + rowBytes, to);
        }
        above = row;
    }
    return out;
}

} // namespace

PreparedImage PreparedImage::from(const RasterImage& image) {
    PreparedImage prepared;
    prepared.width = image.width;
    prepared.height = image.height;
    prepared.colour = deflateBytes(upFiltered(image.rgb, image.height));
    if (image.hasAlpha())
        prepared.alpha = deflateBytes(upFiltered(image.alpha, image.height));
    return prepared;
}

} // namespace corvanta
