/*
 * Converts text between UTF-8 and code points, keeping no state between calls. decodeUtf8 walks
 * the bytes and lets decodeAt check one sequence at a time, moving on by the sequence's length or,
 * after a bad byte, by one. appendUtf8 goes the other way and picks the length from the value's
 * range.
 */
#include "pdf/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace corvanta {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte of a multi-byte sequence: its mask, its pattern under that mask, the
// sequence's length and the smallest code point it may carry (smaller ones are overlong).
struct LeadForm {
    unsigned char mask;
    unsigned char pattern;
    std::size_t length;
    char32_t minimum;
};

constexpr std::array<LeadForm, 3> kLeadForms = {{
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};

struct DecodedCodePoint {
    char32_t value;
    std::size_t length;
};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the sequence starting at text[pos]; nullopt for an invalid, overlong, surrogate
// or truncated sequence.
std::optional<DecodedCodePoint> decodeAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return DecodedCodePoint{lead, 1};

    // Stray continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up match no form.
    const auto form = std::find_if(kLeadForms.begin(), kLeadForms.end(), [lead](const LeadForm& f) {
        return (lead & f.mask) == f.pattern;
    });
    if (form == kLeadForms.end())
        return std::nullopt;
    const std::size_t length = form->length;
    // Keeps the lead's payload bits; each following byte adds six. For E2 82 AC: 0x2, then 0x82,
    // then 0x20AC, the euro sign.
    char32_t value = lead & static_cast<unsigned char>(~form->mask);
    if (pos + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte))
            return std::nullopt;
        value = (value << 6) | (byte & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // C0 80, for instance, decodes to 0, below the two-byte minimum of 0x80, and is refused as
    // overlong.
    if (value < form->minimum || value > 0x10FFFF || surrogate)
        return std::nullopt;
    return DecodedCodePoint{value, length};
}

} // namespace

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto decoded = decodeAt(utf8, pos);
        if (!decoded) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so valid text right after it survives: E2 41 gives U+FFFD
            // and then "A".
            ++pos;
            continue;
        }
        out.push_back(decoded->value);
        pos += decoded->length;
    }
    return out;
}

// The value is not checked, so the caller must pass a valid code point to get valid UTF-8. U+00E9
// takes the two-byte branch and becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t value) {
        out.push_back(static_cast<char>(value));
    };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

} // namespace corvanta
