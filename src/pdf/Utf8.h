#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// The code points of UTF-8 text. Every byte that does not begin a valid sequence (stray,
// truncated, overlong, surrogate or beyond U+10FFFF) becomes one U+FFFD, so the reader sees
// that something was there.
std::u32string decodeUtf8(std::string_view utf8);

// A code point as UTF-8.
void appendUtf8(std::string& out, char32_t character);

} // namespace corvanta
