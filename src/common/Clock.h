#pragma once

#include <string>

namespace corvanta {

// A moment on the local wall clock, as the user reads it.
struct LocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local clock behind one small interface, so that tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The clock in use: the system's local clock unless one was installed.
const Clock& clock();

// Installs a clock for the whole process; nullptr restores the system clock.
void setClock(const Clock* clock);

// "YYYY-MM-DD"
std::string isoDate(const LocalDateTime& t);
// "YYYY-MM-DD HH:MM"
std::string isoDateTimeMinutes(const LocalDateTime& t);

} // namespace corvanta
