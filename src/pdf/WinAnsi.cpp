#include "pdf/WinAnsi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace corvanta {

namespace {

constexpr char kReplacement = '?';

// The code points that Windows-1252 places at 0x80..0x9F (0 where the byte is unassigned).
constexpr std::array<char32_t, 32> kCp1252Block80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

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

    const auto form = std::find_if(kLeadForms.begin(), kLeadForms.end(), [lead](const LeadForm& f) {
        return (lead & f.mask) == f.pattern;
    });
    if (form == kLeadForms.end())
        return std::nullopt;
    const std::size_t length = form->length;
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
    if (value < form->minimum || value > 0x10FFFF || surrogate)
        return std::nullopt;
    return DecodedCodePoint{value, length};
}

char encodeCodePoint(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F)
        return static_cast<char>(cp);
    if (cp >= 0xA0 && cp <= 0xFF)
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kCp1252Block80.size(); ++i) {
        if (kCp1252Block80[i] != 0 && kCp1252Block80[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return kReplacement;
}

} // namespace

std::string toWinAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto decoded = decodeAt(utf8, pos);
        if (!decoded) {
            out.push_back(kReplacement);
            ++pos;
            continue;
        }
        out.push_back(encodeCodePoint(decoded->value));
        pos += decoded->length;
    }
    return out;
}

} // namespace corvanta
