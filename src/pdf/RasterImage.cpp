/*
 * Tells PNG from JPEG by the first bytes, not the file name, and hands the work to the matching
 * decoder. Probing yields the ImageInfo that decoding relies on for format, stored size and
 * orientation. Callers speak in upright sizes; decoding translates them to the sides as stored,
 * and turns the picture once its pixels are out.
 */
#include "pdf/RasterImage.h"

#include "common/PathText.h"
#include "pdf/ImageFile.h"
#include "pdf/ImageOrientation.h"
#include "pdf/JpegDecoder.h"
#include "pdf/PngDecoder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvanta {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The start-of-image marker and the 0xFF that opens the next marker.
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

void checkDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t limit) {
    if (width == 0 || height == 0)
        throw ImageError("The image declares no pixels");
    // Dividing the limit avoids a product that could overflow; the zero test above must come
    // first, as height is the divisor. With a limit of 100,000,000, a height of 6000 allows a
    // width up to 16,666.
    if (width > limit / height) {
        throw ImageError("The image declares " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels, more than the " +
                         std::to_string(limit / 1'000'000) + " megapixels drawn at most");
    }
}

int ImageInfo::uprightWidth() const {
    return image_orientation::swapsSides(orientation) ? height : width;
}

int ImageInfo::uprightHeight() const {
    return image_orientation::swapsSides(orientation) ? width : height;
}

std::vector<std::uint8_t> RasterImage::readFile(const std::filesystem::path& file) {
    return ImageFile(file).readAll();
}

void RasterImage::checkHeader(std::span<const std::uint8_t> first,
                              const std::filesystem::path& file) {
    if (startsWith(first, kPngSignature))
        checkPngHeader(first);
    else if (startsWith(first, kJpegSignature))
        checkJpegHeader(first);
    else
        throw ImageError("Not a PNG or JPEG image: " + utf8Text(file));
}

ImageInfo RasterImage::probe(std::span<const std::uint8_t> bytes,
                             const std::filesystem::path& file) {
    // A PNG sets only the size and leaves the other fields at their defaults.
    ImageInfo info;
    if (startsWith(bytes, kPngSignature)) {
        const PngHeader png = readPngHeader(bytes);
        info.width = png.width;
        info.height = png.height;
        return info;
    }
    if (startsWith(bytes, kJpegSignature)) {
        const JpegHeader jpeg = readJpegHeader(bytes);
        info.format = ImageInfo::Format::Jpeg;
        info.width = jpeg.width;
        info.height = jpeg.height;
        info.orientation = jpeg.orientation;
        info.embeddableJpeg = jpeg.embeddable;
        info.components = jpeg.components;
        return info;
    }
    throw ImageError("Not a PNG or JPEG image: " + utf8Text(file));
}

// The info must come from probing the same bytes: its width and height are upper bounds for
// std::clamp, which needs them to be at least 1.
RasterImage RasterImage::decode(std::span<const std::uint8_t> bytes, const ImageInfo& info,
                                int width, int height) {
    const bool swap = image_orientation::swapsSides(info.orientation);
    // For a picture stored 4000 x 3000 whose orientation swaps sides, an upright 300 x 400 is
    // asked of the decoder as 400 x 300.
    const int storedWidth = std::clamp(swap ? height : width, 1, info.width);
    const int storedHeight = std::clamp(swap ? width : height, 1, info.height);
    RasterImage stored = info.format == ImageInfo::Format::Jpeg
                             ? decodeJpeg(bytes, storedWidth, storedHeight)
                             : decodePng(bytes, storedWidth, storedHeight);
    return image_orientation::applied(std::move(stored), info.orientation);
}

RasterImage RasterImage::decode(std::span<const std::uint8_t> bytes,
                                const std::filesystem::path& file) {
    const ImageInfo info = probe(bytes, file);
    // Asking for the full upright size gives the stored size once decode swaps it back, so nothing
    // is reduced.
    return decode(bytes, info, info.uprightWidth(), info.uprightHeight());
}

RasterImage RasterImage::load(const std::filesystem::path& file) {
    // The bytes read live until decode returns, which is as long as its span needs them.
    return decode(readFile(file), file);
}

} // namespace corvanta
