// Area averaging: each output pixel the mean of what it covers, colour weighted by alpha.

#include "pdf/AreaDownscaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

struct DownscaleCase {
    const char* name;
    int inWidth, inHeight, channels;
    std::vector<std::uint8_t> samples; // row by row
    int outWidth, outHeight;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha; // empty: dropped as opaque
};

void PrintTo(const DownscaleCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<DownscaleCase> downscaleCases() {
    return {
        // Four pixels into one: the plain mean.
        {"square",
         2,
         2,
         3,
         {0, 0, 0, 100, 100, 100, 200, 200, 200, 40, 80, 120},
         1,
         1,
         {85, 95, 105},
         {}},
        // Three columns into two: the middle one counts half for each.
        {"fraction", 3, 1, 3, {30, 0, 0, 90, 0, 0, 150, 0, 0}, 2, 1, {50, 0, 0, 130, 0, 0}, {}},
        // Three rows into two, likewise.
        {"rows", 1, 3, 3, {0, 30, 0, 0, 90, 0, 0, 150, 0}, 1, 2, {0, 50, 0, 0, 130, 0}, {}},
        // A clear pixel's colour lends nothing: red stays red, half covered.
        {"clearPixel", 2, 1, 4, {255, 0, 0, 255, 0, 0, 0, 0}, 1, 1, {255, 0, 0}, {128}},
        {"halfAlpha", 2, 1, 4, {200, 0, 0, 255, 0, 200, 0, 85}, 1, 1, {150, 50, 0}, {170}},
        {"opaqueDropsAlpha", 2, 1, 4, {10, 20, 30, 255, 30, 40, 50, 255}, 1, 1, {20, 30, 40}, {}},
        // Already the size asked for: the same pixels.
        {"same", 2, 1, 3, {1, 2, 3, 4, 5, 6}, 2, 1, {1, 2, 3, 4, 5, 6}, {}},
    };
}

class AreaDownscaling : public ::testing::TestWithParam<DownscaleCase> {};

TEST_P(AreaDownscaling, AveragesWhatEachPixelCovers) {
    const DownscaleCase& c = GetParam();
    AreaDownscaler reduce(c.inWidth, c.inHeight, c.channels, c.outWidth, c.outHeight);
    const std::size_t rowBytes = std::size_t(c.inWidth) * c.channels;
    for (int y = 0; y < c.inHeight; ++y)
        reduce.addRow(&c.samples[y * rowBytes]);

    const RasterImage out = reduce.finish();

    EXPECT_EQ(out.width, c.outWidth);
    EXPECT_EQ(out.height, c.outHeight);
    EXPECT_EQ(out.rgb, c.rgb);
    EXPECT_EQ(out.alpha, c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Cases, AreaDownscaling, ::testing::ValuesIn(downscaleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AreaDownscaling, ALargeFactorKeepsTheMeanOfEveryBlock) {
    // 1000 x 1000 of a pattern whose every 10 x 10 block averages to grey 100.
    std::vector<std::uint8_t> row(1000 * 3);
    AreaDownscaler reduce(1000, 1000, 3, 100, 100);
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1000; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 150 : 50;
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
        }
        reduce.addRow(row.data());
    }
    const RasterImage out = reduce.finish();

    ASSERT_EQ(out.rgb.size(), 100u * 100 * 3);
    for (std::uint8_t sample : out.rgb)
        ASSERT_EQ(sample, 100);
}

} // namespace
} // namespace corvanta::testing
