#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// A day of the calendar, as the documents store it ("YYYY-MM-DD"): due dates and lateness
// are counted in whole days, whatever the hour.
class CalendarDate {
public:
    // Days since 1970-01-01.
    explicit CalendarDate(long days = 0)
        : days_(days) {}
    static CalendarDate of(int year, int month, int day);

    // "YYYY-MM-DD" that names a real day (leading and trailing text refused); nothing
    // otherwise.
    static std::optional<CalendarDate> parse(std::string_view text);

    CalendarDate plusDays(long days) const { return CalendarDate(days_ + days); }
    // How many days this date lies after `earlier` (negative when before it).
    long daysAfter(CalendarDate earlier) const { return days_ - earlier.days_; }

    std::string text() const;

    auto operator<=>(const CalendarDate&) const = default;

private:
    long days_;
};

} // namespace corvanta
