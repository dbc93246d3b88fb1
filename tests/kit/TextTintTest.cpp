/*
 * Checks the contrast measure, the contrast a font needs and the tint that builds on both. The
 * tests with fixed figures pin contrast_ratio and needed_contrast on their own, because the
 * parameterised test judges text_tint by these two functions. There each TintCase runs as its own
 * test: a colour, a background and a font go in, and the tint has to suffice without going further
 * than it must.
 */
#include "kit/TextTint.h"

#include <gtest/gtest.h>

#include <string>

namespace corvanta {
namespace {

TEST(ContrastTest, RunsFromOneForTheSameColourToTwentyOneForBlackOnWhite) {
    // In the WCAG formula white on black is (1 + 0.05) / (0 + 0.05) = 21, and swapping the two
    // colours changes nothing.
    EXPECT_DOUBLE_EQ(contrast_ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(QColor("#3d3d3d"), QColor("#3d3d3d")), 1.0);
    // The figures the colours of the lists were found at.
    EXPECT_NEAR(contrast_ratio(QColor("#dc3545"), QColor("#3d3d3d")), 2.4, 0.05);
    EXPECT_NEAR(contrast_ratio(QColor("#fd7e14"), QColor("#e8e8e8")), 2.1, 0.05);
}

TEST(ContrastTest, LargeTextIsFourteenPointBoldOrEighteenPoint) {
    EXPECT_EQ(needed_contrast(arial_font(10)), 4.5);
    EXPECT_EQ(needed_contrast(arial_font(14)), 4.5);
    // One point under the bold limit, so it still counts as normal text.
    EXPECT_EQ(needed_contrast(arial_font(13, true)), 4.5);
    EXPECT_EQ(needed_contrast(arial_font(14, true)), 3.0);
    EXPECT_EQ(needed_contrast(arial_font(20, true)), 3.0);
    EXPECT_EQ(needed_contrast(arial_font(18)), 3.0);
}

struct TintCase {
    const char* name;
    const char* color;
    const char* background;
    int pointSize;
    bool bold;
};

class TextTintTest : public ::testing::TestWithParam<TintCase> {};

// The palette's status and type colours on the rows and cards they are drawn on, in both
// themes: the tint reaches the contrast, keeps the hue and moves away from the background.
TEST_P(TextTintTest, ReachesTheContrastInTheSameHue) {
    const TintCase& c = GetParam();
    const QFont font = arial_font(c.pointSize, c.bold);
    const QColor color(c.color);
    const QColor behind(c.background);
    const QColor tint(text_tint(c.color, c.background, font));
    const double needed = needed_contrast(font);
    EXPECT_GE(contrast_ratio(tint, behind), needed);
    // Whole RGB steps cannot hold every hue exactly, hence the 3 degrees of slack. For a grey such
    // as #1a1a1a Qt gives -1 on both sides.
    EXPECT_NEAR(tint.hslHue(), color.hslHue(), 3);
    // The direction checks below demand a changed lightness, so a colour that already suffices has
    // to leave here.
    if (contrast_ratio(color, behind) >= needed) {
        EXPECT_EQ(tint, color);
        return;
    }
    // Lightness runs from 0 to 255: #e8e8e8 has 232 and counts as light, #3d3d3d has 61.
    const bool lightBackground = behind.lightness() > 128;
    if (lightBackground)
        EXPECT_LT(tint.lightness(), color.lightness());
    else
        EXPECT_GT(tint.lightness(), color.lightness());
    // Just enough: a step less towards black or white would not do.
    const QColor lessHsl = QColor::fromHsl(tint.hslHue(), tint.hslSaturation(),
                                           tint.lightness() + (lightBackground ? 3 : -3));
    // The step is 3 levels of lightness back towards the original colour, so a tint that
    // overshoots by more fails here.
    EXPECT_LT(contrast_ratio(lessHsl.toRgb(), behind), needed);
}

// The last two cases already have the contrast, about 4.53 for #dc3545 on white, and take the
// early return; the others must change.
INSTANTIATE_TEST_SUITE_P(
    PaletteColours, TextTintTest,
    ::testing::Values(TintCase{"DarkUnpaidOnRow", "#dc3545", "#3d3d3d", 10, false},
                      TintCase{"DarkInvoiceOnRow", "#2b7cb9", "#3d3d3d", 10, true},
                      TintCase{"DarkRevenueOnCard", "#2b7cb9", "#333333", 20, true},
                      TintCase{"DarkPartialOnRow", "#fd7e14", "#3d3d3d", 10, false},
                      TintCase{"LightQuotationOnRow", "#fd7e14", "#e8e8e8", 10, true},
                      TintCase{"LightPaidOnRow", "#28a745", "#e8e8e8", 10, false},
                      TintCase{"LightPendingOnCard", "#fd7e14", "#ffffff", 20, true},
                      TintCase{"LightUnpaidOnWhiteIsReadable", "#dc3545", "#ffffff", 10, false},
                      TintCase{"DarkTextOnWhiteStays", "#1a1a1a", "#ffffff", 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta
