/*
 * Converts between calendar dates and a count of days since 1970-01-01, using std::chrono's
 * calendar. The object holds only the count, so comparing and adding days is plain integer
 * arithmetic.
 */
#include "common/CalendarDate.h"

#include <chrono>
#include <cstdio>

namespace corvanta {

namespace {

// Takes digits only, so signs and spaces fail, and so does empty text. The callers pass at most 4
// digits, so the value cannot overflow.
bool readNumber(std::string_view text, int& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return !text.empty();
}

} // namespace

// Does not check the date as parse() does: 30 February 2023 would count on from 1 February and
// become 2 March.
CalendarDate CalendarDate::of(int year, int month, int day) {
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(unsigned(month)),
                                          std::chrono::day(unsigned(day))};
    return CalendarDate(std::chrono::sys_days(ymd).time_since_epoch().count());
}

std::optional<CalendarDate> CalendarDate::parse(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !readNumber(text.substr(0, 4), year) || !readNumber(text.substr(5, 2), month) ||
        !readNumber(text.substr(8, 2), day))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(unsigned(month)),
                                          std::chrono::day(unsigned(day))};
    // The shape alone lets 2023-02-29 through; ok() refuses it because 2023 is no leap year.
    if (!ymd.ok())
        return std::nullopt;
    return CalendarDate(std::chrono::sys_days(ymd).time_since_epoch().count());
}

std::string CalendarDate::text() const {
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(days_))};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buf;
}

} // namespace corvanta
