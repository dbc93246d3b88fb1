#pragma once

#include "pdf/RasterImage.h"

#include <cstdint>
#include <vector>

namespace corvanta {

// Reduces a picture fed row by row to a smaller size by area averaging: every output pixel
// is the mean of the part of the input it covers, edge pixels counted by the fraction that
// falls inside. Colour is averaged weighted by alpha, so transparent pixels lend it nothing
// (no dark fringes around a stamp), and alpha is averaged on its own. Holds one row of
// sums, never the whole input, so a picture far larger than memory can be reduced as it
// is decoded.
class AreaDownscaler {
public:
    // channels: 3 (RGB) or 4 (RGBA). The output is at most as large as the input.
    AreaDownscaler(int inWidth, int inHeight, int channels, int outWidth, int outHeight);

    // One input row of inWidth pixels, top row first.
    void addRow(const std::uint8_t* row);

    // The reduced picture once every input row is in; alpha is dropped when it is opaque.
    RasterImage finish();

private:
    // The input columns an output column covers: whole ones, and a part of one on each side.
    struct Span {
        int first = 0;   // first input column wholly inside
        int end = 0;     // one past the last one
        float lead = 0;  // weight of column first - 1
        float trail = 0; // weight of column end
    };

    template <int Channels> void addWeighted(const std::uint8_t* row, float weight);
    void emitRow();

    int inWidth_;
    int inHeight_;
    int channels_;
    int outWidth_;
    int outHeight_;
    double rowsPerOutput_;
    std::vector<Span> spans_;
    // The output row being filled, per input column: the weighted sums of its input rows'
    // colour (times alpha for RGBA) and, for RGBA, of alpha.
    std::vector<float> columnSums_;
    int inputRow_ = 0;
    int outputRow_ = 0;
    RasterImage out_;
};

} // namespace corvanta
