#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanta {

// A decoding failure, carrying the decoder's own message.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest pictures decoded, in pixels; a file declaring more is refused before anything
// is allocated for it, however small the file itself is. A JPEG is decoded already reduced
// to an eighth, so a phone photo of 200 megapixels is still drawn in well under a second;
// every pixel of a PNG is decoded, so there the limit is a 10000 x 10000 logo (in grey: the
// PNG decoder bounds the bytes of an RGBA or 16-bit file further).
inline constexpr std::uint64_t kMaxJpegPixels = 200'000'000;
inline constexpr std::uint64_t kMaxPngPixels = 100'000'000;

// Throws ImageError naming the size when a declared width x height is empty or beyond the
// limit.
void checkDeclaredSize(std::uint64_t width, std::uint64_t height, std::uint64_t limit);

// What a PNG or JPEG file's header says, read without decoding any pixel.
struct ImageInfo {
    enum class Format { Png, Jpeg };

    Format format = Format::Png;
    int width = 0; // as stored
    int height = 0;
    int orientation = 1; // EXIF, 1..8; always 1 for PNG
    // A JPEG file that can go into a PDF as it is (DCTDecode), with 1 or 3 components.
    bool embeddableJpeg = false;
    int components = 3;

    // The size as the picture is meant to be seen, after its orientation.
    int uprightWidth() const;
    int uprightHeight() const;
};

// A decoded picture: 8-bit RGB samples row by row, and an 8-bit alpha plane when the file
// has transparency (empty when every pixel is opaque).
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;

    bool hasAlpha() const { return !alpha.empty(); }

    // Reads a PNG or JPEG file, recognised by its signature rather than its name, at its
    // full size and upright: for pictures known to be small (the PDF writer decodes at print
    // size). Throws ImageError.
    static RasterImage load(const std::filesystem::path& file);
    // The same from the file's bytes already read; the name only goes into messages.
    static RasterImage decode(std::span<const std::uint8_t> bytes,
                              const std::filesystem::path& file);
    // Upright and reduced to width x height (at most info's upright size) while it is
    // decoded: memory and time follow the size asked for, not the file's.
    static RasterImage decode(std::span<const std::uint8_t> bytes, const ImageInfo& info, int width,
                              int height);
    // The header alone. Throws ImageError, also for a size beyond the limit.
    static ImageInfo probe(std::span<const std::uint8_t> bytes, const std::filesystem::path& file);
    // The whole file's bytes (ImageFile::readAll). Throws ImageError.
    static std::vector<std::uint8_t> readFile(const std::filesystem::path& file);
    // Refuses, from the first bytes of a file, one that is no PNG or JPEG file or whose header
    // declares a size beyond the limit; a header that goes on past these bytes is checked
    // when the whole file is read. Throws ImageError.
    static void checkHeader(std::span<const std::uint8_t> first, const std::filesystem::path& file);
};

} // namespace corvanta
