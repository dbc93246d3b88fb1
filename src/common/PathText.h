#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvanta {

// Paths travel as UTF-8 text in archive member names, messages and printed lines; these
// keep the conversion in one place, so that non-ASCII names survive on every system.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Text(const std::filesystem::path& path);
// with "/" between folder names on every system
std::string utf8GenericText(const std::filesystem::path& path);

} // namespace corvanta
