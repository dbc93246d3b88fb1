#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// Reads a number the user typed: optional sign, decimal point and exponent; "inf",
// "infinity" and "nan" in any letter case; blanks around it ignored; single underscores
// between digits. Anything else (a comma, hex, two points, empty text) is no number.
std::optional<double> parseTypedNumber(std::string_view text);

// "{symbol}{amount}" with commas between thousands and exactly two decimals, correctly
// rounded from the binary value; a negative amount puts "-" after the symbol ($-26.00).
std::string formatMoney(double amount, std::string_view symbol);

// The amount with exactly two decimals and no thousands separator, rounded as formatMoney
// rounds: 0.125 -> "0.12", -10 -> "-10.00"; "inf", "-inf" or "nan" when not finite.
std::string formatTwoDecimals(double amount);

// The shortest decimal text that reads back as the same number, with at least one digit
// after the point in plain notation: 50 -> "50.0", 0.1 + 0.2 -> "0.30000000000000004".
// Very large or small magnitudes use an exponent, as in "1e+16".
std::string shortestDecimal(double value);

// Rounds to two decimals by the exact binary value, an exact half going to the even digit.
double roundToCents(double value);

} // namespace corvanta
