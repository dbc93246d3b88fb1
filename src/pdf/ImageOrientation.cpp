/*
 * Finds the orientation in an EXIF payload and rearranges a decoded picture's pixels to match it.
 * fromExif checks the prefix, has TiffReader settle the byte order, then walks the first directory
 * until the orientation entry turns up; whatever cannot be read ends as kUpright. applied stands
 * apart from the parsing: it takes a plain number and builds a new picture by looking up the
 * stored pixel behind each upright one.
 */
#include "pdf/ImageOrientation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace corvanta::image_orientation {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kTiffStart = 6; // after "Exif\0\0"
constexpr std::size_t kEntrySize = 12;

// Reads the TIFF structure's numbers in the byte order its header names, never past its end.
class TiffReader {
public:
    explicit TiffReader(std::span<const std::uint8_t> tiff)
        : tiff_(tiff) {}

    // Must succeed before other numbers are read: it sets the byte order that u16 and u32 rely on,
    // and already reads the 42 in that order.
    bool readOrder() {
        if (tiff_.size() < 8)
            return false;
        if (tiff_[0] == 'I' && tiff_[1] == 'I')
            little_ = true;
        else if (tiff_[0] == 'M' && tiff_[1] == 'M')
            little_ = false;
        else
            return false;
        return u16(2) == 42;
    }

    // Subtracts instead of adding at + size, which could wrap round for a huge offset taken from
    // the file.
    bool fits(std::size_t at, std::size_t size) const {
        return at <= tiff_.size() && size <= tiff_.size() - at;
    }
    // Out of range reads give 0, so callers can follow offsets from the file unchecked.
    std::uint16_t u16(std::size_t at) const {
        if (!fits(at, 2))
            return 0;
        const unsigned a = tiff_[at];
        const unsigned b = tiff_[at + 1];
        return static_cast<std::uint16_t>(little_ ? a | b << 8 : a << 8 | b);
    }
    // Little-endian 08 00 00 00 has high 0 and low 8, giving 8. A number cut off halfway counts as
    // 0, not as its readable half.
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t high = u16(little_ ? at + 2 : at);
        const std::uint32_t low = u16(little_ ? at : at + 2);
        return fits(at, 4) ? high << 16 | low : 0;
    }

private:
    std::span<const std::uint8_t> tiff_;
    bool little_ = true;
};

} // namespace

bool isExif(std::span<const std::uint8_t> payload) {
    static constexpr std::array<std::uint8_t, kTiffStart> kExif = {'E', 'x', 'i', 'f', 0, 0};
    return payload.size() >= kTiffStart && std::equal(kExif.begin(), kExif.end(), payload.begin());
}

int fromExif(std::span<const std::uint8_t> payload) {
    if (!isExif(payload))
        return kUpright;
    TiffReader tiff(payload.subspan(kTiffStart));
    if (!tiff.readOrder())
        return kUpright;
    // An offset past the end makes entries 0, so the loop is skipped.
    const std::size_t directory = tiff.u32(4);
    const std::size_t entries = tiff.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // The 2 skips the entry count: with the directory at 8, entry i = 2 starts at 8 + 2 + 24 =
        // 34.
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (!tiff.fits(entry, kEntrySize))
            break;
        if (tiff.u16(entry) != kOrientationTag)
            continue;
        // A SHORT fills the first two bytes of the four-byte value field in either byte order,
        // hence u16 here.
        const int value = tiff.u16(entry + 8);
        // One SHORT, or the entry is not what it claims to be.
        const bool valid = tiff.u16(entry + 2) == kShortType && tiff.u32(entry + 4) == 1 &&
                           value >= 1 && value <= 8;
        return valid ? value : kUpright;
    }
    return kUpright;
}

RasterImage applied(RasterImage image, int orientation) {
    if (orientation < 2 || orientation > 8)
        return image;
    const int w = image.width;
    const int h = image.height;
    const bool swap = swapsSides(orientation);
    RasterImage out;
    out.width = swap ? h : w;
    out.height = swap ? w : h;
    out.rgb.resize(image.rgb.size());
    out.alpha.resize(image.alpha.size());
    // For every upright pixel (x, y), the stored pixel it comes from.
    const auto source = [&](int x, int y) -> std::pair<int, int> {
        switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            // A stored 4 x 3 picture becomes 3 x 4; its upright (0, 0) comes from stored (0, 2),
            // the bottom left.
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        default:
            return {w - 1 - y, x};
        }
    };
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const auto [sx, sy] = source(x, y);
            const std::size_t from = static_cast<std::size_t>(sy) * w + sx;
            const std::size_t to = static_cast<std::size_t>(y) * out.width + x;
            std::memcpy(&out.rgb[to * 3], &image.rgb[from * 3], 3);
            if (image.hasAlpha())
                out.alpha[to] = image.alpha[from];
        }
    }
    return out;
}

} // namespace corvanta::image_orientation
