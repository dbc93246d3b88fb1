#include "pdf/PreparedImage.h"

#include "pdf/Deflate.h"
#include "pdf/JpegDecoder.h"
#include "pdf/JpegEncoder.h"
#include "pdf/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvanta {

namespace {

constexpr std::uint8_t kPngUpFilter = 2;
constexpr double kPointsPerInch = 72;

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

PreparedImage shapeOf(const RasterImage& image) {
    PreparedImage prepared;
    prepared.width = image.width;
    prepared.height = image.height;
    if (image.hasAlpha())
        prepared.alpha = deflateBytes(upFiltered(image.alpha, image.height));
    return prepared;
}

// A reduced photograph takes a tenth of the room as JPEG; a flat logo stays smaller, and
// sharp, as Flate. Flate is given up as soon as it outgrows the JPEG.
PreparedImage smallerOfJpegAndFlate(const RasterImage& image) {
    PreparedImage prepared = shapeOf(image);
    std::vector<std::uint8_t> jpeg = compressJpeg(image, PreparedImage::kJpegQuality);
    if (auto flate = deflateBytesWithin(upFiltered(image.rgb, image.height), jpeg.size())) {
        prepared.colour = std::move(*flate);
    } else {
        prepared.encoding = PreparedImage::Encoding::Dct;
        prepared.colour = std::move(jpeg);
    }
    return prepared;
}

PreparedImage asItIs(std::span<const std::uint8_t> file, const ImageInfo& info) {
    PreparedImage prepared;
    prepared.width = info.width;
    prepared.height = info.height;
    prepared.components = info.components;
    prepared.encoding = PreparedImage::Encoding::Dct;
    prepared.colour.assign(file.begin(), file.end());
    return prepared;
}

} // namespace

PixelSize PreparedImage::printSize(int width, int height, std::span<const ImageSize> boxes) {
    double widest = 0;
    for (const ImageSize& box : boxes)
        widest = std::max(widest, ImageSize::fitting(width, height, box.width, box.height).width);
    const double scale = widest / kPointsPerInch * kPrintResolution / width;
    if (!(scale < 1))
        return {width, height};
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

PreparedImage PreparedImage::prepare(std::span<const std::uint8_t> file,
                                     const std::filesystem::path& name,
                                     std::span<const ImageSize> boxes) {
    const ImageInfo info = RasterImage::probe(file, name);
    const PixelSize upright = {info.uprightWidth(), info.uprightHeight()};
    const PixelSize target = printSize(upright.width, upright.height, boxes);
    const bool reduced = target != upright;
    const bool jpeg = info.format == ImageInfo::Format::Jpeg;
    // Only a file that decodes without fault goes in as it is, and only up to its end marker:
    // a PDF reader must be able to decode it, and what follows is no part of the picture.
    if (jpeg && !reduced && info.embeddableJpeg && info.orientation == 1) {
        if (const std::optional<std::size_t> length = cleanJpegLength(file))
            return asItIs(file.first(*length), info);
    }
    const RasterImage image = RasterImage::decode(file, info, target.width, target.height);
    // A picture that was reduced or decoded from JPEG is no exact copy of anything anyway.
    return reduced || jpeg ? smallerOfJpegAndFlate(image) : from(image);
}

PreparedImage PreparedImage::from(const RasterImage& image) {
    PreparedImage prepared = shapeOf(image);
    prepared.colour = deflateBytes(upFiltered(image.rgb, image.height));
    return prepared;
}

} // namespace corvanta
