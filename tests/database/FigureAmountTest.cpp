#include "database/FigureAmount.h"

#include "common/Formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace corvanta {
namespace {

TEST(FigureAmountTest, OneAmountReadsBackAsTheSameDouble) {
    // The last bit of the double 0.001 is worth 2^-62, so it still fits into 63 bits of fraction.
    for (double amount : {0.0, 0.1, 1.005, 3.015, 11.658, -26.0, -0.1, 2031.6, 1e15, 1e-3})
        EXPECT_EQ(FigureAmount::of(amount).toDouble(), amount) << amount;
}

// Kept across saves and deletions, a sum returns to exactly nothing; a double would keep
// the rounding of every step it took.
TEST(FigureAmountTest, AddingAndTakingOutLeavesExactlyZero) {
    const std::vector<double> amounts = {0.1, 0.2, 11.658, -3.3, 1e9 + 0.01, 7.25e-3};
    FigureAmount sum;
    for (double a : amounts)
        sum += FigureAmount::of(a);
    // Plain doubles already fail on the first two: 0.1 + 0.2 - 0.2 - 0.1 leaves about 2.8e-17.
    for (auto it = amounts.rbegin(); it != amounts.rend(); ++it) {
        sum -= FigureAmount::of(*it);
    }
    EXPECT_TRUE(sum.isZero());
    EXPECT_EQ(sum, FigureAmount());
}

// Whole cents would round each invoice before summing; the kept sum rounds once, as the
// figures always have.
TEST(FigureAmountTest, FractionsOfACentAddUpBeforeTheSumIsRounded) {
    FigureAmount sum;
    double plain = 0;
    for (int i = 0; i < 100; ++i) {
        sum += FigureAmount::of(11.658);
        plain += 11.658;
    }
    // Rounded to cents first, 100 times 11.66 would give 1166.00.
    EXPECT_EQ(formatTwoDecimals(sum.toDouble()), "1165.80");
    EXPECT_EQ(formatTwoDecimals(sum.toDouble()), formatTwoDecimals(plain));
}

TEST(FigureAmountTest, HalvesSortInValueOrderAndNegativesKeepAFractionBelowOne) {
    const FigureAmount minusQuarter = FigureAmount::of(-0.25);
    // The fraction is never negative, so -0.25 is held as -1 + 0.75. Comparing the whole part and
    // then the fraction therefore gives the order of the values.
    EXPECT_EQ(minusQuarter.whole(), -1);
    EXPECT_EQ(std::ldexp(static_cast<double>(minusQuarter.part()), -63), 0.75);
    EXPECT_EQ((-FigureAmount::of(0.25)), minusQuarter);
    EXPECT_EQ((-minusQuarter).toDouble(), 0.25);
    EXPECT_EQ((FigureAmount::of(0.75) + minusQuarter).toDouble(), 0.5);
}

TEST(FigureAmountTest, AmountsBeyondAnyBusinessAreHeldAtTheBoundAndSumsDoNotWrap) {
    const double bound = std::ldexp(1.0, 62);
    EXPECT_EQ(FigureAmount::of(1e300).toDouble(), bound);
    EXPECT_EQ(FigureAmount::of(-1e300).toDouble(), -bound);
    EXPECT_TRUE(FigureAmount::of(std::numeric_limits<double>::quiet_NaN()).isZero());
    FigureAmount sum = FigureAmount::of(bound);
    // This comes to 2^63 - 1024, which still fits a signed 64-bit whole part; a further 2^62 does
    // not.
    sum += FigureAmount::of(bound - 1024);
    EXPECT_THROW(sum += FigureAmount::of(bound), std::overflow_error);
    EXPECT_THROW(sum -= FigureAmount(INT64_MIN, 0), std::overflow_error);
}

} // namespace
} // namespace corvanta
