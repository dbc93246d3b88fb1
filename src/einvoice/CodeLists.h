#pragma once

#include <string_view>

namespace corvanta::einvoice {

// Whether the code is on the list an electronic invoice's rules accept (exact letter case).
bool isCountryCode(std::string_view code);  // ISO 3166-1 alpha-2, such as "KE"
bool isCurrencyCode(std::string_view code); // ISO 4217, such as "KES"
bool isUnitCode(std::string_view code);     // UN/ECE Recommendation 20 and 21, such as "C62"

} // namespace corvanta::einvoice
