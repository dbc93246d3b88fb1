/*
 * Converts between real amounts and whole cents, rounding to cents as decimal text first. Both
 * directions into cents share one size limit; centsFrom throws beyond it and storedCentsFrom
 * clamps.
 */
#include "common/Money.h"

#include "common/Formatting.h"

#include <cmath>
#include <stdexcept>

namespace corvanta {

namespace {
// Beyond 2^53 cents a real no longer holds every whole cent.
constexpr double largestAmount = 9.0e13;
constexpr std::int64_t largestCents = 9'000'000'000'000'000;
} // namespace

std::int64_t centsFrom(double amount) {
    if (!std::isfinite(amount))
        throw std::invalid_argument("Amounts must be finite numbers");
    if (std::fabs(amount) > largestAmount)
        throw std::invalid_argument("Amount is too large");
    // The product can fall just short of a whole number, as 1.15 * 100 does, so it is rounded, not
    // cut off.
    return std::llround(roundToCents(amount) * 100);
}

std::int64_t storedCentsFrom(double amount) {
    if (std::isnan(amount))
        return 0;
    // Infinities are caught here too, so centsFrom does not throw for them.
    if (std::fabs(amount) > largestAmount)
        return amount < 0 ? -largestCents : largestCents;
    return centsFrom(amount);
}

double amountFromCents(std::int64_t cents) {
    return static_cast<double>(cents) / 100;
}

} // namespace corvanta
