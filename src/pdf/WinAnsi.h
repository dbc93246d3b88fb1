#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// Converts UTF-8 text to the single-byte WinAnsi (Windows-1252) encoding in which the
// standard PDF fonts are used. Every code point that encoding cannot show (control
// characters, CJK, emoji, ...) becomes one "?", and so does every byte that does not begin
// a valid UTF-8 sequence, so the reader sees that something was there.
std::string toWinAnsi(std::string_view utf8);

} // namespace corvanta
