#pragma once

#include <cstdint>

namespace corvanta {

// Payments and balances are kept in whole cents, so that a balance paid in three parts comes
// to exactly zero; document totals are stored as reals and meet the cents here.

// The amount in cents, rounded as money text rounds it (roundToCents). Throws
// std::invalid_argument("Amounts must be finite numbers") for a value that is not finite and
// std::invalid_argument("Amount is too large") beyond what whole cents can count exactly.
std::int64_t centsFrom(double amount);

// The same for an amount already stored, which may be larger than any payment: beyond what
// whole cents count it is held at the largest count rather than refused, so that one such
// document cannot stop a list or a figure from being read.
std::int64_t storedCentsFrom(double amount);

// The nearest real to the cents as a decimal amount: 123456 -> 1234.56.
double amountFromCents(std::int64_t cents);

} // namespace corvanta
