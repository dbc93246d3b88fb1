/*
 * Checks the conversion from UTF-8 to the single-byte WinAnsi encoding, with a question mark for
 * whatever has no place in it.
 */
#include "pdf/WinAnsi.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// A valid character that cannot be shown costs one mark however many bytes it has, while malformed
// input costs one mark per byte.
TEST(WinAnsi, ConvertsWhatTheStandardFontsShowAndMarksTheRest) {
    // Some expected strings are split in two because a hex escape takes in every hex digit after
    // it: "\xEF" followed by "code" would swallow the c.
    const struct {
        const char* name;
        std::string utf8;
        std::string winAnsi;
    } cases[] = {
        {"ascii", "Invoice #: INV-1", "Invoice #: INV-1"},
        {"latin1", "Café Ünïcode ÿ",
         "Caf\xE9 \xDCn\xEF"
         "code \xFF"},
        {"cp1252 block", "€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
         "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 "
         "\x95 \x96 \x97 \x98 \x99 \x9A \x9B \x9C \x9E \x9F"},
        {"no-break space", "1\u00A0000",
         "1\xA0"
         "000"},
        {"one mark per code point", "漢字 🙂 Ω", "?? ? ?"},
        {"combining accent stays separate", "e\u0301", "e?"},
        {"control characters", std::string("a\tb\nc\0d\x7F", 8), "a?b?c?d?"},
        {"C1 controls are not the cp1252 block", "\u0080\u0081", "??"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"truncated sequence", "ab\xE2\x82", "ab??"},
        {"overlong encoding", "\xC0\xAF", "??"},
        {"surrogate half", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead byte", "\xFF\xFE", "??"},
        {"empty", "", ""},
    };
    // The case name is printed on failure, since all cases share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(toWinAnsi(c.utf8), c.winAnsi) << c.name;
}

} // namespace
} // namespace corvanta
