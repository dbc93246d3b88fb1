#pragma once

#include "pdf/ImageSize.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace corvanta {

struct RasterImage;

// A picture's size in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A picture ready to go into a PDF as it is: its colour samples as one stream, and, when it
// has transparency, its alpha plane (8-bit grey) as a FlateDecode stream. A Flate stream's
// rows carry a PNG "Up" predictor byte (/Predictor 15 with /Columns = width); a DCT stream
// is a whole JPEG file. Compressing is what costs time, so this is done once per picture
// and the streams are reused for every document.
struct PreparedImage {
    static constexpr int kPredictor = 15;
    // Finer than this no printer shows.
    static constexpr double kPrintResolution = 300; // pixels per inch
    static constexpr int kJpegQuality = 90;

    enum class Encoding { Flate, Dct };

    int width = 0;
    int height = 0;
    int components = 3; // 1 grey or 3 RGB
    Encoding encoding = Encoding::Flate;
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> alpha;

    bool hasAlpha() const { return !alpha.empty(); }
    // Memory held, for bounding a cache of these.
    std::size_t byteSize() const { return colour.size() + alpha.size(); }

    // The size to prepare a picture of width x height pixels at, to be drawn fitted into
    // each of the boxes (in points): kPrintResolution at the largest of the fitted sizes, or
    // the picture's own size when that is smaller.
    static PixelSize printSize(int width, int height, std::span<const ImageSize> boxes);

    // The PNG or JPEG file's picture, upright, at its print size for the boxes. A JPEG file
    // already at that size goes in as it is (up to its end marker) when it decodes without
    // fault; a reduced or re-encoded picture is stored as
    // JPEG where that is smaller than lossless Flate. The name only goes into messages.
    // Throws ImageError, std::bad_alloc.
    static PreparedImage prepare(std::span<const std::uint8_t> file,
                                 const std::filesystem::path& name,
                                 std::span<const ImageSize> boxes);

    // The picture as lossless Flate streams. Throws ImageError when compression fails.
    static PreparedImage from(const RasterImage& image);
};

} // namespace corvanta
