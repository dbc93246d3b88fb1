#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvanta {

struct RasterImage;

// A picture ready to go into a PDF as it is: its colour samples as one stream, and, when it
// has transparency, its alpha plane (8-bit grey) as a FlateDecode stream. A Flate stream's
// rows carry a PNG "Up" predictor byte (/Predictor 15 with /Columns = width); a DCT stream
// is a whole JPEG file. Compressing is what costs time, so this is done once per picture
// and the streams are reused for every document.
struct PreparedImage {
    static constexpr int kPredictor = 15;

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

    // Throws ImageError when compression fails.
    static PreparedImage from(const RasterImage& image);
};

} // namespace corvanta
