/*
 * Checks UTF-8 decoding against a table of valid and malformed input, then checks that encoding
 * the decoded code points restores the original bytes.
 */
#include "pdf/Utf8.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// A malformed sequence gives one U+FFFD per byte, not one per sequence: the cut-off "\xE2\x82"
// gives two. The control character case passes its length, 5, because the NUL inside would
// otherwise end the string.
TEST(Utf8, DecodesValidTextAndMarksEveryBadByte) {
    const struct {
        const char* name;
        std::string utf8;
        std::u32string decoded;
    } cases[] = {
        {"ascii", "Invoice #: INV-1", U"Invoice #: INV-1"},
        {"latin1", "Café Ünïcode ÿ", U"Caf\u00E9 \u00DCn\u00EFcode \u00FF"},
        {"two three and four bytes", "Ł€🙂", U"\u0141\u20AC\U0001F642"},
        {"combining accent stays separate", "e\u0301", U"e\u0301"},
        {"control characters", std::string("a\tb\0c", 5), std::u32string(U"a\tb\0c", 5)},
        {"stray continuation byte", "a\x80z", U"a\uFFFDz"},
        {"truncated sequence", "ab\xE2\x82", U"ab\uFFFD\uFFFD"},
        {"overlong encoding", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate half", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF\xFE", U"\uFFFD\uFFFD"},
        {"empty", "", U""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeUtf8(c.utf8), c.decoded) << c.name;
}

TEST(Utf8, EncodesWhatItDecodes) {
    // Mixes characters of one, two, three and four bytes, so each encoded length is exercised.
    const std::string text = "Zoë Łukasiewicz Ωμέγα Жанна ₹ 🙂";
    std::string again;
    for (const char32_t c : decodeUtf8(text))
        appendUtf8(again, c);
    EXPECT_EQ(again, text);
}

} // namespace
} // namespace corvanta
