#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvanta {

struct RasterImage;

// A picture ready to go into a PDF as is: its colour samples (8-bit RGB) and, when it has
// transparency, its alpha plane (8-bit grey), each as a FlateDecode stream whose rows carry
// a PNG "Up" predictor byte (/Predictor 15 with /Columns = width). Compressing is what costs
// time, so this is done once per picture and the streams are reused for every document.
struct PreparedImage {
    static constexpr int kPredictor = 15;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> alpha;

    bool hasAlpha() const { return !alpha.empty(); }
    // Memory held, for bounding a cache of these.
    std::size_t byteSize() const { return colour.size() + alpha.size(); }

    // Throws ImageError when compression fails.
    static PreparedImage from(const RasterImage& image);
};

} // namespace corvanta
