/*
 * Gives the program one replaceable source of local time and formats its values as text. clock()
 * looks at installedClock on each call, so a clock set with setClock() counts from the next call
 * on.
 */
#include "common/Clock.h"

#include "common/Platform.h"

#include <cstdio>

namespace corvanta {

namespace {

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override { return platform::localNow(); }
};

const Clock* installedClock = nullptr;

} // namespace

const Clock& clock() {
    static const SystemClock systemClock;
    return installedClock ? *installedClock : systemClock;
}

// Only the pointer is kept: the caller owns the clock and must keep it alive until another clock
// or nullptr is installed.
void setClock(const Clock* c) {
    installedClock = c;
}

std::string isoDate(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string isoDateTimeMinutes(const LocalDateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buf;
}

} // namespace corvanta
