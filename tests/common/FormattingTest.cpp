/*
 * Checks reading of typed numbers and writing of amounts, mostly through tables of input and
 * expected result. Expected values follow the exact binary value of a double, which often lies
 * just beside the decimal written in the source, and exact halves go to the even digit. Signed
 * zeros, infinities and NaN get cases of their own, and one test repeats a few checks under a
 * locale with a decimal comma.
 */
#include "common/Formatting.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace corvanta {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct NumberCase {
    const char* text;
    std::optional<double> expected; // nullopt: no number
};

// Underscores may stand only between digits: 1_0.2_5e1_0 is 10.25 times 10 to the 10th, or
// 102500000000. Values too large for a double become infinity and those too small become zero, yet
// a zero mantissa stays zero under even the largest exponent.
const NumberCase numberCases[] = {
    {"1e3", 1000.0},
    {" 2.5 ", 2.5},
    {"\t3\n", 3.0},
    {"+7", 7.0},
    {"-0", -0.0},
    {".5", 0.5},
    {"5.", 5.0},
    {"1.e1", 10.0},
    {"00012", 12.0},
    {"1_000", 1000.0},
    {"0_0", 0.0},
    {"1_0.2_5e1_0", 102500000000.0},
    {"1e+5", 100000.0},
    {"1E-2", 0.01},
    {"1e500", inf},
    {"-1e500", -inf},
    {"1e-400", 0.0},
    {"1e99999999999999999999", inf},
    {"1e-99999999999999999999", 0.0},
    {"0e99999999999999999999", 0.0},
    {"99999999999999999999999999999999999999999999999999e300", inf},
    {"0.00000000000000000000000000000000000000000000000001e-300", 0.0},
    {"inf", inf},
    {"-Infinity", -inf},
    {"+INF", inf},
    {"1__0", std::nullopt},
    {"_1", std::nullopt},
    {"1_", std::nullopt},
    {"1_.5", std::nullopt},
    {"1._5", std::nullopt},
    {"1e_5", std::nullopt},
    {"1e5_", std::nullopt},
    {"1,000", std::nullopt},
    {"", std::nullopt},
    {"  ", std::nullopt},
    {".", std::nullopt},
    {"+", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},
    {"1 2", std::nullopt},
    {"0x10", std::nullopt},
    {"1.5.2", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {"e5", std::nullopt},
    {"12abc", std::nullopt},
    {"infinit", std::nullopt},
    {"infinityy", std::nullopt},
    {"nan1", std::nullopt},
};

// Sign, digits grouped by single underscores, one point, an exponent, or a word for infinity or
// nan, with blanks around; nothing else.
TEST(ParseTypedNumber, ReadsExactlyTheTypedNumberGrammar) {
    for (const auto& c : numberCases) {
        SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
        const auto value = parseTypedNumber(c.text);
        // An assertion rather than an expectation, so a mismatch ends the test before an empty
        // optional is dereferenced.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (!value)
            continue;
        EXPECT_EQ(*value, *c.expected);
        // 0.0 and -0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected));
    }
}

// Kept apart from the table because NaN equals nothing, itself included, and the comparison there
// would fail.
TEST(ParseTypedNumber, ReadsNanInAnyCaseAndSign) {
    for (const char* text : {"nan", "NaN", "-nan", "+NAN", " nan "}) {
        const auto value = parseTypedNumber(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_TRUE(std::isnan(*value)) << text;
    }
}

struct MoneyCase {
    double amount;
    const char* symbol;
    const char* expected;
};

// 0.005 is stored slightly above the half and rounds up to 0.01, while 2.675 is stored slightly
// below and rounds down. A negative amount rounded to zero keeps its minus sign, but NaN loses its
// sign. The minus stands after the symbol.
const MoneyCase moneyCases[] = {
    {2.675, "$", "$2.67"}, // the binary value lies below the half
    {1234.5, "$", "$1,234.50"},
    {0.125, "$", "$0.12"}, // an exact half goes to the even digit
    {0.005, "$", "$0.01"},
    {999.995, "$", "$1,000.00"},
    {-26, "$", "$-26.00"},
    {-1234567.891, "$", "$-1,234,567.89"},
    {-0.001, "$", "$-0.00"},
    {0, "$", "$0.00"},
    {950, "KES", "KES950.00"},
    {100, "", "100.00"},
    {1000000, "€", "€1,000,000.00"},
    {1e20, "$", "$100,000,000,000,000,000,000.00"},
    {inf, "$", "$inf"},
    {-inf, "$", "$-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "$", "$nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "$", "$nan"},
};

TEST(FormatMoney, GroupsThousandsAndRoundsTheBinaryValue) {
    for (const auto& c : moneyCases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatMoney(c.amount, c.symbol), c.expected);
    }
}

TEST(FormatTwoDecimals, RoundsAsMoneyWithoutGrouping) {
    // 0.125 and 0.375 are both exact halves in binary: the first goes down to 12 and the second up
    // to 38, the even neighbour each time.
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        {0.125, "0.12"}, {0.375, "0.38"},     {2.675, "2.67"},
        {-10, "-10.00"}, {1e6, "1000000.00"}, {-0.001, "-0.00"},
        {inf, "inf"},    {-inf, "-inf"},      {-std::numeric_limits<double>::quiet_NaN(), "nan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatTwoDecimals(c.amount), c.expected);
    }
}

// Qt sets the process locale from the user's environment; none of the helpers may follow it.
TEST(Formatting, IgnoresACommaDecimalLocale) {
    // Its destructor puts the earlier locale back, also when the test is skipped, so later tests
    // are unaffected.
    testing::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale is installed, and the build could not compile one "
                        "with localedef (it needs the locales package's sources)";
    EXPECT_EQ(parseTypedNumber("2.5"), 2.5);
    EXPECT_FALSE(parseTypedNumber("2,5").has_value());
    EXPECT_EQ(formatMoney(1234.5, "$"), "$1,234.50");
    EXPECT_EQ(shortestDecimal(12.5), "12.5");
    EXPECT_EQ(roundToCents(2.675), 2.67);
}

TEST(ShortestDecimal, GivesTheShortestTextThatReadsBack) {
    // Whole numbers keep a .0. Plain digits are used from 0.0001 up to below 1e16; 0.00001 and
    // 1e16 on either side switch to an exponent of at least two digits.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {50.0, "50.0"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0, "100.0"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-5, "1.5e-05"},
        {1e15, "1000000000000000.0"},
        {123456789012345.6, "123456789012345.6"},
        {1e16, "1e+16"},
        {1e22, "1e+22"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(shortestDecimal(c.value), c.expected);
        // NaN could not pass the read-back, as it never equals itself, so just finite values are
        // tried.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(parseTypedNumber(shortestDecimal(c.value)), c.value);
        }
    }
}

TEST(RoundToCents, RoundsTheExactBinaryValueHalfToEven) {
    // 0.015 is stored just below the half and gives 0.01, and 0.005 just above it gives the same.
    // At 1e300 a double has no cents to round, so the value must come back unchanged instead of
    // overflowing.
    const struct {
        double value;
        double expected;
    } cases[] = {
        {2.675, 2.67}, {0.125, 0.12},   {0.375, 0.38},     {0.005, 0.01},
        {0.015, 0.01}, {999.995, 1000}, {123.456, 123.46}, {-1234567.891, -1234567.89},
        {1e-7, 0.0},   {1e300, 1e300},  {inf, inf},        {-inf, -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundToCents(c.value), c.expected);
    }
    // A comparison with 0.0 would also accept a positive zero, so the sign bit is tested.
    EXPECT_TRUE(std::signbit(roundToCents(-0.001)));
    EXPECT_TRUE(std::isnan(roundToCents(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace corvanta
