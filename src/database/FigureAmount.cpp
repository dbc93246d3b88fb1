#include "database/FigureAmount.h"

#include <cmath>
#include <stdexcept>

namespace corvanta {

namespace {

constexpr int fractionBits = 63;
constexpr std::int64_t partMask = INT64_MAX;    // 2^63 - 1
constexpr double bound = 4611686018427387904.0; // 2^62

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw std::overflow_error("The sum of the amounts is too large to keep");
    return sum;
}

} // namespace

FigureAmount::FigureAmount(std::int64_t whole, std::int64_t part)
    : whole_(whole)
    , part_(part & partMask) {}

FigureAmount FigureAmount::of(double amount) {
    if (std::isnan(amount))
        return {};
    // The fraction of a negative amount, 1 - |fraction|, could need more bits than a double
    // has; its magnitude's cannot.
    if (amount < 0)
        return -of(-amount);
    const double held = std::fmin(bound, amount);
    const double whole = std::floor(held);
    // Both steps are exact: the fraction of a double is a double, and scaling by a power
    // of two only moves its exponent; bits below 2^-63 (amounts under 0.0002) are dropped.
    const double fraction = std::ldexp(held - whole, fractionBits);
    return {static_cast<std::int64_t>(whole), static_cast<std::int64_t>(fraction)};
}

FigureAmount& FigureAmount::operator+=(const FigureAmount& other) {
    // Two parts below 2^63 add up to less than 2^64: no unsigned overflow.
    const std::uint64_t parts =
        static_cast<std::uint64_t>(part_) + static_cast<std::uint64_t>(other.part_);
    const std::int64_t carry = static_cast<std::int64_t>(parts >> fractionBits);
    whole_ = checkedSum(checkedSum(whole_, other.whole_), carry);
    part_ = static_cast<std::int64_t>(parts) & partMask;
    return *this;
}

FigureAmount& FigureAmount::operator-=(const FigureAmount& other) {
    return *this += -other;
}

FigureAmount FigureAmount::operator-() const {
    if (whole_ == INT64_MIN)
        throw std::overflow_error("The sum of the amounts is too large to keep");
    if (part_ == 0)
        return {-whole_, 0};
    // -(w + p) = (-w - 1) + (1 - p), with 1 - p again in (0, 1).
    return {-whole_ - 1, (partMask - part_) + 1};
}

double FigureAmount::toDouble() const {
    if (whole_ < 0)
        return -(-*this).toDouble();
    return static_cast<double>(whole_) + std::ldexp(static_cast<double>(part_), -fractionBits);
}

} // namespace corvanta
