/*
 * Formats cents as decimal text using integers only, so no binary rounding can creep in.
 */
#include "einvoice/Invoice.h"

#include <cstdio>
#include <cstdlib>

namespace corvanta::einvoice {

std::string centsText(Cents amount) {
    const auto magnitude = static_cast<unsigned long long>(amount < 0 ? -amount : amount);
    char text[32];
    // The sign is printed separately because -5 / 100 is 0, which would lose it.
    std::snprintf(text, sizeof text, "%s%llu.%02llu", amount < 0 ? "-" : "", magnitude / 100,
                  magnitude % 100);
    return text;
}

} // namespace corvanta::einvoice
