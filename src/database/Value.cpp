/*
 * Converts between the dynamically typed Value of a result row and plain C++ types. Each reader
 * asks the variant for the alternatives it can use and falls through to zero or empty text, so a
 * null or unsuitable value never throws; only the check on amounts does.
 */
#include "database/Value.h"

#include "common/Formatting.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace corvanta {

namespace {

// Casting NaN or an out-of-range real to an integer is undefined; clamp instead.
std::int64_t truncateReal(double d) {
    using Limits = std::numeric_limits<std::int64_t>;
    if (std::isnan(d))
        return 0;
    if (d <= static_cast<double>(Limits::min()))
        return Limits::min();
    // The largest int64 has no exact double: the cast rounds it up to 2^63, one more than fits.
    // With > instead of >=, a real of exactly 2^63 would reach the undefined cast below.
    if (d >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<std::int64_t>(d);
}

} // namespace

std::int64_t toInt(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* d = std::get_if<double>(&v))
        return truncateReal(*d);
    return 0;
}

double toReal(const Value& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    return 0.0;
}

std::string toText(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v))
        return shortestDecimal(*d);
    return {};
}

std::optional<std::string> toOptionalText(const Value& v) {
    // Null has to be caught first, because toText would turn it into an empty string.
    if (isNull(v))
        return std::nullopt;
    return toText(v);
}

void requireFiniteAmounts(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v))
            throw std::invalid_argument("Amounts must be finite numbers");
}

Value nullable(const std::optional<std::int64_t>& v) {
    return v ? Value{*v} : Value{};
}

Value nullable(const std::optional<std::string>& v) {
    return v ? Value{*v} : Value{};
}

} // namespace corvanta
