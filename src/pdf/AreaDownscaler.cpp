#include "pdf/AreaDownscaler.h"

#include <algorithm>
#include <cmath>

namespace corvanta {

namespace {

// Rounds to the nearest sample: the value is clamped to [0, 255] first, so adding a half and
// truncating rounds correctly, without a library call per sample.
std::uint8_t toSample(float value) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative here
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

} // namespace

AreaDownscaler::AreaDownscaler(int inWidth, int inHeight, int channels, int outWidth, int outHeight)
    : inWidth_(inWidth)
    , inHeight_(inHeight)
    , channels_(channels)
    , outWidth_(outWidth)
    , outHeight_(outHeight)
    , rowsPerOutput_(static_cast<double>(inHeight) / outHeight)
    , spans_(static_cast<std::size_t>(outWidth))
    , columnSums_(static_cast<std::size_t>(inWidth) * channels) {
    const double columnsPerOutput = static_cast<double>(inWidth) / outWidth;
    for (int x = 0; x < outWidth; ++x) {
        const double left = x * columnsPerOutput;
        const double right = std::min<double>(inWidth, (x + 1) * columnsPerOutput);
        Span& span = spans_[x];
        span.first = static_cast<int>(std::ceil(left));
        span.end = std::max(span.first, static_cast<int>(std::floor(right)));
        span.lead = static_cast<float>(span.first - left);
        span.trail = span.end < inWidth ? static_cast<float>(right - span.end) : 0.0f;
    }
    out_.width = outWidth;
    out_.height = outHeight;
    out_.rgb.resize(static_cast<std::size_t>(outWidth) * outHeight * 3);
    if (channels == 4)
        out_.alpha.resize(static_cast<std::size_t>(outWidth) * outHeight);
}

// Adds the row, weighted, to the sums of its columns: the same few operations for every
// sample, which the compiler does several at a time.
template <int Channels>
void AreaDownscaler::addWeighted(const std::uint8_t* __restrict row, float weight) {
    float* __restrict sums = columnSums_.data();
    const std::size_t count = static_cast<std::size_t>(inWidth_) * Channels;
    // Blocks of a fixed size, which the compiler turns into vector operations, then the rest.
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    if constexpr (Channels == 3) {
        for (; i + kBlock <= count; i += kBlock) {
            for (std::size_t j = 0; j < kBlock; ++j)
                sums[i + j] += weight * static_cast<float>(row[i + j]);
        }
        for (; i < count; ++i)
            sums[i] += weight * static_cast<float>(row[i]);
    } else {
        // Colour is weighted by its pixel's alpha; alpha itself by the row's weight alone.
        const auto weights = [&](std::size_t pixel, float* lanes) {
            const float alpha = weight * static_cast<float>(row[pixel + 3]);
            lanes[0] = lanes[1] = lanes[2] = alpha;
            lanes[3] = weight;
        };
        for (; i + kBlock <= count; i += kBlock) {
            float lanes[kBlock];
            for (std::size_t p = 0; p < kBlock; p += 4)
                weights(i + p, lanes + p);
            for (std::size_t j = 0; j < kBlock; ++j)
                sums[i + j] += lanes[j] * static_cast<float>(row[i + j]);
        }
        for (; i < count; i += 4) {
            float lanes[4];
            weights(i, lanes);
            for (std::size_t j = 0; j < 4; ++j)
                sums[i + j] += lanes[j] * static_cast<float>(row[i + j]);
        }
    }
}

void AreaDownscaler::emitRow() {
    const int c = channels_;
    const std::size_t base = static_cast<std::size_t>(outputRow_) * outWidth_;
    const auto area = static_cast<float>(rowsPerOutput_ * inWidth_ / outWidth_);
    for (int x = 0; x < outWidth_; ++x) {
        const Span& span = spans_[x];
        float total[4] = {0, 0, 0, 0};
        const auto add = [&](int column, float weight) {
            const float* s = &columnSums_[static_cast<std::size_t>(column) * c];
            for (int k = 0; k < c; ++k)
                total[k] += weight * s[k];
        };
        for (int column = span.first; column < span.end; ++column)
            add(column, 1.0f);
        if (span.lead > 0)
            add(span.first - 1, span.lead);
        if (span.trail > 0)
            add(span.end, span.trail);
        std::uint8_t* rgb = &out_.rgb[(base + x) * 3];
        if (c == 3) {
            for (int k = 0; k < 3; ++k)
                rgb[k] = toSample(total[k] / area);
        } else {
            if (total[3] > 0) {
                for (int k = 0; k < 3; ++k)
                    rgb[k] = toSample(total[k] / total[3]);
            }
            out_.alpha[base + x] = toSample(total[3] / area);
        }
    }
    std::fill(columnSums_.begin(), columnSums_.end(), 0.0f);
    ++outputRow_;
}

void AreaDownscaler::addRow(const std::uint8_t* row) {
    if (inputRow_ >= inHeight_ || outputRow_ >= outHeight_)
        return;
    const auto add = [&](float weight) {
        if (channels_ == 4)
            addWeighted<4>(row, weight);
        else
            addWeighted<3>(row, weight);
    };
    // The input row covers [top, top + 1) in input rows; output row k covers
    // [k, k + 1) * rowsPerOutput_. Downscaling makes an output row at least one input row
    // high, so an input row lies in at most two output rows.
    const double top = inputRow_++;
    const double boundary = (outputRow_ + 1) * rowsPerOutput_;
    if (top + 1 <= boundary + 1e-9) {
        add(1.0f);
        if (top + 1 >= boundary - 1e-9)
            emitRow();
        return;
    }
    const auto before = static_cast<float>(boundary - top);
    add(before);
    emitRow();
    if (outputRow_ < outHeight_)
        add(1.0f - before);
}

RasterImage AreaDownscaler::finish() {
    while (outputRow_ < outHeight_)
        emitRow(); // rounding left the last row short of its boundary
    if (std::all_of(out_.alpha.begin(), out_.alpha.end(), [](std::uint8_t a) { return a == 255; }))
        out_.alpha.clear();
    return std::move(out_);
}

} // namespace corvanta
