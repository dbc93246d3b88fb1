/*
 * Converts between doubles and decimal text with from_chars and to_chars, so the process locale
 * does not choose the decimal point. Reading trims blanks, takes off the sign, then splits and
 * checks the rest by hand before from_chars sees a rebuilt literal. Money text, plain two-decimal
 * text and cent rounding share fixedTwoDecimals and so round alike, while shortestDecimal
 * rearranges scientific output. Values that are not finite are turned aside before digits are
 * handled.
 */
#include "common/Formatting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace corvanta {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only the first text is folded, so the second must already be in lower case. The size check comes
// first because std::equal would otherwise read past a shorter second text.
bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
    return a.size() == lowerB.size() &&
           std::equal(a.begin(), a.end(), lowerB.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? char(x - 'A' + 'a') : x) == y;
           });
}

// The pieces of a decimal literal, underscores already removed.
struct DecimalParts {
    std::string integerDigits;
    std::string fractionDigits;
    std::string exponentDigits; // empty when there is no exponent
    bool negativeExponent = false;
};

// Consumes digits grouped by single underscores between digits; false when the group is
// empty or an underscore is not between two digits.
bool readDigitGroup(std::string_view text, std::size_t& pos, std::string& digits) {
    const std::size_t start = pos;
    while (pos < text.size()) {
        if (isDigit(text[pos])) {
            // "1_000" yields the digits 1000. In "1__0" the first underscore has no digit after
            // it, so reading stops there and the caller refuses what is left over.
            digits += text[pos++];
        } else if (text[pos] == '_' && pos > start && pos + 1 < text.size() &&
                   isDigit(text[pos + 1])) {
            ++pos;
        } else {
            break;
        }
    }
    return pos > start;
}

std::optional<DecimalParts> splitDecimal(std::string_view text) {
    DecimalParts parts;
    std::size_t pos = 0;
    const bool hasInteger = readDigitGroup(text, pos, parts.integerDigits);
    if (pos < text.size() && text[pos] == '_')
        return std::nullopt;
    bool hasFraction = false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        hasFraction = readDigitGroup(text, pos, parts.fractionDigits);
    }
    // One side of the point may be empty: "5." and ".5" pass, a lone "." does not.
    if (!hasInteger && !hasFraction)
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            parts.negativeExponent = text[pos++] == '-';
        if (!readDigitGroup(text, pos, parts.exponentDigits))
            return std::nullopt;
    }
    // Leftover characters make the whole text invalid, so "1,5" is refused rather than read as 1.
    if (pos != text.size())
        return std::nullopt;
    return parts;
}

// from_chars leaves the value alone on overflow and underflow; tell which one happened
// from the position of the first significant digit.
double outOfRangeValue(const DecimalParts& parts) {
    long long exponent = 0;
    // The cap at a billion keeps a very long exponent from overflowing the integer and is still
    // far beyond the range of a double.
    for (char c : parts.exponentDigits)
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    if (parts.negativeExponent)
        exponent = -exponent;
    // The magnitude is the decimal point's place relative to the first nonzero digit. "1e400"
    // gives 1 + 400, above zero, so infinity; "0.001e-400" gives -2 - 400, so zero.
    const auto firstSignificant = parts.integerDigits.find_first_not_of('0');
    long long magnitude = 0;
    if (firstSignificant != std::string::npos) {
        magnitude = static_cast<long long>(parts.integerDigits.size() - firstSignificant);
    } else {
        // A literal out of range has a nonzero digit, so with none in the integer part the search
        // here finds one.
        const auto zeros = parts.fractionDigits.find_first_not_of('0');
        magnitude = -static_cast<long long>(zeros);
    }
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

std::optional<double> parseUnsigned(std::string_view text) {
    if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
        return std::numeric_limits<double>::infinity();
    if (equalsIgnoringCase(text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    const auto parts = splitDecimal(text);
    if (!parts)
        return std::nullopt;
    // Rebuilt from the parts because from_chars would stop at an underscore. The point is put in
    // even without a fraction: "5" becomes "5.", which from_chars reads whole.
    std::string literal = parts->integerDigits + "." + parts->fractionDigits;
    if (!parts->exponentDigits.empty())
        literal += (parts->negativeExponent ? "e-" : "e") + parts->exponentDigits;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (ec == std::errc::result_out_of_range)
        return outOfRangeValue(*parts);
    if (ec != std::errc() || end != literal.data() + literal.size())
        return std::nullopt;
    return value;
}

// The digits of the integer part grouped by commas in threes.
std::string groupThousands(std::string_view digits) {
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three: in
        // 1234567 that is before the 2, with six left, and before the 5, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Two decimals, correctly rounded from the exact binary value, whatever the process locale.
std::string fixedTwoDecimals(double value) {
    // The largest double has 309 integer digits; with a sign, the point and two decimals that
    // makes 313 characters, so the buffer suffices and the result needs no error check.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 2);
    return std::string(buffer.data(), result.ptr);
}

std::string nonFiniteText(double value) {
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

} // namespace

std::optional<double> parseTypedNumber(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    // One sign is taken off here and parseUnsigned accepts none, so "--5" and "- 5" are refused.
    // Negating afterwards also covers "-inf".
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    auto value = parseUnsigned(text);
    if (value && negative)
        *value = -*value;
    return value;
}

std::string formatTwoDecimals(double amount) {
    return std::isfinite(amount) ? fixedTwoDecimals(amount) : nonFiniteText(amount);
}

std::string formatMoney(double amount, std::string_view symbol) {
    std::string result(symbol);
    if (!std::isfinite(amount))
        return result + nonFiniteText(amount);
    std::string fixed = fixedTwoDecimals(amount);
    // The sign is moved ahead of the digits before grouping, or it would be counted as a digit. A
    // tiny negative keeps it: -0.001 with "$" reads "$-0.00".
    if (fixed.front() == '-') {
        result += '-';
        fixed.erase(0, 1);
    }
    const auto point = fixed.find('.');
    return result + groupThousands(std::string_view(fixed).substr(0, point)) + fixed.substr(point);
}

std::string shortestDecimal(double value) {
    if (!std::isfinite(value))
        return nonFiniteText(value);
    std::array<char, 64> buffer{};
    // Without a precision to_chars gives the fewest digits that read back as the same value; the
    // code below only moves the point.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), result.ptr - buffer.data());
    const auto e = scientific.find('e');
    // The exponent text carries a sign and at least two digits, such as "+03", which stoi reads as
    // 3.
    const int exponent = std::stoi(std::string(scientific.substr(e + 1)));
    if (exponent < -4 || exponent >= 16)
        return std::string(scientific);

    std::string text(scientific.substr(0, e));
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), isDigit);
    // 0.0015 arrives as 1.5e-03: two zeros after the point, then the digits 15.
    if (exponent < 0)
        return sign + "0." + std::string(-exponent - 1, '0') + digits;
    const auto integerLength = static_cast<std::size_t>(exponent) + 1;
    // 50 arrives as 5e+01: the integer part needs two digits and there is one, so one zero is
    // added, giving "50.0". 1234.5 has five digits for an integer part of four and takes the split
    // below.
    if (digits.size() <= integerLength)
        return sign + digits + std::string(integerLength - digits.size(), '0') + ".0";
    return sign + digits.substr(0, integerLength) + "." + digits.substr(integerLength);
}

double roundToCents(double value) {
    if (!std::isfinite(value))
        return value;
    // Going through text rounds the exact stored value. 2.675 is stored slightly below that and
    // gives 2.67, whereas multiplying by 100 first would land on 267.5 and round up to 2.68.
    const std::string fixed = fixedTwoDecimals(value);
    double rounded = 0.0;
    std::from_chars(fixed.data(), fixed.data() + fixed.size(), rounded);
    return rounded;
}

} // namespace corvanta
