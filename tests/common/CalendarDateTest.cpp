/*
 * Checks that dates are read strictly, that day arithmetic crosses month and year ends in both
 * directions, and that amounts become whole cents by the rounding used for money text.
 */
#include "common/CalendarDate.h"
#include "common/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace corvanta {
namespace {

TEST(CalendarDate, ReadsOnlyRealDaysWrittenInFull) {
    EXPECT_EQ(CalendarDate::parse("2024-02-29")->text(), "2024-02-29");
    for (const char* text : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "2024-01-01 ",
                             "2024/01/01", "", "abcd-ef-gh", "2024-04-31"})
        EXPECT_FALSE(CalendarDate::parse(text)) << text;
}

TEST(CalendarDate, CountsDaysAcrossMonthsYearsAndLeapDays) {
    const CalendarDate start = *CalendarDate::parse("2024-01-31");
    // 29 days on is the leap day, so the 30th lands on 1 March.
    EXPECT_EQ(start.plusDays(30).text(), "2024-03-01");
    // 31 January is day 31 of a 366-day year, which leaves 335 days to its last day.
    EXPECT_EQ(start.plusDays(335).text(), "2024-12-31");
    EXPECT_EQ(start.plusDays(336).text(), "2025-01-01");
    EXPECT_EQ(start.plusDays(-31).text(), "2023-12-31");
    EXPECT_EQ(CalendarDate::of(2024, 3, 5).daysAfter(*CalendarDate::parse("2024-02-05")), 29);
    EXPECT_EQ(CalendarDate::of(1970, 1, 1).daysAfter(CalendarDate::of(1970, 1, 2)), -1);
}

TEST(Money, CentsAreRoundedAsMoneyTextRounds) {
    EXPECT_EQ(centsFrom(2031.6), 203160);
    EXPECT_EQ(centsFrom(0.1 + 0.2), 30);
    EXPECT_EQ(centsFrom(0.125), 12) << "an exact half goes to the even cent";
    EXPECT_EQ(centsFrom(-10.005), -1001) << "just over the half in binary";
    EXPECT_EQ(amountFromCents(203160), 2031.6);
    EXPECT_THROW(centsFrom(std::nan("")), std::invalid_argument);
    EXPECT_THROW(centsFrom(1e300), std::invalid_argument);
    // Where centsFrom throws, the stored form clamps, so two very different amounts give the same
    // count and the sign is kept.
    EXPECT_EQ(storedCentsFrom(1e300), storedCentsFrom(1e20)) << "held at the largest count";
    EXPECT_EQ(storedCentsFrom(-1e300), -storedCentsFrom(1e300));
    EXPECT_EQ(storedCentsFrom(2031.6), 203160);
}

} // namespace
} // namespace corvanta
