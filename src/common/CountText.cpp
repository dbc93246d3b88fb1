/*
 * Writes a count with grouped digits and the fitting noun; only exactly 1 takes the singular, so
 * -1 takes the plural.
 */
#include "common/CountText.h"

namespace corvanta {

namespace {

std::string groupedDigits(std::int64_t count) {
    const std::string digits = std::to_string(count);
    const std::size_t first = count < 0 ? 1 : 0; // after the minus sign
    std::string grouped = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: 1234567 gives 1,234,567. The test
        // i > first keeps -123 from becoming -,123.
        if (i > first && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

std::string countText(std::int64_t count, std::string_view singular, std::string_view plural) {
    std::string noun(count == 1 ? singular : plural);
    if (count != 1 && plural.empty())
        noun = std::string(singular) + "s";
    return groupedDigits(count) + " " + noun;
}

} // namespace corvanta
